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

set(THREAD_SANITIZER_OPTIONS -fsanitize=thread -fno-omit-frame-pointer)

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

# One static copy of a core library: the numeric flags plus OPTIONS (compiled
# and linked), DEFINITIONS seen by the copy and by whatever links it, the
# directories of INCLUDE for everyone and those of TEST_INCLUDE for the copy
# itself (PRIVATE) or, with TEST_INCLUDE_PUBLIC, for its users too.
function(add_numeric_library_copy target)
  cmake_parse_arguments(ARG "TEST_INCLUDE_PUBLIC" "" "SOURCES;LIBS;DEFINITIONS;OPTIONS;INCLUDE;TEST_INCLUDE" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  numeric_target_options(${target})
  target_compile_options(${target} PRIVATE ${ARG_OPTIONS})
  target_link_options(${target} PUBLIC ${ARG_OPTIONS})
  target_compile_definitions(${target} PUBLIC ${ARG_DEFINITIONS})
  target_include_directories(${target} PUBLIC ${ARG_INCLUDE})
  if(ARG_TEST_INCLUDE_PUBLIC)
    target_include_directories(${target} PUBLIC ${ARG_TEST_INCLUDE})
  else()
    target_include_directories(${target} PRIVATE ${ARG_TEST_INCLUDE})
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# add_numeric_library(name SOURCES ... [LIBS ...] [INCLUDE dirs] [TEST_INCLUDE dirs]
#                     [TEST_DEFINITIONS defs] [THREAD_SANITIZED]):
# a static core library and the copies the tests and benchmarks link:
#   <name>                   the release library, as the modules link it;
#   <name>_instrumented      the same flags with TEST_DEFINITIONS (only when
#                            there are some): what the tests and the
#                            benchmarks that need the instrumentation link;
#   <name>_sanitized         AddressSanitizer and UndefinedBehaviorSanitizer;
#   <name>_thread_sanitized  ThreadSanitizer (with THREAD_SANITIZED).
# The test copies carry TEST_DEFINITIONS and export TEST_INCLUDE (the
# internal headers the tests read); INCLUDE (default: the source directory)
# is public on every copy.
function(add_numeric_library name)
  cmake_parse_arguments(ARG "THREAD_SANITIZED" "" "SOURCES;LIBS;INCLUDE;TEST_INCLUDE;TEST_DEFINITIONS" ${ARGN})
  if(NOT ARG_INCLUDE)
    set(ARG_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  numeric_variant_source_options(${ARG_SOURCES})
  set(common SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} INCLUDE ${ARG_INCLUDE} TEST_INCLUDE ${ARG_TEST_INCLUDE})
  add_numeric_library_copy(${name} ${common})
  set(test_copy ${common} TEST_INCLUDE_PUBLIC DEFINITIONS ${ARG_TEST_DEFINITIONS})
  if(ARG_TEST_DEFINITIONS)
    add_numeric_library_copy(${name}_instrumented ${test_copy})
  endif()
  add_numeric_library_copy(${name}_sanitized ${test_copy} OPTIONS ${SANITIZER_OPTIONS})
  if(ARG_THREAD_SANITIZED)
    add_numeric_library_copy(${name}_thread_sanitized ${test_copy} OPTIONS ${THREAD_SANITIZER_OPTIONS})
  endif()
endfunction()
