// The compile visitor: turns one bytecode at a time into ARM code, in the
// order the driver hands it bytecode indexes. It models the operand stack
// and the locals as the compilation's virtual frame, folds what is known
// at compile time and asks the code generator (jit_codegen.h) for the
// rest. What it cannot compile at an instruction (a member not resolved, a
// class not initialised) becomes a deoptimisation point: the interpreter
// takes the frame over there.
//
// An undefined or cut-off instruction fails the compilation for good
// (status 1).
#pragma once

#include <cstdint>

#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_values.h"
#include "vm/core/bytecode/bytecode_closure.h"

class CompileVisitor : public vsBytecodeClosure {
 public:
  explicit CompileVisitor(JitContext* compilation);

  // Compiles the instruction at the compilation's bci and moves it on to
  // the next one: true while the run goes on.
  bool compileOne();
  void pushValue(JitValue* value);
  void popValue(JitValue* value);

  int32_t prolog() override;
  int32_t pushInt(int32_t value) override;
  int32_t pushLong(uint32_t low, uint32_t high) override;
  int32_t pushFloat(uint32_t bits) override;
  int32_t pushDouble(uint32_t low, uint32_t high) override;
  int32_t pushObject(const VmRef* object) override;
  int32_t loadLocal(int32_t type, uint32_t index) override;
  int32_t storeLocal(int32_t type, uint32_t index) override;
  int32_t nop() override;
  int32_t pop() override;
  int32_t pop2() override;
  int32_t dup() override;
  int32_t dup2() override;
  int32_t dupX1() override;
  int32_t dup2X1() override;
  int32_t dupX2() override;
  int32_t dup2X2() override;
  int32_t swap() override;
  int32_t returnValue(int32_t type) override;
  int32_t invokeInterface(uint32_t index, uint32_t argumentCount) override;
  int32_t invokeSpecial(uint32_t index) override;
  int32_t invokeStatic(uint32_t index) override;
  int32_t invokeVirtual(uint32_t index) override;
  int32_t invokeNative(int32_t resultType, uint32_t function) override;
  int32_t throwException() override;
  int32_t fastInvokeVirtual(uint32_t index) override;
  int32_t fastInvokeDirect(uint32_t index) override;
  int32_t fastInvokeSuper(uint32_t index) override;
  int32_t incrementLocal(uint32_t index, int32_t delta) override;
  int32_t negate(int32_t type) override;
  int32_t booleanNot() override;
  int32_t binaryOp(int32_t type, int32_t op) override;
  int32_t convert(int32_t from, int32_t to) override;
  int32_t branchIf(int32_t cond, int32_t target) override;
  int32_t branchIfIntCompare(int32_t cond, int32_t target) override;
  int32_t branchIfRefCompare(int32_t cond, int32_t target) override;
  int32_t compare(int32_t type, int32_t kind) override;
  int32_t branchAlways(int32_t target) override;
  int32_t tableSwitch(uint32_t table, int32_t defaultTarget, int32_t low, int32_t high) override;
  int32_t lookupSwitch(uint32_t table, int32_t defaultTarget, int32_t pairs) override;
  int32_t arrayLength() override;
  int32_t loadArray(int32_t type) override;
  int32_t storeArray(int32_t type) override;
  int32_t getField(uint32_t index) override;
  int32_t putField(uint32_t index) override;
  int32_t getStatic(uint32_t index) override;
  int32_t putStatic(uint32_t index) override;
  int32_t newObject(uint32_t index) override;
  int32_t newArray(int32_t arrayType) override;
  int32_t newObjectArray(uint32_t index) override;
  int32_t newMultiArray(uint32_t index, uint32_t dimensions) override;
  int32_t checkCast(uint32_t index) override;
  int32_t instanceOf(uint32_t index) override;
  int32_t monitorEnter() override;
  int32_t monitorExit() override;
  int32_t fastGetField(int32_t type, uint32_t byteOffset) override;
  int32_t fastPutField(int32_t type, uint32_t byteOffset) override;
  int32_t illegalInstruction() override;

  // The slot of the instruction that failed the compilation last (-1: none),
  // for the compile statistics.
  int32_t missingSlot = -1;

 private:
  int32_t pushConstant(int32_t type, uint32_t low, uint32_t high);
  int32_t notYet(int32_t slot);
  int32_t stackOp();
  int32_t deoptimize();
  int32_t compileDirectCall(const VmRef* callee, bool hasReceiver);
  int32_t compileVirtualCall(uint32_t classId, uint32_t tableIndex);
  int32_t unary(int32_t type, int32_t op);
  int32_t inlineMath(int32_t op);
  void branchYield(int32_t target);
  int32_t comparePair(int32_t type, int32_t cond, int32_t target);
  bool nullObject(JitValue* object);
  bool staticField(uint32_t index, VmHandle* holder, int32_t* offset, int32_t* type);
  int32_t typeCheck(uint32_t index, bool cast);
  int32_t monitor(bool enter);

  JitContext* c;
};
