# The Java pipeline: every Java archive of the tree (the system library and
# the test programs) is built in three checked steps by tools/javabuild.py:
#   1. ecj -source 1.3 -target 1.3 -inlineJSR against a boot class path,
#   2. ProGuard -microedition preverification (unresolved references fail),
#   3. tools/classcheck.py: major version 45..48, no jsr/ret/jsr_w,
#      StackMap wherever control flow needs one, no StackMapTable.
#
#   vs_add_checked_jar(<target> SOURCE_DIR <dir> OUTPUT <jar>
#                      [BOOT_JAR <jar>...] [DEPENDS <target>...]
#                      [RAW_OUTPUT <jar>] [DUMPS_CLASS_ARCHIVES])
#       The sources are compiled against the BOOT_JAR archives (the system
#       library, then others it depends on); without BOOT_JAR against an
#       empty boot class path (they are a boot library themselves).
#       RAW_OUTPUT also gets the archive before preverification. The JVMs of
#       ecj and ProGuard share the classes they load through the class data
#       archives in VS_JAVA_CLASS_ARCHIVES, which the build of the system
#       library (DUMPS_CLASS_ARCHIVES) writes before every other.
#   vs_add_hotspot_test(NAME <n> CLASS_PATH <path> MAIN <class>
#                       (GOLDEN <file> | COMPARE_COMMAND <cmd>...) [LABELS <label>...])
#       Runs the class on the JDK's HotSpot and compares its standard output
#       with a golden file or with another command's standard output (labels
#       "java host-only" unless given).
#   vs_add_hotspot_runs(<what> RUNS <run>... DEPENDS <file or target>...)
#       Writes at build time what each run's program prints on HotSpot into
#       the run's output file, all runs in one JVM (tools/hotspot_batch:
#       one start instead of one for each program). A run is
#       "<output>|<class path>|<main class>[|<argument>...]"; DEPENDS lists
#       every class path entry and what else the programs read. Programs
#       that call System.exit or need a fresh JVM of their own run alone
#       (tests/itest/hotspot_output.cmake).
#   vs_add_api_texts(<target> JAR <jar> JAR_TARGET <target> TEXTS <file> WHAT <text>)
#       Writes javap's texts of the archive's classes and of the HotSpot
#       classes they name into TEXTS once per build (tools/cldc_api.py
#       --save), for the API checks that read them (--texts); <target>
#       builds it.
#
# Java runs only in the host tree; other trees use the archives in
# ${VS_JAVA_OUT}, which points into VS_HOST_TREE for them.

if(VS_IS_HOST_TREE)
  set(VS_JAVA_OUT "${CMAKE_BINARY_DIR}/java")
  # ecj's archive, which the JVM runs without the ecj command's wrapper.
  find_file(VS_ECJ_JAR NAMES eclipse-jdt-core.jar ecj.jar PATHS /usr/share/java REQUIRED)
  find_program(VS_PROGUARD proguard REQUIRED)
  find_program(VS_JAVA java REQUIRED)
  find_program(VS_JAVAC javac REQUIRED)
  find_program(VS_JAVAP javap REQUIRED)
  find_program(VS_JAR jar REQUIRED)
  # The options of every JVM the build and the tests start: those that build
  # the archives (the Java compiler, ProGuard), compute the HotSpot outputs
  # the tests compare with, and run the tests' programs on HotSpot. Each runs
  # for seconds, which HotSpot's optimizing compiler spent more CPU compiling
  # for than it saved: the client compiler alone, and the serial collector
  # (no collector threads). A short run's other cost is the first touch of
  # each page of its heap: transparent huge pages take one fault for 512 of
  # them (a run of the time-zone generator: 32,000 faults to 5,000, half its
  # CPU), where the kernel has them (HotSpot would warn on standard error,
  # which some steps read, without them). No performance-data file is
  # mapped and written. The archives' classes and the outputs are the same.
  if(NOT DEFINED VS_JAVA_HUGE_PAGES)
    execute_process(COMMAND "${VS_JAVA}" -XX:+UseTransparentHugePages -version
      RESULT_VARIABLE probe_status OUTPUT_QUIET ERROR_VARIABLE probe_err)
    set(huge_pages "")
    if(probe_status EQUAL 0 AND NOT probe_err MATCHES "VM warning")
      set(huge_pages -XX:+UseTransparentHugePages)
    endif()
    set(VS_JAVA_HUGE_PAGES "${huge_pages}" CACHE INTERNAL "the JVM option of huge pages, where the kernel has them")
  endif()
  set(VS_JAVA_BUILD_OPTIONS -XX:TieredStopAtLevel=1 -XX:+UseSerialGC ${VS_JAVA_HUGE_PAGES} -XX:-UsePerfData)
  # The command that runs a class on HotSpot, in a test or a build step.
  set(VS_JAVA_COMMAND "${VS_JAVA}" ${VS_JAVA_BUILD_OPTIONS})
  # The same for the JDK's tools (javac, javap, jar), whose launchers take
  # JVM options as -J<option>.
  list(TRANSFORM VS_JAVA_BUILD_OPTIONS PREPEND "-J" OUTPUT_VARIABLE VS_JAVA_TOOL_OPTIONS)
  set(VS_JAVA_CLASS_ARCHIVES "${VS_JAVA_OUT}/class-archives")
  # The same as one argument of a custom command's cmake -P script.
  string(JOIN "$<SEMICOLON>" VS_JAVA_BUILD_OPTIONS_ARG ${VS_JAVA_BUILD_OPTIONS})
  # The JVM options of every HotSpot run whose output a test compares: the
  # build options and the system properties of the text it prints (and the
  # same as one argument of tests/itest/hotspot_output.cmake).
  set(VS_HOTSPOT_RUN_OPTIONS ${VS_JAVA_BUILD_OPTIONS} -Dsun.stdout.encoding=UTF-8 -Duser.timezone=GMT
      -Duser.language=en -Duser.country=US)
  string(JOIN "$<SEMICOLON>" VS_HOTSPOT_RUN_OPTIONS_ARG ${VS_HOTSPOT_RUN_OPTIONS})
  # The programs the build and the tests run on HotSpot by class name, in
  # one javac run into VS_HOTSPOT_TOOLS (javac's start costs more than most
  # of them): the batch runner, the generators of committed tables and the
  # verifier corpus's launcher.
  set(VS_HOTSPOT_TOOLS "${VS_JAVA_OUT}/hotspot-tools")
  set(VS_HOTSPOT_BATCH_CLASS "${VS_HOTSPOT_TOOLS}/HotSpotBatch.class")
  set(hotspot_tool_sources "${PROJECT_SOURCE_DIR}/tools/hotspot_batch/HotSpotBatch.java"
      "${PROJECT_SOURCE_DIR}/tools/timezones/TimeZoneRows.java" "${PROJECT_SOURCE_DIR}/tools/chartables/CharTables.java"
      "${PROJECT_SOURCE_DIR}/tests/verifier/FixtureLauncher.java")
  add_custom_command(OUTPUT "${VS_HOTSPOT_BATCH_CLASS}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${VS_HOTSPOT_TOOLS}"
    COMMAND "${VS_JAVAC}" ${VS_JAVA_TOOL_OPTIONS} --release 11 -d "${VS_HOTSPOT_TOOLS}" ${hotspot_tool_sources}
    DEPENDS ${hotspot_tool_sources}
    COMMENT "Compiling the HotSpot tools"
    VERBATIM)
  add_custom_target(hotspot_tools ALL DEPENDS "${VS_HOTSPOT_BATCH_CLASS}")
else()
  set(VS_JAVA_OUT "${VS_HOST_TREE}/java")
endif()

function(vs_add_checked_jar target)
  cmake_parse_arguments(ARG "DUMPS_CLASS_ARCHIVES" "SOURCE_DIR;OUTPUT;RAW_OUTPUT" "BOOT_JAR;DEPENDS" ${ARGN})
  if(NOT VS_IS_HOST_TREE)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_SOURCE_DIR}/*.java")
  set(boot_args "")
  if(ARG_BOOT_JAR)
    string(JOIN ":" boot_path ${ARG_BOOT_JAR})
    set(boot_args --boot "${boot_path}")
  endif()
  set(outputs "${ARG_OUTPUT}")
  set(extra_args "")
  if(ARG_RAW_OUTPUT)
    list(APPEND outputs "${ARG_RAW_OUTPUT}")
    list(APPEND extra_args --raw-out "${ARG_RAW_OUTPUT}")
  endif()
  set(archives "${VS_JAVA_CLASS_ARCHIVES}/ecj.jsa" "${VS_JAVA_CLASS_ARCHIVES}/proguard.jsa")
  set(archive_depends "")
  if(ARG_DUMPS_CLASS_ARCHIVES)
    list(APPEND outputs ${archives})
    list(APPEND extra_args --class-archives "${VS_JAVA_CLASS_ARCHIVES}" --dump-class-archives)
  elseif(TARGET system_library_jar)
    list(APPEND extra_args --class-archives "${VS_JAVA_CLASS_ARCHIVES}")
    # Order only: an archive out of date costs time, never a rebuild.
    set(archive_depends system_library_jar)
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} "${PROJECT_SOURCE_DIR}/tools/javabuild.py"
            --src "${ARG_SOURCE_DIR}" --out "${ARG_OUTPUT}"
            --work "${CMAKE_CURRENT_BINARY_DIR}/${target}.work" ${boot_args}
            "--jvm-options=${VS_JAVA_BUILD_OPTIONS_ARG}" --java "${VS_JAVA}" --ecj-jar "${VS_ECJ_JAR}"
            ${extra_args}
    DEPENDS ${sources} ${ARG_BOOT_JAR} ${ARG_DEPENDS} ${archive_depends}
            "${PROJECT_SOURCE_DIR}/tools/javabuild.py" "${PROJECT_SOURCE_DIR}/tools/classcheck.py"
    COMMENT "Building checked Java archive ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

function(vs_add_hotspot_test)
  cmake_parse_arguments(ARG "" "NAME;CLASS_PATH;MAIN;GOLDEN" "COMPARE_COMMAND;LABELS" ${ARGN})
  if(NOT VS_IS_HOST_TREE)
    return()
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS java host-only)
  endif()
  if(ARG_GOLDEN)
    vs_add_command_test(NAME ${ARG_NAME} LABELS ${ARG_LABELS}
      COMMAND ${VS_JAVA_COMMAND} -cp "${ARG_CLASS_PATH}" ${ARG_MAIN}
      STDOUT_FILE "${ARG_GOLDEN}")
  else()
    vs_add_command_test(NAME ${ARG_NAME} LABELS ${ARG_LABELS}
      COMMAND ${VS_JAVA_COMMAND} -cp "${ARG_CLASS_PATH}" ${ARG_MAIN}
      COMPARE_COMMAND ${ARG_COMPARE_COMMAND})
  endif()
endfunction()

function(vs_add_hotspot_runs what)
  cmake_parse_arguments(ARG "" "" "RUNS;DEPENDS" ${ARGN})
  if(NOT VS_IS_HOST_TREE)
    return()
  endif()
  set(outputs "")
  set(batch_args "")
  foreach(run IN LISTS ARG_RUNS)
    string(REPLACE "|" ";" fields "${run}")
    list(LENGTH fields count)
    if(count LESS 3)
      message(FATAL_ERROR "vs_add_hotspot_runs: run '${run}' lacks an output, class path or main class")
    endif()
    list(POP_FRONT fields output class_path main)
    list(LENGTH fields argument_count)
    list(APPEND outputs "${output}")
    list(APPEND batch_args "${output}" "${class_path}" "${main}" ${argument_count} ${fields})
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND "${VS_JAVA}" ${VS_HOTSPOT_RUN_OPTIONS} -cp "${VS_HOTSPOT_TOOLS}" HotSpotBatch ${batch_args}
    DEPENDS "${VS_HOTSPOT_BATCH_CLASS}" hotspot_tools ${ARG_DEPENDS}
    COMMENT "Running ${what} on HotSpot"
    VERBATIM)
endfunction()

function(vs_add_api_texts target)
  cmake_parse_arguments(ARG "" "JAR;JAR_TARGET;TEXTS;WHAT" "" ${ARGN})
  add_custom_command(OUTPUT "${ARG_TEXTS}"
    COMMAND ${Python3_EXECUTABLE} "${PROJECT_SOURCE_DIR}/tools/cldc_api.py" --javap "${VS_JAVAP}"
            --jar "${ARG_JAR}" --texts "${ARG_TEXTS}" --save "--jvm-options=${VS_JAVA_BUILD_OPTIONS_ARG}"
    DEPENDS "${ARG_JAR}" ${ARG_JAR_TARGET} "${PROJECT_SOURCE_DIR}/tools/cldc_api.py"
    COMMENT "Writing javap's texts of ${ARG_WHAT} and HotSpot's classes"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${ARG_TEXTS}")
endfunction()
