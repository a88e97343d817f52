// The parameter file and the whole-file reader (see param_file.h).
#include "port/host/param_file.h"

#include <cstdio>

#include "ce/base/crt_stdio.h"
#include "ce/core/kernel_object.h"
#include "ce/fs/file.h"

int WriteParameterFile(const std::u16string& text) {
  FILE* f = _wfopen(kParameterFilePath, u"wb");
  if (f == nullptr) return 0;
  // fputws returns a negative value on failure; ok is kept so that the close below still runs.
  const int ok = fputws(text.c_str(), f) >= 0;
  // The file is closed even after a failed write, and a failing close also gives 0.
  return std::fclose(f) == 0 && ok ? 1 : 0;
}

int ReadParameterFile(std::u16string* text) {
  cByteBuf bytes;
  if (!ReadWholeFile(kParameterFilePath, &bytes)) return 0;
  text->clear();
  // Units are little-endian byte pairs: 0x41 0x00 gives u'A'. With 5 bytes the loop stops at i =
  // 4, because 4 + 1 < 5 fails, so the odd byte is dropped.
  for (uint32_t i = 0; i + 1 < bytes.size; i += 2)
    text->push_back(static_cast<char16_t>(bytes.data[i] | bytes.data[i + 1] << 8));
  bytes.Free();
  return 1;
}

int ReadWholeFile(const WCHAR* path, cByteBuf* out) {
  const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  const DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE) {
    CloseHandle(file);
    return 0;
  }
  out->Assign(size, nullptr);
  DWORD read = 0;
  // An empty file skips ReadFile, and read stays 0, which equals size. Otherwise a null buffer or
  // a short read gives 0.
  const BOOL ok = size == 0 || (out->data != nullptr && ReadFile(file, out->data, size, &read, nullptr));
  CloseHandle(file);
  return ok && read == size ? 1 : 0;
}
