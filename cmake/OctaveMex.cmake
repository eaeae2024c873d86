# Builds MEX modules for GNU Octave. Octave's headers come from mkoctfile;
# the mx/mex symbols are resolved from the running host when it loads us.
find_program(MKOCTFILE_EXECUTABLE mkoctfile REQUIRED)
find_program(OCTAVE_CLI_EXECUTABLE octave-cli REQUIRED)

execute_process(COMMAND ${MKOCTFILE_EXECUTABLE} -p OCTINCLUDEDIR
                OUTPUT_VARIABLE OCTAVE_INCLUDE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(OCTAVE_INCLUDE_PARENT ${OCTAVE_INCLUDE_DIR} DIRECTORY)

# add_mex_module(name SOURCES ... LIBS ...): builds <name>.mex into MEX_OUTPUT_DIR,
# with its help file mex/<name>.m when there is one.
# Everything is hidden except mexFunction, which the gateway marks visible.
function(add_mex_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name}_mex MODULE ${ARG_SOURCES})
  numeric_target_options(${name}_mex)
  target_include_directories(${name}_mex SYSTEM PRIVATE ${OCTAVE_INCLUDE_DIR} ${OCTAVE_INCLUDE_PARENT})
  target_link_libraries(${name}_mex PRIVATE ${ARG_LIBS})
  target_link_options(${name}_mex PRIVATE -Wl,-Bsymbolic -Wl,--exclude-libs,ALL)
  set_target_properties(${name}_mex PROPERTIES
    PREFIX "" SUFFIX ".mex" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${MEX_OUTPUT_DIR})
  # The module's help text: a comment-only <name>.m beside the module.
  set(help_file ${CMAKE_CURRENT_SOURCE_DIR}/mex/${name}.m)
  if(EXISTS ${help_file})
    configure_file(${help_file} ${MEX_OUTPUT_DIR}/${name}.m COPYONLY)
  endif()
endfunction()
