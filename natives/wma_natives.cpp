// Natives of the SMS connection (see wma_natives.h).
#include "natives/wma_natives.h"

#include <cstring>

#include "port/jk_wma.h"
#include "port/wma_text.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/model/handles.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/events/event_queue.h"
#include "vm/services/lifecycle/vm_hooks.h"
#include "vm/services/memory/memory_service.h"

namespace {

constexpr char kMessageClass[] = "jp/co/orvex/cldc/wireless/messaging/JktWmaMessage";
constexpr char kIOException[] = "java/io/IOException";

// Event queue: fixed events of 3 words in a ring of 60.
constexpr int32_t kEventWords = 3;
constexpr int32_t kRingWords = 60;

// The port's open answers that have an exception of their own.
constexpr int32_t kOpenSecurity = -1;
// nativeSmsOpen maps these two answers to their own exceptions; every other failing answer becomes
// IOException.
constexpr int32_t kOpenNotFound = -3;

// JktWmaMessage's fields, one table: name, signature.
enum MessageField : int32_t {
  kType,
  kAddress,
  kTimeHigh,
  kTimeLow,
  kTimeAvailable,
  kPayloadData,
  kPayloadText,
  kMessageFields
};
// Rows must follow the MessageField order: nativeInitialize stores each field ID at the row's
// index, and nativeSmsReceiveMessage reads them back by enum name.
constexpr const char* kFieldRows[kMessageFields][2] = {{"type", "I"},
                                                       {"address", "Ljava/lang/String;"},
                                                       {"timeStampHigh", "I"},
                                                       {"timeStampLow", "I"},
                                                       {"timeStampAvailable", "Z"},
                                                       {"payloadData", "[B"},
                                                       {"payloadText", "Ljava/lang/String;"}};

// Each successfully opened connection ID is kept in a singly linked list headed at gWma.open, so
// closeAll can close any left open when the hook fires.
struct OpenNode {
  VmPtr<OpenNode> next;
  int32_t id;
};
static_assert(sizeof(OpenNode) == 8);

// A string copied out by nativeSmsCopyText: a 4-byte count followed by UTF-16 units. Its address
// travels to Java as an int and comes back to nativeSmsSend and nativeSmsFreeText.
struct TextBlock {
  uint32_t length;
  uint16_t units[1];
};
static_assert(offsetof(TextBlock, units) == 4);

struct WmaNativesState {
  int32_t hooksRegistered;
  VsVmHookTable hooks;
  VmPtr<OpenNode> open;
  int32_t fields[kMessageFields];
};

VS_VMBSS(WmaNativesState) gWma = {};

// Registered as the fourth hook in nativeInitialize; it unlinks every node, closes its ID with the
// port and frees it, leaving the list empty.
void closeAll(VmPtr<VsVmHookTable>*) {
  while (gWma.open) {
    OpenNode* node = gWma.open.get();
    gWma.open = node->next.get();
    JkWmaClose(node->id);
    vsMemory_freePointer(node);
  }
}

// A zeroed record, or the VM ends with the native's message.
JkWmaMessage* newRecord(const char* failure) {
  auto* r = static_cast<JkWmaMessage*>(vsMemory_allocPointer(sizeof(JkWmaMessage)));
  if (r == nullptr) vsNativeMethod_fatalError(failure);
  std::memset(r, 0, sizeof *r);
  return r;
}

// Points the record at the array's bytes (null: none).
void setBytes(VmPtr<uint8_t>* bytes, int32_t* length, VmRef array) {
  // A null array leaves both fields at the zeros newRecord wrote; otherwise the record stores the
  // array's data pointer and length.
  if (array == 0) return;
  *bytes = reinterpret_cast<uint8_t*>(vsNativeMethod_getByteArrayData(array));
  *length = vsNativeMethod_getByteArrayLength(array);
}

// The address array's bytes with a terminating zero, in a block.
uint8_t* zeroTerminated(VmRef array, int32_t* length, const char* failure) {
  const int32_t n = vsNativeMethod_getByteArrayLength(array);
  // One extra byte holds the terminator; a 5-byte address gives a 6-byte block with copy[5] = 0
  // and *length = 5.
  auto* copy = static_cast<uint8_t*>(vsMemory_allocPointer(n + 1));
  if (copy == nullptr) vsNativeMethod_fatalError(failure);
  std::memcpy(copy, vsNativeMethod_getByteArrayData(array), static_cast<size_t>(n));
  copy[n] = 0;
  *length = n;
  return copy;
}

// (key, address, data bytes) of a binary count, (key, address, String) of
// a text one: the record's count by connection or by URL.
enum class Payload { Binary, Text };
enum class Key { Connection, Url };

// Pops the three arguments last-first. The return is preset to 0, so a URL-keyed call with a zero
// key word answers 0 without asking the port. Text is copied into a temporary buffer of 2*n bytes,
// or 2 bytes when empty, so the allocation is never zero-sized; three units take 6 bytes.
void segments(Payload payload, Key key, const char* failure) {
  VmHandle keep;
  // The handle keeps the payload object registered while the record and text buffer are allocated.
  vsHandle_push(&keep, static_cast<VmRef>(vsNativeMethod_popInt()));  // the payload
  vsNativeMethod_popInt();                                            // the address: not needed
  const int32_t keyWord = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(0);
  if (key == Key::Url && keyWord == 0) {
    vsHandle_close(&keep);
    return;
  }
  JkWmaMessage* r = newRecord(failure);
  uint16_t* text = nullptr;
  if (payload == Payload::Binary) {
    r->type = kWmaTypeBinary;
    setBytes(&r->binary, &r->binaryLength, keep.object);
  } else {
    r->type = kWmaTypeText;
    if (keep.object != 0) {
      const int32_t n = vsNativeMethod_getStringLength(&keep.object);
      text = static_cast<uint16_t*>(vsMemory_allocPointer(n > 0 ? 2 * n : 2));
      if (text == nullptr) vsNativeMethod_fatalError(failure);
      vsNativeMethod_getStringRegion(&keep.object, 0, n, text);
      r->text = text;
      r->textLength = n;
    }
  }
  const int32_t count = key == Key::Connection ? JkWmaGetNumberOfSegments(keyWord, r)
                                               : JkWmaGetNumberOfSegmentsByUrl(nullptr, 0, r);
  // The port has already counted, so the text copy and record are freed before the count is
  // returned.
  if (text != nullptr) vsMemory_freePointer(text);
  vsMemory_freePointer(r);
  vsHandle_close(&keep);
  vsNativeMethod_setReturnInt(count);
}

}  // namespace

#define SMS(name) Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_##name

// Hooks are registered at most once per run, but the field IDs are looked up again on every call.
// Nodes still listed from before are freed without JkWmaClose, so the list starts empty.
extern "C" void SMS(nativeInitialize)() {
  if (gWma.hooksRegistered == 0) {
    gWma.hooks = vsVmHooks_make(nullptr, nullptr, nullptr, closeAll);
    if (vsVmHooks_register(&gWma.hooks) != 1)
      vsNativeMethod_fatalError("[WMA] vsVmCallback_registerFunction faild.");
    gWma.hooksRegistered = 1;
  }
  for (int32_t i = 0; i < kMessageFields; ++i)
    gWma.fields[i] = vsNativeMethod_getFieldIdByClassName(kFieldRows[i][0], kFieldRows[i][1], kMessageClass);
  while (gWma.open) {
    OpenNode* node = gWma.open.get();
    gWma.open = node->next.get();
    vsMemory_freePointer(node);
  }
  vsNativeMethod_setReturnInt(0);
}

extern "C" void SMS(nativeSmsOpen)() {
  const VmRef url = static_cast<VmRef>(vsNativeMethod_popInt());
  // -1 is the answer left in place when the call throws.
  vsNativeMethod_setReturnInt(-1);
  if (url == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  // The node is allocated before the port opens anything, so running out of memory stops the VM
  // before a connection exists; a failed open frees it.
  auto* node = static_cast<OpenNode*>(vsMemory_allocPointer(sizeof(OpenNode)));
  if (node == nullptr) vsNativeMethod_fatalError("nativeSmsOpen: Out of memory.");
  int32_t id = -1;
  const int32_t answer = JkWmaOpen(reinterpret_cast<const uint8_t*>(vsNativeMethod_getByteArrayData(url)),
                                   vsNativeMethod_getByteArrayLength(url), &id);
  if (answer != kJkWmaOk) {
    vsMemory_freePointer(node);
    vsNativeMethod_throwException(answer == kOpenSecurity ? "java/lang/SecurityException"
                                  : answer == kOpenNotFound
                                      ? "javax/microedition/io/ConnectionNotFoundException"
                                      : kIOException);
    return;
  }
  node->id = id;
  // New connections go on the front of the list.
  node->next = gWma.open.get();
  gWma.open = node;
  vsNativeMethod_setReturnInt(id);
}

extern "C" void SMS(nativeSmsClose)() {
  const int32_t id = vsNativeMethod_popInt();
  // Walking through link pointers lets the head and an interior node be unlinked the same way.
  // Only the first node with the ID is removed, and the port is asked to close the ID even when no
  // node matched.
  for (VmPtr<OpenNode>* link = &gWma.open; *link; link = &link->get()->next) {
    OpenNode* node = link->get();
    if (node->id != id) continue;
    *link = node->next.get();
    vsMemory_freePointer(node);
    break;
  }
  vsNativeMethod_setReturnInt(JkWmaClose(id));
}

extern "C" void SMS(nativeSmsNumberOfSegmentsBinaryMessage)() {
  segments(Payload::Binary, Key::Connection, "nativeSmsNumberOfSegmentsBinaryMessage: Out of memory.");
}
extern "C" void SMS(nativeSmsNumberOfSegmentsTextMessage)() {
  segments(Payload::Text, Key::Connection, "nativeSmsNumberOfSegmentsTextMessage: Out of memory.");
}
extern "C" void SMS(nativeSmsNumberOfSegmentsByUrlBinaryMessage)() {
  segments(Payload::Binary, Key::Url, "nativeSmsNumberOfSegmentsBinaryMessage: Out of memory.");
}
extern "C" void SMS(nativeSmsNumberOfSegmentsByUrlTextMessage)() {
  segments(Payload::Text, Key::Url, "nativeSmsNumberOfSegmentsByUrlTextMessage: Out of memory.");
}

extern "C" void SMS(nativeSmsSend)() {
  constexpr char kFailure[] = "nativeSmsNumberOfSegmentsTextMessage: Out of memory.";
  // Arguments pop last-first: text-block word, data array, address array, message type, connection
  // ID.
  const int32_t textBlock = vsNativeMethod_popInt();
  VmHandle data;
  vsHandle_push(&data, static_cast<VmRef>(vsNativeMethod_popInt()));
  VmHandle address;
  vsHandle_push(&address, static_cast<VmRef>(vsNativeMethod_popInt()));
  const int32_t type = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  // kJkWmaError is the answer when the address is null.
  vsNativeMethod_setReturnInt(kJkWmaError);
  if (address.object == 0) {
    vsHandle_close(&data);
    return;
  }
  JkWmaMessage* r = newRecord(kFailure);
  uint8_t* url = zeroTerminated(address.object, &r->addressLength, kFailure);
  r->type = type;
  r->address = url;
  setBytes(&r->binary, &r->binaryLength, data.object);
  // A nonzero word is a block from nativeSmsCopyText; the record points into it without taking it
  // over, so the Java side frees it with nativeSmsFreeText.
  if (textBlock != 0) {
    auto* block = vsWord_toPointer<TextBlock>(static_cast<VmWord>(textBlock));
    r->textLength = static_cast<int32_t>(block->length);
    r->text = block->units;
  }
  const int32_t answer = JkWmaSend(id, r);
  // Only the address copy and the record are freed here; the data bytes belong to the Java array.
  vsMemory_freePointer(url);
  vsMemory_freePointer(r);
  vsHandle_close(&data);
  vsNativeMethod_setReturnInt(answer);
}

// Both arguments are popped and discarded, and no return value is set.
extern "C" void SMS(nativeSmsUnlockMessage)() {
  vsNativeMethod_popInt();
  vsNativeMethod_popInt();
}

extern "C" void SMS(nativeSmsIsPermittedToReceive)() {
  // Any port answer other than exactly 1 reads as not permitted.
  vsNativeMethod_setReturnInt(JkWmaIsPermittedToReceive(vsNativeMethod_popInt()) == 1 ? 1 : 0);
}

extern "C" void SMS(nativeSmsHasMessage)() {
  const int32_t id = vsNativeMethod_popInt();
  // A throwaway record receives the message info; only whether the port answered kJkWmaOk is
  // returned.
  JkWmaMessage* r = newRecord("nativeSmsReceiveMessage: Out of memory.");
  const int32_t answer = JkWmaGetReceivedMessageInfo(id, r);
  vsMemory_freePointer(r);
  vsNativeMethod_setReturnInt(answer == kJkWmaOk ? 1 : 0);
}

extern "C" void SMS(nativeSmsReceiveMessage)() {
  constexpr char kFailure[] = "nativeSmsReceiveMessage: Out of memory.";
  VmHandle message;
  vsHandle_push(&message, static_cast<VmRef>(vsNativeMethod_popInt()));
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(kJkWmaError);
  if (message.object == 0) {
    vsHandle_close(&message);
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  JkWmaMessage* r = newRecord(kFailure);
  // First pass: the port reports the waiting message's type and lengths. Negative lengths are
  // clamped to 0 before the buffers are sized.
  int32_t answer = JkWmaGetReceivedMessageInfo(id, r);
  const int32_t addressLength = r->addressLength > 0 ? r->addressLength : 0;
  const bool binary = r->type == static_cast<int32_t>(kWmaTypeBinary);
  const int32_t payloadLength =
      binary ? (r->binaryLength > 0 ? r->binaryLength : 0) : (r->textLength > 0 ? r->textLength : 0);
  uint8_t* address = nullptr;
  void* payload = nullptr;
  if (answer == kJkWmaOk) {
    address = static_cast<uint8_t*>(vsMemory_allocPointer(addressLength + 1));
    // Binary gets one spare byte and text two spare bytes after its units: a 5-unit text takes 12
    // bytes, a 5-byte binary 6 bytes.
    payload = vsMemory_allocPointer(binary ? payloadLength + 1 : 2 * payloadLength + 2);
    if (address == nullptr || payload == nullptr) vsNativeMethod_fatalError(kFailure);
    // The record is zeroed again so the receive call sees only the new buffers and their lengths,
    // not the values left by the info call.
    std::memset(r, 0, sizeof *r);
    r->address = address;
    r->addressLength = addressLength;
    if (binary) {
      r->binary = static_cast<uint8_t*>(payload);
      r->binaryLength = payloadLength;
    } else {
      r->text = static_cast<uint16_t*>(payload);
      r->textLength = payloadLength;
    }
    answer = JkWmaReceiveMessage(id, r);
  }
  if (answer == kJkWmaOk) {
    const int32_t* f = gWma.fields;
    // The Java type field takes 2 for binary and 1 for text.
    vsNativeMethod_setIntField(f[kType], message.object, binary ? 2 : 1);
    vsNativeMethod_setIntField(f[kTimeHigh], message.object, static_cast<int32_t>(r->timeHigh));
    vsNativeMethod_setIntField(f[kTimeLow], message.object, static_cast<int32_t>(r->timeLow));
    vsNativeMethod_setBooleanField(f[kTimeAvailable], message.object, r->timeAvailable != 0 ? 1 : 0);
    VmHandle made;
    // The handle keeps each new String or array reachable until it is stored in the message; it is
    // cleared to 0 before the next object is made.
    vsHandle_pushEmpty(&made);
    // The spare byte set aside for the address terminates it for the UTF-8 conversion.
    address[addressLength] = 0;
    vsNativeMethod_newStringUtf8Into(reinterpret_cast<const char*>(address), &made.object);
    vsNativeMethod_setObjectField(f[kAddress], message.object, made.object);
    made.object = 0;
    if (binary) {
      made.object = vsNativeMethod_newByteArray(payload, payloadLength);
      if (made.object == 0) vsNativeMethod_fatalError(kFailure);
      vsNativeMethod_setObjectField(f[kPayloadData], message.object, made.object);
      // The payload field that was not filled is set to null, so the message object never keeps a
      // payload from an earlier receive.
      vsNativeMethod_setObjectField(f[kPayloadText], message.object, 0);
    } else {
      vsNativeMethod_newStringInHandle(static_cast<uint16_t*>(payload), payloadLength, &made.object);
      if (made.object == 0) vsNativeMethod_fatalError(kFailure);
      vsNativeMethod_setObjectField(f[kPayloadText], message.object, made.object);
      vsNativeMethod_setObjectField(f[kPayloadData], message.object, 0);
    }
  }
  // Buffers are freed whether or not the receive succeeded; the port's last answer is the return
  // value.
  if (address != nullptr) vsMemory_freePointer(address);
  if (payload != nullptr) vsMemory_freePointer(payload);
  vsMemory_freePointer(r);
  vsHandle_close(&message);
  vsNativeMethod_setReturnInt(answer);
}

extern "C" void SMS(nativeSmsCopyText)() {
  VmHandle text;
  vsHandle_push(&text, static_cast<VmRef>(vsNativeMethod_popInt()));
  vsNativeMethod_setReturnInt(0);
  const int32_t n = text.object == 0 ? 0 : vsNativeMethod_getStringLength(&text.object);
  // Four bytes for the count plus two per unit, with room for at least one unit: three units take
  // 10 bytes, an empty or null string 6 bytes with length 0. An allocation failure returns 0
  // instead of stopping the VM.
  auto* block = static_cast<TextBlock*>(vsMemory_allocPointer(4 + 2 * (n > 0 ? n : 1)));
  if (block != nullptr) {
    block->length = static_cast<uint32_t>(n);
    if (n > 0) vsNativeMethod_getStringRegion(&text.object, 0, n, block->units);
    vsNativeMethod_setReturnInt(static_cast<int32_t>(vsWord_fromPointer(block)));
  }
  vsHandle_close(&text);
}

extern "C" void SMS(nativeSmsFreeText)() {
  const int32_t block = vsNativeMethod_popInt();
  // A zero word means no block was made and is ignored.
  if (block != 0) vsMemory_freePointer(vsWord_toPointer<void>(static_cast<VmWord>(block)));
}

#define EVENTS(name) Java_jp_co_orvex_cldc_wireless_messaging_WmaEventThread_##name

extern "C" void EVENTS(initEventQueue)() {
  // The queue is handed to the WMA event side, and the result of registering it for kVsEventKindUi
  // is returned.
  VsEventQueue* queue = vsK6Event_createQueue(kRingWords, kEventWords, 1);
  vsWmaEvent_registerQueue(queue);
  vsNativeMethod_setReturnInt(vsK6Event_registerThread(queue, kVsEventKindUi));
}

extern "C" void EVENTS(postEvent)() {
  const int32_t kind = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  // Arguments pop kind first, then ID; only an answer of exactly 1 from AmNotifyWmaEvent returns
  // 1.
  vsNativeMethod_setReturnInt(AmNotifyWmaEvent(id, kind, 0) == 1 ? 1 : 0);
}
