# Build helpers shared by every module of the tree.
#
#   vs_add_module(<lib> SOURCES ... [ALONE ...] [DEPS ...])
#       One static library per module directory. Include paths are rooted at
#       the repository root. Libraries under vm/ get -fno-rtti and join the
#       writable-section check. Each library compiles as one unit: the
#       system headers (the standard library's, SDL's, OpenSSL's) and the
#       tree's own are parsed once per library instead of once per file.
#       ALONE names sources that compile by themselves: files with
#       file-local names (helpers, constants, types) that another file of
#       the library also uses, where a unit would see both and could pick
#       another overload or hide an outer name without a word; names that
#       other files' system headers also declare; file-local types in the
#       members of a class; product files whose functions test doubles or
#       checking builds define too; files that programs link without the
#       rest of their library. A program links a unit whole, so each
#       library declares all it depends on.
#       PCH names the compile units that start from the product's
#       precompiled header (vs_use_product_pch): UNIT for the library's
#       unit, and ALONE files by name.
#   vs_use_product_pch(<target> [SKIP <source>...])
#       The target's files, but those after SKIP, start from the product's
#       precompiled header: the standard headers most product files
#       include, parsed once per tree instead of once per file. It serves
#       files that include most of them (strings, containers, locks); a
#       file that includes little compiles faster without it.
#   vs_add_test(<exe> [NO_RTTI] SOURCES ... [LIBS ...] [LABELS x86_64-only|san-only ...])
#       A GoogleTest executable whose tests run on a low stack (tests/support)
#       and are discovered at test time, so the armel tree lists them through
#       qemu-arm. x86_64-only tests are left out of the armel tree, san-only
#       tests out of every tree but the sanitizer one.
#   vs_add_test_files(<exe> SOURCES ... [LIBS ...])
#       Adds a directory's test files and the libraries they need to a test
#       program that holds the cases of several directories (made by
#       vs_add_test in their common parent), where this tree has it.
#   vs_add_command_test(NAME <n> COMMAND ... [EXIT_CODE <n>]
#                       [STDOUT_REGEX <re>...] [STDERR_REGEX <re>...]
#                       [STDOUT_FILE <golden>] [COMPARE_COMMAND ...] [LABELS ...])
#       Runs a command and checks its exit code and output. The patterns of
#       one STDOUT_REGEX (STDERR_REGEX) match in their order: each is searched
#       after the end of the previous one's match, where "^" anchors it. A
#       ";" in a pattern is literal. Each NOT_REGEX pattern must match
#       nowhere. COMPARE_COMMAND must print the same standard output. The
#       runner is tools/cmdtest (its head comment says how it reads the
#       output); `ctest -V` shows its command line, which runs the test.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(VS_TARGET_X86_64 ON)
  set(VS_TARGET_ARM OFF)
else()
  set(VS_TARGET_X86_64 OFF)
  set(VS_TARGET_ARM ON)
endif()

# Host tools (Java, generators) run only in a tree that is not handed a host
# tree; the others take their outputs from VS_HOST_TREE.
if(VS_HOST_TREE STREQUAL "")
  set(VS_IS_HOST_TREE ON)
else()
  set(VS_IS_HOST_TREE OFF)
endif()

# The programs that run Java in the host tree run the interpreter loop
# compiled with the profile of a training run (GCC's -fprofile-use;
# vm/core/interp/CMakeLists.txt): its blocks laid out and its branches
# arranged by how the benchmark programs take them.
if(VS_IS_HOST_TREE AND VS_TARGET_X86_64 AND NOT VS_SANITIZE AND NOT VS_FUZZ
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VS_PROFILED_LOOP ON)
else()
  set(VS_PROFILED_LOOP OFF)
endif()

# vs_link_profiled_loop(<program>): the program runs the loop compiled with
# the profile. Its objects come before every library on the link line, so
# the linker takes none of the loop library's members (the same code
# compiled without the profile), which the other libraries still name.
function(vs_link_profiled_loop target)
  if(VS_PROFILED_LOOP)
    target_sources(${target} PRIVATE "$<TARGET_OBJECTS:vm_core_interp_loop_profiled>")
  endif()
endfunction()

add_library(vs_warnings INTERFACE)
target_compile_options(vs_warnings INTERFACE -Wall -Wextra -Werror)

set_property(GLOBAL PROPERTY VS_VM_LIBRARIES "")

function(vs_add_module lib)
  cmake_parse_arguments(ARG "" "" "SOURCES;ALONE;DEPS;PCH" ${ARGN})
  add_library(${lib} STATIC ${ARG_SOURCES} ${ARG_ALONE})
  target_include_directories(${lib} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${lib} PRIVATE vs_warnings)
  if(ARG_DEPS)
    target_link_libraries(${lib} PUBLIC ${ARG_DEPS})
  endif()
  set_target_properties(${lib} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(rel MATCHES "^vm/")
    target_compile_options(${lib} PRIVATE -fno-rtti)
    set_property(GLOBAL APPEND PROPERTY VS_VM_LIBRARIES ${lib})
  endif()
  if(ARG_PCH)
    if(ARG_SOURCES AND NOT "UNIT" IN_LIST ARG_PCH)
      message(FATAL_ERROR "${lib}: PCH names ALONE files but not the library's unit")
    endif()
    list(REMOVE_ITEM ARG_PCH UNIT)
    set(skip ${ARG_ALONE})
    foreach(file IN LISTS ARG_PCH)
      if(NOT file IN_LIST ARG_ALONE)
        message(FATAL_ERROR "${lib}: PCH names ${file}, which is not one of its ALONE files")
      endif()
      list(REMOVE_ITEM skip ${file})
    endforeach()
    vs_use_product_pch(${lib} SKIP ${skip})
  endif()
endfunction()

# The product's precompiled header: the standard headers that most product
# files which include any of them include (counted over the x86_64 tree's
# compile units). Each header costs every file that loads it, so the set
# stays small. A precompiled header serves only code compiled with the
# options and definitions it was made with: a tree makes one for each set
# its users have, with or without run-time type information (vm/),
# optimized or not (VS_SAN_OPTIMIZED in the sanitizer tree) and with
# the definitions and options that the libraries they link bring (SDL2's
# and FluidSynth's, which the system headers read). CMake compiles its
# users with -Winvalid-pch under g++, an error here, and clang refuses a
# header made with other options: a header that would not be used stops
# the build instead of being parsed again without a word.
set(VS_PRODUCT_PCH_HEADERS <algorithm> <atomic> <cstdint> <cstdio> <cstdlib> <cstring> <map> <mutex>
                           <string> <vector>)

function(vs_use_product_pch target)
  cmake_parse_arguments(ARG "" "" "SKIP" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VS_PRODUCT_PCH_TARGETS ${target})
  if(ARG_SKIP)
    get_target_property(dir ${target} SOURCE_DIR)
    set_source_files_properties(${ARG_SKIP} DIRECTORY "${dir}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# The compile options and definitions that the libraries <target> links
# bring it (their interfaces, and those of the libraries they pass on).
function(vs_usage_flags target out)
  get_target_property(libs ${target} LINK_LIBRARIES)
  set(seen "")
  set(flags "")
  while(libs)
    list(POP_FRONT libs lib)
    if(NOT TARGET "${lib}" OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(values ${lib} INTERFACE_COMPILE_OPTIONS)
    if(values)
      list(APPEND flags ${values})
    endif()
    get_target_property(values ${lib} INTERFACE_COMPILE_DEFINITIONS)
    if(values)
      list(TRANSFORM values PREPEND "-D")
      list(APPEND flags ${values})
    endif()
    get_target_property(values ${lib} INTERFACE_LINK_LIBRARIES)
    if(values)
      list(APPEND libs ${values})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES flags)
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

# Attaches the product's precompiled header to the targets that asked for
# it; called by vs_finish_tree, once every target has its options. Each
# set of options and definitions gets its own header, made by an object
# library of an empty file with those flags.
function(vs_finish_product_pch)
  get_property(targets GLOBAL PROPERTY VS_PRODUCT_PCH_TARGETS)
  set(donors "")
  foreach(target IN LISTS targets)
    vs_usage_flags(${target} flags)
    get_target_property(options ${target} COMPILE_OPTIONS)
    foreach(option -fno-rtti -O1)
      if(option IN_LIST options)
        list(APPEND flags ${option})
      endif()
    endforeach()
    string(JOIN " " key ${flags})
    list(FIND donors "${key}" index)
    if(index EQUAL -1)
      list(LENGTH donors index)
      list(APPEND donors "${key}")
      set(donor vs_product_pch_${index})
      set(source "${CMAKE_BINARY_DIR}/${donor}.cpp")
      file(CONFIGURE OUTPUT "${source}" CONTENT "")
      add_library(${donor} OBJECT "${source}")
      target_link_libraries(${donor} PRIVATE vs_warnings)
      target_compile_options(${donor} PRIVATE ${flags})
      target_precompile_headers(${donor} PRIVATE ${VS_PRODUCT_PCH_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM vs_product_pch_${index})
  endforeach()
endfunction()

# Environment of every test of the sanitizer tree. ASan's fake stacks would
# put locals above 4 GiB, so use-after-return detection stays off.
set(VS_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_stack_use_after_return=0:abort_on_error=1"
    "UBSAN_OPTIONS=print_stacktrace=1")

# Test programs run as one check each per case (the x86_64 tree: a check
# names its case, `ctest -R` picks cases) or one check per program. A
# sanitizer or emulator process costs 0.2-0.3 CPU-seconds to start and end
# (shadow memory, the leak check, the emulator), ten times a plain one:
# those trees run each program once, all its cases in one process.
# PER_CASE keeps a program's cases apart in every tree: cases that run for
# many seconds each (they run side by side), or that each take the test
# thread's message queue from its first message.
if(VS_SANITIZE OR CMAKE_CROSSCOMPILING)
  set(vs_per_program_default ON)
else()
  set(vs_per_program_default OFF)
endif()
option(VS_TEST_PER_PROGRAM "Run each test program as one check instead of one check per case"
       ${vs_per_program_default})

# Whether a test with these labels belongs in this tree.
function(vs_test_wanted out)
  set(wanted ${VS_BUILD_TESTS})
  if(VS_FUZZ)
    set(wanted OFF)
  endif()
  if("x86_64-only" IN_LIST ARGN AND NOT VS_TARGET_X86_64)
    set(wanted OFF)
  endif()
  if("san-only" IN_LIST ARGN AND NOT VS_SANITIZE)
    set(wanted OFF)
  endif()
  if("host-only" IN_LIST ARGN AND NOT VS_IS_HOST_TREE)
    set(wanted OFF)
  endif()
  set(${out} ${wanted} PARENT_SCOPE)
endfunction()

# Options of all test code (test programs and the targets that precompile
# their headers). A precompiled header serves only code compiled with the
# definitions it was made with; some libraries' flags bring these (SDL2,
# FreeType), so every test program gets them. Under g++, which defines
# _GNU_SOURCE, they change nothing in the system headers. g++ does not
# restore the "#pragma GCC diagnostic" state of a precompiled header, so
# the three warnings the standard library turns off around its string
# code (false positives of std::string concatenation) would stop the
# build: test code goes without them.
#
# Test code is compiled for the cost of building and running it, in every
# tree, and so is the test framework (the top-level CMakeLists), with line
# tables (-g1: file and line of every frame a failure or a sanitizer
# prints). The code under test keeps the tree's own options. Elsewhere the
# optimizations that keep debugging exact (-Og) cost less to compile than
# the longer runs of unoptimized test code. In the sanitizer tree test code
# keeps the address checks, as all code does (the heap verifier's loads
# aside, vm/core/memory/CMakeLists.txt), but not the undefined-behaviour
# checks, and goes unoptimized: a quarter less to compile, which far
# outweighs its longer runs. The code under test keeps both checks.
if(VS_SANITIZE)
  set(VS_TEST_CODE_FLAGS -O0 -g1 -fno-sanitize=undefined)
else()
  set(VS_TEST_CODE_FLAGS -Og -g1)
endif()

function(vs_test_code_options target)
  target_compile_definitions(${target} PRIVATE _REENTRANT _DEFAULT_SOURCE _XOPEN_SOURCE=600)
  target_compile_options(${target} PRIVATE ${VS_TEST_CODE_FLAGS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()

function(vs_add_test exe)
  cmake_parse_arguments(ARG "NO_RTTI;PER_CASE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  vs_test_wanted(wanted ${ARG_LABELS})
  if(NOT wanted)
    return()
  endif()
  add_executable(${exe} ${ARG_SOURCES})
  # A test program compiles as one unit: its files share one parse of the
  # test framework's headers, which costs more than most test files
  # themselves. Helpers that two files of one program both define live in a
  # namespace named after their file. The common headers come precompiled
  # (tests/support).
  set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} vs_test_main vs_warnings)
  vs_test_code_options(${exe})
  # (vs_finish_tree hands them over: their targets come later in the tree.)
  if(ARG_NO_RTTI)
    target_compile_options(${exe} PRIVATE -fno-rtti)
    set_property(GLOBAL APPEND PROPERTY VS_TEST_PROGRAMS_NO_RTTI ${exe})
  else()
    set_property(GLOBAL APPEND PROPERTY VS_TEST_PROGRAMS ${exe})
  endif()
  set(labels unit ${ARG_LABELS})
  if(VS_TEST_PER_PROGRAM AND NOT ARG_PER_CASE)
    # One check runs the whole program; its output names each failing case.
    add_test(NAME ${exe} COMMAND ${exe} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${exe} PROPERTIES LABELS "${labels}" TIMEOUT 1200
      ENVIRONMENT "${VS_TEST_ENVIRONMENT}")
    return()
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
  # List-valued properties do not survive gtest_discover_tests (it flattens
  # them into its argument list), so a second include file, read after the
  # discovered tests, sets them on the test list whole.
  set(props "${CMAKE_CURRENT_BINARY_DIR}/${exe}_properties.cmake")
  file(WRITE "${props}"
    "if(${exe}_TESTS)\n"
    "  set_tests_properties(\${${exe}_TESTS} PROPERTIES LABELS \"${labels}\"\n"
    "    ENVIRONMENT \"${VS_TEST_ENVIRONMENT}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${props}")
endfunction()

function(vs_add_test_files exe)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(TARGET ${exe})
    target_sources(${exe} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

# The runner of command tests (tools/cmdtest), a host tool: the other trees
# take it from VS_HOST_TREE.
if(VS_IS_HOST_TREE)
  set(VS_CMDTEST "$<TARGET_FILE:cmdtest>")
else()
  set(VS_CMDTEST "${VS_HOST_TREE}/tools/cmdtest/cmdtest")
endif()

function(vs_add_command_test)
  # PARSE_ARGV keeps a ";" inside one argument (as "\;"): a pattern such as
  # "Ljava/lang/String;" stays one pattern.
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "NAME;EXIT_CODE;STDOUT_FILE;WORKING_DIRECTORY"
                        "COMMAND;COMPARE_COMMAND;STDOUT_REGEX;STDERR_REGEX;STDOUT_NOT_REGEX;STDERR_NOT_REGEX;LABELS")
  foreach(list COMMAND COMPARE_COMMAND LABELS)
    string(REPLACE "\\;" ";" ARG_${list} "${ARG_${list}}")
  endforeach()
  vs_test_wanted(wanted ${ARG_LABELS})
  if(NOT wanted)
    return()
  endif()
  if(NOT DEFINED ARG_EXIT_CODE)
    set(ARG_EXIT_CODE 0)
  endif()
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  # The runner's arguments are written as bracket arguments, each taken
  # whole: a list would split a pattern at a ";" and join two across an
  # unbalanced "[". Each pattern becomes one option, split from its list by
  # text alone.
  set(args "--exit-code [==[${ARG_EXIT_CODE}]==]")
  foreach(list STDOUT_REGEX STDERR_REGEX STDOUT_NOT_REGEX STDERR_NOT_REGEX)
    if(NOT "${ARG_${list}}" STREQUAL "")
      string(TOLOWER "--${list}" option)
      string(REPLACE "_" "-" option "${option}")
      string(REPLACE "\\;" "|sc|" patterns "${ARG_${list}}")
      string(REPLACE ";" "]==] ${option} [==[" patterns "${patterns}")
      string(REPLACE "|sc|" ";" patterns "${patterns}")
      string(APPEND args " ${option} [==[${patterns}]==]")
    endif()
  endforeach()
  if(ARG_STDOUT_FILE)
    string(APPEND args " --stdout-file [==[${ARG_STDOUT_FILE}]==]")
  endif()
  foreach(arg IN LISTS ARG_COMPARE_COMMAND)
    if(NOT arg STREQUAL "")
      string(APPEND args " --compare-arg [==[${arg}]==]")
    endif()
  endforeach()
  string(APPEND args " --")
  foreach(arg IN LISTS ARG_COMMAND)
    if(NOT arg STREQUAL "")
      string(APPEND args " [==[${arg}]==]")
    endif()
  endforeach()
  cmake_language(EVAL CODE "add_test(NAME [==[${ARG_NAME}]==] COMMAND [==[${VS_CMDTEST}]==] ${args}
    WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==])")
  # The limit only catches a hang: the emulated and sanitized VMs run the
  # collector-stress and verifier programs several times slower.
  set(timeout 120)
  if(CMAKE_CROSSCOMPILING_EMULATOR OR VS_SANITIZE)
    set(timeout 360)
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES
    LABELS "command;${ARG_LABELS}" TIMEOUT ${timeout} ENVIRONMENT "${VS_TEST_ENVIRONMENT}")
endfunction()

# The product libraries that the sanitizer tree compiles optimized (-O1);
# the rest of its product code goes unoptimized (-O0, the top-level
# CMakeLists), with the same checks and line tables. Most product code runs
# cold in that tree's checks (the device server, the tools, natives,
# media, network and graphics layers: a few thousand calls a check) and
# compiles in about a third less CPU time at -O0 (the device server's unit
# 12-15 CPU-seconds against 6.6). These run hot: the VM's core (interpreter,
# collector and heap verifier, loader, model, threads, natives with the
# soft float) under the collector-stress and verify-only checks, its
# memory service, the CE base, core and file layers and the substrate that
# every program calls, the storage engine under the kill shards, and the
# pixel paths (the graphics layer with its PNG decoder, the CE layer's GDI
# and the toolkit) under the toolkit's and the images' checks; all
# product code at -O0 made the collector-stress checks four to six times
# dearer. The tree from nothing without the cache, all product code at -O1
# against this list: 827.6 CPU-seconds and 656.7; its checks, 288 of them
# run in either tree in turn, 428.7 and 473.3 (docs/testing.md). A listed
# library's users share a precompiled header made at -O1
# (vs_finish_product_pch).
set(VS_SAN_OPTIMIZED
    vm_core_bytecode vm_core_gcdebug vm_core_image vm_core_interp vm_core_interp_loop vm_core_loader
    vm_core_memory vm_core_model vm_core_natives vm_core_startup vm_core_threads
    vm_services_memory ce_base ce_core ce_fs ce_substrate storage
    kjava_gfx kjava_gfx_png ce_gdi toolkit)

# Called once at the end of the top-level CMakeLists: registers the checks
# that need every module of the tree.
function(vs_finish_tree)
  get_property(vm_libs GLOBAL PROPERTY VS_VM_LIBRARIES)
  get_property(programs GLOBAL PROPERTY VS_TEST_PROGRAMS)
  get_property(programs_no_rtti GLOBAL PROPERTY VS_TEST_PROGRAMS_NO_RTTI)
  foreach(program IN LISTS programs)
    target_precompile_headers(${program} REUSE_FROM vs_test_main)
  endforeach()
  foreach(program IN LISTS programs_no_rtti)
    target_precompile_headers(${program} REUSE_FROM vs_test_pch_no_rtti)
  endforeach()
  if(VS_SANITIZE AND NOT VS_FUZZ)
    foreach(lib IN LISTS VS_SAN_OPTIMIZED)
      target_compile_options(${lib} PRIVATE -O1)
    endforeach()
  endif()
  vs_finish_product_pch()
  vs_finish_fuzzers()
  vs_finish_benchmarks()
  if(VS_BUILD_TESTS AND VS_TARGET_X86_64 AND NOT VS_SANITIZE AND vm_libs)
    set(objs "")
    foreach(lib IN LISTS vm_libs)
      list(APPEND objs "$<TARGET_OBJECTS:${lib}>")
    endforeach()
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/vm_objects.txt"
         CONTENT "$<JOIN:${objs},\n>\n")
    add_test(NAME section_check_vm_libraries
      COMMAND ${Python3_EXECUTABLE} "${PROJECT_SOURCE_DIR}/tools/section_check.py"
              --allow "${PROJECT_SOURCE_DIR}/tools/section_check.allow"
              --list "${CMAKE_BINARY_DIR}/vm_objects.txt")
    set_tests_properties(section_check_vm_libraries PROPERTIES LABELS "build-check")
  endif()
endfunction()

# A version manager's shim (pyenv) starts a shell and the manager before the
# interpreter, about a second of CPU for each of the many scripts the build
# and the tests run: they run the interpreter the shim resolves to. It is
# resolved before it is looked for: FindPython starts the interpreter it
# finds about eight times to learn its version and layout, and the test
# framework's CMake looks for it again (Python_EXECUTABLE), twenty seconds
# of CPU a configuration through the shim.
if(Python3_EXECUTABLE)
  set(vs_python "${Python3_EXECUTABLE}")
else()
  find_program(vs_python NAMES python3 NO_CACHE)
endif()
if(vs_python)
  execute_process(COMMAND "${vs_python}" -c "import sys; print(sys.executable)"
    OUTPUT_VARIABLE vs_python_resolved OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE vs_python_rc)
  if(vs_python_rc EQUAL 0 AND IS_ABSOLUTE "${vs_python_resolved}" AND EXISTS "${vs_python_resolved}")
    set(Python3_EXECUTABLE "${vs_python_resolved}")
  endif()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(NOT Python_EXECUTABLE)
  set(Python_EXECUTABLE "${Python3_EXECUTABLE}")
endif()
