// Fuzz target: any bytes through the image decoder; a bitmap it makes is
// read whole and deleted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ce/gdi/objects.h"
#include "ce/img/imgdecmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  HBITMAP bitmap = nullptr;
  DECOMPRESSIMAGEINFO info{};
  info.dwSize = sizeof info;
  info.pbBuffer = copy.data();
  info.dwBufferMax = info.dwBufferCurrent = static_cast<DWORD>(copy.size());
  info.phBM = &bitmap;
  info.iMaxWidth = info.iMaxHeight = 256;
  if (DecompressImageIndirect(&info) == S_OK) {
    const CeBitmap* b = vsCeGdi_bitmap(bitmap);
    volatile uint32_t sum = 0;
    for (uint32_t i = 0; b != nullptr && i < b->stride * static_cast<uint32_t>(b->height); ++i)
      sum = sum + b->bits[i];
    DeleteObject(bitmap);
  }
  return 0;
}
