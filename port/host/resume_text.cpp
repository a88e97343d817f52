// The resume question's text (see resume_text.h).
#include "port/host/resume_text.h"

std::u16string VmFormatResumeText(const std::u16string& format, const std::u16string& name) {
  // Only the first "%s" is replaced: u"Resume %s? %s" with u"Game" gives u"Resume Game? %s".
  const size_t at = format.find(u"%s");
  if (at == std::u16string::npos) return format;
  return format.substr(0, at) + name + format.substr(at + 2);
}

namespace {

bool copyDataText(uintptr_t dwData, uintptr_t wanted, uint32_t cbData, const void* lpData,
                  std::u16string* text) {
  // A null lpData is accepted only with cbData 0, which gives an empty text and true.
  if (dwData != wanted || (lpData == nullptr && cbData != 0)) return false;
  const auto* bytes = static_cast<const uint8_t*>(lpData);
  text->clear();
  // cbData 7 gives three units; the seventh byte is dropped.
  for (uint32_t i = 0; i + 1 < cbData; i += 2)
    text->push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  return true;
}

}  // namespace

bool VmCopyDataText(uintptr_t dwData, uint32_t cbData, const void* lpData, std::u16string* text) {
  return copyDataText(dwData, 1, cbData, lpData, text);
}

bool AmsCopyDataCommandLine(uintptr_t dwData, uint32_t cbData, const void* lpData, std::u16string* text) {
  return copyDataText(dwData, 0, cbData, lpData, text);
}
