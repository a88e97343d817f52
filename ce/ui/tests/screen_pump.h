// The device screen against a golden of tests/golden while the calling
// thread dispatches its messages (its windows paint meanwhile): "" when it
// matches, else what differs.
#pragma once

#include <string>

std::string vsCeUiTest_screenDiffers(const std::string& golden);
