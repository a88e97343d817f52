// The names of the protocol's window messages (see vm_messages.h).
#include "port/host/vm_messages.h"

// Digits are produced lowest first and copied back reversed: 1133 yields "3311", then "1133". The
// do-while gives "0" for id 0.
const char16_t* VmMessageGetName(uint32_t id, VmMessageNameBuffer* buffer) {
  for (const VmMessageEntry& e : kVmMessages)
    if (e.id == id && e.name != nullptr) return e.name;
  char16_t digits[12];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + id % 10);
    id /= 10;
  } while (id != 0);
  for (size_t i = 0; i < n; ++i) buffer->text[i] = digits[n - 1 - i];
  buffer->text[n] = 0;
  return buffer->text;
}
