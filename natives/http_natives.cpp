// Natives of the HTTP connections (see http_natives.h).
#include "natives/http_natives.h"

#include <cstring>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "port/jk_http.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_list.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/lifecycle/lifecycle_state.h"
#include "vm/services/lifecycle/platform_resource.h"
#include "vm/services/memory/memory_service.h"

namespace {

// The messages of the fatal errors raised at class initialisation and when pinning or unpinning a
// transfer buffer fails; a failed pin or unpin raises a fatal error, not a Java exception.
constexpr char kInitializeError[] = "HTTP initialize error";
constexpr char kLockError[] = "failed to lock an object.";
constexpr char kUnlockError[] = "failed to unlock an object.";
constexpr char kOutOfMemoryClass[] = "java/lang/OutOfMemoryError";
// The class and field names used once, in nativeInitialize, to find the int field that holds the
// address of an object's header block.
constexpr char kClassName[] = "jp/co/orvex/cldc/io/j2me/http/HttpNativeConnection";
constexpr char kHeaderField[] = "nativeHeaderList_";
// Marks a cell whose connection is gone; it is also the answer of a refused port open and what
// handleOf answers for the cell 0.
constexpr int32_t kGone = -1;

// The state shared by all connections: the registered platform resource, the list of open cells
// that suspend and stop walk, and the field id of nativeHeaderList_.
struct HttpNatives {
  VsPlatformResource resource;
  VmPtr<VsList> list;  // 0 before the class initialisation and after the stop
  int32_t headerField;
};

// Value-initialised, so the list is null and the field id 0 until nativeInitialize runs.
VS_VMBSS(HttpNatives) gHttp{};

// Turns the cell address the Java side stores back into a pointer; the cell 0 gives the null
// pointer that handleOf and nativeClose test for.
int32_t* cellOf(int32_t value) { return vsWord_toPointer<int32_t>(static_cast<VmWord>(value)); }

// The handle of a live cell, or -1.
int32_t handleOf(int32_t value) {
  const int32_t* cell = cellOf(value);
  return cell == nullptr ? kGone : *cell;
}

// Closes every listed connection and takes its cell off the list; the
// cells themselves stay with their Java objects (freeCells: freed too).
void closeAll(bool freeCells) {
  VsList* list = gHttp.list.get();
  if (list == nullptr) return;
  // vsList_removeFirst answers 0 once the list is empty, which ends the loop; each removed word is
  // a cell address appended by nativeOpen.
  while (VmWord item = vsList_removeFirst(list)) {
    auto* cell = vsWord_toPointer<int32_t>(item);
    // A cell already marked gone has no handle left, so the port is never asked to close it a
    // second time.
    if (*cell != kGone) JkHttpClose(*cell);
    *cell = kGone;
    // Only a stop frees the cells; after a suspend the Java objects still hold them, and
    // nativeClose frees them later.
    if (freeCells) vsMemory_freePointer(cell);
  }
}

// A suspend closes every connection but keeps the cells, so each native on them answers -1 from
// then on.
void suspendResource(VsPlatformResource*) { closeAll(false); }
// Nothing is reopened on resume; connections cut by a suspend stay gone.
void resumeResource(VsPlatformResource*) {}
// A stop frees the cells and then the list; the null list makes openCount answer 0 and lets a
// later nativeInitialize build a new list.
void stopResource(VsPlatformResource*) {
  closeAll(true);
  if (VsList* list = gHttp.list.get()) vsMemory_freePointer(list);
  gHttp.list = nullptr;
}

void pin(VmRef array) {
  if (vsMemory_objectLock(array, 0) != 0) vsNativeMethod_fatalError(kLockError);
}
void unpin(VmRef array) {
  if (vsMemory_objectUnlock(array) != 0) vsNativeMethod_fatalError(kUnlockError);
}

// (cell, byte[], off, len): pins the buffer and starts the operation; a
// refused start unpins it again.
template <class Call>
void transfer(Call call) {
  // Popped in reverse of (cell, byte[], off, len), so len comes first.
  const int32_t len = vsNativeMethod_popInt();
  const int32_t off = vsNativeMethod_popInt();
  const VmRef array = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t handle = handleOf(vsNativeMethod_popInt());
  // Set first so that every early return, a bad range or a gone cell, answers -1.
  vsNativeMethod_setReturnInt(-1);
  // Checks off and len against the array; a null answer means no operation starts and nothing is
  // pinned.
  int8_t* bytes = vsNativeMethod_getByteArrayRange(array, off, len);
  if (bytes == nullptr || handle == kGone) return;
  // The port keeps the pointer after this call returns, so the array must not move until the Java
  // side unpins it after the operation's event.
  pin(array);
  const int32_t result = call(handle, reinterpret_cast<uint8_t*>(bytes), len);
  // A non-zero result means the operation did not start and no event will come to trigger the
  // unpin, so the pin is undone here; for example a refusal of -1 unpins the buffer and returns
  // -1.
  if (result != 0) unpin(array);
  vsNativeMethod_setReturnInt(result);
}

// A call on the handle of the cell argument: -1 for a gone cell.
template <class Call>
void onHandle(Call call) {
  const int32_t handle = handleOf(vsNativeMethod_popInt());
  // The port call is skipped for a gone cell, so a connection cut by a suspend answers -1 rather
  // than reaching the port with -1.
  vsNativeMethod_setReturnInt(handle == kGone ? -1 : call(handle));
}

// Clears the field to 0 after freeing, so a second release, or a write headers after a release,
// never frees one block twice.
void freeHeaderBlock(VmRef self) {
  const int32_t block = vsNativeMethod_getIntField(gHttp.headerField, self);
  if (block != 0) vsMemory_freePointer(vsWord_toPointer<void>(static_cast<VmWord>(block)));
  vsNativeMethod_setIntField(gHttp.headerField, self, 0);
}

// Checks the name and value arrays of a header call: both present, of one
// length, no null element. False with the exception pending.
bool headerArrays(VmRef names, VmRef values) {
  if (names == 0 || values == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return false;
  }
  // The lengths are compared before any element is read, so the loop below only reads indices both
  // arrays have; 3 names and 2 values throw IllegalArgumentException at once.
  const int32_t count = vsNativeMethod_getObjectArrayLength(names);
  if (vsNativeMethod_getObjectArrayLength(values) != count) {
    vsNativeMethod_throwException(kIllegalArgumentClass);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (vsNativeMethod_getObjectArrayElement(names, i) == 0 ||
        vsNativeMethod_getObjectArrayElement(values, i) == 0) {
      vsNativeMethod_throwException(kNullPointerClass);
      return false;
    }
  }
  return true;
}

// The header block of the arrays, or null when it would not fit or no
// memory is left.
JkHttpHeader* buildHeaderBlock(VmRef names, VmRef values, int32_t count) {
  // Counted in 64 bits: one record per header plus every name and value byte; for 2 headers with
  // names of 4 and 6 bytes and values of 10 and 3 bytes it is 2 * sizeof(JkHttpHeader) + 23.
  int64_t size = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(JkHttpHeader));
  for (int32_t i = 0; i < count; ++i) {
    size += vsNativeMethod_getByteArrayLength(vsNativeMethod_getObjectArrayElement(names, i));
    size += vsNativeMethod_getByteArrayLength(vsNativeMethod_getObjectArrayElement(values, i));
  }
  // A size above the memory service's largest block answers null like a failed allocation; the
  // caller throws OutOfMemoryError for both.
  if (size > kVsMemory_largestBlock) return nullptr;
  // With no headers the size is 0, so 4 bytes are asked for, giving a block that can still be
  // stored in the field and freed.
  auto* block = static_cast<JkHttpHeader*>(vsMemory_allocPointer(size > 0 ? static_cast<int32_t>(size) : 4));
  if (block == nullptr) return nullptr;
  // The bytes start right after the count records; copy advances past each array, so the names and
  // values lie in record order, and an empty array gets the current address with length 0.
  auto* bytes = reinterpret_cast<uint8_t*>(block + count);
  auto copy = [&bytes](VmRef array, uint32_t* address, uint32_t* length) {
    const int32_t n = vsNativeMethod_getByteArrayLength(array);
    if (n > 0) std::memcpy(bytes, vsNativeMethod_getByteArrayData(array), static_cast<size_t>(n));
    *address = static_cast<uint32_t>(vsWord_fromPointer(bytes));
    *length = static_cast<uint32_t>(n);
    bytes += n;
  };
  for (int32_t i = 0; i < count; ++i) {
    copy(vsNativeMethod_getObjectArrayElement(names, i), &block[i].name, &block[i].nameLength);
    copy(vsNativeMethod_getObjectArrayElement(values, i), &block[i].value, &block[i].valueLength);
  }
  return block;
}

}  // namespace

int32_t vsHttpNatives_openCount() {
  const VsList* list = gHttp.list.get();
  if (list == nullptr) return 0;
  int32_t n = 0;
  // Walks the nodes through their next words; a head of 0 gives 0 for an empty list.
  for (VmWord node = list->head; node != 0; node = vsWord_toPointer<VsListNode>(node)->next) ++n;
  return n;
}

int32_t vsHttpNatives_cellHandle(int32_t cell) { return handleOf(cell); }

#define HTTP_NATIVE(name) extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_##name()

HTTP_NATIVE(nativeInitialize) {
  gHttp.resource = vsPlatformResource_make(suspendResource, resumeResource, stopResource);
  if (vsPlatformResource_register(&gHttp.resource) == 0) vsNativeMethod_fatalError(kInitializeError);
  // A registration is made on each call, but a list only when none exists, so a repeated
  // initialisation keeps the cells listed so far.
  if (!gHttp.list) {
    auto* list = static_cast<VsList*>(vsMemory_allocPointer(sizeof(VsList)));
    if (list == nullptr) vsNativeMethod_fatalError(kInitializeError);
    vsList_init(list);
    gHttp.list = list;
  }
  gHttp.headerField = vsNativeMethod_getFieldIdByClassName(kHeaderField, "I", kClassName);
}

HTTP_NATIVE(nativeOpen) {
  // Popped in reverse of (url, method, param, flag), then the receiver, which this native does not
  // use.
  vsNativeMethod_popInt();  // the unused flag
  const auto param = static_cast<uint32_t>(vsNativeMethod_popInt());
  const int32_t method = vsNativeMethod_popInt();
  const VmRef url = static_cast<VmRef>(vsNativeMethod_popInt());
  vsNativeMethod_popInt();  // this
  // A refused open throws nothing; the Java side sees only the result -1.
  vsNativeMethod_setReturnInt(-1);
  if (url == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  VsList* list = gHttp.list.get();
  auto* cell = static_cast<int32_t*>(vsMemory_allocPointer(sizeof(int32_t)));
  // The cell is listed before the port open; a null list, before initialisation or after a stop,
  // is reported as OutOfMemoryError like a failed allocation.
  if (cell == nullptr || list == nullptr || vsList_append(list, vsWord_fromPointer(cell)) != 0) {
    if (cell != nullptr) vsMemory_freePointer(cell);
    vsNativeMethod_throwException(kOutOfMemoryClass);
    return;
  }
  *cell = kGone;
  const int32_t handle = JkHttpOpen(reinterpret_cast<const char*>(vsNativeMethod_getByteArrayData(url)),
                                    vsNativeMethod_getByteArrayLength(url), method, param);
  // A refused open takes the cell off the list and frees it, so no cell remains to close and the
  // result stays -1.
  if (handle == kGone) {
    vsList_remove(list, vsWord_fromPointer(cell));
    vsMemory_freePointer(cell);
    return;
  }
  *cell = handle;
  // The Java side keeps the cell's address rather than the handle, so a suspend can mark the
  // connection gone in place.
  vsNativeMethod_setReturnInt(static_cast<int32_t>(vsWord_fromPointer(cell)));
}

HTTP_NATIVE(nativeWriteHeaders) {
  const VmRef values = static_cast<VmRef>(vsNativeMethod_popInt());
  const VmRef names = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t handle = handleOf(vsNativeMethod_popInt());
  const VmRef self = static_cast<VmRef>(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(-1);
  // The arrays are checked before the cell, so bad arrays throw even on a gone connection, while a
  // gone cell with good arrays answers -1 with no exception.
  if (!headerArrays(names, values) || handle == kGone) return;
  // The earlier block is freed before a new one is built, so one object holds at most one block;
  // if building then fails, the field stays 0.
  freeHeaderBlock(self);
  const int32_t count = vsNativeMethod_getObjectArrayLength(names);
  JkHttpHeader* block = buildHeaderBlock(names, values, count);
  if (block == nullptr) {
    vsNativeMethod_throwException(kOutOfMemoryClass);
    return;
  }
  // The address stays in the field after the port call, so the block lives until release headers
  // or the next write headers frees it.
  vsNativeMethod_setIntField(gHttp.headerField, self, static_cast<int32_t>(vsWord_fromPointer(block)));
  vsNativeMethod_setReturnInt(JkHttpWriteHeader(handle, block, count));
}

HTTP_NATIVE(nativeReleaseHeaders) {
  const VmRef values = static_cast<VmRef>(vsNativeMethod_popInt());
  const VmRef names = static_cast<VmRef>(vsNativeMethod_popInt());
  const VmRef self = static_cast<VmRef>(vsNativeMethod_popInt());
  // Only null arrays are refused; their contents are not read, and an object with no block just
  // gets 0 stored again.
  if (names == 0 || values == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  freeHeaderBlock(self);
}

HTTP_NATIVE(nativeWrite) {
  transfer([](int32_t h, uint8_t* data, int32_t len) { return JkHttpWrite(h, data, len); });
}

HTTP_NATIVE(nativeRead) {
  transfer([](int32_t h, uint8_t* data, int32_t len) { return JkHttpRead(h, data, len); });
}

// Each passes the live handle to the port function, whose int answer becomes the result.
HTTP_NATIVE(nativeFlush) { onHandle(JkHttpFlush); }
HTTP_NATIVE(nativeFinishRequest) { onHandle(JkHttpFinishRequest); }
HTTP_NATIVE(nativeAvailable) { onHandle(JkHttpAvailable); }

HTTP_NATIVE(nativeUnpinBuffer) {
  const VmRef array = static_cast<VmRef>(vsNativeMethod_popInt());
  // Called after the operation's event; a null array throws and unpins nothing.
  if (array == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  unpin(array);
}

HTTP_NATIVE(nativeClose) {
  const int32_t value = vsNativeMethod_popInt();
  int32_t* cell = cellOf(value);
  vsNativeMethod_setReturnInt(-1);
  if (cell == nullptr) return;
  // The cell leaves the list before it is freed, so a later suspend or stop never reaches the
  // freed memory.
  if (VsList* list = gHttp.list.get()) vsList_remove(list, vsWord_fromPointer(cell));
  // The handle is read before the cell is freed; a cell cut by a suspend is freed with no port
  // call and answers -1.
  const int32_t handle = *cell;
  vsMemory_freePointer(cell);
  if (handle != kGone) vsNativeMethod_setReturnInt(JkHttpClose(handle));
}

// Only a trusted flag of exactly 1 answers true.
HTTP_NATIVE(nativeIsTrusted) { vsNativeMethod_setReturnInt(vsVm_getTrustedFlag() == 1 ? 1 : 0); }

HTTP_NATIVE(nativeSecondQuery) { vsNativeMethod_setReturnInt(0); }
