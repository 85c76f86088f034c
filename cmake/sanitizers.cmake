# PARLEVO_SANITIZE applies to everything built, so libraries and tests agree.
if(PARLEVO_SANITIZE)
  string(REPLACE ";" "," _parlevo_sanitizers "${PARLEVO_SANITIZE}")
  add_compile_options(-fsanitize=${_parlevo_sanitizers} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_parlevo_sanitizers})
endif()
