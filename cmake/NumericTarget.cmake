# Compile options shared by every target that does floating-point work, from
# the one list both build paths read (cmake/numeric_flags.txt; build_modules.m
# reads it too).
#
# Portable by default: every unit is compiled for the baseline instruction set,
# and the kernel units named by add_kernel_units add their own set's flags; the
# code picks the variant the running processor supports when it first runs.
# NUMERIC_NATIVE adds -march=native everywhere: faster to build, runs only on
# processors like the build machine.
find_package(OpenMP REQUIRED)

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/numeric_flags.txt numeric_flag_lines REGEX "^[a-z0-9]+:")
foreach(line ${numeric_flag_lines})
  string(REGEX MATCH "^([a-z0-9]+):(.*)$" _ "${line}")
  string(STRIP "${CMAKE_MATCH_2}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(NUMERIC_FLAGS_${CMAKE_MATCH_1} ${flags})
endforeach()
if(NOT NUMERIC_FLAGS_common)
  message(FATAL_ERROR "cmake/numeric_flags.txt has no 'common:' line")
endif()

set(NUMERIC_COMPILE_OPTIONS ${NUMERIC_FLAGS_common} -Wall -Wextra)
if(NUMERIC_NATIVE)
  list(APPEND NUMERIC_COMPILE_OPTIONS ${NUMERIC_FLAGS_native})
endif()

set(SANITIZER_OPTIONS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

function(numeric_target_options target)
  target_compile_options(${target} PRIVATE ${NUMERIC_COMPILE_OPTIONS})
endfunction()

# add_kernel_units(<list> <source> <set> [<source> <set> ...]): names each
# source a kernel unit for the instruction set <set> (a key of
# cmake/numeric_flags.txt, or "baseline" for none) and appends it to <list>.
function(add_kernel_units list)
  set(units ${${list}})
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs source set)
    if(NOT set STREQUAL "baseline" AND NOT NUMERIC_FLAGS_${set})
      message(FATAL_ERROR "add_kernel_units: ${source}: cmake/numeric_flags.txt has no '${set}:' line")
    endif()
    set_source_files_properties(${source} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES KERNEL_UNIT_SET ${set})
    list(APPEND units ${source})
  endwhile()
  set(${list} ${units} PARENT_SCOPE)
endfunction()

# Instruction-set flags of the kernel units among the given sources: those
# add_kernel_units named (in this directory) get their set's flags.
function(numeric_variant_source_options)
  foreach(source ${ARGN})
    get_source_file_property(set ${source} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} KERNEL_UNIT_SET)
    if(set AND NOT set STREQUAL "baseline")
      set_source_files_properties(${source} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        PROPERTIES COMPILE_OPTIONS "${NUMERIC_FLAGS_${set}}")
    endif()
  endforeach()
endfunction()

# A static core library, plus a twin "<name>_sanitized" built with
# AddressSanitizer and UndefinedBehaviorSanitizer for the test suite.
# Extra arguments after SOURCES are link dependencies (LIBS ...).
function(add_numeric_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  numeric_variant_source_options(${ARG_SOURCES})
  add_library(${name} STATIC ${ARG_SOURCES})
  numeric_target_options(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})

  add_library(${name}_sanitized STATIC ${ARG_SOURCES})
  numeric_target_options(${name}_sanitized)
  target_compile_options(${name}_sanitized PRIVATE ${SANITIZER_OPTIONS})
  target_link_options(${name}_sanitized PUBLIC ${SANITIZER_OPTIONS})
  target_include_directories(${name}_sanitized PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_sanitized PUBLIC ${ARG_LIBS})
endfunction()
