// The dump of the started core (see start_dump.h).
#include "vm/core/startup/start_dump.h"

#include "vm/core/interp/stack_trace.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/signatures.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/type_text.h"
#include "vm/core/threads/scheduler.h"
#include "vm/core/threads/thread_record.h"

namespace {

// A reference argument is either a Class mirror, printed as " on " and its class name, or a
// String[], printed as " with" and its quoted elements; an empty array prints just " with".
void printArgument(const VsOutputStream* out, VmRef argument) {
  const ClassRecord* cls = vsObject_class(argument);
  if (cls == vsRoot_as<ClassRecord>(kRootClass)) {
    vsOutputStream_print(out, " on ");
    vsTypeText_printClassName(out, vsRef_as<ClassMirror>(argument)->classRecord.get());
    return;
  }
  vsOutputStream_print(out, " with");
  const ObjectArray* strings = vsRef_as<ObjectArray>(argument);
  for (int32_t i = 0; i < strings->length; ++i) {
    vsOutputStream_print(out, i == 0 ? " \"" : ", \"");
    vsStream_printJavaString(out, strings->elements[i], -1);
    vsOutputStream_print(out, "\"");
  }
}

}  // namespace

void vsCore_dumpStart(const VsOutputStream* out) {
  const VmRef thread = vsVmGlobals.currentThread;
  const ThreadRecord* t = vsRef_as<ThreadRecord>(thread);
  // The main thread counts as runnable when its queueNext link is set.
  const bool runnable = t->queueNext != 0;
  vsOutputStream_printLine(out, "main thread: priority %d, %s", vsThread_priority(thread),
                           runnable ? "runnable" : "waiting");
  // Pending calls form a list linked through ref1, with each block's method in ref0; only non-null
  // reference arguments are printed, and each call ends its own line.
  for (VmRef call = t->pendingCalls; call != 0; call = vsRef_as<ArgumentBlock>(call)->ref1) {
    const ArgumentBlock* block = vsRef_as<ArgumentBlock>(call);
    vsOutputStream_print(out, "pending call: ");
    vsTypeText_printMethod(out, vsRef_as<MethodRecord>(block->ref0));
    for (uint32_t i = 0; i < block->count; ++i)
      if (block->entries[i].type == kArgumentTypeReference && block->entries[i].value != 0)
        printArgument(out, block->entries[i].value);
    vsOutputStream_print(out, "\n");
  }
}
