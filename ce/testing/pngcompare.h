// Screen goldens for tests: the device screen compared whole with a
// committed PNG (in RGB565) through `cedevice wait --screen`, which waits
// for a composite that matches and otherwise prints the first differing
// pixels and writes NAME-diff.png beside the golden.
//
// With VS_REBASELINE=1 the golden is rewritten instead, from a screenshot
// taken once the server has composed nothing for a second.
#pragma once

#include <string>

// "" when the screen matches the golden (a path), else what differs.
std::string vsCeTest_screenDiffers(const std::string& golden);
