// Natives of the push registry's storage (see push_natives.h).
#include "natives/push_natives.h"

#include <cstring>

#include "port/jk_push.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/model/handles.h"
#include "vm/core/natives/midlet_natives.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_list.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/memory/memory_service.h"

namespace {

constexpr char kInfoClass[] = "jp/co/orvex/cldc/io/j2me/PushConnectionInfo";
constexpr char kErrorClass[] = "jp/co/orvex/cldc/io/j2me/PushNativeError";
constexpr char kOutOfMemory[] = "java/lang/OutOfMemoryError";
// nativeGetInfo returns this, instead of throwing, when the URL cannot be copied.
constexpr int32_t kCopyFailed = -5;

// Callbacks check the mode: queueIncoming acts only while listing, fillConnectionInfo only while
// the information is fetched, and both refuse when idle.
enum Mode : uint32_t { kIdle = 0, kListing = 1, kInformation = 2 };

// The information's slots and PushConnectionInfo's fields, one order.
enum InfoSlot : int32_t { kMidlet, kFilter, kSuite, kVendor, kInfoSlots };
// Indexed by InfoSlot, so the string in slot i goes to field kInfoFields[i].
constexpr const char* kInfoFields[kInfoSlots] = {"midlet", "filter", "suite", "vendor"};

// One queued connection string: a length word followed by its units, allocated as offsetof(Entry,
// units) + 2 * length bytes.
struct Entry {
  uint32_t length;
  uint16_t units[1];
};
static_assert(offsetof(Entry, units) == 4);

// A text copied into a native block.
struct Text {
  VmPtr<uint16_t> units;
  int32_t length;
};
static_assert(sizeof(Text) == 8);

// State shared by the natives and the port callbacks: the list holds entries from listConnections
// until nextConnection takes them, and each listing resets count and error.
struct PushNativesState {
  VmPtr<VsList> list;
  uint32_t mode;
  uint32_t count;
  uint32_t error;
  Text suiteName;  // the listing's suite record
  Text suiteVendor;
  VmPtr<VmHandle> slots;  // kInfoSlots handles of the information native
};
static_assert(offsetof(PushNativesState, suiteName) == 16 && offsetof(PushNativesState, slots) == 32);

VS_VMBSS(PushNativesState) gPush = {};

// A native block with the String's units (none for null); false without
// memory.
bool copyText(const VmRef* string, Text* out) {
  *out = {};
  // A null String gives an empty Text and counts as success.
  if (*string == 0) return true;
  const int32_t n = vsNativeMethod_getStringLength(string);
  // An empty String still gets a 2-byte block, so a null block always means no memory.
  auto* units = static_cast<uint16_t*>(vsMemory_allocPointer(n > 0 ? 2 * n : 2));
  if (units == nullptr) return false;
  if (n > 0) vsNativeMethod_getStringRegion(string, 0, n, units);
  out->units = units;
  out->length = n;
  return true;
}

// Resetting to empty makes a second free harmless, which the failure path of listConnections
// relies on.
void freeText(Text* t) {
  if (t->units) vsMemory_freePointer(t->units.get());
  *t = {};
}

// Borrows the block: the pair points into the Text's units and is usable only until freeText.
JkPushText pair(const Text& t) { return {t.units.get(), t.length}; }

// Lengths first; memcmp compares two bytes per unit, and two empty texts match whatever their
// pointers.
bool sameText(const JkPushText& a, const Text& b) {
  return a.length == b.length &&
         (a.length == 0 || std::memcmp(a.chars, b.units.get(), 2 * static_cast<size_t>(a.length)) == 0);
}

// A null pointer or a length of 0 or less counts as absent.
bool present(const JkPushText& t) { return t.chars != nullptr && t.length > 0; }

// Frees each entry and then the list, and clears gPush.list so the next listing makes a new list;
// a removed word of 0 ends the loop.
void freeList() {
  VsList* list = gPush.list.get();
  if (list == nullptr) return;
  while (const VmWord entry = vsList_removeFirst(list)) vsMemory_freePointer(vsWord_toPointer<Entry>(entry));
  vsMemory_freePointer(list);
  gPush.list = nullptr;
}

}  // namespace

// Port callback during JkPushListConnections. It returns 0 for a foreign list, no listing in
// progress, a negative length or missing chars; error is set only when allocating or appending
// fails.
int32_t vsPush_queueIncoming(JkPushList* list, const uint16_t* chars, int32_t length,
                             const JkPushSuite* entry) {
  VsList* own = gPush.list.get();
  if (own == nullptr || reinterpret_cast<VsList*>(list) != own || gPush.mode != kListing || length < 0 ||
      (length > 0 && chars == nullptr))
    return 0;
  // A given suite must have both a name and a vendor; a suite other than the one being listed
  // returns 1 with nothing queued.
  if (entry != nullptr) {
    if (!present(entry->name) || !present(entry->vendor)) return 0;
    if (!sameText(entry->name, gPush.suiteName) || !sameText(entry->vendor, gPush.suiteVendor)) return 1;
  }
  // Example: length 3 allocates 4 + 6 = 10 bytes.
  auto* e =
      static_cast<Entry*>(vsMemory_allocPointer(static_cast<int32_t>(offsetof(Entry, units)) + 2 * length));
  if (e == nullptr) {
    gPush.error = 1;
    return 0;
  }
  e->length = static_cast<uint32_t>(length);
  if (length > 0) std::memcpy(e->units, chars, 2 * static_cast<size_t>(length));
  // A nonzero append result is a failure: the list does not hold the entry, so it is freed here,
  // and error makes listConnections throw.
  if (vsList_append(own, vsWord_fromPointer(e)) != 0) {
    gPush.error = 1;
    vsMemory_freePointer(e);
    return 0;
  }
  ++gPush.count;
  return 1;
}

// Refuses once any slot holds a string, so only the first fill of a nativeGetInfo call takes
// effect. Absent texts become empty strings built from the single zero unit kNone, and running out
// of memory is fatal.
int32_t vsPush_fillConnectionInfo(JkPushList* list, const JkPushInfo* info) {
  if (gPush.mode != kInformation || !gPush.slots || reinterpret_cast<VsList*>(list) != gPush.list.get() ||
      info == nullptr)
    return 0;
  VmHandle* slots = gPush.slots.get();
  for (int32_t i = 0; i < kInfoSlots; ++i)
    if (slots[i].object != 0) return 0;
  const JkPushText texts[kInfoSlots] = {info->midlet, info->filter, info->suite.name, info->suite.vendor};
  static const uint16_t kNone = 0;
  for (int32_t i = 0; i < kInfoSlots; ++i) {
    const bool some = present(texts[i]);
    vsNativeMethod_newStringInHandle(some ? texts[i].chars : &kNone, some ? texts[i].length : 0,
                                     &slots[i].object);
    if (slots[i].object == 0) vsNativeMethod_fatalError("PushConnectionInfo: Out of memory.");
  }
  return 1;
}

#define STORAGE(name) Java_jp_co_orvex_cldc_io_j2me_PushRegistryStorage_##name

// Arguments are popped last first, so args ends in order: URL, MIDlet, filter, suite, vendor.
extern "C" void STORAGE(registerConnection)() {
  VmRef args[5];  // URL, MIDlet, filter, suite, vendor
  for (int32_t i = 4; i >= 0; --i) args[i] = static_cast<VmRef>(vsNativeMethod_popInt());
  // Preset to refused, so the null-URL exception leaves that value.
  vsNativeMethod_setReturnInt(kJkPushRefused);
  if (args[0] == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  Text texts[5];
  bool copied = true;
  // copyText runs before the &&, so every copy is tried even after a failure, and every Text is
  // initialised and can be freed below.
  for (int32_t i = 0; i < 5; ++i) copied = copyText(&args[i], &texts[i]) && copied;
  const JkPushRegistration r{
      pair(texts[0]), pair(texts[1]), pair(texts[2]), {pair(texts[3]), pair(texts[4])}};
  const int32_t answer = copied ? JkPushRegisterConnection(&r) : kJkPushRefused;
  for (Text& t : texts) freeText(&t);
  if (!copied) vsNativeMethod_fatalError("registerConnection: Out of memory.");
  vsNativeMethod_setReturnInt(answer);
}

extern "C" void STORAGE(unregisterConnection)() {
  const VmRef url = static_cast<VmRef>(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(kJkPushRefused);
  if (url == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  Text t;
  if (!copyText(&url, &t)) vsNativeMethod_fatalError("unregisterConnection: Out of memory.");
  // The port gets the copied units; the copy is freed right after the call.
  const int32_t answer = JkPushUnregisterConnection(t.units.get(), t.length);
  freeText(&t);
  vsNativeMethod_setReturnInt(answer);
}

// Pops flags, vendor and then name. An existing list is reused, so entries nextConnection has not
// taken stay ahead of new ones.
extern "C" void STORAGE(listConnections)() {
  const int32_t flags = vsNativeMethod_popInt();
  const VmRef vendor = static_cast<VmRef>(vsNativeMethod_popInt());
  const VmRef name = static_cast<VmRef>(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(0);
  if (!gPush.list) {
    auto* list = static_cast<VsList*>(vsMemory_allocPointer(sizeof(VsList)));
    if (list == nullptr) {
      vsNativeMethod_throwException(kOutOfMemory);
      return;
    }
    vsList_init(list);
    gPush.list = list;
  }
  if (!copyText(&name, &gPush.suiteName) || !copyText(&vendor, &gPush.suiteVendor)) {
    freeText(&gPush.suiteName);
    freeText(&gPush.suiteVendor);
    freeList();
    vsNativeMethod_throwException(kOutOfMemory);
    return;
  }
  // Count and error start at 0 and the mode turns to listing just before the port call, so
  // queueIncoming accepts entries only during it.
  gPush.count = 0;
  gPush.error = 0;
  gPush.mode = kListing;
  const JkPushSuite suite{pair(gPush.suiteName), pair(gPush.suiteVendor)};
  const int32_t answer =
      JkPushListConnections(&suite, flags, reinterpret_cast<JkPushList*>(gPush.list.get()));
  // Whatever the answer, the mode returns to idle and the suite copies are freed.
  gPush.mode = kIdle;
  freeText(&gPush.suiteName);
  freeText(&gPush.suiteVendor);
  // On success the return is the number queued; otherwise the list is dropped. A failed allocation
  // throws even when the port answered ok.
  if (answer == kJkPushOk && gPush.error == 0) {
    vsNativeMethod_setReturnInt(static_cast<int32_t>(gPush.count));
    return;
  }
  freeList();
  if (gPush.error != 0)
    vsNativeMethod_throwException(kOutOfMemory);
  else
    vsNativeMethod_setReturnInt(answer);
}

// Hands out queued entries first in, first out, one per call, as new Strings; returns 0 when none
// remain, and frees each entry once its String is made.
extern "C" void STORAGE(nextConnection)() {
  vsNativeMethod_setReturnInt(0);
  VsList* list = gPush.list.get();
  const VmWord word = list == nullptr ? 0 : vsList_removeFirst(list);
  if (word == 0) return;
  Entry* e = vsWord_toPointer<Entry>(word);
  VmHandle made;
  // The new String stays in a pushed handle until it is set as the return value.
  vsHandle_pushEmpty(&made);
  vsNativeMethod_newStringInHandle(e->units, static_cast<int32_t>(e->length), &made.object);
  vsMemory_freePointer(e);
  if (made.object == 0) vsNativeMethod_fatalError("nextConnection: Out of memory.");
  vsNativeMethod_setReturnInt(static_cast<int32_t>(made.object));
  vsHandle_close(&made);
}

extern "C" void STORAGE(clearConnections)() { freeList(); }

// Pops vendor, suite and MIDlet, then the 64-bit time, then the holder that receives the error
// code.
extern "C" void STORAGE(registerAlarm)() {
  VmRef texts[3];  // MIDlet, suite, vendor
  for (int32_t i = 2; i >= 0; --i) texts[i] = static_cast<VmRef>(vsNativeMethod_popInt());
  const int64_t time = vsNativeMethod_popLong();
  const VmRef holder = static_cast<VmRef>(vsNativeMethod_popInt());
  vsNativeMethod_setReturnLong(0, 0);
  if (holder == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  Text copies[3];
  bool copied = true;
  for (int32_t i = 0; i < 3; ++i) copied = copyText(&texts[i], &copies[i]) && copied;
  // The time is split into low and high 32-bit halves: 0x100000005 gives low 5, high 1; previous
  // comes back split the same way.
  const JkPushAlarm a{pair(copies[0]),
                      static_cast<uint32_t>(static_cast<uint64_t>(time)),
                      static_cast<uint32_t>(static_cast<uint64_t>(time) >> 32),
                      {pair(copies[1]), pair(copies[2])}};
  int64_t previous = 0;
  const int32_t answer = copied ? JkPushRegisterAlarm(&a, &previous) : kJkPushFailed;
  for (Text& t : copies) freeText(&t);
  if (!copied) vsNativeMethod_fatalError("registerAlarm: Out of memory.");
  // The port's status goes into the holder's error field; the returned long is whatever the port
  // wrote to previous, 0 if it wrote nothing.
  vsNativeMethod_setIntField(vsNativeMethod_getFieldIdByClassName("error", "I", kErrorClass), holder, answer);
  vsNativeMethod_setReturnLong(static_cast<uint32_t>(static_cast<uint64_t>(previous)),
                               static_cast<uint32_t>(static_cast<uint64_t>(previous) >> 32));
}

// Delegates to the MIDlet property native, which pops its own arguments.
extern "C" void STORAGE(getAppProperty)() { Java_javax_microedition_midlet_MIDlet_nativeGetAppProperty(); }

// Pops the URL and then the info object, which a handle keeps across the port call. The four stack
// handles are published in gPush.slots only while JkPushGetConnectionInfo runs, and both are
// cleared before the handles go out of scope.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_PushConnectionInfo_nativeGetInfo() {
  const VmRef url = static_cast<VmRef>(vsNativeMethod_popInt());
  VmHandle self;
  vsHandle_push(&self, static_cast<VmRef>(vsNativeMethod_popInt()));
  vsNativeMethod_setReturnInt(kJkPushFailed);
  if (url == 0) {
    vsHandle_close(&self);
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  Text t;
  if (!copyText(&url, &t)) {
    vsHandle_close(&self);
    vsNativeMethod_setReturnInt(kCopyFailed);
    return;
  }
  VmHandle slots[kInfoSlots];
  for (VmHandle& slot : slots) vsHandle_pushEmpty(&slot);
  gPush.slots = slots;
  gPush.mode = kInformation;
  const int32_t answer =
      JkPushGetConnectionInfo(t.units.get(), t.length, reinterpret_cast<JkPushList*>(gPush.list.get()));
  gPush.mode = kIdle;
  gPush.slots = nullptr;
  freeText(&t);
  // Fields are set only on an ok answer; a slot the port never filled stores null.
  if (answer == kJkPushOk)
    for (int32_t i = 0; i < kInfoSlots; ++i)
      vsNativeMethod_setObjectField(
          vsNativeMethod_getFieldIdByClassName(kInfoFields[i], "Ljava/lang/String;", kInfoClass), self.object,
          slots[i].object);
  vsHandle_close(&self);
  vsNativeMethod_setReturnInt(answer);
}
