// The code generator's transfers inside a method: conditional branches,
// jumps and switches. A run of code follows one straight line: a forward
// jump emits nothing and the run goes on at its target; every other
// target becomes a run work item bound to the branch's label, and a
// backward one reaches the code already compiled there through the
// driver's join state. Conditions known at compile time decide the branch
// there.
//
// Conditions (the bytecode visitor's codes) and their ARM conditions:
//
//   code  test         ARM   mirrored  negated
//   0     null         EQ    0         1
//   1     not null     NE    1         0
//   2     equal        EQ    2         3
//   3     not equal    NE    3         2
//   4     less         LT    6         7
//   5     less/equal   LE    7         6
//   6     greater      GT    4         5
//   7     greater/eq   GE    5         4
//
// With OptimizeForwardBranches on, a branch less than 15 bytes forward
// that skips a single iinc becomes the compare and a conditional add on
// the local.
//
// Switches read their operand block in machine order. A tableswitch's
// branch table is one run of words the literal pool must not split: a
// pool that would fall due inside it is placed before it.
#pragma once

#include <cstdint>

#include "vm/compiler/arm_instructions.h"
#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_values.h"

inline constexpr int32_t kJitConditionMirrored[8] = {0, 1, 2, 3, 6, 7, 4, 5};
inline constexpr int32_t kJitConditionNegated[8] = {1, 0, 3, 2, 7, 6, 5, 4};
// The ARM condition of a code; any other code gives none (no branch).
ArmCond jitBranch_armCondition(int32_t cond);
// The condition evaluated on two constants.
bool jitBranch_holds(int32_t cond, int32_t left, int32_t right);

// Compares the operands (their references are taken) and branches to the
// target under the condition; the run goes on with the fall-through.
void jitCodeGen_compareAndBranch(JitContext* c, int32_t cond, int32_t targetBci, JitValue* left,
                                 JitValue* right);
// B<cond> to the target after a compare: forward, a run item for the
// target; backward, B<not cond> past a jump to it.
void jitCodeGen_branch(JitContext* c, int32_t cond, int32_t targetBci);
// The run goes on at the target (a backward one after a yield point).
void jitCodeGen_jumpTo(JitContext* c, int32_t targetBci);
// The switches on a key in a register (the visitor decides constant keys);
// table is the bci of the operand block's first word.
void jitCodeGen_tableSwitch(JitContext* c, JitValue* key, uint32_t table, int32_t defaultBci, int32_t low,
                            int32_t high);
void jitCodeGen_lookupSwitch(JitContext* c, JitValue* key, uint32_t table, int32_t defaultBci, int32_t count);
// The targets of a switch's operand block, read in machine order: the
// target of a tableswitch key, the target of a lookupswitch key (first
// match, else the default).
int32_t jitBranch_tableTarget(const JitContext* c, uint32_t table, int32_t defaultBci, int32_t low,
                              int32_t high, int32_t key);
int32_t jitBranch_lookupTarget(const JitContext* c, uint32_t table, int32_t defaultBci, int32_t count,
                               int32_t key);
