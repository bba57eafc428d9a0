# Debian's hardening flags, as dpkg-buildflags gives them to every package build: fortified string
# and memory functions, a strong stack protector, format checks, and a read-only relocation table
# bound at start (bindnow, which dpkg leaves off unless asked). The build type keeps choosing the
# optimisation and the debug information, so -O and -g are left out.
find_program(VANTREL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VANTREL_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: built without Debian's hardening flags")
  return()
endif()

function(vantrel_debian_flags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${VANTREL_DPKG_BUILDFLAGS} --get ${variable}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

vantrel_debian_flags(CPPFLAGS cpp_flags)
vantrel_debian_flags(CXXFLAGS cxx_flags)
vantrel_debian_flags(LDFLAGS linker_flags)
add_compile_options(${cpp_flags} ${cxx_flags})
add_link_options(${linker_flags})
message(STATUS "Debian build flags: ${cpp_flags} ${cxx_flags} ${linker_flags}")
