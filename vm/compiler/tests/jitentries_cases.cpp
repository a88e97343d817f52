// jitentries_cases (ARM only): prints the ARM method entry records and the
// counting ladder's stubs as they were linked, each with the text it is
// meant to be, in the case format of tools/jit/asm_check.py:
//
//   case <name>
//     text <line>          (one per word; traps as .word data)
//     words <hex> ...
//
// asm_check.py assembles the texts with GNU as and compares the bytes, so
// the records in method_entries.S are checked against what each entry and
// stub should do, word by word. Branches are written relative to the
// word (".+n"), their distances taken from the linked addresses.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "vm/core/interp/jit_policy.h"
#include "vm/core/interp/method_entries.h"

extern "C" {
extern const uint8_t vsMethodAccessorNull[];
extern const uint8_t vsMethodAccessorLongTail[];
}

namespace {

constexpr const char* kTrap = ".word 0xe7f000f0";

struct Case {
  std::string name;
  std::vector<std::string> text;
  const uint8_t* at;  // the linked words
};

std::string line(const char* format, long value) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

void traps(std::vector<std::string>* text, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes / 4; ++i) text->push_back(kTrap);
}

// A record: traps, MOV r0, r0 (the never-compile entry), the body, traps
// to the record's end.
Case record(const char* name, MethodEntryKind kind, const std::vector<std::string>& body) {
  Case c{name, {}, vsMethodEntries + static_cast<uint32_t>(kind) * kMethodEntryRecordBytes};
  traps(&c.text, kMethodNeverCompileOffset);
  c.text.push_back("mov r0, r0");
  c.text.insert(c.text.end(), body.begin(), body.end());
  traps(&c.text, kMethodEntryRecordBytes - 4 * static_cast<uint32_t>(c.text.size()));
  return c;
}

long distance(const void* to, const void* from) {
  return static_cast<long>(reinterpret_cast<intptr_t>(to) - reinterpret_cast<intptr_t>(from));
}

// The address of a record's word i.
const uint8_t* recordWord(MethodEntryKind kind, uint32_t i) {
  return vsMethodEntries + static_cast<uint32_t>(kind) * kMethodEntryRecordBytes + 4 * i;
}

// An accessor's first words: the receiver popped, a null one to the
// common path (word 7 of the record).
std::vector<std::string> accessorHead(MethodEntryKind kind) {
  return {"ldr r12, [r6], #4", "cmp r12, #0",
          line("beq .%+ld", distance(reinterpret_cast<const void*>(&vsMethodAccessorNull), recordWord(kind, 7))),
          line("ldrh r1, [r0, #%ld]", VS_METHOD_ACCESSOR_OFFSET)};
}

std::vector<std::string> accessor(MethodEntryKind kind, const char* load) {
  std::vector<std::string> text = accessorHead(kind);
  for (const char* l : {"r0, [r12, r1]", "mov r2, #1", "bx lr"})
    text.push_back(l[0] == 'r' ? std::string(load) + " " + l : std::string(l));
  return text;
}

}  // namespace

int main() {
  const std::string bridge = line("ldr pc, [r5, #%ld]", VS_GLOBALS_INTERPRETER_BRIDGE);
  std::vector<Case> cases;
  const struct {
    const char* name;
    MethodEntryKind kind;
  } kInterpreted[] = {{"entryGeneral", kEntryGeneral},
                      {"entryNoExtraLocals", kEntryNoExtraLocals},
                      {"entryExtraLocals1", kEntryExtraLocals1},
                      {"entryExtraLocals2", kEntryExtraLocals2},
                      {"entryExtraLocals3", kEntryExtraLocals3},
                      {"entryExtraLocals4", kEntryExtraLocals4}};
  for (const auto& k : kInterpreted) cases.push_back(record(k.name, k.kind, {bridge}));
  cases.push_back(record("accessorByte", kEntryAccessorByte, accessor(kEntryAccessorByte, "ldrsb")));
  cases.push_back(record("accessorShort", kEntryAccessorShort, accessor(kEntryAccessorShort, "ldrsh")));
  cases.push_back(record("accessorChar", kEntryAccessorChar, accessor(kEntryAccessorChar, "ldrh")));
  cases.push_back(record("accessorWord", kEntryAccessorWord, accessor(kEntryAccessorWord, "ldr")));
  std::vector<std::string> longAccessor = accessorHead(kEntryAccessorLong);
  longAccessor.push_back("add r12, r12, r1");
  longAccessor.push_back(line("b .%+ld", distance(reinterpret_cast<const void*>(&vsMethodAccessorLongTail),
                                                  recordWord(kEntryAccessorLong, 10))));
  cases.push_back(record("accessorLong", kEntryAccessorLong, longAccessor));
  cases.push_back(Case{"accessorNull", {"sub r6, r6, #4", bridge}, vsMethodAccessorNull});
  cases.push_back(
      Case{"accessorLongTail", {"ldr r0, [r12]", "ldr r1, [r12, #4]", "mov r2, #2", "bx lr"}, vsMethodAccessorLongTail});
  // The intrinsics and native-direct entries go on through the bridge.
  for (uint32_t kind = static_cast<uint32_t>(kEntryAccessorLong) + 1; kind < kMethodEntryKindCount;
       ++kind)
    cases.push_back(record(vsMethodEntry_name(static_cast<MethodEntryKind>(kind)),
                           static_cast<MethodEntryKind>(kind), {bridge}));

  // The stub area: the lead, the counting stubs, the final stub, the
  // compile-on-call stub, then the final stub's body.
  Case lead{"stubLead", {}, vsMethodStubs};
  traps(&lead.text, kMethodStubBytes);
  cases.push_back(lead);
  for (uint32_t stub = 1; stub <= kMethodCountingStubs; ++stub) {
    Case c{line("countingStub%ld", stub), {}, vsMethodStubs + stub * kMethodStubBytes};
    c.text = {line("ldr r12, [r0, #%ld]", VS_METHOD_ENTRY_WORD), "sub r1, pc, #12", "str r1, [r12]", bridge};
    traps(&c.text, 4);
    cases.push_back(c);
  }
  const uint8_t* finalStub = vsMethodStubs + kMethodStubFinal * kMethodStubBytes;
  const uint8_t* finalBody = vsMethodStubs + (kMethodStubCompileOnCall + 1) * kMethodStubBytes;
  Case final{"finalStub", {line("b .%+ld", distance(finalBody, finalStub))}, finalStub};
  traps(&final.text, kMethodStubBytes - 4);
  cases.push_back(final);
  Case onCall{"compileOnCallStub", {}, vsMethodStubs + kMethodStubCompileOnCall * kMethodStubBytes};
  onCall.text = {line("ldr r1, [r5, #%ld]", VS_GLOBALS_YIELD_WORD), "orr r1, r1, #1",
                 line("str r1, [r5, #%ld]", VS_GLOBALS_YIELD_WORD), bridge};
  traps(&onCall.text, 4);
  cases.push_back(onCall);
  const void* decision = reinterpret_cast<const void*>(&jitPolicy_stubDecision);
  Case body{"finalStubBody",
            {line("str r0, [r5, #%ld]", VS_GLOBALS_STUB_DECISION_METHOD), "push {r0, lr}",
             line("bl .%+ld", distance(decision, finalBody + 8)), "pop {r0, lr}",
             line("ldr r1, [r5, #%ld]", VS_GLOBALS_STUB_DECISION_RESULT), "cmp r1, #0",
             line("ldrne r1, [r5, #%ld]", VS_GLOBALS_YIELD_WORD), "orrne r1, r1, #1",
             line("strne r1, [r5, #%ld]", VS_GLOBALS_YIELD_WORD), bridge},
            finalBody};
  cases.push_back(body);

  for (const Case& c : cases) {
    std::printf("case %s\n", c.name.c_str());
    for (const std::string& t : c.text) std::printf("  text %s\n", t.c_str());
    std::printf("  words");
    for (size_t i = 0; i < c.text.size(); ++i) {
      uint32_t word = 0;
      __builtin_memcpy(&word, c.at + 4 * i, 4);
      std::printf(" %08" PRIx32, word);
    }
    std::printf("\n");
  }
  return 0;
}
