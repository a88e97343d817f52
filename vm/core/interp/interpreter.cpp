// The interpreter loop (see interpreter.h and interpreter_frames.h).
//
// Registers inside run(): sp, fp, lp (local 0), cp (pool entry 0), bcp.
// A handler that calls out first stores bcp into its frame and the
// thread's in-runtime words (thread-record word 1: the stack pointer, word
// 2: the frame pointer), and afterwards throws a pending exception at that
// bytecode or runs the calls the runtime queued, under a guard frame.
// Word 14 is where the runtime's calls into Java put their guard frame (0:
// at the stack base).
//
// Tokens (below) stand where machine code would keep a return address:
// frame word 7 (how the caller goes on) and the guard frame's return (how
// the interrupted code goes on: rerun its bytecode, finish its native's
// return, or return to the runtime).
//
// Unwinding is the exception dispatcher's (exception_dispatch.h): it leaves
// the catching frame, or the bottom guard frame, as the thread's top frame
// in its in-runtime words, and the loop goes on from there.
#include "vm/core/interp/interpreter.h"

#include <csetjmp>
#include <cstring>

#include "vm/core/interp/compiled_calls.h"
#include "vm/core/interp/exception_dispatch.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/host_arithmetic.h"
#include "vm/core/interp/interpreter_frames.h"
#include "vm/core/interp/jit_policy.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/interp/pool_resolution.h"
#include "vm/core/interp/quickening.h"
#include "vm/core/interp/runtime_entries.h"
#include "vm/core/interp/vm_errors.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/constant_pool.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/multi_array.h"
#include "vm/core/threads/pending_calls.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/subtype.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/natives/math_stubs.h"
#include "vm/core/natives/soft_double.h"
#include "vm/core/natives/soft_float.h"
#include "vm/core/interp/native_bodies.h"
#include "vm/core/interp/native_calls.h"
#include "vm/core/startup/vm_control.h"
#include "vm/core/threads/scheduler.h"
#include "vm/core/threads/stack_growth.h"
#include "vm/core/threads/thread_end.h"
#include "vm/core/threads/thread_record.h"

namespace {

// The return tokens, each word preceded by a 0 word (the inline word after
// an interpreted call site). A token word holds its own index.
enum Token : uint32_t {
  kTokenAfterInvoke3 = 1,      // frame word 7: the caller goes on after a 3-byte invoke
  kTokenAfterInvoke5 = 3,      // ... after a 5-byte invoke
  kTokenPendingCallReturn = 5, // ... with the guard frame's next pending call
  kTokenContinueAtSavedBcp = 7,  // guard frame: rerun the interrupted bytecode
  kTokenAfterNative = 9,       // guard frame: finish the interrupted native's return
  kTokenRuntimeReturn = 11,    // guard frame: return to the runtime
  kTokenThreadStart = 13,      // first frames, guard frame: the thread's start and end
  kTokenResumeCompiled = 15,   // guard frame: the compiled frame goes on from its transition above it
};
#if defined(__arm__)
// On ARM each token is a return point of compiled code into the loop
// (compiled_calls.S).
extern "C" const VmWord vsInterpreter_tokens[16];
inline const VmWord* tokenTable() { return vsInterpreter_tokens; }
#else
const VmWord kTokens[16] = {0, 1, 0, 3, 0, 5, 0, 7, 0, 9, 0, 11, 0, 13, 0, 15};
inline const VmWord* tokenTable() { return kTokens; }
#endif
inline VmWord token(Token t) { return vsWord_fromPointer(&tokenTable()[t]); }
// True for a token; false for a continuation in compiled code.
inline bool isToken(VmWord word) { return word - vsWord_fromPointer(tokenTable()) < 16 * 4; }
inline VmWord tokenAfterInvoke3() { return token(kTokenAfterInvoke3); }
inline VmWord tokenAfterInvoke5() { return token(kTokenAfterInvoke5); }
inline VmWord tokenPendingCall() { return token(kTokenPendingCallReturn); }
inline VmWord tokenContinueAtSavedBcp() { return token(kTokenContinueAtSavedBcp); }
inline VmWord tokenAfterNative() { return token(kTokenAfterNative); }
inline VmWord tokenRuntimeReturn() { return token(kTokenRuntimeReturn); }
inline VmWord tokenThreadStart() { return token(kTokenThreadStart); }
inline VmWord tokenResumeCompiled() { return token(kTokenResumeCompiled); }


// The loop's registers point only into VM memory (see vsWord_fromLowPointer).
inline VmWord w(const void* p) { return vsWord_fromLowPointer(p); }
template <class T>
inline T* p(VmWord word) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

// The runtime entry of a slot of the table, called as compiled code calls it.
template <class F>
inline F* runtimeEntry(RuntimeSlot slot) {
  return p<F>(vsVmGlobals.runtimeEntryTable[slot]);
}

// Moves of stack words, locals, fields and array elements: each place is
// aligned to its size, and an 8-byte one to a word (the class layout puts
// words before halfwords before bytes; stacks, statics and arrays hold
// words). memcpy cannot see that through a pointer, and on a processor
// without unaligned loads (ARMv5) it then calls the library for every
// such move of a bytecode; told, the compiler moves halfwords and words
// (a misplaced pair of words then faults: ldm checks alignment). Other
// processors move them inline from the plain memcpy.
template <size_t N>
[[gnu::always_inline]] inline void moveAligned(void* to, const void* from) {
  static_assert(N == 2 || N == 4 || N == 8);
#if defined(__arm__) && !defined(__ARM_FEATURE_UNALIGNED)
  constexpr size_t kAlign = N < 4 ? N : 4;
  std::memcpy(__builtin_assume_aligned(to, kAlign), __builtin_assume_aligned(from, kAlign), N);
#else
  std::memcpy(to, from, N);
#endif
}

inline uint64_t get64(const VmWord* at) {
  uint64_t v;
  moveAligned<8>(&v, at);
  return v;
}
inline void put64(VmWord* at, uint64_t v) { moveAligned<8>(at, &v); }
inline uint64_t pair64(VmWord low, VmWord high) { return uint64_t{low} | uint64_t{high} << 32; }

// A stack word read on its own. Words are pushed one at a time or in
// pairs (long and double values), and a load wider than the store that
// wrote it cannot take the stored value on (store forwarding) but waits
// for the store to reach the cache. Handlers that move words that may have
// been pushed one at a time read them through here: the empty asm keeps
// the compiler from merging two such reads into one wide load. Their
// writes may be wide: a narrower load within a wider store forwards.
inline VmWord separateWord(const VmWord* at) {
  VmWord v = *at;
  __asm__("" : "+r"(v));
  return v;
}

inline int16_t s16be(const uint8_t* b) { return static_cast<int16_t>((b[0] << 8) | b[1]); }
inline uint16_t u16be(const uint8_t* b) { return static_cast<uint16_t>((b[0] << 8) | b[1]); }
inline uint16_t u16le(const uint8_t* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }
inline int32_t s32be(const uint8_t* b) {
  return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
}
inline int32_t s32le(const uint8_t* b) {
  uint32_t v;
  std::memcpy(&v, b, 4);
  return static_cast<int32_t>(v);
}

// Whether if_icmpeq .. if_icmple (op) branches for a and b: each
// condition's row holds its answer for a < b (bit 0), a == b (bit 1) and
// a > b (bit 2).
constexpr uint8_t kIcmpTaken[] = {0b010, 0b101, 0b001, 0b110, 0b100, 0b011};
static_assert(sizeof kIcmpTaken == kOpIfIcmple - kOpIfIcmpeq + 1);
inline bool icmpTaken(uint8_t op, int32_t a, int32_t b) {
  return ((kIcmpTaken[op - kOpIfIcmpeq] >> ((a >= b) + (a > b))) & 1) != 0;
}
// iadd, isub, imul, iand, ior, ixor, ishl, ishr or iushr (op) of a and b.
[[gnu::always_inline]] inline VmWord intArith(uint8_t op, VmWord a, VmWord b) {
  switch (op) {
    case kOpIadd: return a + b;
    case kOpIsub: return a - b;
    case kOpImul: return a * b;
    case kOpIand: return a & b;
    case kOpIor: return a | b;
    case kOpIxor: return a ^ b;
    case kOpIshl: return a << (b & 31);
    case kOpIshr: return static_cast<VmWord>(static_cast<int32_t>(a) >> (b & 31));
    default: return a >> (b & 31);
  }
}

// The float and double bytecodes: the host's floating point where it gives
// the soft routines' bits (host_arithmetic.h), else the soft routines.
#if VS_HOST_ARITHMETIC
#define FLOAT_OP(name) vsHostArithmetic_##name
#else
#define FLOAT_OP(name) vsRuntime_##name
#endif

inline ThreadRecord* currentThread() { return p<ThreadRecord>(vsVmGlobals.currentThread); }
inline VmWord stackLimit() { return vsVmGlobals.yieldWord & ~kYieldFlags; }

// Switch points at which a wanted move is tried after the yield that
// wished it (enough for a loop body's forward branches and calls before
// its backward branch).
inline constexpr int32_t kWantedMoveTries = 8;

// Whether a yield, or a wanted move, is due in a frame whose method is
// compiled. Such a frame moves into its code at the yield, at the entry
// the code has for that bytecode; the code has one at each backward
// branch, none at the start of the loop test that a fused handler runs,
// so those handlers then run the test plainly and leave the yield to the
// branch.
inline bool yieldMovesAtBranch(const InterpreterFrame* frame) {
#if defined(__arm__)
  return (vsVmGlobals.yieldWord & kYieldFlags) != 0 && vsMethod_isCompiled(p<MethodRecord>(frame->method));
#else
  static_cast<void>(frame);
  return false;
#endif
}

// a op b for op dadd, dsub, dmul or ddiv. On the host build the value is
// the host's result before the NaN rule, so that a chain of such
// operations stays in registers; storeDouble applies the rule as the
// handlers of these bytecodes do: the result is stored before its NaN
// check. A NaN met inside a chain gives a NaN at its end, where the rule
// turns it into the one double NaN, as the soft routines give at every
// step.
#if VS_HOST_ARITHMETIC
using DoubleValue = double;
[[gnu::always_inline]] inline DoubleValue doubleArith(uint8_t op, DoubleValue a, DoubleValue b) {
  const uint64_t x = vs_host::bitsOf(a), y = vs_host::bitsOf(b);
  return op == kOpDmul   ? vsHostArithmetic_dmulUnchecked(x, y)
         : op == kOpDadd ? vsHostArithmetic_daddUnchecked(x, y)
         : op == kOpDsub ? vsHostArithmetic_dsubUnchecked(x, y)
                         : vsHostArithmetic_ddivUnchecked(x, y);
}
inline DoubleValue doubleAt(const VmWord* at) {
  double v;
  moveAligned<8>(&v, at);
  return v;
}
inline void storeDouble(VmWord* at, DoubleValue r) {
  moveAligned<8>(at, &r);
  if (__builtin_expect(r != r, 0)) {
    // A branch, not a select: the empty asm keeps the compiler from
    // merging the two stores into one that would wait for the check.
    asm volatile("");
    put64(at, vs_host::kDoubleNaN);
  }
}
#else
using DoubleValue = uint64_t;
inline DoubleValue doubleArith(uint8_t op, DoubleValue a, DoubleValue b) {
  return op == kOpDmul   ? FLOAT_OP(dmul)(a, b)
         : op == kOpDadd ? FLOAT_OP(dadd)(a, b)
         : op == kOpDsub ? FLOAT_OP(dsub)(a, b)
                         : FLOAT_OP(ddiv)(a, b);
}
inline DoubleValue doubleAt(const VmWord* at) { return get64(at); }
inline void storeDouble(VmWord* at, DoubleValue r) { put64(at, r); }
#endif

// What each instruction after a fused handler's double result does with
// it (double_chain), by opcode: small dense values, so that a switch on
// them is one jump through a table the compiler makes, where the values
// that the chain carries stay in registers (a jump through a table of
// label addresses would make them live, and so kept in memory, across
// every dispatch of the loop). The four arithmetic kinds come first, so
// that one compare tells an arithmetic from anything else.
enum ChainKind : uint8_t {
  kChainDadd,
  kChainDsub,
  kChainDmul,
  kChainDdiv,
  kChainOther,
  kChainDloadArith,
  kChainPutfield,
  kChainDastore,
  kChainDstore,
  kChainDstore0,
  kChainDstore1,
  kChainDstore2,
  kChainDstore3,
};
struct ChainKinds {
  uint8_t of[256];
};
constexpr ChainKinds kChainKinds = [] {
  ChainKinds t{};
  for (uint8_t& kind : t.of) kind = kChainOther;
  t.of[kOpDadd] = kChainDadd;
  t.of[kOpDsub] = kChainDsub;
  t.of[kOpDmul] = kChainDmul;
  t.of[kOpDdiv] = kChainDdiv;
  t.of[kOpDloadArith] = kChainDloadArith;
  t.of[kOpPutfieldDoubleFast] = kChainPutfield;
  t.of[kOpDastore] = kChainDastore;
  t.of[kOpDstore] = kChainDstore;
  for (int n = 0; n < 4; ++n) t.of[kOpDstore0 + n] = static_cast<uint8_t>(kChainDstore0 + n);
  return t;
}();

// The chain kind of an opcode. The chain's switches (CHAIN_NEXT) name every
// kind and leave their default unreachable, so that their jumps need no
// range check (an assumption about the value's range made here brings the
// check back).
[[gnu::always_inline]] inline ChainKind chainKindOf(uint8_t op) {
  return static_cast<ChainKind>(kChainKinds.of[op]);
}

// a op b into *r where op is dadd, dsub, dmul or ddiv; false for any
// other op.
[[gnu::always_inline]] inline bool doubleArithOf(uint8_t op, DoubleValue a, DoubleValue b, DoubleValue* r) {
  switch (chainKindOf(op)) {
    case kChainDadd: *r = doubleArith(kOpDadd, a, b); return true;
    case kChainDsub: *r = doubleArith(kOpDsub, a, b); return true;
    case kChainDmul: *r = doubleArith(kOpDmul, a, b); return true;
    case kChainDdiv: *r = doubleArith(kOpDdiv, a, b); return true;
    default: return false;
  }
}

// The right operand of an arithmetic whose left operand is the value below
// it, where the sequence at `at` pushes it: a fused dload m, an
// aload_getfield of a double field, or an aload (either form) and an
// iload_array_load of a daload. Returns the address after the sequence,
// where the caller finds the arithmetic (or not), or null where the
// sequence would throw or is not (yet) in the form read here. Inlined into
// each caller: a call would take the operand through memory.
[[gnu::always_inline]] inline const uint8_t* pairedOperand(const uint8_t* at, const VmWord* lp, DoubleValue* right) {
  const auto local = [lp](uint32_t n) { return &lp[-static_cast<intptr_t>(n)]; };
  VmRef array;
  const uint8_t* load;
  switch (at[0]) {
    case kOpDloadArith:
      *right = doubleAt(local(at[1]) - 1);
      return at + 2;
    case kOpAloadGetfield: {
      const VmRef object = *local(at[1]);
      if (at[2] != kOpGetfieldDoubleFast || object == 0) return nullptr;
      *right = doubleAt(p<const VmWord>(object) + u16le(at + 3));
      return at + 5;
    }
    case kOpAload:
      array = *local(at[1]);
      load = at + 2;
      break;
    case kOpAload0:
    case kOpAload1:
    case kOpAload2:
    case kOpAload3:
      array = *local(static_cast<uint32_t>(at[0] - kOpAload0));
      load = at + 1;
      break;
    default:
      return nullptr;
  }
  if (load[0] != kOpIloadArrayLoad || load[2] != kOpDaload) return nullptr;
  const VmWord index = *local(load[1]);
  if (array == 0 || index >= static_cast<uint32_t>(p<ArrayObject>(array)->length)) return nullptr;
  *right = doubleAt(p<const VmWord>(array + kArrayElementsOffset) + 2 * index);
  return load + 3;
}

inline int64_t javaLdiv(int64_t a, int64_t b) {
  return b == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(a)) : a / b;
}
inline int64_t javaLrem(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

VmRef newTypedArray(int32_t type, int32_t n) {
  if (type == kTypeByte) return vsJavaHeap_newByteArray(n);
  if (type == kTypeBoolean) return vsJavaHeap_newBooleanArray(n);
  return vsJavaHeap_newTypedArray(&vsRoot(vsRoot_primitiveArray(type)), n);
}

// The first word of the method's code that follows the opcode of a body of
// kind 229: {result type, 0, 0, function}.
inline VsNativeFunction nativeFunctionOf(const uint8_t* bcp) {
  VmWord f;
  std::memcpy(&f, bcp + 4, 4);
  return reinterpret_cast<VsNativeFunction>(static_cast<uintptr_t>(f));
}

// Initialize fills the tables; Run runs the current thread's pending
// calls under a guard frame that returns to the runtime; Resume goes on
// with the current thread from its saved transition, and with whichever
// thread is current after each switch, until no thread is left.
enum class Mode { Initialize, Run, Resume };

// The first frames of a thread, from its saved stack pointer up: the
// transition {frame pointer 0, thread start}, then the steps of its end
// (thread_end.h) and the flag word that skips all but the termination.
struct FirstFrames {
  VmWord framePointer;
  VmWord continuation;
  VmWord terminate;
  VmWord uncaught;
  VmWord exit;  // 0 once the exit step has run
  VmWord finish;
  VmWord flag;
};
inline constexpr uint32_t kTransitionWords = 2;

inline VmWord stepWord(void (*step)()) { return vsWord_fromPointer(reinterpret_cast<const void*>(step)); }
inline void runStep(VmWord step) { p<void()>(step)(); }

// Lock record i of the frame at fp, and their count.
inline LockRecord* lockRecordAt(VmWord* fp, uint32_t i) { return p<LockRecord>(vsFrame_lockRecordAddress(w(fp), i)); }
inline uint32_t lockRecordCount(VmWord* fp) { return vsFrame_lockRecordCountAt(w(fp)); }

// The contended halves of locking belong to the monitors: they are reached
// through runtime entries 2 and 3 of the table.
void callMonitorSlot(RuntimeSlot slot, LockRecord* record) {
  runtimeEntry<void(VmWord*, LockRecord*)>(slot)(&vsVmGlobals.currentThread, record);
}

// The fast path of monitor enter into a free record.
void lockInto(LockRecord* record, VmRef object, ThreadRecord* thread) {
  record->object = object;
  ObjectHeader* header = p<ObjectHeader>(object);
  ObjectNear* near = header->near.get();
  if ((near->hashAndLock & 1) == 0) {
    record->owner = w(thread);
    record->savedNear = w(near);
    record->monitor = 0;
    record->nearCopy = *near;
    record->nearCopy.hashAndLock |= 1;
    header->near.raw = w(&record->nearCopy);
    return;
  }
  if (p<LockRecord>(w(near) - kLockRecordNearCopyOffset)->owner == w(thread)) {
    record->savedNear = 0;
    return;
  }
  callMonitorSlot(kRuntimeSlotMonitorEnterSlow, record);
}

// The fast path of monitor exit of a record that holds an object.
void unlockRecord(LockRecord* record) {
  const VmRef object = record->object;
  record->object = 0;
  if (record->savedNear == 0) return;
  vsJavaHeap_storeReference(&p<ObjectHeader>(object)->near.raw, record->savedNear);
  if ((record->nearCopy.hashAndLock & 2) != 0) callMonitorSlot(kRuntimeSlotMonitorExitSlow, record);
}

// The stack and frame pointers that growStack moves: run passes a copy, so
// that its own sp and fp never have their address taken and stay in
// registers.
struct StackPointers {
  VmWord* sp;
  VmWord* fp;
};

// Grows the thread's stack so that `bytes` fit below sp, moving sp and fp
// with it: true, or false with OutOfMemoryError pending.
bool growStack(ThreadRecord* thread, StackPointers* moved, uint32_t bytes) {
  VmWord*& sp = moved->sp;
  VmWord*& fp = moved->fp;
  // Below sp a compiled caller's transition may wait for the callee's
  // frame (a call through the bridge): the lowest words that move.
  thread->savedLocals = thread->compiledTransition != 0 ? thread->compiledTransition : w(sp);
  thread->savedFramePointer = w(fp);
  VmHandle held;
  vsHandle_push(&held, vsRef_of(thread));
  const VmWord before = vsThread_stackBase(held.object);
  const bool ok = w(sp) >= bytes && vsThread_checkStack(&held.object, w(sp) - bytes) != 0;
  if (w(sp) < bytes) vsException_throwOutOfMemoryError();
  const int32_t distance = static_cast<int32_t>(vsThread_stackBase(held.object) - before);
  vsHandle_close(&held);
  sp = p<VmWord>(w(sp) + static_cast<VmWord>(distance));
  if (fp != nullptr) fp = p<VmWord>(w(fp) + static_cast<VmWord>(distance));
  return ok;
}

// The dispatch table as the loop jumps through it, at the host's pointer
// width: on a 64-bit host a dispatch is then one load-and-jump rather than
// a load of a word and a jump. The VM globals' table holds the same
// addresses as words.
VS_VMBSS(void* [256]) hostDispatch;
}  // namespace

namespace {

void run(Mode mode) {
  if (mode == Mode::Initialize) {
#define VS_DISPATCH_ROW(id, name, code, length, wide, handler) hostDispatch[id] = &&handler;
    VS_BYTECODE_TABLE(VS_DISPATCH_ROW)
#undef VS_DISPATCH_ROW
    for (int i = 0; i < 256; ++i) vsVmGlobals.dispatchTable[i] = w(hostDispatch[i]);
    return;
  }

  ThreadRecord* thread = currentThread();
  VmWord* sp;
  VmWord* fp;
  VmWord* lp = nullptr;
  VmWord* cp = nullptr;
  const uint8_t* bcp = nullptr;
  MethodRecord* callee = nullptr;
  VmWord returnToken = 0;
  VmWord resumeToken = 0;
  // The frame whose throw has run the calls queued with its exception.
  VmWord* queuedCallsFrame = nullptr;
  int32_t calleeExtra = 0;
  uint32_t resultCount = 0;
  VmWord result0 = 0, result1 = 0;
  // The value a fused handler passes on to double_chain.
  DoubleValue chained{};
  // The callee came through the bridge: its ladder stub ran in ARM code.
  bool bridged = false;
#if defined(__arm__)
  // Switch points left at which a wanted move (yield word bit 1) is tried
  // again before the wish is dropped.
  int32_t moveTries = 0;
#endif

#define DISPATCH() goto* hostDispatch[*bcp]
// The next step of double_chain, by the chain kind of the instruction at
// bcp.
#define CHAIN_NEXT()                                   \
  do {                                                 \
    switch (chainKindOf(*bcp)) {                       \
      case kChainDadd: goto chain_dadd;                \
      case kChainDsub: goto chain_dsub;                \
      case kChainDmul: goto chain_dmul;                \
      case kChainDdiv: goto chain_ddiv;                \
      case kChainOther: goto chain_other;              \
      case kChainDloadArith: goto chain_dload_arith;   \
      case kChainPutfield: goto chain_putfield;        \
      case kChainDastore: goto chain_dastore;          \
      case kChainDstore: goto chain_dstore;            \
      case kChainDstore0: goto chain_dstore0;          \
      case kChainDstore1: goto chain_dstore1;          \
      case kChainDstore2: goto chain_dstore2;          \
      case kChainDstore3: goto chain_dstore3;          \
      default: __builtin_unreachable();                \
    }                                                  \
  } while (0)
#define NEXT(n)   \
  do {            \
    bcp += (n);   \
    DISPATCH();   \
  } while (0)
#define FRAME() vsFrame_atPointer(w(fp))
#define SAVE_STATE()                         \
  do {                                       \
    FRAME()->savedBcp = w(bcp);              \
    thread->savedLocals = w(sp);             \
    thread->savedFramePointer = w(fp);       \
  } while (0)
// After a call out that may have collected: the thread record, its stack
// and the frame's method and pool may have moved, so the registers come
// back from the words SAVE_STATE wrote (which the collector updated).
#define RELOAD_REGISTERS()                          \
  do {                                              \
    thread = currentThread();                       \
    fp = p<VmWord>(thread->savedFramePointer);      \
    sp = p<VmWord>(thread->savedLocals);            \
  } while (0)
#define RESTORE_STATE() \
  do {                  \
    RELOAD_REGISTERS(); \
    RELOAD_FRAME();     \
  } while (0)
// After a call out: the registers restored; a pending exception is thrown
// at this bytecode, queued calls run before it is executed again.
#define AFTER_CALL()                                   \
  do {                                                 \
    RESTORE_STATE();                                   \
    if (vsException_isPending()) goto throw_pending;   \
    if (thread->pendingCalls != 0) goto run_pending;   \
  } while (0)
#define THROW(raise) \
  do {               \
    SAVE_STATE();    \
    raise;           \
    RELOAD_REGISTERS(); \
    goto throw_pending; \
  } while (0)
// The switch point after a native or runtime entry: when another thread
// is to run (and no exception is to be thrown here first), this thread
// keeps `at` as its saved bytecode and a transition that says how it goes
// on, and the loop goes on with the thread the scheduler makes current.
#define SWITCH_POINT(resume, at)                                                          \
  do {                                                                                    \
    if (!vsException_isPending() && vsRoot(kRootNextThread) != vsVmGlobals.currentThread) { \
      FRAME()->savedBcp = w(at);                                                          \
      resumeToken = (resume);                                                             \
      goto switch_out;                                                                    \
    }                                                                                     \
  } while (0)
// When a yield is requested: runtime entry 1 through the table, then the
// switch point (the thread goes on by running the same bytecode again).
// On ARM a frame whose method is compiled (by this check's compilation or
// an earlier one) first moves into its code, at the entry of its bytecode
// index, as if a glue call had left it there: a transition {fp, entry}
// below its operands, from which compiled_transition runs the pending
// calls and gives way to another thread (so a loop moves in even when
// each tick hands the processor on). The transition carries no callee
// arguments: word 16 may still count those of the bridge call that
// entered this frame, and the walker would read the frame's slots shifted
// by them. Without an entry the frame stays interpreted, and when its
// method is compiled the move is wanted (yield word bit 1): the next
// switch points of interpreted frames whose method is compiled, with luck
// this frame's backward branch, try again, kWantedMoveTries of them at
// most (code whose loop has no entry must not cost a search at every
// branch), while one whose method is not compiled gives up the wish; a
// later yield wishes again. A yield (fresh) renews the tries.
#if defined(__arm__)
#define MOVE_INTO_COMPILED(fresh)                                                          \
  do {                                                                                     \
    const MethodRecord* running = p<MethodRecord>(FRAME()->method);                        \
    const uint32_t at = static_cast<uint32_t>(bcp - running->code);                        \
    const VmWord entry = vsException_isPending() ? 0 : jitPolicy_moveInEntry(running, at); \
    if (entry != 0) {                                                                      \
      __atomic_fetch_and(&vsVmGlobals.yieldWord, ~kYieldMoveWanted, __ATOMIC_RELAXED);     \
      sp -= kCompiledTransitionWords;                                                      \
      sp[0] = w(fp);                                                                       \
      sp[1] = entry;                                                                       \
      thread->compiledTransition = w(sp);                                                  \
      thread->interpreterWord16 = 0;                                                       \
      goto compiled_transition;                                                            \
    }                                                                                      \
    if (fresh) moveTries = kWantedMoveTries;                                               \
    if (vsMethod_isCompiled(running) && moveTries-- > 0)                                   \
      __atomic_fetch_or(&vsVmGlobals.yieldWord, kYieldMoveWanted, __ATOMIC_RELAXED);       \
    else                                                                                   \
      __atomic_fetch_and(&vsVmGlobals.yieldWord, ~kYieldMoveWanted, __ATOMIC_RELAXED);     \
  } while (0)
#else
#define MOVE_INTO_COMPILED(fresh) \
  do {                       \
  } while (0)
#endif
#define YIELD_CHECK()                                                                    \
  do {                                                                                   \
    if ((vsVmGlobals.yieldWord & kYieldFlags) != 0) {                                    \
      if ((vsVmGlobals.yieldWord & kYieldRequested) == 0) {                              \
        MOVE_INTO_COMPILED(false);                                                       \
        break;                                                                           \
      }                                                                                  \
      SAVE_STATE();                                                                      \
      runtimeEntry<void(VmWord*)>(kRuntimeSlotYieldCheck)(&vsVmGlobals.currentThread);   \
      RESTORE_STATE();                                                                   \
      MOVE_INTO_COMPILED(true);                                                          \
      SWITCH_POINT(tokenContinueAtSavedBcp(), bcp);                                      \
      AFTER_CALL();                                                                      \
    }                                                                                    \
  } while (0)
// The registers of the frame at fp, from its words.
#define RELOAD_FRAME()                                   \
  do {                                                   \
    const InterpreterFrame* reloaded = FRAME();          \
    lp = p<VmWord>(reloaded->localsPointer);             \
    cp = p<VmWord>(reloaded->poolBase);                  \
    bcp = p<const uint8_t>(reloaded->savedBcp);          \
  } while (0)
#define NULL_CHECK(ref)                                              \
  do {                                                               \
    if ((ref) == 0) THROW(vsException_raiseWithCode(kNullPointerClass, 0)); \
  } while (0)

  if (mode == Mode::Resume) goto resume_current;
  // Entry from the runtime: a guard frame below the thread's saved stack
  // pointer, or at its stack base.
  {
    const VmWord top = thread->stackPointer != 0 ? thread->stackPointer : vsThread_stackBase(vsRef_of(thread));
    sp = p<VmWord>(top);
    fp = nullptr;
  }
  returnToken = tokenRuntimeReturn();
  goto push_guard;

// ---- threads -------------------------------------------------------------
switch_out:
  // This thread keeps its transition {frame pointer, how it goes on} below
  // its operands; the scheduler picks the thread that runs next.
  sp -= kTransitionWords;
  sp[0] = w(fp);
  sp[1] = resumeToken;
  thread->stackPointer = w(sp);
  thread->savedLocals = w(sp);
  thread->savedFramePointer = w(fp);
  vsScheduler_switchAfterNative();
  goto resume_current;

resume_current : {
  // The current thread goes on from its saved transition.
  thread = currentThread();
  sp = p<VmWord>(thread->stackPointer);
  fp = p<VmWord>(sp[0]);
  const VmWord continuation = sp[1];
  sp += kTransitionWords;
  if (continuation == tokenThreadStart()) goto thread_start;
#if defined(__arm__)
  if (!isToken(continuation)) {
    // Switched out at a glue call: its transition is the top.
    sp -= kCompiledTransitionWords;
    thread->compiledTransition = w(sp);
    goto compiled_transition;
  }
#endif
  if (continuation != tokenContinueAtSavedBcp() && continuation != tokenAfterNative())
    vsVm_fatal("a thread continues in compiled code");
  RELOAD_FRAME();
  if (vsException_isPending()) goto throw_pending;
  if (thread->pendingCalls != 0) {
    returnToken = continuation;
    goto push_guard;
  }
  if (continuation == tokenAfterNative()) goto native_return;
  DISPATCH();
}

thread_start:
  // sp at the first frames' steps: the thread's calls run under a guard
  // frame that comes back here.
  if (thread->pendingCalls != 0) {
    returnToken = tokenThreadStart();
    goto push_guard;
  }
thread_steps : {
  // The steps run with no frame on the stack: a collection they cause
  // must find none. It may move the thread's record and stack: both are
  // read again after each step that allocates.
  thread->savedLocals = w(sp);
  thread->savedFramePointer = 0;
  const auto firstFrames = [&]() {
    thread = currentThread();
    sp = p<VmWord>(thread->savedLocals);
    return reinterpret_cast<FirstFrames*>(sp - kTransitionWords);
  };
  FirstFrames* first = firstFrames();
  const bool ending = first->flag == 0 && vsVmState().exiting == 0;
  if (ending && first->exit != 0) {
    if (vsException_isPending()) runStep(first->uncaught);
    runStep(firstFrames()->exit);
    firstFrames()->exit = 0;
    goto thread_start;
  }
  if (ending) runStep(first->finish);
  // The termination may collect: the ended thread is held in a handle.
  VmHandle ended;
  vsHandle_push(&ended, w(thread));
  runStep(first->terminate);
  const bool stays = vsVmGlobals.currentThread == ended.object;
  vsHandle_close(&ended);
  // With no thread left the ended one stays current: back to the runtime.
  if (stays) return;
  goto resume_current;
}

run_pending:
  // The runtime queued calls while this bytecode ran: they run under a guard
  // frame, then the bytecode runs again.
  FRAME()->savedBcp = w(bcp);
  returnToken = tokenContinueAtSavedBcp();
  goto push_guard;

push_guard : {
  // Room for the guard frame and the arguments of the longest call.
  uint32_t words = 0;
  for (VmRef c = thread->pendingCalls; c != 0; c = vsRef_as<ArgumentBlock>(c)->ref1)
    if (vsRef_as<ArgumentBlock>(c)->count > words) words = vsRef_as<ArgumentBlock>(c)->count;
  words += kGuardFrameWords;
  if (w(sp) - 4 * words <= stackLimit()) {
    StackPointers moved{sp, fp};
    const bool grown = growStack(thread, &moved, 4 * words);
    sp = moved.sp;
    fp = moved.fp;
    thread = currentThread();
    if (!grown) {
      if (returnToken == tokenThreadStart()) goto thread_steps;
      if (fp == nullptr) return;
      goto throw_pending;
    }
  }
  sp -= kGuardFrameWords;
  GuardFrame* g = reinterpret_cast<GuardFrame*>(sp);
  g->nextCall = thread->pendingCalls;
  thread->pendingCalls = 0;
  g->savedPendingException = vsVmGlobals.pendingException;
  vsVmGlobals.pendingException = 0;
  g->savedResults[0] = thread->resultLow;
  g->savedResults[1] = thread->resultHigh;
  g->savedResults[2] = thread->interpreterReference17;
  g->interruptedFramePointer = w(fp);
  g->interruptedStackPointer = w(sp + kGuardFrameWords);
  g->returnToken = returnToken;
  g->endTag = kGuardFrameTag;
  fp = &g->returnToken;
  thread->stackPointer = w(sp);
  VS_ASSERT(w(sp) > stackLimit(), "the stack pointer stays above its limit");
}

next_pending_call : {
  GuardFrame* g = vsGuardFrame_atPointer(w(fp));
  sp = &g->nextCall;
  const VmRef call = g->nextCall;
  if (call == 0) goto guard_done;
  ArgumentBlock* block = vsRef_as<ArgumentBlock>(call);
  g->nextCall = block->ref1;
  // The arguments go below the guard frame; the slot for the next call
  // stays its lowest word.
  for (uint32_t i = 0; i < block->count; ++i) *--sp = block->entries[i].value;
  callee = vsRef_as<MethodRecord>(block->ref0);
  returnToken = tokenPendingCall();
  goto invoke;
}

guard_done : {
  GuardFrame* g = vsGuardFrame_atPointer(w(fp));
  VS_ASSERT(g->endTag == kGuardFrameTag, "a guard frame ends with its tag");
  const VmWord back = g->returnToken;
  sp = reinterpret_cast<VmWord*>(g + 1);
  fp = p<VmWord>(g->interruptedFramePointer);
  if (vsVmGlobals.pendingException == 0) vsVmGlobals.pendingException = g->savedPendingException;
  if (back == tokenRuntimeReturn()) {
    thread->stackPointer = g->interruptedStackPointer;
    return;
  }
  if (back == tokenThreadStart()) goto thread_steps;
#if defined(__arm__)
  if (back == tokenResumeCompiled()) {
    // The compiled frame's transition lies just above the guard frame.
    thread->resultLow = g->savedResults[0];
    thread->resultHigh = g->savedResults[1];
    vsJavaHeap_storeReference(&thread->interpreterReference17, g->savedResults[2]);
    thread->compiledTransition = w(sp);
    goto compiled_transition;
  }
#else
  if (back == tokenResumeCompiled()) vsVm_fatal("a thread continues in compiled code");
#endif
  thread->resultLow = g->savedResults[0];
  thread->resultHigh = g->savedResults[1];
  vsJavaHeap_storeReference(&thread->interpreterReference17, g->savedResults[2]);
  // Back in the interrupted frame: rerun its bytecode or finish its native
  // call, or throw.
  RELOAD_FRAME();
  if (vsException_isPending()) goto throw_pending;
  if (back == tokenAfterNative()) goto native_return;
  DISPATCH();
}

// ---- calls ---------------------------------------------------------------
// callee and returnToken set; sp at the last argument.
invoke : {
  const VmWord entry = *callee->entryWord.get();
  const bool viaBridge = bridged;
  bridged = false;
  if (const uint32_t stub = vsMethodEntry_stubOfWord(entry); stub != 0 && viaBridge) {
    // The stub's ARM code counted already.
    calleeExtra = static_cast<int32_t>(callee->maxLocals) - callee->parameterWords;
    goto enter_interpreted;
  } else if (stub != 0) {
    // The counting ladder: a counting stub moves the method one stub on, the
    // final stub asks the policy and the compile-on-call stub asks for the
    // compilation, which the yield point at the method's entry performs;
    // meanwhile the method runs in the general body. Each such call enters
    // the method in the interpretation log.
    jitPolicy_logInterpreted(callee);
    if (stub <= kMethodCountingStubs) {
      jitPolicy_onCountedCall(callee);
    } else if (stub == kMethodStubFinal) {
      vsVmGlobals.stubDecisionMethod = vsRef_of(callee);
      jitPolicy_stubDecision();
      if (vsVmGlobals.stubDecisionResult == 1) vsScheduler_requestYield();
    } else {
      vsScheduler_requestYield();
    }
    calleeExtra = static_cast<int32_t>(callee->maxLocals) - callee->parameterWords;
    goto enter_interpreted;
  }
  const int32_t kind = vsMethodEntry_kindOfWord(entry);
  switch (kind) {
    case kEntryGeneral:
      calleeExtra = static_cast<int32_t>(callee->maxLocals) - callee->parameterWords;
      goto enter_interpreted;
    case kEntryNoExtraLocals:
    case kEntryExtraLocals1:
    case kEntryExtraLocals2:
    case kEntryExtraLocals3:
    case kEntryExtraLocals4:
      calleeExtra = kind - kEntryNoExtraLocals;
      goto enter_interpreted;
    case kEntryAccessorByte:
    case kEntryAccessorShort:
    case kEntryAccessorChar:
    case kEntryAccessorWord:
    case kEntryAccessorLong: {
      // No frame: the object's field at the byte offset that the method
      // record keeps in its max-locals half-word.
      const VmRef object = sp[0];
      if (object == 0) THROW(vsException_raiseWithCode(kNullPointerClass, 0));
      const uint8_t* field = p<const uint8_t>(object) + callee->maxLocals;
      sp += 1;
      resultCount = 1;
      switch (kind) {
        case kEntryAccessorByte:
          result0 = static_cast<VmWord>(static_cast<int32_t>(static_cast<int8_t>(*field)));
          break;
        case kEntryAccessorShort: {
          int16_t v;
          moveAligned<2>(&v, field);
          result0 = static_cast<VmWord>(static_cast<int32_t>(v));
          break;
        }
        case kEntryAccessorChar: {
          uint16_t v;
          moveAligned<2>(&v, field);
          result0 = v;
          break;
        }
        case kEntryAccessorWord:
          moveAligned<4>(&result0, field);
          break;
        default:
          resultCount = 2;
          moveAligned<4>(&result0, field);
          moveAligned<4>(&result1, field + 4);
          break;
      }
      goto deliver_results;
    }
    case kEntryNativeDirectVoid:
    case kEntryNativeDirectWord:
    case kEntryNativeDirectReference: {
      // No frame: the parameters are popped and the native function that
      // the method record holds in place of max stack and max locals runs.
      // Without a frame there is nowhere to keep how the caller goes on,
      // so there is no switch point here: these natives never block, and
      // a thread chosen meanwhile takes over at the next switch point.
      const uint32_t params = callee->parameterWords;
      const bool isStatic = (callee->accessFlags & kMethodStatic) != 0;
      VmWord function;
      moveAligned<4>(&function, &callee->maxStack);  // (at offset 28 of the record)
      vsVmGlobals.nativeParameterPointer = w(sp + params - (isStatic ? 0 : 1));
      sp += params;
      thread->savedLocals = w(sp);
      thread->savedFramePointer = w(fp);
      thread->resultLow = 0;
      p<void()>(function)();
      RELOAD_REGISTERS();
      if (vsException_isPending()) goto throw_pending;
      resultCount = kind == kEntryNativeDirectVoid ? 0 : 1;
      result0 = thread->resultLow;
      goto deliver_results;
    }
    case kEntryIntrinsicMathSqrt:
#if VS_HOST_ARITHMETIC
      if (returnToken == tokenAfterInvoke3()) {
        // Called from an invoke of this frame, whose registers hold: the
        // root takes the argument's place and goes on into the double
        // arithmetic after the call (double_chain), as a fused load's value.
        chained = vsHostArithmetic_dsqrtUnchecked(get64(sp));
        bcp += 3;
        CHAIN_NEXT();
      }
#endif
      [[fallthrough]];
    case kEntryIntrinsicMathSin:
    case kEntryIntrinsicMathCos:
    case kEntryIntrinsicMathTan:
    case kEntryIntrinsicMathCeil:
    case kEntryIntrinsicMathFloor: {
      using MathRoutine = uint64_t (*)(uint64_t);
#if VS_HOST_ARITHMETIC
      constexpr MathRoutine kSqrt = vsHostArithmetic_dsqrt;
#else
      constexpr MathRoutine kSqrt = vsMath_sqrt;
#endif
      static constexpr MathRoutine kRoutines[] = {vsMath_sin, vsMath_cos,  vsMath_tan,
                                                  kSqrt,      vsMath_ceil, vsMath_floor};
      const uint64_t r = kRoutines[kind - kEntryIntrinsicMathSin](get64(sp));
      sp += 2;
      resultCount = 2;
      result0 = static_cast<VmWord>(r);
      result1 = static_cast<VmWord>(r >> 32);
      goto deliver_results;
    }
    case kEntryIntrinsicBitsDoubleToLongBits:
    case kEntryIntrinsicBitsLongBitsToDouble: {
      uint64_t bits = get64(sp);
      if (kind == kEntryIntrinsicBitsDoubleToLongBits && (bits & 0x7fffffffffffffffull) > 0x7ff0000000000000ull)
        bits = 0x7ff8000000000000ull;
      sp += 2;
      resultCount = 2;
      result0 = static_cast<VmWord>(bits);
      result1 = static_cast<VmWord>(bits >> 32);
      goto deliver_results;
    }
    case kEntryIntrinsicBitsFloatToIntBits:
    case kEntryIntrinsicBitsIntBitsToFloat: {
      result0 = sp[0];
      if (kind == kEntryIntrinsicBitsFloatToIntBits && (result0 & 0x7fffffffu) > 0x7f800000u) result0 = 0x7fc00000u;
      sp += 1;
      resultCount = 1;
      goto deliver_results;
    }
    case kEntryIntrinsicIndexOf: {
      // String.indexOf(int ch, int from).
      const StringObject* string = p<StringObject>(sp[2]);
      const uint32_t ch = sp[1];
      int32_t from = static_cast<int32_t>(sp[0]);
      sp += 3;
      resultCount = 1;
      result0 = static_cast<VmWord>(-1);
      if (from < 0) from = 0;
      if (ch <= 0xffffu) {
        const uint16_t* chars = p<CharArray>(string->value)->elements + string->offset;
        for (int32_t i = from; i < string->count; ++i)
          if (chars[i] == ch) {
            result0 = static_cast<VmWord>(i);
            break;
          }
      }
      goto deliver_results;
    }
    case kEntryIntrinsicCompareTo: {
      // String.compareTo(String); a null argument runs the method's code,
      // which throws.
      if (sp[0] == 0) {
        calleeExtra = static_cast<int32_t>(callee->maxLocals) - callee->parameterWords;
        goto enter_interpreted;
      }
      const StringObject* a = p<StringObject>(sp[1]);
      const StringObject* b = p<StringObject>(sp[0]);
      const uint16_t* ca = p<CharArray>(a->value)->elements + a->offset;
      const uint16_t* cb = p<CharArray>(b->value)->elements + b->offset;
      const int32_t n = a->count < b->count ? a->count : b->count;
      int32_t r = a->count - b->count;
      for (int32_t i = 0; i < n; ++i)
        if (ca[i] != cb[i]) {
          r = static_cast<int32_t>(ca[i]) - static_cast<int32_t>(cb[i]);
          break;
        }
      sp += 2;
      resultCount = 1;
      result0 = static_cast<VmWord>(r);
      goto deliver_results;
    }
    case kEntryIntrinsicArraycopy: {
      // System.arraycopy(src, srcPos, dst, dstPos, length) inline when it
      // cannot fail and needs no backward copy; else the method's own form.
      const VmRef src = sp[4], dst = sp[2];
      const int32_t srcPos = static_cast<int32_t>(sp[3]), dstPos = static_cast<int32_t>(sp[1]);
      const int32_t length = static_cast<int32_t>(sp[0]);
      ClassRecord* cls = src != 0 ? vsObject_class(src) : nullptr;
      const bool inline_ = src != 0 && dst != 0 && cls == vsObject_class(dst) && vsClass_isArrayClass(cls) &&
                           (srcPos | dstPos | length) >= 0 &&
                           static_cast<uint32_t>(srcPos) + static_cast<uint32_t>(length) <=
                               static_cast<uint32_t>(p<ArrayObject>(src)->length) &&
                           static_cast<uint32_t>(dstPos) + static_cast<uint32_t>(length) <=
                               static_cast<uint32_t>(p<ArrayObject>(dst)->length) &&
                           !(src == dst && srcPos < dstPos);
      if (!inline_) {
        calleeExtra = static_cast<int32_t>(callee->maxLocals) - callee->parameterWords;
        goto enter_interpreted;
      }
      const uint32_t size = static_cast<uint32_t>(vsArrayClass_elementSize(cls));
      uint8_t* from = p<uint8_t>(src) + kArrayElementsOffset + size * static_cast<uint32_t>(srcPos);
      uint8_t* to = p<uint8_t>(dst) + kArrayElementsOffset + size * static_cast<uint32_t>(dstPos);
      if (vsObject_isObjectArray(src)) {
        for (int32_t i = 0; i < length; ++i)
          vsJavaHeap_storeReference(reinterpret_cast<VmWord*>(to) + i, reinterpret_cast<VmWord*>(from)[i]);
      } else {
        std::memmove(to, from, size * static_cast<uint32_t>(length));
      }
      sp += 5;
      resultCount = 0;
      goto deliver_results;
    }
    default:
#if defined(__arm__)
      if (vsMethod_isCompiled(callee)) {
        // Through the bridge only from its own prolog's overflow piece: the
        // method runs interpreted here, where the stack grows.
        if (viaBridge) {
          calleeExtra = static_cast<int32_t>(callee->maxLocals) - callee->parameterWords;
          goto enter_interpreted;
        }
        goto enter_compiled;
      }
#endif
      vsVm_fatal("jump through an entry word of no known kind");
  }
}

enter_interpreted : {
  const uint32_t params = callee->parameterWords;
  // Room for the frame, the extra locals, the operand stack and the lock
  // record of a synchronized method.
  const uint32_t need = kInterpreterFrameWords + static_cast<uint32_t>(calleeExtra) + callee->maxStack +
                        ((callee->accessFlags & kMethodSynchronized) != 0 ? kLockRecordWords : 0);
  if (w(sp) < 4 * need || w(sp) - 4 * need <= stackLimit()) {
    // The new chunk's allocation may move the method record.
    VmHandle method;
    vsHandle_push(&method, vsRef_of(callee));
    StackPointers moved{sp, fp};
    const bool grown = growStack(thread, &moved, 4 * need);
    sp = moved.sp;
    fp = moved.fp;
    callee = p<MethodRecord>(method.object);
    vsHandle_close(&method);
    thread = currentThread();
    if (!grown) goto throw_pending;
#if defined(__arm__)
    // A compiled caller's continuation follows its moved code.
    if (thread->compiledTransition != 0) returnToken = p<VmWord>(thread->compiledTransition)[1];
#endif
  }
  VmWord* newLp = sp + params - 1;
  sp -= calleeExtra;
  sp -= kInterpreterFrameWords;
  InterpreterFrame* f = reinterpret_cast<InterpreterFrame*>(sp);
  f->monitorBottom = w(sp);
  f->savedBcp = w(callee->code);
  f->localsPointer = w(newLp);
  cp = vsMethod_constantPool(callee)->entries;
  f->poolBase = w(cp);
  f->method = vsRef_of(callee);
  f->callerFramePointer = w(fp);
  f->returnToken = returnToken;
  // The callee's frame holds a compiled caller's continuation now.
  thread->compiledTransition = 0;
  fp = &f->callerFramePointer;
  VS_ASSERT(w(sp) > stackLimit(), "the stack pointer stays above its limit");
  lp = newLp;
  bcp = callee->code;
  if ((callee->accessFlags & kMethodSynchronized) != 0) {
    // The method's lock record lies directly below the frame.
    sp -= kLockRecordWords;
    f->monitorBottom = w(sp);
    LockRecord* record = reinterpret_cast<LockRecord*>(sp);
    const VmRef object = (callee->accessFlags & kMethodStatic) != 0
                             ? vsRef_of(vsClass_mirror(vsClass_byId(callee->classId)))
                             : lp[0];
    SAVE_STATE();
    lockInto(record, object, thread);
    AFTER_CALL();
    SWITCH_POINT(tokenContinueAtSavedBcp(), bcp);
  }
  YIELD_CHECK();
  DISPATCH();
}

// Results in resultCount/result0/result1; sp just above the callee's
// arguments; returnToken says where to go.
deliver_results:
  if (returnToken == tokenPendingCall()) {
    thread->resultLow = result0;
    thread->resultHigh = result1;
    goto next_pending_call;
  }
#if defined(__arm__)
  if (!isToken(returnToken)) {
    // A compiled caller goes on with the results in registers (a frameless
    // callee's caller from its transition, where its code may have moved,
    // or which deoptimisation turned into an after-invoke token meanwhile:
    // then the caller goes on interpreted below).
    thread = currentThread();
    if (thread->compiledTransition != 0) {
      returnToken = p<VmWord>(thread->compiledTransition)[1];
      thread->compiledTransition = 0;
    }
    if (!isToken(returnToken)) {
      CompiledState& s = vsCompiledState;
      s = CompiledState{returnToken, result0, result1, resultCount, w(sp), w(fp), 0, 0, 0};
      goto run_compiled;
    }
  }
#endif
  if (resultCount == 2) {
    // One store: the caller reads the value as one (see separateWord).
    sp -= 2;
    put64(sp, pair64(result0, result1));
  } else if (resultCount == 1) {
    *--sp = result0;
  }
  RELOAD_FRAME();
  bcp += returnToken == tokenAfterInvoke5() ? 5 : 3;
  DISPATCH();

do_return : {
  InterpreterFrame* f = FRAME();
  if (f->monitorBottom != w(f)) {
    // Release the method's own lock; any other record still held is an
    // unbalanced monitor.
    const uint32_t count = lockRecordCount(fp);
    const bool synchronized = (p<MethodRecord>(f->method)->accessFlags & kMethodSynchronized) != 0;
    if (synchronized && lockRecordAt(fp, 0)->object != 0) unlockRecord(lockRecordAt(fp, 0));
    for (uint32_t i = 0; i < count; ++i)
      if (lockRecordAt(fp, i)->object != 0) {
        THROW(vsException_raiseWithCode(kIllegalMonitorStateClass, 0));
      }
    f = FRAME();
  }
  returnToken = f->returnToken;
  sp = lp + 1;
  fp = p<VmWord>(f->callerFramePointer);
  goto deliver_results;
}

// ---- exceptions ----------------------------------------------------------
// The frame at fp has its bytecode saved. Calls queued with the exception
// (its constructor) run first, once per throwing frame, under a guard frame
// that keeps the exception; one that throws replaces it. With a guard frame
// at fp they run after the dispatch, before the handler or before the
// bottom guard frame returns.
throw_pending:
#if defined(__arm__)
  thread = currentThread();
  if (thread->compiledTransition != 0) {
    // A compiled top frame throws as an interpreted one at its site.
    vsRuntime_deoptimizeFrame(&vsVmGlobals.currentThread);
    sp = p<VmWord>(thread->compiledTransition) + kCompiledTransitionWords;
    fp = p<VmWord>(sp[-2]);
    thread->compiledTransition = 0;
    RELOAD_FRAME();
  }
#endif
  if (thread->pendingCalls != 0 && queuedCallsFrame != fp && p<VmWord>(w(fp))[1] != kGuardFrameTag) {
    queuedCallsFrame = fp;
    returnToken = tokenContinueAtSavedBcp();
    goto push_guard;
  }
  queuedCallsFrame = nullptr;
  {
    const VmRef thrown = vsVmGlobals.pendingException;
    vsVmGlobals.pendingException = 0;
    thread->savedLocals = w(sp);
    thread->savedFramePointer = w(fp);
    const VmRef caught = vsException_dispatch(&vsVmGlobals.currentThread, thrown);
    thread = currentThread();
    fp = p<VmWord>(thread->savedFramePointer);
    sp = p<VmWord>(thread->savedLocals);
    if (caught == 0) {
      // Uncaught: the bottom guard frame returns with it pending, after the
      // calls queued on the way (a replacing exception's constructor).
      GuardFrame* g = vsGuardFrame_atPointer(w(fp));
      g->nextCall = thread->pendingCalls;
      thread->pendingCalls = 0;
      goto next_pending_call;
    }
    RELOAD_FRAME();
    *--sp = caught;
  }
  // Calls queued on the way (a replacing exception's constructor) run
  // before the handler.
  if (thread->pendingCalls != 0) goto run_pending;
  DISPATCH();

#if defined(__arm__)
// ---- compiled code -------------------------------------------------------
enter_compiled : {
  // callee, returnToken set; sp at the last argument. An interpreted caller
  // keeps its bytecode pointer in its frame for the walker.
  if (returnToken == tokenAfterInvoke3() || returnToken == tokenAfterInvoke5()) {
    // A yield due when an interpreted method calls compiled code may be
    // the caller's, taken at its invoke, which then runs again: met by the
    // callee's code, it would never count for the caller, and a method
    // that spends its time calling compiled code would never climb its
    // counting ladder.
    // A compiled caller without an entry at its invoke wants to move in
    // at a later switch point instead.
    const MethodRecord* caller = p<MethodRecord>(FRAME()->method);
    if ((vsVmGlobals.yieldWord & kYieldRequested) != 0) {
      if (jitPolicy_yieldIsCallers(caller, static_cast<uint32_t>(bcp - caller->code))) {
        YIELD_CHECK();
        DISPATCH();
      }
      __atomic_fetch_or(&vsVmGlobals.yieldWord, kYieldMoveWanted, __ATOMIC_RELAXED);
      moveTries = kWantedMoveTries;
    }
    FRAME()->savedBcp = w(bcp);
  }
  thread->savedLocals = w(sp);
  thread->savedFramePointer = w(fp);
  CompiledState& s = vsCompiledState;
  s = CompiledState{*callee->entryWord.get() + kMethodEntryTrapBytes, vsRef_of(callee), 0, 0, w(sp), w(fp),
                    returnToken, 0, 0};
  goto run_compiled;
}

run_compiled : {
  thread->interpreterWord16 = 0;
  vsCompiled_run(&vsCompiledState);
  const CompiledState& s = vsCompiledState;
  thread = currentThread();
  if (s.exit == VS_EXIT_RETURN) {
    // Returned to a token with its results.
    returnToken = s.lr;
    resultCount = s.r2;
    result0 = s.r0;
    result1 = s.r1;
    sp = p<VmWord>(s.r6);
    fp = p<VmWord>(s.r11);
    goto deliver_results;
  }
  sp = p<VmWord>(thread->compiledTransition);
  fp = p<VmWord>(sp[0]);
  if (s.exit == VS_EXIT_BRIDGE) {
    // A call of an interpreted entry: the callee's kind runs; the
    // transition stays until its frame holds the continuation.
    callee = p<MethodRecord>(s.r0);
    returnToken = sp[1];
    sp += kCompiledTransitionWords;
    // The walker reads the caller's slots with the callee's arguments.
    thread->interpreterWord16 = callee->parameterWords;
    bridged = true;
    goto invoke;
  }
  goto compiled_transition;
}

compiled_transition : {
  // A compiled top frame at its transition (sp; word 23 names it): it
  // throws deoptimised, runs the pending calls under a guard frame that
  // comes back here, gives way to another thread keeping the transition,
  // or goes on.
  if (vsException_isPending()) goto throw_pending;
  if (thread->pendingCalls != 0) {
    thread->compiledTransition = 0;
    returnToken = tokenResumeCompiled();
    goto push_guard;
  }
  if (vsRoot(kRootNextThread) != vsVmGlobals.currentThread) {
    thread->stackPointer = w(sp);
    thread->savedLocals = w(sp);
    thread->savedFramePointer = w(fp);
    vsScheduler_switchAfterNative();
    goto resume_current;
  }
  const VmWord continuation = sp[1];
  sp += kCompiledTransitionWords;
  thread->compiledTransition = 0;
  if (isToken(continuation)) {
    // Deoptimised: the frame goes on interpreted at its saved bytecode.
    RELOAD_FRAME();
    DISPATCH();
  }
  const VmRef object = thread->interpreterReference17;
  thread->interpreterReference17 = 0;
  CompiledState& s = vsCompiledState;
  s = CompiledState{continuation, object != 0 ? object : thread->resultLow, thread->resultHigh, 0, w(sp), w(fp), 0, 0,
                    0};
  goto run_compiled;
}
#endif

// ---- handlers ------------------------------------------------------------
op_unimplemented:
  vsVm_fatal("trying to execute unimplemented bytecode");

op_nop:
  NEXT(1);
op_aconst_null:
  *--sp = 0;
  NEXT(1);
op_iconst:
  *--sp = static_cast<VmWord>(static_cast<int32_t>(*bcp) - 3);
  NEXT(1);
op_lconst:
  sp -= 2;
  put64(sp, static_cast<uint64_t>(*bcp - 9));
  NEXT(1);
op_fconst:
  *--sp = *bcp == 11 ? 0u : (*bcp == 12 ? 0x3f800000u : 0x40000000u);
  NEXT(1);
op_dconst:
  sp -= 2;
  put64(sp, *bcp == 14 ? 0 : 0x3ff0000000000000ull);
  NEXT(1);
op_bipush:
  *--sp = static_cast<VmWord>(static_cast<int32_t>(static_cast<int8_t>(bcp[1])));
  NEXT(2);
op_sipush:
  *--sp = static_cast<VmWord>(static_cast<int32_t>(s16be(bcp + 1)));
  NEXT(3);
// The fused pushes (superinstructions.h): the constant, or the local of an
// iload_int_arith, is the right operand of the int arithmetic after it.
// Each tests first for the arithmetic it meets most (h * 31, x & 0xfff,
// sum + x), which so costs no branch taken.
op_iload_int_arith : {
  const VmWord b = lp[-static_cast<intptr_t>(bcp[1])];
  sp[0] = bcp[2] == kOpIadd ? sp[0] + b : intArith(bcp[2], sp[0], b);
  NEXT(3);
}
op_bipush_int_arith : {
  const VmWord b = static_cast<VmWord>(static_cast<int32_t>(static_cast<int8_t>(bcp[1])));
  sp[0] = bcp[2] == kOpImul ? sp[0] * b : intArith(bcp[2], sp[0], b);
  NEXT(3);
}
op_sipush_int_arith : {
  const VmWord b = static_cast<VmWord>(static_cast<int32_t>(s16be(bcp + 1)));
  sp[0] = bcp[3] == kOpIand ? sp[0] & b : intArith(bcp[3], sp[0], b);
  NEXT(4);
}
op_ldc_fast:
  *--sp = cp[bcp[1]];
  NEXT(2);
op_ldc_w_fast:
  *--sp = cp[u16be(bcp + 1)];
  NEXT(3);
op_ldc2_w : {
  const uint16_t index = u16be(bcp + 1);
  sp -= 2;
  // Long and double entries hold the low word at i, the high at i + 1;
  // one store, as the value is read (see separateWord).
  put64(sp, get64(&cp[index]));
  NEXT(3);
}
op_ldc2_w_slow : {
  // Its entry checked once, then read as the fast form reads it.
  SAVE_STATE();
  vsRuntime_resolveConstant(p<MethodRecord>(FRAME()->method), u16be(bcp + 1), bcp);
  AFTER_CALL();
  goto op_ldc2_w;
}
op_ldc_slow : {
  // A constant that the image or the prelink left unresolved: resolve it
  // (a string) and rewrite when allowed.
  const uint32_t index = *bcp == kOpLdc ? bcp[1] : u16be(bcp + 1);
  SAVE_STATE();
  const VmWord value = vsRuntime_resolveConstant(p<MethodRecord>(FRAME()->method), index, bcp);
  AFTER_CALL();
  *--sp = value;
  NEXT(*bcp == kOpLdc || *bcp == kOpLdcFast ? 2 : 3);
}

// Locals are indexed at the pointer's width: the negated index then needs
// no sign extension before it scales.
op_iload:
  *--sp = lp[-static_cast<intptr_t>(bcp[1])];
  NEXT(2);
op_lload:
  sp -= 2;
  moveAligned<8>(sp, &lp[-static_cast<intptr_t>(bcp[1]) - 1]);
  NEXT(2);
// The one-byte loads and stores, a handler per local: iload_n also serves
// fload_n and aload_n, lload_n dload_n, and so the stores.
#define LOCAL_HANDLERS(n)                              \
  op_iload_##n : *--sp = lp[-(n)];                     \
  NEXT(1);                                             \
  op_lload_##n : sp -= 2;                              \
  moveAligned<8>(sp, &lp[-(n) - 1]);                   \
  NEXT(1);                                             \
  op_istore_##n : lp[-(n)] = *sp++;                    \
  NEXT(1);                                             \
  op_lstore_##n : moveAligned<8>(&lp[-(n) - 1], sp);   \
  sp += 2;                                             \
  NEXT(1);
LOCAL_HANDLERS(0)
LOCAL_HANDLERS(1)
LOCAL_HANDLERS(2)
LOCAL_HANDLERS(3)
#undef LOCAL_HANDLERS
op_istore:
  lp[-static_cast<intptr_t>(bcp[1])] = *sp++;
  NEXT(2);
op_lstore:
  moveAligned<8>(&lp[-static_cast<intptr_t>(bcp[1]) - 1], sp);
  sp += 2;
  NEXT(2);
op_wide : {
  const uint8_t op = bcp[1];
  const int32_t n = u16be(bcp + 2);
  switch (op) {
    case kOpIload: case kOpFload: case kOpAload:
      *--sp = lp[-n];
      break;
    case kOpLload: case kOpDload:
      sp -= 2;
      moveAligned<8>(sp, &lp[-n - 1]);
      break;
    case kOpIstore: case kOpFstore: case kOpAstore:
      lp[-n] = *sp++;
      break;
    case kOpLstore: case kOpDstore:
      moveAligned<8>(&lp[-n - 1], sp);
      sp += 2;
      break;
    case kOpIinc:
      lp[-n] = lp[-n] + static_cast<VmWord>(static_cast<int32_t>(s16be(bcp + 4)));
      NEXT(6);
    default:
      goto op_unimplemented;
  }
  NEXT(4);
}

// Arrays: the array, then the index (then the value); unsigned compare
// against the length. A handler per element type; ARRAY_ELEMENT leaves e at
// the checked element of `valueWords` words below the index.
#define ARRAY_ELEMENT(valueWords, size)                                          \
  const int32_t index = static_cast<int32_t>(sp[valueWords]);                    \
  const VmRef array = sp[(valueWords) + 1];                                      \
  NULL_CHECK(array);                                                             \
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(p<ArrayObject>(array)->length)) \
    THROW(vsException_raiseWithCode(kArrayIndexOutOfBoundsClass, 0));            \
  uint8_t* e = p<uint8_t>(array) + kArrayElementsOffset + (size) * static_cast<uint32_t>(index)
op_iaload : {  // also faload, aaload
  ARRAY_ELEMENT(0, 4);
  sp += 1;
  moveAligned<4>(&sp[0], e);
  NEXT(1);
}
op_laload : {  // also daload
  ARRAY_ELEMENT(0, 8);
  moveAligned<8>(sp, e);
  NEXT(1);
}
op_baload : {
  ARRAY_ELEMENT(0, 1);
  sp += 1;
  sp[0] = static_cast<VmWord>(static_cast<int32_t>(static_cast<int8_t>(*e)));
  NEXT(1);
}
op_caload : {
  ARRAY_ELEMENT(0, 2);
  uint16_t v;
  moveAligned<2>(&v, e);
  sp += 1;
  sp[0] = v;
  NEXT(1);
}
op_saload : {
  ARRAY_ELEMENT(0, 2);
  int16_t v;
  moveAligned<2>(&v, e);
  sp += 1;
  sp[0] = static_cast<VmWord>(static_cast<int32_t>(v));
  NEXT(1);
}
op_iastore : {  // also fastore
  ARRAY_ELEMENT(1, 4);
  moveAligned<4>(e, sp);
  sp += 3;
  NEXT(1);
}
op_lastore : {  // also dastore
  ARRAY_ELEMENT(2, 8);
  moveAligned<8>(e, sp);
  sp += 4;
  NEXT(1);
}
op_bastore : {
  ARRAY_ELEMENT(1, 1);
  *e = static_cast<uint8_t>(sp[0]);
  sp += 3;
  NEXT(1);
}
op_castore : {  // also sastore
  ARRAY_ELEMENT(1, 2);
  const uint16_t v = static_cast<uint16_t>(sp[0]);
  moveAligned<2>(e, &v);
  sp += 3;
  NEXT(1);
}
op_aastore : {
  ARRAY_ELEMENT(1, 4);
  const VmRef value = sp[0];
  if (value != 0) {
    ClassRecord* elementClass = p<ClassRecord>(vsObject_class(array)->elementOrLink);
    ClassRecord* valueClass = vsObject_class(value);
    if (valueClass != elementClass && valueClass->subtypeCache1.get() != elementClass &&
        valueClass->subtypeCache2.get() != elementClass) {
      SAVE_STATE();
      runtimeEntry<void(VmWord*)>(kRuntimeSlotArrayStoreCheck)(&vsVmGlobals.currentThread);
      RESTORE_STATE();
      if (vsException_isPending()) goto throw_pending;
      // The operands again: the check may have moved them.
      vsJavaHeap_storeReference(p<VmWord>(sp[2] + kArrayElementsOffset + 4 * static_cast<uint32_t>(index)), sp[0]);
      sp += 3;
      NEXT(1);
    }
  }
  vsJavaHeap_storeReference(reinterpret_cast<VmWord*>(e), value);
  sp += 3;
  NEXT(1);
}
#undef ARRAY_ELEMENT
op_arraylength:
  NULL_CHECK(sp[0]);
  sp[0] = static_cast<VmWord>(p<ArrayObject>(sp[0])->length);
  NEXT(1);

// Stack shuffles (words; the cached top is slot 0). The words of a pair
// may have been pushed one at a time: they are read so (see separateWord).
op_pop:
  sp += 1;
  NEXT(1);
op_pop2:
  sp += 2;
  NEXT(1);
op_dup:
  sp -= 1;
  sp[0] = sp[1];
  NEXT(1);
op_dup_x1 : {
  const VmWord a = separateWord(sp), b = sp[1];
  sp -= 1;
  sp[0] = a;
  sp[1] = b;
  sp[2] = a;
  NEXT(1);
}
op_dup_x2 : {
  const VmWord a = separateWord(sp), b = separateWord(sp + 1), c = sp[2];
  sp -= 1;
  sp[0] = a;
  sp[1] = b;
  sp[2] = c;
  sp[3] = a;
  NEXT(1);
}
op_dup2 : {
  const VmWord a = separateWord(sp), b = sp[1];
  sp -= 2;
  put64(sp, pair64(a, b));
  NEXT(1);
}
op_dup2_x1 : {
  const VmWord a = separateWord(sp), b = separateWord(sp + 1), c = sp[2];
  sp -= 2;
  sp[0] = a;
  sp[1] = b;
  sp[2] = c;
  sp[3] = a;
  sp[4] = b;
  NEXT(1);
}
op_dup2_x2 : {
  const VmWord a = separateWord(sp), b = separateWord(sp + 1), c = separateWord(sp + 2), d = sp[3];
  sp -= 2;
  sp[0] = a;
  sp[1] = b;
  sp[2] = c;
  sp[3] = d;
  sp[4] = a;
  sp[5] = b;
  NEXT(1);
}
op_swap : {
  const VmWord a = sp[0];
  sp[0] = sp[1];
  sp[1] = a;
  NEXT(1);
}

// Arithmetic 96-131, a handler each: int and long in unsigned types,
// shifts masked, MIN / -1 without a trap; float and double through
// FLOAT_OP, their remainders through the fmod stubs. The right operand is
// on top.
#define INT_BINARY(label, expression)         \
  label : {                                   \
    const uint32_t b = sp[0], a = sp[1];      \
    sp[1] = (expression);                     \
    sp += 1;                                  \
    NEXT(1);                                  \
  }
#define LONG_BINARY(label, expression)                  \
  label : {                                             \
    const uint64_t b = get64(sp), a = get64(sp + 2);    \
    put64(sp + 2, (expression));                        \
    sp += 2;                                            \
    NEXT(1);                                            \
  }
#define LONG_SHIFT(label, expression)                       \
  label : {                                                 \
    const uint32_t b = sp[0] & 63;                          \
    const uint64_t a = get64(sp + 1);                       \
    put64(sp + 1, (expression));                            \
    sp += 1;                                                \
    NEXT(1);                                                \
  }
#define FLOAT_BINARY(label, function)  \
  label : {                            \
    sp[1] = function(sp[1], sp[0]);    \
    sp += 1;                           \
    NEXT(1);                           \
  }
#define DOUBLE_BINARY(label, function)                      \
  label : {                                                 \
    put64(sp + 2, function(get64(sp + 2), get64(sp)));      \
    sp += 2;                                                \
    NEXT(1);                                                \
  }
#if VS_HOST_ARITHMETIC
// The host's result is stored as it comes; only a NaN result (rare) takes
// the branch that stores the checked form's bits instead. The store thus
// never waits for the NaN check, which a select would put on its path.
#define FLOAT_HOST(label, name)                                        \
  label : {                                                            \
    const uint32_t a = sp[1], b = sp[0];                               \
    const float r = vsHostArithmetic_##name##Unchecked(a, b);          \
    sp += 1;                                                           \
    moveAligned<4>(sp, &r);                                            \
    if (__builtin_expect(r != r, 0)) {                                 \
      sp[0] = vsHostArithmetic_##name(a, b);                           \
      goto float_nan_done;                                             \
    }                                                                  \
    NEXT(1);                                                           \
  }
#define DOUBLE_HOST(label, name)                                                     \
  label : {                                                                          \
    const double r = vsHostArithmetic_##name##Unchecked(get64(sp + 2), get64(sp));   \
    sp += 2;                                                                         \
    moveAligned<8>(sp, &r);                                                          \
    if (__builtin_expect(r != r, 0)) goto double_nan_result;                         \
    NEXT(1);                                                                         \
  }
#else
#define FLOAT_HOST(label, name) FLOAT_BINARY(label, FLOAT_OP(name))
#define DOUBLE_HOST(label, name) DOUBLE_BINARY(label, FLOAT_OP(name))
#endif
INT_BINARY(op_iadd, a + b)
INT_BINARY(op_isub, a - b)
INT_BINARY(op_imul, a * b)
INT_BINARY(op_iand, a & b)
INT_BINARY(op_ior, a | b)
INT_BINARY(op_ixor, a ^ b)
INT_BINARY(op_ishl, a << (b & 31))
INT_BINARY(op_ishr, static_cast<uint32_t>(static_cast<int32_t>(a) >> (b & 31)))
INT_BINARY(op_iushr, a >> (b & 31))
LONG_BINARY(op_ladd, a + b)
LONG_BINARY(op_lsub, a - b)
LONG_BINARY(op_lmul, a * b)
LONG_BINARY(op_land, a & b)
LONG_BINARY(op_lor, a | b)
LONG_BINARY(op_lxor, a ^ b)
LONG_SHIFT(op_lshl, a << b)
LONG_SHIFT(op_lshr, static_cast<uint64_t>(static_cast<int64_t>(a) >> b))
LONG_SHIFT(op_lushr, a >> b)
FLOAT_HOST(op_fadd, fadd)
FLOAT_HOST(op_fsub, fsub)
FLOAT_HOST(op_fmul, fmul)
FLOAT_HOST(op_fdiv, fdiv)
FLOAT_BINARY(op_frem, vsMath_fmodf)
DOUBLE_HOST(op_dadd, dadd)
DOUBLE_HOST(op_dsub, dsub)
DOUBLE_HOST(op_dmul, dmul)
DOUBLE_HOST(op_ddiv, ddiv)
DOUBLE_BINARY(op_drem, vsMath_fmod)
#undef INT_BINARY
#undef LONG_BINARY
#undef LONG_SHIFT
#undef FLOAT_BINARY
#undef DOUBLE_BINARY
#undef FLOAT_HOST
#undef DOUBLE_HOST
#if VS_HOST_ARITHMETIC
// The NaN results of the host forms: the soft routines' one double NaN.
double_nan_result:
  put64(sp, vs_host::kDoubleNaN);
float_nan_done:
  NEXT(1);
#endif
op_idiv : {
  const uint32_t b = sp[0], a = sp[1];
  if (b == 0) THROW(vsException_raiseWithCode(kArithmeticClass, kErrDivideByZero));
  sp[1] = b == 0xffffffffu ? 0u - a : static_cast<uint32_t>(static_cast<int32_t>(a) / static_cast<int32_t>(b));
  sp += 1;
  NEXT(1);
}
op_irem : {
  const uint32_t b = sp[0], a = sp[1];
  if (b == 0) THROW(vsException_raiseWithCode(kArithmeticClass, kErrDivideByZero));
  sp[1] = b == 0xffffffffu ? 0u : static_cast<uint32_t>(static_cast<int32_t>(a) % static_cast<int32_t>(b));
  sp += 1;
  NEXT(1);
}
op_ldiv : {
  const uint64_t b = get64(sp), a = get64(sp + 2);
  if (b == 0) THROW(vsException_raiseWithCode(kArithmeticClass, kErrDivideByZero));
  put64(sp + 2, static_cast<uint64_t>(javaLdiv(static_cast<int64_t>(a), static_cast<int64_t>(b))));
  sp += 2;
  NEXT(1);
}
op_lrem : {
  const uint64_t b = get64(sp), a = get64(sp + 2);
  if (b == 0) THROW(vsException_raiseWithCode(kArithmeticClass, kErrDivideByZero));
  put64(sp + 2, static_cast<uint64_t>(javaLrem(static_cast<int64_t>(a), static_cast<int64_t>(b))));
  sp += 2;
  NEXT(1);
}
op_ineg:
  sp[0] = 0u - sp[0];
  NEXT(1);
op_lneg:
  put64(sp, 0ull - get64(sp));
  NEXT(1);
op_fneg:
  sp[0] ^= 0x80000000u;
  NEXT(1);
op_dneg:
  put64(sp, FLOAT_OP(dneg)(get64(sp)));
  NEXT(1);
op_iinc:
  lp[-static_cast<intptr_t>(bcp[1])] += static_cast<VmWord>(static_cast<int32_t>(static_cast<int8_t>(bcp[2])));
  // The step of a counted loop goes straight on into its test.
  if (bcp[3] == kOpIloadLengthBranch) {
    bcp += 3;
    goto op_iload_length_branch;
  }
  if (bcp[3] == kOpIloadCompareBranch) {
    bcp += 3;
    goto op_iload_compare_branch;
  }
  NEXT(3);

// Conversions 133-147 and the comparisons 148-152, a handler each.
op_i2l : {
  const int64_t v = static_cast<int32_t>(sp[0]);
  sp -= 1;
  put64(sp, static_cast<uint64_t>(v));
  NEXT(1);
}
op_i2f:
  sp[0] = FLOAT_OP(i2f)(static_cast<int32_t>(sp[0]));
  NEXT(1);
op_i2d : {
  const uint64_t v = FLOAT_OP(i2d)(static_cast<int32_t>(sp[0]));
  sp -= 1;
  put64(sp, v);
  NEXT(1);
}
op_l2i:
  sp[1] = static_cast<VmWord>(get64(sp));
  sp += 1;
  NEXT(1);
op_l2f:
  sp[1] = FLOAT_OP(l2f)(get64(sp));
  sp += 1;
  NEXT(1);
op_l2d:
  put64(sp, FLOAT_OP(l2d)(get64(sp)));
  NEXT(1);
op_f2i:
  sp[0] = static_cast<VmWord>(FLOAT_OP(f2i)(sp[0]));
  NEXT(1);
op_f2l : {
  const uint64_t v = FLOAT_OP(f2l)(sp[0]);
  sp -= 1;
  put64(sp, v);
  NEXT(1);
}
op_f2d : {
  const uint64_t v = FLOAT_OP(f2d)(sp[0]);
  sp -= 1;
  put64(sp, v);
  NEXT(1);
}
op_d2i:
  sp[1] = static_cast<VmWord>(FLOAT_OP(d2i)(get64(sp)));
  sp += 1;
  NEXT(1);
op_d2l:
  put64(sp, FLOAT_OP(d2l)(get64(sp)));
  NEXT(1);
op_d2f:
  sp[1] = FLOAT_OP(d2f)(get64(sp));
  sp += 1;
  NEXT(1);
op_i2b:
  sp[0] = static_cast<VmWord>(static_cast<int32_t>(static_cast<int8_t>(sp[0])));
  NEXT(1);
op_i2c:
  sp[0] = static_cast<uint16_t>(sp[0]);
  NEXT(1);
op_i2s:
  sp[0] = static_cast<VmWord>(static_cast<int32_t>(static_cast<int16_t>(sp[0])));
  NEXT(1);
op_lcmp : {
  const int64_t b = static_cast<int64_t>(get64(sp)), a = static_cast<int64_t>(get64(sp + 2));
  sp += 3;
  sp[0] = static_cast<VmWord>(a < b ? -1 : (a > b ? 1 : 0));
  NEXT(1);
}
#if VS_HOST_ARITHMETIC
#define FLOAT_COMPARE(a, b, unordered) \
  ((unordered) < 0 ? vsHostArithmetic_fcmpl(a, b) : vsHostArithmetic_fcmpg(a, b))
#else
#define FLOAT_COMPARE(a, b, unordered) \
  ((unordered) < 0 ? vsRuntime_fcmpl(a, b) : vsRuntime_fcmpg(a, b))
#endif
op_fcmpl:
  sp[1] = static_cast<VmWord>(FLOAT_COMPARE(sp[1], sp[0], -1));
  sp += 1;
  NEXT(1);
op_fcmpg:
  sp[1] = static_cast<VmWord>(FLOAT_COMPARE(sp[1], sp[0], 1));
  sp += 1;
  NEXT(1);
#undef FLOAT_COMPARE
op_dcmpl : {
  const int32_t r = FLOAT_OP(dcmpl)(get64(sp + 2), get64(sp));
  sp += 3;
  sp[0] = static_cast<VmWord>(r);
  NEXT(1);
}
op_dcmpg : {
  const int32_t r = FLOAT_OP(dcmpg)(get64(sp + 2), get64(sp));
  sp += 3;
  sp[0] = static_cast<VmWord>(r);
  NEXT(1);
}

// Conditional branches 153-166, 198 and 199, a handler each; every branch
// is a switch point.
#define IF_ZERO(label, condition)                       \
  label : {                                             \
    YIELD_CHECK();                                      \
    const int32_t v = static_cast<int32_t>(sp[0]);      \
    sp += 1;                                            \
    NEXT((condition) ? s16be(bcp + 1) : 3);             \
  }
#define IF_PAIR(label, condition)                                                    \
  label : {                                                                          \
    YIELD_CHECK();                                                                   \
    const int32_t b = static_cast<int32_t>(sp[0]), a = static_cast<int32_t>(sp[1]);  \
    sp += 2;                                                                         \
    NEXT((condition) ? s16be(bcp + 1) : 3);                                          \
  }
IF_ZERO(op_ifeq, v == 0)
IF_ZERO(op_ifne, v != 0)
IF_ZERO(op_iflt, v < 0)
IF_ZERO(op_ifge, v >= 0)
IF_ZERO(op_ifgt, v > 0)
IF_ZERO(op_ifle, v <= 0)
IF_ZERO(op_ifnull, v == 0)
IF_ZERO(op_ifnonnull, v != 0)
IF_PAIR(op_if_icmpeq, a == b)
IF_PAIR(op_if_icmpne, a != b)
IF_PAIR(op_if_icmplt, a < b)
IF_PAIR(op_if_icmpge, a >= b)
IF_PAIR(op_if_icmpgt, a > b)
IF_PAIR(op_if_icmple, a <= b)
IF_PAIR(op_if_acmpeq, a == b)
IF_PAIR(op_if_acmpne, a != b)
#undef IF_ZERO
#undef IF_PAIR
op_goto:
  YIELD_CHECK();
  NEXT(s16be(bcp + 1));
op_goto_w:
  YIELD_CHECK();
  NEXT(s32be(bcp + 1));
op_tableswitch : {
  const uint8_t* code = p<MethodRecord>(FRAME()->method)->code;
  const uint32_t bci = static_cast<uint32_t>(bcp - code);
  const uint8_t* o = code + ((bci + 4) & ~3u);
  const int32_t key = static_cast<int32_t>(*sp++);
  const int32_t low = s32le(o + 4), high = s32le(o + 8);
  if (key < low || key > high) NEXT(s32le(o));
  NEXT(s32le(o + 12 + 4 * static_cast<uint32_t>(static_cast<int64_t>(key) - low)));
}
op_lookupswitch : {
  const uint8_t* code = p<MethodRecord>(FRAME()->method)->code;
  const uint32_t bci = static_cast<uint32_t>(bcp - code);
  const uint8_t* o = code + ((bci + 4) & ~3u);
  const int32_t key = static_cast<int32_t>(*sp++);
  const int32_t pairs = s32le(o + 4);
  for (int32_t i = 0; i < pairs; ++i)
    if (s32le(o + 8 + 8 * i) == key) NEXT(s32le(o + 12 + 8 * i));
  NEXT(s32le(o));
}

op_return0:
  resultCount = 0;
  goto do_return;
op_return1:
  resultCount = 1;
  result0 = sp[0];
  goto do_return;
op_return2:
  resultCount = 2;
  result0 = sp[0];
  result1 = sp[1];
  goto do_return;

// Statics: entry = byte offset << 16 | holder class id; low word first.
op_getstatic_fast : {
  const VmWord e = cp[u16be(bcp + 1)];
  *--sp = *p<VmWord>(vsRef_of(vsClass_byId(e & 0xffff)) + (e >> 16));
  NEXT(3);
}
op_getstatic2_fast : {
  const VmWord e = cp[u16be(bcp + 1)];
  sp -= 2;
  moveAligned<8>(sp, p<VmWord>(vsRef_of(vsClass_byId(e & 0xffff)) + (e >> 16)));
  NEXT(3);
}
op_putstatic_fast : {
  const VmWord e = cp[u16be(bcp + 1)];
  *p<VmWord>(vsRef_of(vsClass_byId(e & 0xffff)) + (e >> 16)) = *sp++;
  NEXT(3);
}
op_putstatic_ref_fast : {
  const VmWord e = cp[u16be(bcp + 1)];
  vsJavaHeap_storeReference(p<VmWord>(vsRef_of(vsClass_byId(e & 0xffff)) + (e >> 16)), *sp++);
  NEXT(3);
}
op_putstatic2_fast : {
  const VmWord e = cp[u16be(bcp + 1)];
  moveAligned<8>(p<VmWord>(vsRef_of(vsClass_byId(e & 0xffff)) + (e >> 16)), sp);
  sp += 2;
  NEXT(3);
}
op_static_slow : {
  // getstatic/putstatic not yet fast: resolve, initialise the holder (the
  // initialisation runs as pending calls, then this bytecode again), and
  // rewrite outside the image.
  SAVE_STATE();
  const uint8_t fast = vsRuntime_resolveStatic(p<MethodRecord>(FRAME()->method), bcp);
  AFTER_CALL();
  goto* hostDispatch[fast];
}

op_member_slow : {
  // getfield, putfield, the virtual, special and interface invokes and
  // anewarray of class-path code: resolve, rewrite, run the fast form.
  SAVE_STATE();
  const uint8_t fast = vsRuntime_resolveMember(p<MethodRecord>(FRAME()->method), bcp);
  AFTER_CALL();
  goto* hostDispatch[fast];
}

// The quickened field forms, a handler per width: the operand is the
// field's byte offset (byte, short, char) or word offset (the others).
#define GET_FIELD(label, statement)                 \
  label : {                                         \
    const uint32_t operand = u16le(bcp + 1);        \
    NULL_CHECK(sp[0]);                              \
    const uint8_t* base = p<const uint8_t>(sp[0]);  \
    statement;                                      \
    NEXT(3);                                        \
  }
#define PUT_FIELD(label, valueWords, statement)             \
  label : {                                                 \
    const uint32_t operand = u16le(bcp + 1);                \
    NULL_CHECK(sp[valueWords]);                             \
    uint8_t* base = p<uint8_t>(sp[valueWords]);             \
    statement;                                              \
    sp += (valueWords) + 1;                                 \
    NEXT(3);                                                \
  }
GET_FIELD(op_getfield_word_fast, moveAligned<4>(sp, base + 4 * operand))
GET_FIELD(op_getfield_byte_fast, sp[0] = static_cast<VmWord>(static_cast<int32_t>(static_cast<int8_t>(base[operand]))))
GET_FIELD(op_getfield_short_fast, int16_t v; moveAligned<2>(&v, base + operand);
          sp[0] = static_cast<VmWord>(static_cast<int32_t>(v)))
GET_FIELD(op_getfield_char_fast, uint16_t v; moveAligned<2>(&v, base + operand); sp[0] = v)
GET_FIELD(op_getfield_long_fast, sp -= 1; moveAligned<8>(sp, base + 4 * operand))
op_getfield_double_fast : {
  // As getfield_long_fast; where dadd, dsub, dmul or ddiv follows, the
  // field is its right operand and the value below the object its left,
  // and the result goes on into double_chain.
  const uint32_t operand = u16le(bcp + 1);
  NULL_CHECK(sp[0]);
  const VmWord* field = p<const VmWord>(sp[0]) + operand;
  if (doubleArithOf(bcp[3], doubleAt(sp + 1), doubleAt(field), &chained)) {
    sp += 1;
    bcp += 4;
    CHAIN_NEXT();
  }
  sp -= 1;
  moveAligned<8>(sp, field);
  NEXT(3);
}
PUT_FIELD(op_putfield_word_fast, 1, moveAligned<4>(base + 4 * operand, sp))
PUT_FIELD(op_putfield_ref_fast, 1, vsJavaHeap_storeReference(reinterpret_cast<VmWord*>(base + 4 * operand), sp[0]))
PUT_FIELD(op_putfield_byte_fast, 1, base[operand] = static_cast<uint8_t>(sp[0]))
PUT_FIELD(op_putfield_short_fast, 1, const uint16_t v = static_cast<uint16_t>(sp[0]); moveAligned<2>(base + operand, &v))
PUT_FIELD(op_putfield_long_fast, 2, moveAligned<8>(base + 4 * operand, sp))
#undef GET_FIELD
#undef PUT_FIELD

// Invokes: the caller's bcp stays at the invoke while the callee runs.
op_invokestatic_fast:
  FRAME()->savedBcp = w(bcp);
  callee = p<MethodRecord>(cp[u16be(bcp + 1)]);
  returnToken = tokenAfterInvoke3();
  goto invoke;
op_invokestatic_slow : {
  // Code of the image keeps this form; once its entry is bound and the
  // callee's class initialised, the call goes on without the runtime.
  {
    // The frame's pool, whose entries cp points at.
    const ConstantPool* pool = p<ConstantPool>(w(cp) - kPoolEntriesOffset);
    const uint16_t index = u16be(bcp + 1);
    if (index < pool->count && vsConstantPool_tagAt(pool, index) == kTagBoundMethod) {
      MethodRecord* bound = p<MethodRecord>(cp[index]);
      if (vsClass_isInitialized(vsMethod_holderClass(bound))) {
#if VS_HOST_ARITHMETIC
        // Math.sqrt (whose pool entry a site that ran first has bound, so
        // that this site keeps its slow form): its root goes on into the
        // arithmetic after the call, as the intrinsic's entry sends it,
        // without the entry's decoding.
        if (vsMethodEntry_holdsKind(*bound->entryWord.get(), kEntryIntrinsicMathSqrt)) {
          chained = vsHostArithmetic_dsqrtUnchecked(get64(sp));
          bcp += 3;
          CHAIN_NEXT();
        }
#endif
        FRAME()->savedBcp = w(bcp);
        callee = bound;
        returnToken = tokenAfterInvoke3();
        goto invoke;
      }
    }
  }
  SAVE_STATE();
  callee = vsRuntime_resolveInvokeStatic(p<MethodRecord>(FRAME()->method), bcp);
  AFTER_CALL();
  returnToken = tokenAfterInvoke3();
  goto invoke;
}
op_invokedirect_fast:
  FRAME()->savedBcp = w(bcp);
  callee = p<MethodRecord>(cp[u16be(bcp + 1)]);
  NULL_CHECK(sp[callee->parameterWords - 1]);
  returnToken = tokenAfterInvoke3();
  goto invoke;
op_invokevirtual_fast:
op_invokesuper_fast : {
  FRAME()->savedBcp = w(bcp);
  const VmWord e = cp[u16be(bcp + 1)];
  const uint32_t slot = e & 0xffff;
  const ClassInfo* named = vsClass_byId(e >> 16)->classInfo.get();
  const MethodRecord* declared = p<MethodRecord>(named->vtable[slot]);
  const VmRef receiver = sp[declared->parameterWords - 1];
  NULL_CHECK(receiver);
  const ClassInfo* info = *bcp == kOpInvokesuperFast ? named : vsObject_class(receiver)->classInfo.get();
  callee = p<MethodRecord>(info->vtable[slot]);
  returnToken = tokenAfterInvoke3();
  goto invoke;
}
op_invokeinterface_fast : {
  FRAME()->savedBcp = w(bcp);
  const VmWord e = cp[u16be(bcp + 1)];
  const VmRef receiver = sp[bcp[3] - 1];
  NULL_CHECK(receiver);
  const ClassInfo* info = vsObject_class(receiver)->classInfo.get();
  const VmWord* itable = &info->vtable[info->vtableLength];
  callee = nullptr;
  for (uint32_t i = 0; i < info->itableLength; ++i)
    if (itable[2 * i] == (e >> 16)) {
      callee = p<MethodRecord>(*reinterpret_cast<const VmWord*>(reinterpret_cast<const uint8_t*>(info) +
                                                                itable[2 * i + 1] + 4 * (e & 0xffff)));
      break;
    }
  if (callee == nullptr) THROW(vsException_raiseWithCode(kVmErrorClass, kErrInterfaceMethodMissing));
  returnToken = tokenAfterInvoke5();
  goto invoke;
}
op_invoke_native : {
  // The body of a native method, run in the method's own frame: the
  // parameters from the locals, the result from the thread's result words.
  MethodRecord* m = p<MethodRecord>(FRAME()->method);
  SAVE_STATE();
  vsVmGlobals.nativeParameterPointer = w((m->accessFlags & kMethodStatic) != 0 ? lp + 1 : lp);
  thread->resultLow = 0;
  thread->resultHigh = 0;
  // The stub of the result type; its result stays in the result words.
  const VsNativeFunction function = nativeFunctionOf(bcp);
  switch (bcp[1]) {
    case kTypeInt: vsNativeCall_int(&vsVmGlobals, function); break;
    case kTypeFloat: vsNativeCall_float(&vsVmGlobals, function); break;
    case kTypeLong: vsNativeCall_long(&vsVmGlobals, function); break;
    case kTypeDouble: vsNativeCall_double(&vsVmGlobals, function); break;
    case kTypeObject: {
      // From here until it is pushed the reference lives in the object
      // result word, which the collector visits (and a guard frame saves).
      // The thread record may be old: the store goes through the barrier,
      // into the record that is current after the call.
      const VmRef result = vsNativeCall_object(&vsVmGlobals, function);
      vsJavaHeap_storeReference(&currentThread()->interpreterReference17, result);
      currentThread()->resultLow = 0;
      break;
    }
    case kTypeVoid: vsNativeCall_void(&vsVmGlobals, function); break;
    default: vsVm_fatal("native method of a result type without a call stub");
  }
  RESTORE_STATE();
  SWITCH_POINT(tokenAfterNative(), bcp);
  if (vsException_isPending()) goto throw_pending;
  if (thread->pendingCalls != 0) {
    // Calls the native queued run before it returns; the guard frame keeps
    // its result words.
    returnToken = tokenAfterNative();
    goto push_guard;
  }
  goto native_return;
}
native_return : {
  // A native that suspended its thread runs again, with the same operands,
  // once the thread is resumed; otherwise its re-entry data is done with.
  if (thread->waiting != 0) {
    thread->waiting = 0;
    goto op_invoke_native;
  }
  thread->reentryData = 0;
  const uint8_t resultType = bcp[1];
  result0 = resultType == kTypeObject ? thread->interpreterReference17 : thread->resultLow;
  result1 = thread->resultHigh;
  thread->interpreterReference17 = 0;
  // A 64-bit result is low word first in the result words, and goes on the
  // stack with its low word on top.
  resultCount = resultType == kTypeVoid ? 0 : (resultType == kTypeLong || resultType == kTypeDouble ? 2 : 1);
  goto do_return;
}

// Objects.
op_new_fast : {
  SAVE_STATE();
  VmHandle cls;
  vsHandle_push(&cls, vsRef_of(vsClass_byId(cp[u16be(bcp + 1)])));
  const VmRef object =
      vsJavaHeap_newInstance(&cls.object, static_cast<uint32_t>(vsRef_as<ClassRecord>(cls.object)->instanceKind));
  vsHandle_close(&cls);
  RESTORE_STATE();
  if (object == 0) goto throw_pending;
  *--sp = object;
  NEXT(3);
}
op_new_slow : {
  SAVE_STATE();
  const VmRef object = vsRuntime_new(p<MethodRecord>(FRAME()->method), bcp);
  AFTER_CALL();
  *--sp = object;
  NEXT(3);
}
op_newarray : {
  SAVE_STATE();
  const VmRef array = newTypedArray(bcp[1], static_cast<int32_t>(sp[0]));
  RESTORE_STATE();
  if (array == 0) goto throw_pending;
  sp[0] = array;
  NEXT(2);
}
op_anewarray_fast : {
  // Reference arrays have 4-byte elements, whatever the element class.
  SAVE_STATE();
  VmHandle element;
  vsHandle_push(&element, vsRef_of(vsClass_byId(cp[u16be(bcp + 1)])));
  const VmRef array = vsJavaHeap_newArrayOf(&element.object, static_cast<int32_t>(sp[0]));
  vsHandle_close(&element);
  RESTORE_STATE();
  if (array == 0) goto throw_pending;
  sp[0] = array;
  NEXT(3);
}
op_multianewarray : {
  // The class of the entry is resolved, and the counts read, by the
  // runtime entry.
  SAVE_STATE();
  const VmRef array = runtimeEntry<VmRef(VmWord*)>(kRuntimeSlotMultiANewArray)(&vsVmGlobals.currentThread);
  AFTER_CALL();
  sp += bcp[3] - 1;
  sp[0] = array;
  NEXT(4);
}
// The slow forms resolve their class and become the fast forms below.
op_checkcast : {
  SAVE_STATE();
  runtimeEntry<void(VmWord*)>(kRuntimeSlotCheckCast)(&vsVmGlobals.currentThread);
  AFTER_CALL();
  NEXT(3);
}
op_instanceof : {
  SAVE_STATE();
  const int32_t is = runtimeEntry<int32_t(VmWord*)>(kRuntimeSlotInstanceOf)(&vsVmGlobals.currentThread);
  AFTER_CALL();
  sp[0] = static_cast<VmWord>(is);
  NEXT(3);
}
op_checkcast_fast : {
  const VmRef object = sp[0];
  if (object != 0) {
    ClassRecord* target = vsClass_byId(cp[u16be(bcp + 1)]);
    if (!vsClass_isSubtypeOf(vsObject_class(object), target))
      THROW(vsException_raiseWithCode(kClassCastClass, 0));
  }
  NEXT(3);
}
op_instanceof_fast : {
  const VmRef object = sp[0];
  sp[0] = object != 0 && vsClass_isSubtypeOf(vsObject_class(object), vsClass_byId(cp[u16be(bcp + 1)])) ? 1 : 0;
  NEXT(3);
}
// Image forms: a word field by a 1-byte word index, the second pair
// loading local 0 first.
op_getfield_word1 : {
  if (*bcp >= kOpAload0GetfieldWord1RefFast) *--sp = lp[0];
  const VmRef object = sp[0];
  NULL_CHECK(object);
  sp[0] = p<VmWord>(object)[bcp[1]];
  NEXT(2);
}
op_inot:
  sp[0] = sp[0] == 0 ? 1 : 0;
  NEXT(1);

// The fused loads (superinstructions.h): the load and the instructions
// fused with it in one handler. Where a later instruction of the sequence
// would throw, or is not (yet) the form the handler runs, the handler
// leaves the operand stack and bcp as the plain instructions before it
// would and dispatches that instruction, which then runs (or throws) on its
// own.
op_aload_getfield : {
  // aload n, a dup or not, then a getfield of a word or a two-word field
  // once it is quickened. Without the dup, a double field's getfield then
  // dadd, dsub, dmul or ddiv computes the value below the object with the
  // field, or then a sequence that pushes a double and one of them
  // (pairedOperand) the field with that value; either goes on into the
  // double chain.
  // (A dup and a double field's getfield are tested before the switch: the
  // update of a double field, which the chains serve, meets them most. The
  // dup'd long field below moves the same way; sharing that code through
  // one test of both opcodes measured 0.8% more instructions in NBody.)
  const VmRef object = lp[-static_cast<intptr_t>(bcp[1])];
  if (object != 0) {
    const VmWord* fields = p<const VmWord>(object);
    if (bcp[2] == kOpDup && bcp[3] == kOpGetfieldDoubleFast) {
      sp -= 3;
      sp[2] = object;
      moveAligned<8>(sp, fields + u16le(bcp + 4));
      NEXT(6);
    }
    switch (bcp[2]) {
      case kOpGetfieldIntFast:
      case kOpGetfieldRefFast:
      case kOpGetfieldFloatFast:
        sp -= 1;
        moveAligned<4>(sp, fields + u16le(bcp + 3));
        NEXT(5);
      case kOpGetfieldDoubleFast: {
        const DoubleValue value = doubleAt(fields + u16le(bcp + 3));
        if (doubleArithOf(bcp[5], doubleAt(sp), value, &chained)) {
          bcp += 6;
          CHAIN_NEXT();
        }
        // The field as the left operand of a paired sequence after it
        // (another object's double field, say), the pair's result pushed.
        DoubleValue right;
        if (const uint8_t* arith = pairedOperand(bcp + 5, lp, &right);
            arith != nullptr && doubleArithOf(*arith, value, right, &chained)) {
          sp -= 2;
          bcp = arith + 1;
          CHAIN_NEXT();
        }
      }
        [[fallthrough]];
      case kOpGetfieldLongFast:
        sp -= 2;
        moveAligned<8>(sp, fields + u16le(bcp + 3));
        NEXT(5);
      case kOpDup:
        switch (bcp[3]) {
          case kOpGetfieldIntFast:
          case kOpGetfieldRefFast:
          case kOpGetfieldFloatFast:
            sp -= 2;
            sp[1] = object;
            moveAligned<4>(sp, fields + u16le(bcp + 4));
            NEXT(6);
          case kOpGetfieldLongFast:
            sp -= 3;
            sp[2] = object;
            moveAligned<8>(sp, fields + u16le(bcp + 4));
            NEXT(6);
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  *--sp = object;
  NEXT(2);
}
op_iload_array_load : {
  // iload n, a dup2 or not, then iaload, laload, faload, daload, aaload,
  // baload, caload or saload; a daload's element goes on into the double
  // arithmetic after it (double_chain).
  const VmWord index = lp[-static_cast<intptr_t>(bcp[1])];
  const VmRef array = sp[0];
  if (array == 0 || index >= static_cast<uint32_t>(p<ArrayObject>(array)->length)) {
    *--sp = index;
    NEXT(2);
  }
  const bool dup = bcp[2] == kOpDup2;
  if (dup) {
    // The index and the array stay below the element.
    sp -= 2;
    sp[1] = index;
  }
  const uint8_t load = bcp[dup ? 3 : 2];
  const uint8_t* elements = p<const uint8_t>(array) + kArrayElementsOffset;
  bcp += dup ? 4 : 3;
  switch (load) {
    case kOpBaload:
      sp[0] = static_cast<VmWord>(static_cast<int32_t>(static_cast<int8_t>(elements[index])));
      break;
    case kOpCaload: {
      uint16_t v;
      moveAligned<2>(&v, elements + 2 * index);
      sp[0] = v;
      break;
    }
    case kOpSaload: {
      int16_t v;
      moveAligned<2>(&v, elements + 2 * index);
      sp[0] = static_cast<VmWord>(static_cast<int32_t>(v));
      break;
    }
    case kOpDaload:
      sp -= 1;
      chained = doubleAt(reinterpret_cast<const VmWord*>(elements + 8 * index));
      CHAIN_NEXT();
    case kOpLaload:
      sp -= 1;
      moveAligned<8>(sp, elements + 8 * index);
      break;
    default:
      moveAligned<4>(sp, elements + 4 * index);
      break;
  }
  DISPATCH();
}
op_iload_offset_array_load : {
  // iload n; iconst_k; iadd or isub; iaload, faload or aaload.
  const int32_t k = bcp[2] - kOpIconst0;
  const VmWord index = lp[-static_cast<intptr_t>(bcp[1])] + static_cast<VmWord>(bcp[3] == kOpIadd ? k : -k);
  const VmRef array = sp[0];
  bcp += 4;
  if (array == 0 || index >= static_cast<uint32_t>(p<ArrayObject>(array)->length)) {
    *--sp = index;
    DISPATCH();
  }
  moveAligned<4>(sp, p<const uint8_t>(array) + kArrayElementsOffset + 4 * index);
  NEXT(1);
}
op_aload_daload_update : {
  // aload n; iload m; dup2; daload, the start of an update of a double
  // element: the array and the index stay below the element, which goes on
  // into the double arithmetic after it (double_chain).
  const VmRef array = lp[-static_cast<intptr_t>(bcp[1])];
  const VmWord index = lp[-static_cast<intptr_t>(bcp[3])];
  if (array == 0 || index >= static_cast<uint32_t>(p<ArrayObject>(array)->length)) {
    *--sp = array;
    NEXT(2);
  }
  sp -= 4;
  sp[3] = array;
  sp[2] = index;
  chained = doubleAt(p<const VmWord>(array + kArrayElementsOffset) + 2 * index);
  bcp += 6;
  CHAIN_NEXT();
}
op_dload_arith : {
  // dload n; dadd, dsub, dmul or ddiv, the local the right operand; or
  // dload n and a sequence that pushes a double (pairedOperand), then one
  // of them: the local's and that value's result.
  const DoubleValue local = doubleAt(&lp[-static_cast<intptr_t>(bcp[1]) - 1]);
  if (doubleArithOf(bcp[2], doubleAt(sp), local, &chained)) {
    bcp += 3;
    CHAIN_NEXT();
  }
  DoubleValue right;
  if (const uint8_t* arith = pairedOperand(bcp + 2, lp, &right);
      arith != nullptr && doubleArithOf(*arith, local, right, &chained)) {
    sp -= 2;
    bcp = arith + 1;
    CHAIN_NEXT();
  }
  sp -= 2;
  moveAligned<8>(sp, &lp[-static_cast<intptr_t>(bcp[1]) - 1]);
  NEXT(2);
}
// The double chain (double_chain): a fused handler's double result,
// `chained`, is the value on top, at sp but not yet stored there, with bcp
// at the next instruction (so also a getfield_double_fast's with its
// arithmetic, and Math.sqrt's root). Each dadd, dsub, dmul or ddiv that
// follows takes it as its right operand, and each dload_arith as its left
// one or, where the dload_arith computes its own pair, as the value below
// that pair's result (and so the left operand of an arithmetic right after
// the pair); a putfield of a double field (once quickened), a dastore or a
// dstore then stores it where it would go when it cannot throw, and
// anything else finds it stored on top. The chain is entered only by direct
// jumps (CHAIN_NEXT), so that the value stays in a register throughout;
// each step goes on to the next through a switch of its own, which saves
// the jump back to a shared one.
#define CHAIN_ARITH(label, op)                        \
  label:                                              \
    sp += 2;                                          \
    chained = doubleArith(op, doubleAt(sp), chained); \
    bcp += 1;                                         \
    CHAIN_NEXT();
  CHAIN_ARITH(chain_dadd, kOpDadd)
  CHAIN_ARITH(chain_dsub, kOpDsub)
  CHAIN_ARITH(chain_dmul, kOpDmul)
  CHAIN_ARITH(chain_ddiv, kOpDdiv)
#undef CHAIN_ARITH
chain_dload_arith : {
  const DoubleValue local = doubleAt(&lp[-static_cast<intptr_t>(bcp[1]) - 1]);
  if (doubleArithOf(bcp[2], chained, local, &chained)) {
    bcp += 3;
    CHAIN_NEXT();
  }
  DoubleValue right, pair;
  const uint8_t* arith = pairedOperand(bcp + 2, lp, &right);
  if (arith == nullptr || !doubleArithOf(*arith, local, right, &pair)) goto chain_other;
  // An arithmetic right after the pair takes the value as its left
  // operand and the pair's result as its right one, without either
  // going through the stack.
  if (doubleArithOf(arith[1], chained, pair, &chained)) {
    bcp = arith + 2;
    CHAIN_NEXT();
  }
  storeDouble(sp, chained);
  sp -= 2;
  chained = pair;
  bcp = arith + 1;
  CHAIN_NEXT();
}
chain_putfield:
  if (sp[2] == 0) goto chain_other;
  storeDouble(p<VmWord>(sp[2]) + u16le(bcp + 1), chained);
  sp += 3;
  NEXT(3);
chain_dastore:
  if (sp[3] == 0 || sp[2] >= static_cast<uint32_t>(p<ArrayObject>(sp[3])->length)) goto chain_other;
  storeDouble(p<VmWord>(sp[3] + kArrayElementsOffset) + 2 * sp[2], chained);
  sp += 4;
  NEXT(1);
chain_dstore:
  storeDouble(&lp[-static_cast<intptr_t>(bcp[1]) - 1], chained);
  sp += 2;
  NEXT(2);
#define CHAIN_DSTORE_N(n)              \
  chain_dstore##n:                     \
    storeDouble(&lp[-(n)-1], chained); \
    sp += 2;                           \
    NEXT(1);
  CHAIN_DSTORE_N(0)
  CHAIN_DSTORE_N(1)
  CHAIN_DSTORE_N(2)
  CHAIN_DSTORE_N(3)
#undef CHAIN_DSTORE_N
chain_other:
  storeDouble(sp, chained);
  DISPATCH();
op_iload_length_branch : {
  // iload n; aload m or aload_m; arraylength; if_icmplt: a branch, and so
  // a switch point, before anything of the sequence has run. A frame that
  // could move into compiled code runs the sequence plainly instead, so
  // that the yield is met at the if_icmplt, where the code has its entry.
  if (!yieldMovesAtBranch(FRAME())) YIELD_CHECK();
  const VmWord index = lp[-static_cast<intptr_t>(bcp[1])];
  // The array's local and the arraylength after its load.
  intptr_t slot;
  const uint8_t* length;
  if (bcp[2] == kOpAload) {
    slot = bcp[3];
    length = bcp + 4;
  } else {
    slot = bcp[2] - kOpAload0;
    length = bcp + 3;
  }
  const VmRef array = lp[-slot];
  if (array == 0 || yieldMovesAtBranch(FRAME())) {
    sp -= 2;
    sp[1] = index;
    sp[0] = array;
    bcp = length;
    DISPATCH();
  }
  bcp = length + 1;
  if (static_cast<int32_t>(index) < p<ArrayObject>(array)->length) NEXT(s16be(bcp + 1));
  NEXT(3);
}
op_iload_compare_branch : {
  // iload n; iload m or iload_m; iconst_k and iadd or isub, or neither;
  // if_icmpeq .. if_icmple: a branch, and so a switch point, before
  // anything of the sequence has run; run plainly from the second load
  // where the frame could move into compiled code (as above).
  if (yieldMovesAtBranch(FRAME())) {
    sp -= 1;
    sp[0] = lp[-static_cast<intptr_t>(bcp[1])];
    bcp += 2;
    DISPATCH();
  }
  YIELD_CHECK();
  const int32_t left = static_cast<int32_t>(lp[-static_cast<intptr_t>(bcp[1])]);
  VmWord right;
  if (bcp[2] == kOpIload) {
    right = lp[-static_cast<intptr_t>(bcp[3])];
    bcp += 4;
  } else {
    right = lp[-static_cast<intptr_t>(bcp[2] - kOpIload0)];
    bcp += 3;
  }
  if (*bcp < kOpIfIcmpeq) {
    const VmWord k = static_cast<VmWord>(static_cast<int32_t>(bcp[0] - kOpIconst0));
    right = bcp[1] == kOpIadd ? right + k : right - k;
    bcp += 2;
  }
  NEXT(icmpTaken(*bcp, left, static_cast<int32_t>(right)) ? s16be(bcp + 1) : 3);
}
op_monitorenter : {
  VmRef object = sp[0];
  NULL_CHECK(object);
  sp += 1;
  // The last free record met from the lowest up, unless one holds the
  // object already.
  const uint32_t count = lockRecordCount(fp);
  LockRecord* free = nullptr;
  for (uint32_t i = count; i-- > 0;) {
    LockRecord* r = lockRecordAt(fp, i);
    if (r->object == object) break;
    if (r->object == 0) free = r;
  }
  if (free == nullptr) {
    // A new lowest record: the operands move down 7 words, once there is
    // room for them.
    if (w(sp) - 4 * kLockRecordWords <= stackLimit()) {
      *--sp = object;  // kept in its slot while the stack may move
      FRAME()->savedBcp = w(bcp);
      StackPointers moved{sp, fp};
      const bool grown = growStack(thread, &moved, 4 * kLockRecordWords);
      sp = moved.sp;
      fp = moved.fp;
      thread = currentThread();
      object = *sp;
      sp += 1;
      if (!grown) goto throw_pending;
      lp = p<VmWord>(FRAME()->localsPointer);
    }
    InterpreterFrame* f = FRAME();
    VmWord* bottom = p<VmWord>(f->monitorBottom);
    std::memmove(sp - kLockRecordWords, sp, 4 * static_cast<size_t>(bottom - sp));
    sp -= kLockRecordWords;
    f->monitorBottom -= 4 * kLockRecordWords;
    free = p<LockRecord>(f->monitorBottom);
  }
  SAVE_STATE();
  lockInto(free, object, thread);
  AFTER_CALL();
  // A thread that has to wait for the lock goes on behind monitorenter
  // once it holds it.
  SWITCH_POINT(tokenContinueAtSavedBcp(), bcp + 1);
  NEXT(1);
}
op_monitorexit : {
  const VmRef object = sp[0];
  NULL_CHECK(object);
  const uint32_t count = lockRecordCount(fp);
  LockRecord* held = nullptr;
  for (uint32_t i = count; i-- > 0;)
    if (lockRecordAt(fp, i)->object == object) {
      held = lockRecordAt(fp, i);
      break;
    }
  if (held == nullptr) THROW(vsException_raiseWithCode(kIllegalMonitorStateClass, 0));
  sp += 1;
  SAVE_STATE();
  unlockRecord(held);
  AFTER_CALL();
  SWITCH_POINT(tokenContinueAtSavedBcp(), bcp + 1);
  NEXT(1);
}
op_athrow : {
  const VmRef object = sp[0];
  NULL_CHECK(object);
  SAVE_STATE();
  vsVmGlobals.pendingException = object;
  goto throw_pending;
}
#undef DISPATCH
#undef NEXT
#undef CHAIN_NEXT
#undef FRAME
#undef SAVE_STATE
#undef RELOAD_REGISTERS
#undef RESTORE_STATE
#undef AFTER_CALL
#undef THROW
#undef NULL_CHECK
#undef YIELD_CHECK
#undef MOVE_INTO_COMPILED
#undef RELOAD_FRAME
#undef SWITCH_POINT
}

}  // namespace

void vsInterpreter_initialize() {
  run(Mode::Initialize);
  vsRuntime_fillEntryTable();
}

namespace {

// Where vsInterpreter_exitToRuntime leaves to: the innermost entry into
// the loop, with the local-root list as it was there.
struct RuntimeExit {
  std::jmp_buf buffer;
  RuntimeExit* previous;
  VmPtr<VmHandle> handles;
};
VS_VMBSS(RuntimeExit*) gRuntimeExit = nullptr;

void enter(Mode mode) {
  RuntimeExit exit;
  exit.previous = gRuntimeExit;
  exit.handles = vsLocalRootList;
  gRuntimeExit = &exit;
  if (setjmp(exit.buffer) == 0) run(mode);
  else vsLocalRootList = exit.handles;
  gRuntimeExit = exit.previous;
}

}  // namespace

void vsInterpreter_runPendingCalls() { enter(Mode::Run); }

void vsInterpreter_resumeCurrentThread() { enter(Mode::Resume); }

void vsInterpreter_exitToRuntime() {
  if (gRuntimeExit == nullptr) vsVm_fatal("leaving an interpreter that does not run");
  std::longjmp(gRuntimeExit->buffer, 1);
}

VmWord vsThreadStack_initFirstFrames(VmWord top) {
  FirstFrames* first = p<FirstFrames>(top + 4 - sizeof(FirstFrames));
  first->flag = 0;
  first->finish = stepWord(&vsThread_markFinished);
  first->exit = stepWord(&vsThread_queueInternalExit);
  first->uncaught = stepWord(&vsThread_uncaughtException);
  first->terminate = stepWord(&vsThread_exit);
  first->continuation = tokenThreadStart();
  first->framePointer = 0;
  return w(first);
}

VmWord vsInterpreter_continueAtSavedBcpToken() { return tokenContinueAtSavedBcp(); }
VmWord vsInterpreter_afterInvokeToken(uint32_t length) {
  return length == 5 ? tokenAfterInvoke5() : tokenAfterInvoke3();
}
VmWord vsInterpreter_resumeCompiledToken() { return tokenResumeCompiled(); }
