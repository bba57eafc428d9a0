# Manual pages of both programs, made by help2man from their own --help at build time, so that they
# never drift from it; compressed as Debian wants them (no name or time stamp in the gzip header).
find_program(VANTREL_HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

function(vantrel_manual_page program summary)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${VANTREL_HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION} --name=${summary}
            --output=${page} $<TARGET_FILE:${program}>
    COMMAND ${GZIP} -9nf ${page}
    DEPENDS ${program}
    COMMENT "Making the manual page of ${program} from its --help"
    VERBATIM)
  add_custom_target(${program}_manual_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

vantrel_manual_page(vantrel "notebook for account credentials")
vantrel_manual_page(vantrel-cli "read and change a Vantrel data folder from the command line")
