# Runs one fuzz target for vs_add_fuzzer: a fresh scratch folder first (where
# libFuzzer writes new inputs), then the seed folders, each of which must
# exist: the generated ones are written by the build of SEED_TREE (this tree,
# or the host tree it names).
string(REPLACE "|@|" ";" run "${RUN}")
string(REPLACE "|@|" ";" corpus "${CORPUS}")
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(seeds "")
foreach(dir IN LISTS corpus)
  if(NOT EXISTS "${dir}")
    message(FATAL_ERROR "seed corpus folder ${dir} does not exist: build the tree that writes it "
                        "first (cmake --build ${SEED_TREE}), then run the test again")
  endif()
  list(APPEND seeds "${dir}")
endforeach()
execute_process(COMMAND ${run} "${SCRATCH}" ${seeds} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz target failed (exit ${rc})")
endif()
