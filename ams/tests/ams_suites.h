// Suites for the manager's checks, installed on the test's device root
// through both install steps (which keep a MIDlet's icon): a suite of
// `midlets` MIDlets named NAME-1, NAME-2, ..., each with a 24 x 24 PNG
// icon when `icon` is set. The suite's id, or -1.
#pragma once

#include <cstdint>
#include <string>

int32_t AmsTestInstallSuite(const std::string& name, int midlets, bool icon);
