// Descriptors of the suite-descriptor service (see descriptor.h).
#include "vm/services/descriptor/descriptor.h"

#include <cstring>

#include "vm/services/descriptor/attribute_index.h"
#include "vm/services/descriptor/text_functions.h"

namespace {

// The tag is what vsDescriptor_open checks. Text and attributes start null so releaseDescriptor
// can be used on a descriptor that never got them.
OamsDescriptor* newDescriptor(OamsEnv* env) {
  auto* d = static_cast<OamsDescriptor*>(vsDescriptor_memAlloc(env, sizeof(OamsDescriptor)));
  if (d != nullptr) {
    d->tag = kVsDescriptorTag;
    d->text = nullptr;
    d->attributes = nullptr;
  }
  return d;
}

// Used by close and by every failure path after newDescriptor. It frees the attribute list, then
// the text, then the record, and zeroes the tag before the record's memory goes.
void releaseDescriptor(OamsEnv* env, OamsDescriptor* d) {
  vsDescriptor_freeAttributes(env, d->attributes.get());
  vsDescriptor_memFree(env, d->text.get());
  d->tag = 0;
  vsDescriptor_memFree(env, d);
}

// Parses the descriptor's text in the given mode: 0 or the parser's code.
int32_t parseInto(OamsEnv* env, OamsDescriptor* d, int32_t length, int32_t mode) {
  // Whatever the parser returns is stored, even with a failing code, so releaseDescriptor handles
  // it on the failure path.
  int32_t code = kOamsOk;
  d->attributes = vsDescriptor_parse(env, d->text.get(), length, mode, &code);
  return code;
}

// Sets the error code and returns the invalid handle, so each failure path is a single return.
OamsHandle fail(int32_t* error, int32_t code) {
  vsDescriptor_setError(error, code);
  return kOamsInvalidHandle;
}

// Used only as the size hint of the merge's index.
int32_t countOf(const OamsAttribute* head) {
  int32_t n = 0;
  for (const OamsAttribute* a = head; a != nullptr; a = a->next.get()) ++n;
  return n;
}

// Appends a copy of a node to a list.
bool appendCopy(OamsEnv* env, const OamsAttribute* from, VsAttributeIndex* index,
                OamsAttribute** head, OamsAttribute** tail) {
  // The node comes through the index, which can give back a short list's table when memory would
  // not otherwise allow the node.
  OamsAttribute* node = vsAttributeIndex_newNode(env, index);
  if (node == nullptr) return false;
  *node = *from;
  node->next = nullptr;
  if (*tail == nullptr) {
    *head = node;
  } else {
    (*tail)->next = node;
  }
  *tail = node;
  // The node is linked before it is entered, because the index needs the list to already end with
  // it. False only when the list has passed the walk limit and no table can be had.
  return vsAttributeIndex_add(env, index, *head, node);
}

}  // namespace

OamsDescriptor* vsDescriptor_open(OamsHandle descriptor) {
  auto* d = vsDescriptor_record<OamsDescriptor>(descriptor);
  return d != nullptr && d->tag == kVsDescriptorTag ? d : nullptr;
}

// Needs a size of at least 1 and either a buffer or a read callback; when both are given, the
// buffer is used. Any failure after the descriptor is made releases it and reports the code.
OamsHandle OamsJadOpen(OamsHandle envHandle, int32_t size, const void* buffer,
                       VsDescriptorReadCallback readCallback, int32_t* error) {
  OamsEnv* env = vsDescriptor_env(envHandle);
  if (env == nullptr || size < 1 || (buffer == nullptr && readCallback == nullptr))
    return fail(error, kOamsBadArgument);
  OamsDescriptor* d = newDescriptor(env);
  if (d == nullptr) return fail(error, kOamsNoMemory);
  d->text = static_cast<char*>(vsDescriptor_memAlloc(env, static_cast<uint32_t>(size)));
  int32_t code = kOamsOk;
  if (!d->text) {
    code = kOamsNoMemory;
  } else if (buffer != nullptr) {
    std::memcpy(d->text.get(), buffer, static_cast<size_t>(size));
  } else if (vsDescriptor_readFully(readCallback, d->text.get(), 0, size) != 1) {
    code = kOamsReadFailed;
  }
  if (code == kOamsOk) code = parseInto(env, d, size, kVsParseJad);
  if (code != kOamsOk) {
    releaseDescriptor(env, d);
    return fail(error, code);
  }
  vsDescriptor_setError(error, kOamsOk);
  return vsDescriptor_handle(d);
}

// The extracted manifest text becomes the descriptor's own text. If the descriptor cannot be made,
// the text is freed here instead.
OamsHandle OamsManifestOpen(OamsHandle envHandle, OamsHandle jarHandle, int32_t* error) {
  OamsEnv* env = vsDescriptor_env(envHandle);
  auto* jar = vsDescriptor_record<OamsJar>(jarHandle);
  if (env == nullptr || jar == nullptr) return fail(error, kOamsBadArgument);
  int32_t length = 0;
  uint8_t* text = vsDescriptorJar_extractManifest(env, jar, &length);
  if (text == nullptr) return fail(error, kOamsReadFailed);
  OamsDescriptor* d = newDescriptor(env);
  if (d == nullptr) {
    vsDescriptor_memFree(env, text);
    return fail(error, kOamsNoMemory);
  }
  d->text = reinterpret_cast<char*>(text);
  const int32_t code = parseInto(env, d, length, kVsParseManifest);
  if (code != kOamsOk) {
    releaseDescriptor(env, d);
    return fail(error, code);
  }
  vsDescriptor_setError(error, kOamsOk);
  return vsDescriptor_handle(d);
}

int32_t OamsDescriptorClose(OamsHandle envHandle, OamsHandle descriptor) {
  OamsEnv* env = vsDescriptor_env(envHandle);
  OamsDescriptor* d = vsDescriptor_open(descriptor);
  if (env == nullptr || d == nullptr) return kOamsBadArgument;
  releaseDescriptor(env, d);
  return kOamsOk;
}

// The second descriptor's attributes are copied first. Each attribute of the first then either
// overwrites the matching node or is appended, so the first's values win while the second's keys
// keep their places: b = {X:1, Y:2} merged with a = {Y:3, Z:4} gives {X:1, Y:3, Z:4}.
OamsHandle OamsDescriptorMerge(OamsHandle envHandle, OamsHandle first, OamsHandle second,
                               int32_t* error) {
  OamsEnv* env = vsDescriptor_env(envHandle);
  const OamsDescriptor* a = vsDescriptor_open(first);
  const OamsDescriptor* b = vsDescriptor_open(second);
  if (env == nullptr || a == nullptr || b == nullptr) return fail(error, kOamsBadArgument);
  OamsDescriptor* merged = newDescriptor(env);
  if (merged == nullptr) return fail(error, kOamsNoMemory);
  OamsAttribute* head = nullptr;
  OamsAttribute* tail = nullptr;
  VsAttributeIndex index;
  // The hint is the sum of both counts, which overestimates when keys repeat; the index grows past
  // it anyway.
  vsAttributeIndex_open(env, &index, countOf(a->attributes.get()) + countOf(b->attributes.get()));
  bool ok = true;
  // Both loops stop at the first failed append.
  for (const OamsAttribute* n = b->attributes.get(); ok && n != nullptr; n = n->next.get())
    ok = appendCopy(env, n, &index, &head, &tail);
  for (const OamsAttribute* n = a->attributes.get(); ok && n != nullptr; n = n->next.get()) {
    OamsAttribute* same = vsAttributeIndex_find(&index, head, n->key.get(), n->keyLength);
    if (same == nullptr) {
      ok = appendCopy(env, n, &index, &head, &tail);
    } else {
      // Only the key, the value and its length, and keyIndex are replaced; next is kept, so the
      // node stays where it is in the list.
      same->key = n->key;
      same->value = n->value;
      same->valueLength = n->valueLength;
      same->keyIndex = n->keyIndex;
    }
  }
  // The index is closed on both outcomes. The list, whole or partial, is handed to the merged
  // descriptor so releaseDescriptor frees it on failure.
  vsAttributeIndex_close(env, &index);
  merged->attributes = head;
  if (!ok) {
    releaseDescriptor(env, merged);
    return fail(error, kOamsNoMemory);
  }
  vsDescriptor_setError(error, kOamsOk);
  return vsDescriptor_handle(merged);
}

const char* OamsDescriptorGetValueByIndex(OamsHandle env, OamsHandle descriptor, int32_t index,
                                          int32_t* valueLength, int32_t* error) {
  const OamsDescriptor* d = vsDescriptor_open(descriptor);
  if (vsDescriptor_env(env) == nullptr || d == nullptr || valueLength == nullptr) {
    vsDescriptor_setError(error, kOamsBadArgument);
    return nullptr;
  }
  // An index outside the standard keys gets its own code, distinct from a bad argument.
  if (index < 0 || index >= kVsStandardKeyCount) {
    vsDescriptor_setError(error, kOamsOutOfRange);
    return nullptr;
  }
  const OamsAttribute* a = vsDescriptor_findByIndex(d->attributes.get(), index);
  if (a == nullptr) {
    vsDescriptor_setError(error, kOamsAbsent);
    return nullptr;
  }
  *valueLength = a->valueLength;
  vsDescriptor_setError(error, kOamsOk);
  return a->value.get();
}

const char* OamsDescriptorGetValueByKey(OamsHandle env, OamsHandle descriptor, const char* key,
                                        int32_t keyLength, int32_t* valueLength, int32_t* error) {
  const OamsDescriptor* d = vsDescriptor_open(descriptor);
  if (vsDescriptor_env(env) == nullptr || d == nullptr || key == nullptr || keyLength < 1 ||
      valueLength == nullptr) {
    vsDescriptor_setError(error, kOamsBadArgument);
    return nullptr;
  }
  const OamsAttribute* a = vsDescriptor_findByKey(d->attributes.get(), key, keyLength);
  if (a == nullptr) {
    vsDescriptor_setError(error, kOamsAbsent);
    return nullptr;
  }
  *valueLength = a->valueLength;
  vsDescriptor_setError(error, kOamsOk);
  return a->value.get();
}

// Accepts "a.b" or "a.b.c"; a text without a dot gives kOamsNotFound. For "1.2.3": dot is 1 and
// first parses "1"; dot2 is 3, so second parses the one byte "2" and third parses "3". For "2.0"
// there is no second dot, so second runs to the end and third stays 0.
int32_t vsDescriptor_parseVersion(const char* text, int32_t length, int32_t* first,
                                  int32_t* second, int32_t* third) {
  const int32_t dot = OamsFindBytes(text, 0, length, ".", 1);
  if (dot < 0) return kOamsNotFound;
  int32_t code = kOamsOk;
  *first = OamsParseInt(text, dot, &code);
  if (code != kOamsOk) return code;
  const int32_t dot2 = OamsFindBytes(text, dot + 1, length, ".", 1);
  const int32_t secondEnd = dot2 >= 0 ? dot2 : length;
  *second = OamsParseInt(text + dot + 1, secondEnd - dot - 1, &code);
  if (code != kOamsOk) return code;
  *third = 0;
  // The code of the third parse is the result; when there is no third part, the code left by the
  // second parse is returned.
  if (dot2 >= 0) *third = OamsParseInt(text + dot2 + 1, length - dot2 - 1, &code);
  return code;
}

int32_t OamsDescriptorGetVersion(OamsHandle env, OamsHandle descriptor, int32_t* first,
                                 int32_t* second, int32_t* third) {
  const OamsDescriptor* d = vsDescriptor_open(descriptor);
  if (vsDescriptor_env(env) == nullptr || d == nullptr || first == nullptr || second == nullptr ||
      third == nullptr)
    return kOamsBadArgument;
  // The version is read from the standard version key and parsed by vsDescriptor_parseVersion.
  const OamsAttribute* a = vsDescriptor_findByIndex(d->attributes.get(), kVsKeyVersion);
  if (a == nullptr) return kOamsAbsent;
  return vsDescriptor_parseVersion(a->value.get(), a->valueLength, first, second, third);
}
