// The class-file parser (see class_file_parser.h): the order of the steps,
// and the steps about the class as a whole.
//
// Interfaces (5): the class's list is every interface it names and, depth
// first, their superinterfaces, each once. Since every interface's own list
// is complete the same way, the walk takes each named interface and then its
// list, and never recurses. A named class that is not an interface raises
// java/lang/Error " 0".
// Class attributes (11): "SourceFile" is ignored; "InnerClasses" entries
// name class entries (inner and outer, when not 0) and a UTF-8 name (when not
// 0), else 77; the entry of the class itself gives the class its flags
// masked with 0x63F (and 0x400 with the interface bit); "Synthetic" must be
// of length 0 (59); others are skipped.
// Interface checks (15): no interface may be the class itself (78), a class
// that is not an interface (79), inaccessible (94) or named twice (80).
#include "vm/core/loader/class_file_parser.h"

#include <cstring>

#include "vm/core/bytecode/stack_maps.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/method_helpers.h"
#include "vm/core/interp/native_bodies.h"
#include "vm/core/interp/pool_strings.h"
#include "vm/core/loader/class_file_steps.h"
#include "vm/core/loader/class_tables.h"
#include "vm/core/memory/class_table.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/class_id_set.h"
#include "vm/core/model/class_linking.h"
#include "vm/core/model/class_relations.h"
#include "vm/core/model/constant_pool.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/method_lookup.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/names.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/model/well_known_symbols.h"
#include "vm/core/startup/vm_control.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/services/lifecycle/class_hooks.h"

namespace {

// Only these bits of the flags the header stored carry into the build at step 3; later steps add
// others, such as kClassFinalizable at step 8.
constexpr uint32_t kResumedFlagMask = 0x631;
// readInnerClasses keeps only these bits from the class's own InnerClasses entry.
constexpr uint32_t kInnerClassFlagMask = 0x63F;
// These are the virtual entries a class adds when it would add none. With a superclass table of 11
// entries, no new methods give 14 entries, while 2 new ones give 13.
constexpr uint32_t kEmptyTableCount = 3;

// These helpers give typed views of the build's handles and are called at each use rather than
// kept in locals across calls.
ClassLoadingRecord* rec(VmRef r) { return vsRef_as<ClassLoadingRecord>(r); }

ConstantPool* poolOf(const ClassBuild* b) { return vsRef_as<ConstantPool>(b->pool.object); }

ClassRecord* cls(const ClassBuild* b) { return vsRef_as<ClassRecord>(b->cls.object); }

bool isInterface(const ClassRecord* c) { return (c->classInfo->accessFlags & kClassInterface) != 0; }

// Step 1: the class is being loaded further out already.
bool isCircular(const ClassBuild* b) {
  // First come the parses on enclosing contexts, judged by the record on top of each one's stack;
  // a context whose stack is empty (0) is passed over.
  const VmRef name = b->name.object;
  for (const ClassFileContext* c = b->context->enclosing.get(); c != nullptr; c = c->enclosing.get())
    if (*c->stack.get() != 0 && rec(*c->stack.get())->name == name) return true;
  // Then come the records after this one on its own chain, which count only once their header has
  // been read.
  for (VmRef r = rec(b->record.object)->next; r != 0; r = rec(r)->next)
    if (rec(r)->headerRead != 0 && rec(r)->name == name) return true;
  return false;
}

bool takeSuperclass(ClassBuild* b) {
  // Index 0 means the class names no superclass, and the super handle stays empty.
  const uint32_t index = rec(b->record.object)->superIndex;
  if (index == 0) return true;
  VmHandle name;
  vsHandle_push(&name, vsClassFile_className(poolOf(b), index));
  // The superclass must already be loaded: it is only looked up here, and a missing one raises
  // NoClassDefFoundError with its name.
  b->super.object = vsClass_findLoaded(name.object);
  bool ok = true;
  // b->super keeps the class that was found even when a check below fails; the caller stops on the
  // false result.
  if (b->super.object == 0) {
    vsException_raiseClassNotFound(&name.object, 1);
    ok = false;
  } else if ((vsRef_as<ClassRecord>(b->super.object)->classInfo->accessFlags & kClassFinal) != 0) {
    ok = vsClassFile_fail(kErrFinalSuperclass);
  } else if (isInterface(vsRef_as<ClassRecord>(b->super.object))) {
    ok = vsClassFile_fail(kErrInterfaceAsSuperclass);
  }
  // The name handle is closed on every path, after any raise that reads it.
  vsHandle_close(&name);
  return ok;
}

// Step 8: the finalizer flag. A "private native void finalize()" sets it
// only while the class image is built: only then is the native bound to a
// function before the class can be collected.
bool isFinalizable(const ClassBuild* b) {
  // A class with no superclass is never finalizable, and one whose superclass is finalizable takes
  // the flag at once.
  const ClassRecord* super = vsRef_as<ClassRecord>(b->super.object);
  if (super == nullptr) return false;
  if ((super->classInfo->accessFlags & kClassFinalizable) != 0) return true;
  if (vsVmState().buildingImage == 0) return false;
  const ObjectArray* methods = vsRef_as<ObjectArray>(b->methods.object);
  for (int32_t i = 0; i < methods->length; ++i) {
    const MethodRecord* method = vsRef_as<MethodRecord>(methods->elements[i]);
    // Both bits must be set, and the name and signature must be the symbols kSymFinalize and
    // kSymSignatureVoid.
    const uint16_t wanted = kMethodPrivate | kMethodNative;
    if ((method->accessFlags & wanted) == wanted &&
        vsMethod_matchesNameAndSignature(method, vsWellKnown_symbol(kSymFinalize), vsWellKnown_symbol(kSymSignatureVoid)))
      return true;
  }
  return false;
}

// Step 10: the class and its records, with its compact stack maps.
bool createClass(ClassBuild* b) {
  // The class is allocated with room for both maps' bytes, which vsClassFile_writeMaps fills
  // below; the interface table's size goes in as 4 × itableWords.
  const uint32_t mapBytes = b->instanceMapBytes + b->staticMapBytes;
  b->cls.object = vsJavaHeap_newInstanceClass(b->vtableLength, 4 * b->itableWords, b->itableCount, b->staticBytes,
                                             mapBytes, b->instanceSize);
  // A failed allocation returns false before anything is stored.
  if (b->cls.object == 0) return false;
  ClassInfo* info = cls(b)->classInfo.get();
  // Every reference goes through vsJavaHeap_storeReference; only the flags, a plain number, are
  // written directly.
  info->accessFlags = b->accessFlags;
  vsJavaHeap_storeReference(&info->name.raw, b->name.object);
  vsJavaHeap_storeReference(&info->constantPool.raw, b->pool.object);
  vsJavaHeap_storeReference(&info->fields, b->fields.object);
  vsJavaHeap_storeReference(&info->methods, b->methods.object);
  vsJavaHeap_storeReference(&info->localInterfaces, b->interfaces.object);
  vsJavaHeap_storeReference(&cls(b)->superClass.raw, b->super.object);
  // Each method is stamped with the new class's id, which exists only once the class is allocated.
  const uint16_t id = vsClass_id(cls(b));
  const ObjectArray* methods = vsRef_as<ObjectArray>(b->methods.object);
  for (int32_t i = 0; i < methods->length; ++i) vsRef_as<MethodRecord>(methods->elements[i])->classId = id;
  // The maps are written into the space reserved at allocation before they can be compressed.
  vsClassFile_writeMaps(b);
  // With the verifier off the parser's maps become compact maps here; with
  // it on, verification compresses them when the class is linked (the
  // romizer verifies after widening the code).
  if (vsVmState().buildingImage == 0 && vsVmFlags().UseVerifier == 0 && !vsStackMap_compressClass(&b->cls.object))
    return false;
  return true;
}

// Step 14.
bool checkSuperclass(ClassBuild* b) {
  // A class without a superclass gets a trivial constructor outright.
  const ClassRecord* super = vsRef_as<ClassRecord>(b->super.object);
  if (super == nullptr) {
    vsClass_setTrivialConstructor(cls(b));
    return true;
  }
  // A chain cannot be longer than the number of class ids.
  uint32_t steps = 0;
  // Meeting this class, or taking more than kMaxClassIds steps, raises 90 (kErrSuperclassChain),
  // so a cycle among loaded classes ends the walk.
  for (const ClassRecord* c = super; c != nullptr; c = c->superClass.get())
    if (c == cls(b) || ++steps > kMaxClassIds) return vsClassFile_fail(kErrSuperclassChain);
  if (!vsClass_checkAccess(cls(b), super, 1)) return false;
  // The flag passes down only when the superclass has it and the class's own <init> with signature
  // kSymSignatureVoid is trivial; a class without such a constructor does not get it.
  if ((super->classInfo->accessFlags & kClassTrivialConstructor) != 0) {
    const VmRef init = vsClass_findMethodInClass(cls(b), vsWellKnown_symbol(kSymInit), vsWellKnown_symbol(kSymSignatureVoid));
    if (init != 0 && vsMethod_isTrivialConstructor(vsRef_as<MethodRecord>(init))) vsClass_setTrivialConstructor(cls(b));
  }
  return true;
}

// Step 15's last part: UTF-8 entries that never became symbols are dropped.
void dropUnusedUtf8(ClassBuild* b) {
  // Index 0 is skipped, since pool indexes start at 1. An entry tagged UTF-8 that still holds a
  // byte array was never turned into a symbol; it is retagged kTagUnusedUtf8 and its reference is
  // cleared, so the pool no longer keeps the bytes.
  ConstantPool* p = poolOf(b);
  for (uint32_t i = 1; i < p->count; ++i)
    if (vsConstantPool_tagAt(p, i) == kTagUtf8 && vsObject_isByteArray(p->entries[i]))
      vsConstantPool_setEntry(p, i, kTagUnusedUtf8, 0);
}

bool readInnerClasses(ClassBuild* b, uint32_t length) {
  ClassFileContext* c = b->context;
  // The start offset lets the last check compare the bytes read with the declared length; a count
  // of 2 reads 2 + 2 × 8 = 18 bytes.
  const uint32_t start = vsClassFile_offset(c);
  const uint16_t count = vsClassFile_readU2(c);
  for (uint32_t i = 0; i < count && !vsException_isPending(); ++i) {
    const uint16_t inner = vsClassFile_readU2(c);
    const uint16_t outer = vsClassFile_readU2(c);
    const uint16_t name = vsClassFile_readU2(c);
    const uint16_t flags = vsClassFile_readU2(c);
    // Any of the four reads may raise at the end of the file, so the check waits until all four
    // are done.
    if (vsException_isPending()) return false;
    const ConstantPool* p = poolOf(b);
    // Inner and outer must name class entries and the name must be a UTF-8 entry, each only when
    // not 0; otherwise the code raises 77 (kErrInnerClasses).
    if ((inner != 0 && vsClassFile_className(p, inner) == 0) || (outer != 0 && vsClassFile_className(p, outer) == 0) ||
        (name != 0 && (name >= p->count || vsConstantPool_tagAt(p, name) != kTagUtf8)))
      return vsClassFile_fail(kErrInnerClasses);
    // Only the class's own entry changes its flags. The masked flags replace the low 16 bits, and
    // a later entry for the same class overwrites an earlier one.
    if (inner != 0 && vsClassFile_className(p, inner) == b->name.object) {
      uint32_t kept = flags & kInnerClassFlagMask;
      // The interface bit brings the abstract bit with it.
      if ((kept & kClassInterface) != 0) kept |= kClassAbstract;
      ClassInfo* info = cls(b)->classInfo.get();
      info->accessFlags = (info->accessFlags & ~uint32_t{0xffff}) | kept;
    }
  }
  if (vsException_isPending()) return false;
  // A length that differs from the bytes read raises 73 (kErrAttributeLength); the || makes the
  // false from vsClassFile_fail the result.
  return vsClassFile_offset(c) - start == length || vsClassFile_fail(kErrAttributeLength);
}

}  // namespace

// Raises java/lang/Error with the code as its "%3d" message and returns false, so callers can
// write return vsClassFile_fail(...) or ok = vsClassFile_fail(...). In functions returning int32_t
// the false becomes 0.
bool vsClassFile_fail(int32_t code) {
  vsException_raiseWithCode(kVmErrorClass, code);
  return false;
}

// The build is reset first, so nothing from an earlier build survives.
void vsClassFile_openBuild(ClassBuild* build, ClassFileContext* context) {
  *build = ClassBuild{};
  build->context = context;
  // record is pushed first and holds the context's stack top; vsClassFile_closeBuild closes only
  // this handle, the others being pushed after it.
  vsHandle_push(&build->record, *context->stack.get());
  vsHandle_push(&build->name, rec(build->record.object)->name);
  // The other handles start empty and are filled by the steps of vsClassFile_parse.
  vsHandle_pushEmpty(&build->pool);
  vsHandle_pushEmpty(&build->super);
  vsHandle_pushEmpty(&build->interfaces);
  vsHandle_pushEmpty(&build->fields);
  vsHandle_pushEmpty(&build->methods);
  vsHandle_pushEmpty(&build->cls);
}

void vsClassFile_closeBuild(ClassBuild* build) { vsHandle_close(&build->record); }

bool vsClassFile_utf8Text(const ConstantPool* pool, uint32_t index, const uint8_t** bytes, uint32_t* length) {
  // An index past the pool, or one not tagged UTF-8, answers false.
  if (index >= pool->count || vsConstantPool_tagAt(pool, index) != kTagUtf8) return false;
  const VmRef entry = pool->entries[index];
  *bytes = nullptr;
  *length = 0;
  // A byte array gives its bytes and a symbol gives its own. A symbol that is a field type or a
  // method signature still answers true, but with null bytes and length 0.
  if (vsObject_isByteArray(entry)) {
    *bytes = reinterpret_cast<const uint8_t*>(vsRef_as<ByteArray>(entry)->elements);
    *length = static_cast<uint32_t>(vsRef_as<ByteArray>(entry)->length);
  } else if (!vsSymbol_isFieldType(entry) && !vsSymbol_isMethodSignature(entry, 0)) {
    *bytes = vsRef_as<VmSymbol>(entry)->bytes;
    *length = vsRef_as<VmSymbol>(entry)->length;
  }
  return true;
}

VmRef vsClassFile_utf8Symbol(ClassBuild* build, uint32_t index, int32_t code) {
  const ConstantPool* p = poolOf(build);
  // Fails with the caller's code and answers 0; the comma keeps the VmRef return type.
  if (index >= p->count || vsConstantPool_tagAt(p, index) != kTagUtf8) return vsClassFile_fail(code), 0;
  // Interning receives the pool handle's slot, so callers fetch the pool anew through poolOf
  // afterwards.
  return vsConstantPool_internUtf8Name(&build->pool.object, index);
}

VmRef vsClassFile_className(const ConstantPool* pool, uint32_t index) {
  // An index past the pool, or an entry of another tag, answers 0, which callers treat as no class
  // name.
  if (index >= pool->count || vsConstantPool_tagAt(pool, index) != kTagUnresolvedClass) return 0;
  return pool->entries[index];
}

namespace {

// The interfaces of a class that names some: the named ones and theirs, each
// once, in a set on this frame.
[[gnu::noinline]] int32_t collectNamedInterfaces(ClassBuild* build, const ShortArray* indexes) {
  // The set drops repeats, so an interface reached twice is listed once; its frame stays in this
  // noinline function, out of vsClassFile_collectInterfaces.
  ClassIdSet set;
  vsClassIdSet_clear(&set);
  for (int32_t i = 0; i < indexes->length; ++i) {
    const VmRef name = vsClassFile_className(poolOf(build), static_cast<uint16_t>(indexes->elements[i]));
    // A name of 0, an unloaded class, or a class that is no interface all raise " 0"
    // (kErrImplementsAClass).
    const VmRef found = name != 0 ? vsClass_findLoaded(name) : 0;
    const ClassRecord* iface = vsRef_as<ClassRecord>(found);
    if (iface == nullptr || !isInterface(iface)) return vsClassFile_fail(kErrImplementsAClass);
    vsClassIdSet_add(&set, vsClass_id(iface));
    // The interface's own list is already complete, so its members are added as they are, without
    // walking further.
    const VmRef list = vsClass_localInterfaces(iface);
    const ShortArray* supers = list != 0 ? vsRef_as<ShortArray>(list) : nullptr;
    for (int32_t k = 0; supers != nullptr && k < supers->length; ++k) {
      const ClassRecord* super = vsClass_byId(static_cast<uint16_t>(supers->elements[k]));
      if (super == nullptr || !isInterface(super)) return vsClassFile_fail(kErrImplementsAClass);
      vsClassIdSet_add(&set, vsClass_id(super));
    }
  }
  // The array is allocated after the walk and sized to the ids gathered; a failed allocation
  // answers 0.
  build->interfaces.object = vsJavaHeap_newShortArray(static_cast<int32_t>(set.count));
  if (build->interfaces.object == 0) return 0;
  // Ids are stored as int16_t, the element type of ShortArray.
  for (uint32_t i = 0; i < set.count; ++i)
    vsRef_as<ShortArray>(build->interfaces.object)->elements[i] = static_cast<int16_t>(set.ids[i]);
  return 1;
}

}  // namespace

int32_t vsClassFile_collectInterfaces(ClassBuild* build) {
  const ShortArray* indexes = vsRef_as<ShortArray>(rec(build->record.object)->interfaceIndexes);
  // Only named interfaces need the set; the empty case below avoids it.
  if (indexes->length != 0) return collectNamedInterfaces(build, indexes);
  // Most classes name none: their empty list is made without the set, whose
  // 35 KB frame would put the allocation's frames as far down the stack.
  build->interfaces.object = vsJavaHeap_newShortArray(0);
  return build->interfaces.object != 0 ? 1 : 0;
}

int32_t vsClassFile_parseClassAttributes(ClassBuild* build) {
  ClassFileContext* c = build->context;
  const uint16_t count = vsClassFile_readU2(c);
  // Each attribute starts with the pool index of its name and a 4-byte length; the loop stops once
  // a read has raised.
  for (uint32_t i = 0; i < count && !vsException_isPending(); ++i) {
    const uint16_t index = vsClassFile_readU2(c);
    const uint32_t length = vsClassFile_readU4(c);
    if (vsException_isPending()) return 0;
    // A name index that is not a UTF-8 entry raises 91 (kErrBadPoolEntry).
    const VmRef name = vsClassFile_utf8Symbol(build, index, kErrBadPoolEntry);
    if (name == 0) return 0;
    // InnerClasses is read in full. A Synthetic attribute with content raises 59, while one of
    // length 0 falls to the skip below, as does every attribute not named here.
    if (name == vsWellKnown_symbol(kSymInnerClasses)) {
      if (!readInnerClasses(build, length)) return 0;
    } else if (name == vsWellKnown_symbol(kSymSynthetic) && length != 0) {
      return vsClassFile_fail(kErrSynthetic);
    } else {
      vsClassFile_skip(c, length);
    }
  }
  // Any exception still pending after the loop makes the result 0.
  return vsException_isPending() ? 0 : 1;
}

int32_t vsClassFile_checkInterfaces(ClassBuild* build) {
  // For each named interface the checks run in this order: the class itself (78), then not loaded
  // or not an interface (79), then access, then already seen (80).
  ClassIdSet seen;
  vsClassIdSet_clear(&seen);
  const ShortArray* indexes = vsRef_as<ShortArray>(rec(build->record.object)->interfaceIndexes);
  for (int32_t i = 0; i < indexes->length; ++i) {
    const VmRef name = vsClassFile_className(poolOf(build), static_cast<uint16_t>(indexes->elements[i]));
    if (name == build->name.object) return vsClassFile_fail(kErrImplementsItself);
    const ClassRecord* iface = vsRef_as<ClassRecord>(vsClass_findLoaded(name));
    if (iface == nullptr || !isInterface(iface)) return vsClassFile_fail(kErrNotAnInterface);
    if (!vsClass_checkAccess(cls(build), iface, 1)) return 0;
    // vsClassIdSet_add answers false when the id is already in the set.
    if (!vsClassIdSet_add(&seen, vsClass_id(iface))) return vsClassFile_fail(kErrInterfaceTwice);
  }
  return 1;
}

void vsClassFile_bindNatives(ClassBuild* build) {
  // A native is bound only while its slot still holds vsNative_unboundBody, which raises an Error
  // naming the method when it is called.
  const VmWord unbound = vsWord_fromPointer(reinterpret_cast<const void*>(vsNative_unboundBody));
  const ObjectArray* methods = vsRef_as<ObjectArray>(build->methods.object);
  char className[256];
  // Names are copied into 256-byte buffers, and the lookup goes by class and method name.
  vsSymbol_copyToBuffer(vsRef_as<VmSymbol>(build->name.object), className, sizeof className);
  for (int32_t i = 0; i < methods->length; ++i) {
    MethodRecord* m = vsRef_as<MethodRecord>(methods->elements[i]);
    // Non-native methods, natives without code and natives already bound are passed over.
    if (!vsMethod_isNative(m) || vsMethod_isNativeWithoutCode(m) || *vsMethod_nativeAddressSlot(m) != unbound) continue;
    char methodName[256];
    vsSymbol_copyToBuffer(vsRef_as<VmSymbol>(vsMethod_name(m)), methodName, sizeof methodName);
    const VmWord function = vsSys_findNativeFunction(className, methodName);
    // When no function is found, the unbound body stays in place.
    if (function != 0) *vsMethod_nativeAddressSlot(m) = function;
  }
}

VmRef vsClassFile_parse(ClassFileContext* context, VmRef* stack) {
  ClassBuild b;
  vsClassFile_openBuild(&b, context);
  // Each step runs only while ok holds, and the build is closed on every path. The class is
  // returned, and its record taken off the loading stack, only when every step passes.
  VmRef result = 0;
  // A class already being loaded further out raises 81 (kErrClassCircularity).
  bool ok = !isCircular(&b) || vsClassFile_fail(kErrClassCircularity);
  // 2. The header, unless an earlier call read it.
  if (ok && rec(b.record.object)->headerRead == 0) {
    // A failed header returns at once, after closing the build.
    const int32_t loaded = vsClassFile_parseHeader(&b);
    if (loaded <= 0) {
      vsClassFile_closeBuild(&b);
      return 0;
    }
  }
  // 3. Resume behind the header.
  if (ok) {
    const ClassLoadingRecord* r = rec(b.record.object);
    // The pool and the offset come from the loading record, so parsing resumes where the header
    // ended even when an earlier call read it.
    b.pool.object = r->constantPool;
    vsClassFile_seek(context, r->offsetBehindHeader);
    b.accessFlags = r->accessFlags & kResumedFlagMask;
    // Each call runs only if the ones before it succeeded.
    ok = takeSuperclass(&b) && vsClassFile_collectInterfaces(&b) != 0 && vsClassFile_parseFields(&b) != 0 &&
         vsClassFile_parseMethods(&b) != 0;
  }
  const bool classIsInterface = (b.accessFlags & kClassInterface) != 0;
  // Only abstract classes that are not interfaces get the interface methods they lack added to
  // their method array.
  if (ok && !classIsInterface && (b.accessFlags & kClassAbstract) != 0) {
    b.methods.object = vsClass_addMissingInterfaceMethods(&b.methods.object, vsRef_as<ClassRecord>(b.super.object),
                                                          b.interfaces.object);
    ok = b.methods.object != 0;
  }
  // 7. Table sizes.
  if (ok && !classIsInterface) {
    const ClassRecord* super = vsRef_as<ClassRecord>(b.super.object);
    // Interfaces get no virtual or interface table sizes.
    const uint32_t added = vsClass_countVirtualEntries(super, b.methods.object, b.name.object,
                                                       (b.accessFlags & kClassFinal) != 0);
    // The table is the superclass's length plus the added entries, or plus kEmptyTableCount when
    // none are added.
    b.vtableLength = (super != nullptr ? super->classInfo->vtableLength : 0) + (added == 0 ? kEmptyTableCount : added);
    b.itableWords = vsClass_interfaceTableWords(super, b.interfaces.object, &b.itableCount);
  }
  // 8. - 10.
  if (ok) {
    // The finalizer flag is set before layout and allocation, which read b.accessFlags.
    if (isFinalizable(&b)) b.accessFlags |= kClassFinalizable;
    // The class must exist before the class attributes are read, because an InnerClasses entry
    // writes its ClassInfo.
    ok = vsClassFile_layoutFields(&b) != 0 && createClass(&b);
  }
  // 11. - 12.
  if (ok) ok = vsClassFile_parseClassAttributes(&b) != 0;
  // Bytes left after the attributes raise 89 (kErrTrailingBytes).
  if (ok && vsClassFile_remaining(context) != 0) ok = vsClassFile_fail(kErrTrailingBytes);
  // 13. - 15.
  if (ok) {
    // The virtual table is filled before the superclass and interface checks, and the interface
    // table after them.
    if (!classIsInterface) vsClass_fillVirtualTable(cls(&b));
    vsClass_storeNativeFinalizer(cls(&b));
    if (b.hasNatives) vsClassFile_bindNatives(&b);
    ok = checkSuperclass(&b) && vsClassFile_checkInterfaces(&b) != 0;
  }
  if (ok && !classIsInterface) ok = vsClass_fillInterfaceTable(&b.cls.object) != 0;
  // Static initial values are the last step that can fail.
  if (ok) ok = vsClass_setStaticInitialValues(&b.cls.object) != 0;
  if (ok) {
    // On success the unused UTF-8 entries are dropped, the class is stored in its loading record,
    // and the stack moves to the next record.
    dropUnusedUtf8(&b);
    ClassLoadingRecord* r = rec(b.record.object);
    vsJavaHeap_storeReference(&r->createdClass, b.cls.object);
    *stack = r->next;
    result = b.cls.object;
  }
  // The build is closed on success and failure alike; result stays 0 unless every step passed.
  vsClassFile_closeBuild(&b);
  return result;
}
