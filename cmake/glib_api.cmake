# The GLib API the shipped natives may call: what GLib 2.58 has, the oldest GLib of the
# runtimes a game runs in. A newer call warns, and warnings are errors.
function(parlevo_glib_api target)
  target_compile_definitions(${target} PRIVATE GLIB_VERSION_MIN_REQUIRED=GLIB_VERSION_2_58
                                               GLIB_VERSION_MAX_ALLOWED=GLIB_VERSION_2_58)
endfunction()
