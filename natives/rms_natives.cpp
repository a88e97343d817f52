// Natives of the record files (see rms_natives.h).
#include "natives/rms_natives.h"

#include <cstdint>

#include "port/random_access_file.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/model/handles.h"
#include "vm/core/natives/midlet_natives.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/lifecycle/native_file.h"
#include "vm/services/memory/memory_service.h"

namespace {

// Maps each static RandomAccessFile native onto the port's file calls. Each entry pops its
// arguments off the VM stack last-first, calls the port and sets the int result. Several entries
// preset the result to -1, so an early return reports failure. nativeOpen adds every handle it
// gets to the VM's native file registry, and nativeClose removes it before closing. nativeRead and
// nativeWrite share transfer, which hands the port a pointer into the Java byte array itself. The
// other entries answer fixed values or forward to the MIDlet property native.
constexpr char kOutOfMemoryClass[] = "java/lang/OutOfMemoryError";

// The port answers 0 for an unset value, and that 0 is replaced by kRandomAccessFileParam.
int32_t param(int32_t value) { return value == 0 ? kRandomAccessFileParam : value; }

// (int handle, byte[] b, int off, int len) from the stack, then the port
// call on the range.
template <class Transfer>
void transfer(Transfer call) {
  // The -1 preset stays when vsNativeMethod_getByteArrayRange gives no pointer, and then the port
  // is never called. The pops run from the last argument to the first.
  vsNativeMethod_setReturnInt(-1);
  const int32_t len = vsNativeMethod_popInt();
  const int32_t off = vsNativeMethod_popInt();
  const VmRef b = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t handle = vsNativeMethod_popInt();
  int8_t* bytes = vsNativeMethod_getByteArrayRange(b, off, len);
  if (bytes != nullptr) vsNativeMethod_setReturnInt(call(handle, bytes, len));
}

}  // namespace

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeOpen() {
  vsNativeMethod_setReturnInt(-1);
  // The byte argument is sign-extended through int8_t before it is checked against the read and
  // read-write bounds.
  const int32_t mode = static_cast<int8_t>(vsNativeMethod_popInt());
  VmHandle name;
  // From here the name lives in a pushed handle, and every return below closes it, so no path
  // leaves it pushed.
  vsHandle_pushEmpty(&name);
  name.object = static_cast<VmRef>(vsNativeMethod_popInt());
  if (mode < kRandomAccessFileRead || mode > kRandomAccessFileReadWrite || name.object == 0) {
    vsHandle_close(&name);
    return;
  }
  const int32_t count = vsNativeMethod_getStringLength(&name.object);
  // An empty name allocates nothing and so fails with -1, the same as a failed allocation. The
  // block holds count*2 bytes of UTF-16 units.
  auto* units = count > 0 ? static_cast<uint16_t*>(vsMemory_allocPointer(count * 2)) : nullptr;
  if (units == nullptr) {
    vsHandle_close(&name);
    return;
  }
  vsNativeMethod_getStringRegion(&name.object, 0, count, units);
  const int32_t handle = JkRandomAccessFileOpen(units, count, mode);
  // The copy is needed only by the open call, so it is freed before the registry is touched.
  vsMemory_freePointer(units);
  vsHandle_close(&name);
  if (handle == -1) return;
  // A handle the registry cannot take is closed again, so no open file is left outside the
  // registry.
  if (vsNativeFile_add(handle) != 0) {
    JkRandomAccessFileClose(handle);
    vsNativeMethod_throwException(kOutOfMemoryClass);
    return;
  }
  vsNativeMethod_setReturnInt(handle);
}

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeClose() {
  const int32_t handle = vsNativeMethod_popInt();
  // The handle leaves the registry first, and the port's result is then narrowed to the Java byte.
  vsNativeFile_remove(handle);
  vsNativeMethod_setReturnInt(static_cast<int8_t>(JkRandomAccessFileClose(handle)));
}

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeRead() {
  transfer(
      [](int32_t handle, int8_t* bytes, int32_t len) { return JkRandomAccessFileRead(handle, bytes, len); });
}

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeWrite() {
  transfer(
      [](int32_t handle, int8_t* bytes, int32_t len) { return JkRandomAccessFileWrite(handle, bytes, len); });
}

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeSeek() {
  const int32_t whence = static_cast<int8_t>(vsNativeMethod_popInt());
  const int32_t offset = vsNativeMethod_popInt();
  const int32_t handle = vsNativeMethod_popInt();
  // A whence outside 0 to 2 answers -1 without reaching the port.
  vsNativeMethod_setReturnInt(whence < 0 || whence > 2 ? -1 : JkRandomAccessFileSeek(handle, offset, whence));
}

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeLength() {
  const int32_t handle = vsNativeMethod_popInt();
  // Saves the position, seeks to the end for the length, then seeks back. At 10 in a 100-byte file
  // the answer is 100 and the position is 10 again. Each failing step has its own code.
  const int32_t at = JkRandomAccessFileSeek(handle, 0, 1);
  if (at < 0) {
    vsNativeMethod_setReturnInt(-1);
    return;
  }
  const int32_t end = JkRandomAccessFileSeek(handle, 0, 2);
  if (end < 0) {
    vsNativeMethod_setReturnInt(-2);
    return;
  }
  vsNativeMethod_setReturnInt(JkRandomAccessFileSeek(handle, at, 0) < 0 ? -3 : end);
}

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeTruncate() {
  const int32_t length = vsNativeMethod_popInt();
  const int32_t handle = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(static_cast<int8_t>(JkRandomAccessFileTruncate(handle, length)));
}

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeAddCount() {
  // The count is the last argument, so it pops before the handle.
  const int32_t n = vsNativeMethod_popInt();
  JkRandomAccessFileAddCount(vsNativeMethod_popInt(), n);
  vsNativeMethod_setReturnInt(0);
}

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeSubCount() {
  const int32_t n = vsNativeMethod_popInt();
  // Sets no result, matching the V signature.
  JkRandomAccessFileSubCount(vsNativeMethod_popInt(), n);
}

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeGetParamA() {
  vsNativeMethod_setReturnInt(param(JkRandomAccessFileGetParamA()));
}

extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeGetParamB() {
  vsNativeMethod_setReturnInt(param(JkRandomAccessFileGetParamB()));
}

// These are fixed answers, and the port is not asked.
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeGetZero() { vsNativeMethod_setReturnInt(0); }
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeIsFalseA() { vsNativeMethod_setReturnInt(0); }
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeIsFalseB() { vsNativeMethod_setReturnInt(0); }
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeNoOp() {}

extern "C" void Java_javax_microedition_rms_RecordStore_nativeGetProperty() {
  // The MIDlet native reads the same stack arguments and sets the result itself.
  Java_javax_microedition_midlet_MIDlet_nativeGetAppProperty();
}
