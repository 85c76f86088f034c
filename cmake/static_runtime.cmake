# The C++ runtime inside a shipped library: libstdc++ and libgcc linked in with their
# symbols hidden, so that the library needs no libstdc++.so.6 or libgcc_s.so.1 of the
# game's system (no GLIBCXX_ or CXXABI_ versions) and its runtime never meets the
# host's. Its version script still decides what it exports. Sanitizer builds keep the
# shared runtime their own runtimes expect; they are never shipped.
function(parlevo_static_cxx_runtime target)
  if(PARLEVO_SANITIZE OR PARLEVO_BUILD_FUZZ)
    return()
  endif()
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL)
endfunction()
