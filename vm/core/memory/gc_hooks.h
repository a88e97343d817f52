// What the collector needs from the layers above the heap: the object
// scanner and the root slots that those layers keep. Each function is
// defined by the layer that owns the records it reads:
//
//   vsObject_visitReferences,
//   vsStackChunk_visitFrames        image (image_walk.cpp)
//   vsImage_visitRoots,
//   vsImage_holdRoots,
//   vsImage_releaseRoots            image (image_walk.cpp)
//   vsClassTables_visitRoots        loader (class_tables.cpp)
//   vsNativeRoots_visit             natives (native_roots.cpp)
//   vsFrameIterator_visitRoots,
//   vsThreadStacks_*                interp (frame_iterator.cpp)
//   vsVerifier_releaseBciIndex      bytecode (verifier.cpp)
//   vsImage_encodeReference,
//   vsImage_decodeReference,
//   vsImage_bounds                  image (image_bounds.cpp)
//   vsClassFile_relocateContexts,
//   vsClassFile_restoreContexts     loader (class_file_context.cpp)
//   vsThread_shrinkStacks           threads (stack_growth.cpp)
//
// A visitor receives the address of a word that holds a reference (or 0);
// it may read the word and, once objects move, rewrite it.
#pragma once

#include <cstdint>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "vm/core/model/object_layout.h"

using VsWordVisitor = void (*)(VmWord* word, void* context);

// Calls fn on every reference word of the object, classified by cls (the
// header word is not among them).
void vsObject_visitReferences(VmRef object, const ClassRecord* cls, VsWordVisitor fn, void* context);
// The frames of a stack chunk's owner while the owner still uses the chunk:
// fn on the reference slots of each frame (the chunk's step after its
// owner word, object_references.h).
void vsStackChunk_visitFrames(VmRef chunk, VsWordVisitor fn, void* context);

// The image's writable area (the reference fields of its records, the
// String class word) and the method-entry words that hold heap addresses;
// a word that holds null or an image address is left out (no collector
// visitor and no heap check has anything to do for it).
void vsImage_visitRoots(VsWordVisitor fn, void* context);
// While a collection holds the image's roots (from vsImage_holdRoots to
// vsImage_releaseRoots) only the collection writes the image, and no word
// that a visit meets comes to hold a heap reference that it did not hold
// at the first vsImage_visitRoots: that first visit walks the area and
// keeps the words it visits, the later ones visit those words again (each
// tested again for null and the image) instead of walking the area once
// more. (Finishing the stacks sets locked headers back on their heap near
// copies: a hold that visits after it made its first visit before the
// stacks were prepared, as the heap verifier's first run does.)
void vsImage_holdRoots();
void vsImage_releaseRoots();
// Every searched class table and the table of loaded classes.
void vsClassTables_visitRoots(VsWordVisitor fn, void* context);
// The slots of every global-root frame and the temporary-root table's
// slots [0, count).
void vsNativeRoots_visit(VsWordVisitor fn, void* context);
// The thread word of every open frame iterator.
void vsFrameIterator_visitRoots(VsWordVisitor fn, void* context);
// Every live stack (a chunk of the stack-chunk list that its owner still
// uses): before a collection its frames are prepared (saved bytecode
// pointers in their offset form, locked headers back at their near
// records); afterwards they are finished again.
// Finishing also moves each live stack's addresses (frames, thread record,
// open iterators) by its chunk's move, when a compaction moved the chunk.
void vsThreadStacks_prepareForCollection();
void vsThreadStacks_finishCollection();
// Frame slot types held through one collection: from the hold to the
// release, each method's types at each bci are simulated once and kept,
// for every walk of the frames in between; the update of a moving
// collection renames the kept methods (their words visited as reference
// words).
void vsThreadStacks_holdSlotTypes();
void vsThreadStacks_releaseSlotTypes();
void vsThreadStacks_visitHeldSlotTypes(VsWordVisitor fn, void* context);
// The reference slots of every frame of the thread's stack (frames in
// their prepared form).
void vsThreadStack_visitRoots(VmRef thread, VsWordVisitor fn, void* context);
// The heap verifier's look at every live stack: `fault` for a saved pointer
// of its thread record (locals, frame, stack) that lies outside its chunk,
// for a compiled frame whose continuation lies outside its block's code or
// whose bci lies outside its method's, and `lock` with each lock record
// that names an object (the owner's, or a recursive or contending one):
// the object and the address of the record's near copy; `compiled` with
// the block of each compiled frame.
struct VsStackCheck {
  void (*fault)(const char* what, VmWord address, void* context);
  void (*lock)(VmRef object, VmWord nearCopy, void* context);
  void (*compiled)(VmRef block, void* context);
  void* context;
};
void vsThreadStacks_verify(const VsStackCheck* check);
// Calls a native finalizer (interp, native_calls.cpp) with the word at
// `parameter` as its parameter 0: the native parameter and pop pointers
// point at that word for the call and are restored afterwards.
void vsNative_callFinalizer(VmWord function, VmRef* parameter);
// Drops the verifier's bci table (VM globals word 1064) unless a
// verification is under way; called before every collection.
void vsVerifier_releaseBciIndex();

// The compact reference of an address of the image (its read-only part:
// offset * 2; its writable area: offset * 2 + 1), or 0xffffffff for any
// other address; and the address of such a reference. A forwarding word
// names a near record of the image by it.
VmWord vsImage_encodeReference(VmWord address);
VmWord vsImage_decodeReference(VmWord reference);

// Where the image's two ranges lie (image_bounds.h); the heap verifier
// reads them once a run instead of testing every slot through a call.
struct ImageBounds {
  VmWord readOnlyStart;
  uint32_t readOnlySize;
  VmWord writableStart;
  uint32_t writableSize;
};
extern VmVariable<ImageBounds> vsImage_bounds;

// Every open class-file parse context: its reading position and end become
// offsets from its array's data before objects move, addresses after.
void vsClassFile_relocateContexts();
void vsClassFile_restoreContexts();
// The collector's last resort: every thread whose stack is longer than
// StackSize gives back what its frames do not need (stack_growth.h).
void vsThread_shrinkStacks();
