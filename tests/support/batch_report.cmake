# Command tests that run in groups, one launcher process a group, in the
# trees that run each test program as one check (VS_TEST_PER_PROGRAM: the
# sanitizer and emulator trees, whose processes are dear to start):
#
#   vs_add_batched_command_test(GROUP <check> NAME <run> [LABELS ...]
#     COMMAND [WRAPPER...] [EMULATOR] LAUNCHER ARGS... [vs_add_command_test's checks])
#
# Elsewhere the run is the command test vs_add_command_test(NAME <run> ...)
# registers, unchanged. In a grouping tree the run joins the check <check>
# (created by its first run, with that run's labels; every run of a group
# has the same labels, launcher and working directory): the launcher's
# `batch` mode runs all of the group's runs in one process
# (tools/batch/batch_main.h), and each run's caught output and status go
# through the runner of command tests with the run's own checks
# (tests/support/batch_report.py). The group's runs are written to
# batch_groups/<check>.txt of the tree when it is generated. LAUNCHER
# is the first word of COMMAND of the form $<TARGET_FILE:...>, after the
# tree's emulator if it has one; the words before are a wrapper, a script
# that runs the launcher's command and checks its output.
set_property(GLOBAL PROPERTY VS_BATCH_GROUPS "")
# The runs of each group, read when the group files are written.
add_custom_target(vs_batch_groups)

function(vs_add_batched_command_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "GROUP;NAME;EXIT_CODE;STDOUT_FILE"
                        "COMMAND;STDOUT_REGEX;STDERR_REGEX;STDOUT_NOT_REGEX;STDERR_NOT_REGEX;LABELS")
  # (A working directory or a compare command of its own cannot join a group.)
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_GROUP)
    message(FATAL_ERROR "${ARG_NAME}: no group, or arguments a group cannot take: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT VS_TEST_PER_PROGRAM)
    set(call NAME "${ARG_NAME}" LABELS ${ARG_LABELS} COMMAND ${ARG_COMMAND})
    foreach(single EXIT_CODE STDOUT_FILE)
      if(DEFINED ARG_${single})
        list(APPEND call ${single} "${ARG_${single}}")
      endif()
    endforeach()
    foreach(patterns STDOUT_REGEX STDERR_REGEX STDOUT_NOT_REGEX STDERR_NOT_REGEX)
      if(DEFINED ARG_${patterns})
        list(APPEND call ${patterns} ${ARG_${patterns}})
      endif()
    endforeach()
    vs_add_command_test(${call})
    return()
  endif()
  vs_test_wanted(wanted ${ARG_LABELS})
  if(NOT wanted)
    return()
  endif()
  string(REPLACE "\\;" ";" ARG_COMMAND "${ARG_COMMAND}")
  set(launcher_at -1)
  set(index 0)
  foreach(word IN LISTS ARG_COMMAND)
    if(word MATCHES "^\\$<TARGET_FILE:[^>]+>$")
      set(launcher_at ${index})
      break()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  list(LENGTH CMAKE_CROSSCOMPILING_EMULATOR emulator_words)
  math(EXPR wrapper_end "${launcher_at} - ${emulator_words}")
  if(launcher_at LESS 0 OR wrapper_end LESS 0)
    message(FATAL_ERROR "${ARG_NAME}: no launcher in ${ARG_COMMAND}")
  endif()
  set(wrapper "")
  if(wrapper_end GREATER 0)
    list(SUBLIST ARG_COMMAND 0 ${wrapper_end} wrapper)
  endif()
  math(EXPR args_at "${launcher_at} + 1")
  math(EXPR launcher_words "${emulator_words} + 1")
  list(SUBLIST ARG_COMMAND ${wrapper_end} ${launcher_words} launcher)
  list(SUBLIST ARG_COMMAND ${args_at} -1 args)
  if(NOT launcher_at EQUAL wrapper_end AND NOT launcher MATCHES "^${CMAKE_CROSSCOMPILING_EMULATOR};")
    message(FATAL_ERROR "${ARG_NAME}: the launcher ${launcher} is not run under the emulator")
  endif()

  # The group's check, at its first run.
  set(group "${ARG_GROUP}")
  string(MAKE_C_IDENTIFIER "VS_BATCH_RUNS_${group}" runs_property)
  set(key "${launcher}|${ARG_LABELS}|${CMAKE_CURRENT_BINARY_DIR}")
  get_property(groups GLOBAL PROPERTY VS_BATCH_GROUPS)
  if(NOT group IN_LIST groups)
    set_property(GLOBAL APPEND PROPERTY VS_BATCH_GROUPS "${group}")
    set_property(GLOBAL PROPERTY VS_BATCH_GROUP_${group} "${key}")
    vs_batch_line(line launcher ${launcher})
    set(file "${PROJECT_BINARY_DIR}/batch_groups/${group}.txt")
    file(GENERATE OUTPUT "${file}" CONTENT "${line}$<TARGET_PROPERTY:vs_batch_groups,${runs_property}>")
    vs_add_command_test(NAME "${group}" LABELS batch ${ARG_LABELS}
      COMMAND ${Python3_EXECUTABLE} "${PROJECT_SOURCE_DIR}/tests/support/batch_report.py"
              --cmdtest "${VS_CMDTEST}" "${file}"
      STDOUT_REGEX " 0 failed\n$")
    # A group runs for up to about a minute of one core (sanitized or
    # emulated): started early, given room.
    set_tests_properties("${group}" PROPERTIES TIMEOUT 1200 COST 100)
  else()
    get_property(kept GLOBAL PROPERTY VS_BATCH_GROUP_${group})
    if(NOT kept STREQUAL "${key}")
      message(FATAL_ERROR "${ARG_NAME}: ${key} in the group ${group} of ${kept}")
    endif()
  endif()

  # The run's lines.
  vs_batch_line(text run "${ARG_NAME}")
  set(exit_code 0)
  if(DEFINED ARG_EXIT_CODE)
    set(exit_code "${ARG_EXIT_CODE}")
  endif()
  vs_batch_line(line option --exit-code "${exit_code}")
  string(APPEND text "${line}")
  if(ARG_STDOUT_FILE)
    vs_batch_line(line option --stdout-file "${ARG_STDOUT_FILE}")
    string(APPEND text "${line}")
  endif()
  foreach(patterns STDOUT_REGEX STDERR_REGEX STDOUT_NOT_REGEX STDERR_NOT_REGEX)
    string(TOLOWER "--${patterns}" option)
    string(REPLACE "_" "-" option "${option}")
    string(REPLACE "\\;" "|sc|" ARG_${patterns} "${ARG_${patterns}}")
    foreach(pattern IN LISTS ARG_${patterns})
      if(NOT pattern STREQUAL "")
        string(REPLACE "|sc|" ";" pattern "${pattern}")
        vs_batch_line(line option ${option} "${pattern}")
        string(APPEND text "${line}")
      endif()
    endforeach()
  endforeach()
  if(wrapper)
    vs_batch_line(line wrapper ${wrapper})
    string(APPEND text "${line}")
  endif()
  vs_batch_line(line args ${args})
  string(APPEND text "${line}")
  set_property(TARGET vs_batch_groups APPEND_STRING PROPERTY ${runs_property} "${text}")
endfunction()

# One line of a group file: the words, each with "\", a line end and a tab
# escaped, joined by tabs.
function(vs_batch_line out)
  set(line "")
  set(separator "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 1 ${last})
    # ARGV<i>, not ARGN: a word keeps its ";".
    set(word "${ARGV${i}}")
    string(REPLACE "\\" "\\\\" word "${word}")
    string(REPLACE "\n" "\\n" word "${word}")
    string(REPLACE "\t" "\\t" word "${word}")
    string(APPEND line "${separator}${word}")
    set(separator "\t")
  endforeach()
  set(${out} "${line}\n" PARENT_SCOPE)
endfunction()
