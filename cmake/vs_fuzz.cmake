# Fuzz targets (the `fuzz` preset: clang, libFuzzer, ASan and UBSan).
#
#   vs_add_fuzzer(<name> SOURCES ... [LIBS ...] [CORPUS <dir>...] [RUNS <n>] [REPLAY]
#                 [LEAKS_AT_EXIT])
#       Builds a libFuzzer program (only in the fuzz tree) and registers the
#       CTest test fuzz_<name> (<name> itself when it begins with "fuzz_"):
#       it runs the seed corpus directories and then
#       RUNS further executions (default 100000) with a fixed seed, scaled
#       by VS_FUZZ_RUNS_PERCENT (25 unless the configure line sets it: the
#       tests' share of the CI budget; 1000 for a long local run); a crash,
#       leak or sanitizer report fails it; a missing seed folder fails it
#       naming the tree that writes it. New inputs go to a scratch folder
#       of the build tree, never into the seed folders. With REPLAY, the
#       other test trees build the same entry point as <name>_replay, and
#       the test replay_<name> runs it once on every seed.
#       LEAKS_AT_EXIT is for code under test whose caches grow with the
#       inputs: libFuzzer takes every input that allocates more blocks than
#       it frees for a leak, runs it again and scans the whole heap, up to a
#       thousand times, none of which can find what the caches still point
#       to. The check at exit stays and fails the run on any block left
#       unreachable by any input, naming where it was allocated (not which
#       input).
#
#   vs_fuzz_without_compare_hooks(<file>...)
#       In the fuzz tree, compiles these files of the current directory with
#       their edge counters but without libFuzzer's compare hooks: in code
#       whose compares never look at an input's bytes (the collector's
#       address and bitmap loops) the hooks only cost time, while a new path
#       through it still counts as new coverage. Such a file is compiled
#       apart from its library's unit.
#
# A fuzz test runs with the tests' environment, and ASan keeps the memory its
# allocator frees instead of giving it back to the system every few seconds:
# each give-back (madvise) flushes the TLB on every core, and the next inputs
# fault the same pages in again, a quarter of the CPU of targets that free
# large blocks (fuzz_png_image, fuzz_descriptor_jar). The quarantine,
# redzones and leak check stay as they are.
#
# A target body that runs VM code must not run on libFuzzer's main thread,
# whose stack lies above 4 GiB: the targets link libFuzzer without its main,
# and the main of tests/support/fuzz_driver.cpp runs libFuzzer's driver on a
# low-stack thread for the targets defined with VS_FUZZ_TARGET
# (tests/support/fuzz_main.h), which then call each body in place.

set_property(GLOBAL PROPERTY VS_FUZZ_TARGETS "")
set(VS_FUZZ_RUNS_PERCENT 25 CACHE STRING "the share, in percent, of each fuzz target's run count that its test runs")

if(VS_FUZZ)
  # libFuzzer without its main, linked whole as -fsanitize=fuzzer links it.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
    OUTPUT_VARIABLE runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  set(VS_FUZZER_NO_MAIN "${runtime_dir}/libclang_rt.fuzzer_no_main-${CMAKE_SYSTEM_PROCESSOR}.a")
  if(NOT rc EQUAL 0 OR NOT EXISTS "${VS_FUZZER_NO_MAIN}")
    message(FATAL_ERROR "libFuzzer without its main (${VS_FUZZER_NO_MAIN}) not found: "
                        "the fuzz tree needs clang's libclang_rt.fuzzer_no_main")
  endif()
endif()

function(vs_add_fuzzer name)
  cmake_parse_arguments(ARG "REPLAY;LEAKS_AT_EXIT" "RUNS" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(NOT VS_FUZZ)
    if(ARG_REPLAY AND VS_BUILD_TESTS)
      add_executable(${name}_replay ${ARG_SOURCES})
      target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS} vs_fuzz_replay vs_warnings)
      add_test(NAME replay_${name}
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}_replay> ${ARG_CORPUS})
      set_tests_properties(replay_${name} PROPERTIES LABELS fuzz-replay TIMEOUT 600
        ENVIRONMENT "${VS_TEST_ENVIRONMENT}")
    endif()
    return()
  endif()
  if(NOT ARG_RUNS)
    set(ARG_RUNS 100000)
  endif()
  math(EXPR ARG_RUNS "(${ARG_RUNS} * ${VS_FUZZ_RUNS_PERCENT} + 99) / 100")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vs_fuzz_main vs_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer-no-link
    "LINKER:--whole-archive,${VS_FUZZER_NO_MAIN},--no-whole-archive")
  set_property(GLOBAL APPEND PROPERTY VS_FUZZ_TARGETS ${name})
  set(scratch "${CMAKE_CURRENT_BINARY_DIR}/${name}.scratch")
  string(JOIN "|@|" corpus ${ARG_CORPUS})
  set(options "-runs=${ARG_RUNS}|@|-seed=1|@|-print_final_stats=1")
  if(ARG_LEAKS_AT_EXIT)
    string(APPEND options "|@|-detect_leaks=0")
  endif()
  if(name MATCHES "^fuzz_")
    set(test ${name})
  else()
    set(test fuzz_${name})
  endif()
  # The tree whose build writes the generated seed folders.
  if(VS_IS_HOST_TREE)
    set(seed_tree "${CMAKE_BINARY_DIR}")
  else()
    set(seed_tree "${VS_HOST_TREE}")
  endif()
  set(environment ${VS_TEST_ENVIRONMENT})
  list(TRANSFORM environment REPLACE "^(ASAN_OPTIONS=.*)$" "\\1:allocator_release_to_os_interval_ms=-1")
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} "-DSCRATCH=${scratch}"
            "-DRUN=$<TARGET_FILE:${name}>|@|${options}"
            "-DCORPUS=${corpus}" "-DSEED_TREE=${seed_tree}"
            -P "${PROJECT_SOURCE_DIR}/cmake/run_fuzzer.cmake")
  set_tests_properties(${test} PROPERTIES LABELS fuzz TIMEOUT 1200
    ENVIRONMENT "${environment}")
endfunction()

function(vs_finish_fuzzers)
  if(NOT VS_FUZZ)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY VS_FUZZ_TARGETS)
  add_custom_target(vs_fuzzers DEPENDS ${targets})
endfunction()

function(vs_fuzz_without_compare_hooks)
  if(VS_FUZZ)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
  endif()
endfunction()
