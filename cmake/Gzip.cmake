# torvask_gzip(SOURCE OUTPUT): a rule that makes OUTPUT, SOURCE compressed with
# gzip -9n, so that it carries neither the file's name nor its time and the same
# source always gives the same bytes. A target must depend on OUTPUT to build it.
find_program(TORVASK_GZIP gzip REQUIRED)
function(torvask_gzip source output)
  get_filename_component(dir "${output}" DIRECTORY)
  get_filename_component(name "${output}" NAME)
  string(REGEX REPLACE "\\.gz$" "" plain "${output}")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${plain}"
    COMMAND "${TORVASK_GZIP}" -9nf "${plain}"
    DEPENDS "${source}"
    COMMENT "Compressing ${name}"
    VERBATIM)
endfunction()
