# Compile options shared by every target that does floating-point work.
#
# -ffp-contract=off: GCC would otherwise fuse a*b+c into one fused multiply-add
# on FMA hardware, which changes the rounding of every such expression. Results
# must follow the written order of operations bit for bit, so contraction is
# off everywhere. Never add -ffast-math or -Ofast here.
find_package(OpenMP REQUIRED)

set(NUMERIC_COMPILE_OPTIONS -O3 -ffp-contract=off -fno-fast-math -fvisibility=hidden
    -fvisibility-inlines-hidden -Wall -Wextra)
if(NUMERIC_NATIVE)
  list(APPEND NUMERIC_COMPILE_OPTIONS -march=native)
endif()

set(SANITIZER_OPTIONS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

function(numeric_target_options target)
  target_compile_options(${target} PRIVATE ${NUMERIC_COMPILE_OPTIONS})
endfunction()

# A static core library, plus a twin "<name>_sanitized" built with
# AddressSanitizer and UndefinedBehaviorSanitizer for the test suite.
# Extra arguments after SOURCES are link dependencies (LIBS ...).
function(add_numeric_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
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
