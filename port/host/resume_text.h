// The resume question's text: the application manager's string, which
// comes from another process, with the suite's name in place of its first
// "%s". Nothing else in it is a format: every other '%' is copied as it
// stands, so no text can make the formatting read arguments that are not
// there.
#pragma once

#include <cstdint>
#include <string>

std::u16string VmFormatResumeText(const std::u16string& format, const std::u16string& name);

// The text of a WM_COPYDATA between the two programs: cbData / 2 UTF-16
// units of lpData (a trailing odd byte is dropped, no terminator is
// assumed); false for data missing while cbData is not 0.
//   VmCopyDataText            the resume text for the VM program (dwData 1),
//   AmsCopyDataCommandLine    a second start's command line for the
//                             application manager (dwData 0);
// each false for any other dwData.
bool VmCopyDataText(uintptr_t dwData, uint32_t cbData, const void* lpData, std::u16string* text);
bool AmsCopyDataCommandLine(uintptr_t dwData, uint32_t cbData, const void* lpData, std::u16string* text);
