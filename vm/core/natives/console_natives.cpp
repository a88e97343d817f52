// Natives of com.sun.cldcvk.io.ConsoleOutputStream (see console_natives.h).
#include "vm/core/natives/console_natives.h"

#include "vm/core/natives/native_hooks.h"
#include "vm/core/natives/native_method.h"

extern "C" void Java_com_sun_cldcvk_io_ConsoleOutputStream_write() {
  // Only the low 8 bits of int parameter 1 are written; for example, 0x141 writes the byte 0x41.
  const char byte = static_cast<char>(vsNativeMethod_getParameterInt(1) & 0xFF);
  vsSys_consoleWrite(&byte, 1);
}

extern "C" void Java_com_sun_cldcvk_io_ConsoleOutputStream_writeBytes() {
  VmRef array = 0;
  vsNativeMethod_getParameterObject(1, &array);
  const int32_t off = vsNativeMethod_getParameterInt(2);
  const int32_t len = vsNativeMethod_getParameterInt(3);
  if (array == 0 || off < 0 || len < 0) return;
  const ByteArray* b = vsRef_as<ByteArray>(array);
  // Comparing off with length - len cannot overflow, as off + len could. For example, length 10,
  // off 8 and len 3 give 8 > 7, so nothing is written.
  if (off > b->length - len) return;
  vsSys_consoleWrite(reinterpret_cast<const char*>(b->elements + off), len);
}

extern "C" void Java_com_sun_cldcvk_io_ConsoleOutputStream_flush() { vsSys_consoleFlush(); }
