// The About dialog (template 303): the Java configuration text of static
// 406 with "%1" the memory in use, "%2" the memory free and "%3" the build,
// over the whole screen; one soft key (OK).
#pragma once

#include <cstdint>
#include <string>

#include "ams/ams_dialog.h"

class CAboutDialog : public AmsDialog {
 public:
  bool ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  HWND bar_ = nullptr;
};

// The build named in the text.
inline constexpr char16_t kAmsBuild[] = u"050728a";

// A size in bytes as the About text shows it: "1 byte", "1023 bytes",
// "1.500 KBytes", "3.000 MBytes", "2.000 GBytes".
std::u16string AmsSizeText(uint32_t bytes);
// Every "%1", "%2" and "%3" of `text` replaced by the three values.
std::u16string AmsFillAboutText(std::u16string text, const std::u16string& used, const std::u16string& free,
                                const std::u16string& build);
