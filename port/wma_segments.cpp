// The segment counts of the SMS porting functions (port/jk_wma.h): the
// count depends on the message alone, so every program has them.
#include <cstddef>

#include "port/jk_wma.h"
#include "port/wma_text.h"

namespace {

int32_t segments(const JkWmaMessage* m) {
  if (m == nullptr) return 0;
  if (m->type == static_cast<int32_t>(kWmaTypeBinary)) {
    const size_t bytes = m->binary && m->binaryLength > 0 ? static_cast<size_t>(m->binaryLength) : 0;
    return vsWmaText_segments(kWmaTypeBinary, bytes, bytes);
  }
  const size_t units = m->text && m->textLength > 0 ? static_cast<size_t>(m->textLength) : 0;
  const size_t bytes = units == 0 ? 0 : vsWmaText_toUtf8(m->text.get(), units).size();
  return vsWmaText_segments(kWmaTypeText, units, bytes);
}

}  // namespace

int32_t JkWmaGetNumberOfSegments(int32_t, const JkWmaMessage* message) { return segments(message); }

int32_t JkWmaGetNumberOfSegmentsByUrl(const uint8_t*, int32_t, const JkWmaMessage* message) {
  return segments(message);
}
