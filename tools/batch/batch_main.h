// Many runs of a command-line test tool in one process: a checker that
// would start the tool once per case starts it once with a file of cases.
//
//   TOOL batch FILE
//
// Each line of FILE holds one run's arguments (the words after the program's
// name), separated by tabs. The runs go one after another through `run`,
// which must leave nothing of one run to the next (each boots and releases
// its own state). Standard output and standard error are pointed at memory
// files during a run, so that all a run writes there is caught, whoever
// writes it; then standard output gets, per line, "STATUS OUT ERR\n" (the
// run's exit status and the byte counts of its standard output and standard
// error), then those bytes. A checker reads it back with
// tests/support/batch_report.py.
#pragma once

// The tool's single run: argc words of argv, after the program's name.
using VsBatchRun = int (*)(int argc, char** argv);

// Runs every line of the file at path; 0, or 2 (printed on standard error)
// when the file cannot be read or a run's output cannot be caught.
int vsBatch_main(const char* path, VsBatchRun run);
