# Hardening of the program as Debian builds its own packages: stack protection,
# fortified C library calls (in optimised builds, where they take effect), and
# a read-only relocation table bound at start-up. Left out of the sanitizer and
# fuzz builds, whose run-time libraries do their own checking.
if(NOT TORVASK_SANITIZE AND NOT TORVASK_TSAN AND NOT TORVASK_FUZZ)
  target_compile_options(torvask_settings INTERFACE -fstack-protector-strong)
  target_compile_definitions(torvask_settings INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  target_link_options(torvask_settings INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
