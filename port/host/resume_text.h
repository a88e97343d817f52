// The resume question's text: the application manager's string, which
// comes from another process, with the suite's name in place of its first
// "%s". Nothing else in it is a format: every other '%' is copied as it
// stands, so no text can make the formatting read arguments that are not
// there.
#pragma once

#include <cstdint>
#include <string>

std::u16string VmFormatResumeText(const std::u16string& format, const std::u16string& name);

// The text of a WM_COPYDATA from the application manager: for dwData 1,
// cbData / 2 UTF-16 units of lpData (a trailing odd byte is dropped); false
// for any other dwData or for data missing while cbData is not 0.
bool VmCopyDataText(uintptr_t dwData, uint32_t cbData, const void* lpData, std::u16string* text);
