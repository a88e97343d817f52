# Writes what a test program prints on HotSpot into a file, for the test
# trees to compare the VM's output with, for a program that needs a JVM of
# its own (the others run together: vs_add_hotspot_runs). JAVA_OPTIONS:
# VS_HOTSPOT_RUN_OPTIONS_ARG.
#   -DJAVA=<java> -DJAVA_OPTIONS=<option;...> -DCLASSPATH=<path> -DMAIN=<class>
#   [-DARGS=<arg;...>] -DOUTPUT=<file>
execute_process(COMMAND "${JAVA}" ${JAVA_OPTIONS} -cp "${CLASSPATH}" "${MAIN}" ${ARGS}
  OUTPUT_FILE "${OUTPUT}.tmp" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "${MAIN} on HotSpot: exit status ${rc}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
