// The relocation stream: what the writer writes the reader gives back
// (random scripts with the extreme deltas, indexes and texts), the exact
// units of bridged gaps and comments, the reference walk of the collector,
// the end offset and the bytecode-index search.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/heap_fixture.h"
#include "vm/compiler/arm_assembler.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/handles.h"

namespace {

// One written entry: kind 1, 2 (with bci) or 5 (with text).
struct Entry {
  Entry(uint32_t k, int32_t p, uint32_t b = 0, std::string t = {})
      : kind(k), pc(p), bci(b), text(std::move(t)) {}
  uint32_t kind;
  int32_t pc;
  uint32_t bci;
  std::string text;
  bool operator==(const Entry& o) const {
    return kind == o.kind && pc == o.pc && bci == o.bci && text == o.text;
  }
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{kind " << e.kind << " pc " << e.pc << " bci " << e.bci << " text '" << e.text << "'}";
}

// A code object with an assembler (whose writer writes the stream). It
// lives on the test's (low) stack: its handles are VM words.
struct Stream {
  Stream() { vsHandle_push(&code, 0); }
  ~Stream() {
    if (opened) armAsm_fin(&a);
    vsHandle_close(&code);
  }
  // A fresh block of n bytes with an assembler on it.
  void open(uint32_t bytes) {
    if (opened) armAsm_fin(&a);
    code.object = 0;  // the old block is garbage: no collection scans its stream
    code.object = vsJavaHeap_newCompiledCode(bytes);
    ASSERT_NE(code.object, 0u);
    n = bytes;
    armAsm_init(&a, &code.object, n);
    opened = true;
  }
  void write(const Entry& e) {
    if (e.kind == kJitRelocBci)
      jitReloc_writeBci(&a.reloc, e.pc, e.bci);
    else if (e.kind == kJitRelocComment)
      jitReloc_writeComment(&a.reloc, e.text.data(), static_cast<uint32_t>(e.text.size()), e.pc);
    else
      jitReloc_write(&a.reloc, e.kind, e.pc);
  }
  // Every entry the reader meets, empty comments (the bridges) left out.
  std::vector<Entry> read() const {
    std::vector<Entry> out;
    JitRelocReader r;
    for (jitReloc_init(&r, &code.object); !jitReloc_atEnd(&r); jitReloc_next(&r)) {
      Entry e{jitReloc_kind(&r), r.pc};
      if (e.kind == kJitRelocBci) e.bci = jitReloc_bciAt(&r);
      if (e.kind == kJitRelocComment) {
        const uint8_t* base = vsRef_as<uint8_t>(code.object);
        const uint32_t count = base[r.readPos - 2] | base[r.readPos - 1] << 8;
        if (count == 0) continue;
        for (uint32_t i = 0; i < count; ++i)
          e.text += static_cast<char>(base[r.readPos - 4 - 2 * static_cast<int32_t>(i)]);
      }
      out.push_back(e);
    }
    return out;
  }
  // The units below the top of the block, first entry first.
  std::vector<uint16_t> units(uint32_t count) const {
    std::vector<uint16_t> out;
    const uint8_t* top = vsRef_as<uint8_t>(code.object) + kCompiledCodeHeadBytes + n;
    for (int32_t i = 1; i <= static_cast<int32_t>(count); ++i)
      out.push_back(static_cast<uint16_t>(top[-2 * i] | top[-2 * i + 1] << 8));
    return out;
  }

  VmHandle code;
  ArmAssembler a;
  uint32_t n = 0;
  bool opened = false;
};

using RelocTest = HeapTest;

TEST_F(RelocTest, RandomScriptsComeBackUnchanged) {
  Stream s;
  std::mt19937 random(11);
  const int32_t deltas[] = {0, 1, 4, 4095, 4096, 8191, 8192, 12000};
  for (int script = 0; script < 200; ++script) {
    s.open(60000);
    std::vector<Entry> entries;
    int32_t pc = 0;
    const int count = static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) {
      pc += random() % 2 == 0 ? deltas[random() % 8] : static_cast<int32_t>(random() % 200);
      Entry e{std::vector<uint32_t>{1, 2, 5}[random() % 3], pc};
      if (e.kind == kJitRelocBci)
        e.bci = std::vector<uint32_t>{0, 65535, 17, static_cast<uint32_t>(random() % 65536)}[random() % 4];
      if (e.kind == kJitRelocComment) {
        const uint32_t length = random() % 6;
        for (uint32_t k = 0; k < length; ++k)
          e.text += static_cast<char>(random() % 2 == 0 ? 'a' + k : 0x80 + k);
        if (e.text.empty()) e.kind = kJitRelocBci;  // an empty comment reads as a bridge
      }
      // A reference names an aligned word of the code, below the stream.
      if (e.kind == kJitRelocReference && (pc % 4 != 0 || pc + 4 > 40000)) e.kind = kJitRelocBci;
      s.write(e);
      entries.push_back(e);
    }
    jitReloc_writeEnd(&s.a.reloc);
    ASSERT_GT(armAsm_freeSpace(&s.a), 10) << "script " << script;
    EXPECT_EQ(s.read(), entries) << "script " << script;
    // The end unit is the last one written.
    const int32_t end = s.a.reloc.writePos + 2 - static_cast<int32_t>(kCompiledCodeHeadBytes);
    EXPECT_EQ(jitReloc_streamEnd(s.code.object), end) << "script " << script;
    for (const Entry& e : entries) {
      if (e.kind != kJitRelocBci) continue;
      int32_t first = -1;
      for (const Entry& f : entries)
        if (f.kind == kJitRelocBci && f.bci == e.bci) {
          first = f.pc;
          break;
        }
      EXPECT_EQ(jitReloc_findBci(s.code.object, e.bci), first) << "script " << script << " bci " << e.bci;
    }
  }
}

TEST_F(RelocTest, GapsAndCommentsHaveTheirExactUnits) {
  Stream s;
  struct Case {
    const char* name;
    std::vector<Entry> script;
    std::vector<uint16_t> units;
  };
  const Case cases[] = {
      {"4095 apart: no bridge", {{1, 0}, {1, 4095}}, {0x1000, 0x1FFF, 0}},
      {"4096 apart: one empty comment", {{1, 0}, {1, 4096}}, {0x1000, 0x5FFF, 0, 0x1001, 0}},
      {"8191 from the start", {{2, 8191, 9}}, {0x5FFF, 0, 0x5FFF, 0, 0x2001, 9, 0}},
      {"comment abc", {{5, 8, 0, "abc"}}, {0x5008, 3, 0x61, 0x62, 0x63, 0}},
      {"bytes of 0x80 and above are signed", {{5, 0, 0, "\x80\xff"}}, {0x5000, 2, 0xFF80, 0xFFFF, 0}},
      {"bci 65535", {{2, 4, 65535}}, {0x2004, 0xFFFF, 0}},
  };
  for (const Case& c : cases) {
    s.open(256);
    for (const Entry& e : c.script) s.write(e);
    jitReloc_writeEnd(&s.a.reloc);
    EXPECT_EQ(s.units(static_cast<uint32_t>(c.units.size())), c.units) << c.name;
  }
}

TEST_F(RelocTest, AStreamOfOnlyTheEndUnit) {
  Stream s;
  s.open(40);
  jitReloc_writeEnd(&s.a.reloc);
  JitRelocReader r;
  jitReloc_init(&r, &s.code.object);
  EXPECT_TRUE(jitReloc_atEnd(&r));
  EXPECT_EQ(jitReloc_streamEnd(s.code.object), 38);
  EXPECT_EQ(jitReloc_findBci(s.code.object, 0), -1);
}

void collect(VmWord* slot, void* context) { static_cast<std::vector<VmWord*>*>(context)->push_back(slot); }

TEST_F(RelocTest, TheReferenceWalkVisitsTheWordsOfKindOneOnly) {
  Stream s;
  s.open(64);
  jitReloc_write(&s.a.reloc, kJitRelocReference, 0);
  jitReloc_writeBci(&s.a.reloc, 4, 1);
  jitReloc_write(&s.a.reloc, kJitRelocReference, 8);
  jitReloc_writeComment(&s.a.reloc, "x", 1, 8);
  jitReloc_write(&s.a.reloc, kJitRelocReference, 12);
  jitReloc_writeEnd(&s.a.reloc);
  std::vector<VmWord*> visited;
  jitReloc_forEachReference(s.code.object, collect, &visited);
  VmWord* code = vsRef_as<VmWord>(s.code.object + kCompiledCodeHeadBytes);
  EXPECT_EQ(visited, (std::vector<VmWord*>{code, code + 2, code + 3}));
  // No contents: no stream, nothing visited.
  s.code.object = vsJavaHeap_newCompiledCode(0);
  visited.clear();
  jitReloc_forEachReference(s.code.object, collect, &visited);
  EXPECT_TRUE(visited.empty());
}

// Streams that run into the code start end there: a comment's count or a
// delta pointing below it reads nothing outside the block.
TEST_F(RelocTest, AHostileStreamEndsAtTheCodeStart) {
  Stream s;
  struct Case {
    const char* name;
    std::vector<uint16_t> units;  // from the top down
  };
  const Case cases[] = {
      {"comment count past the start", {0x5000, 0xFFFF}},
      {"bci entry without its index", {0x2000}},
      {"no end unit", {0x1000, 0x1000, 0x1000, 0x1000}},
      {"kinds 3, 4, 6 and 7 as one unit", {0x3001, 0x4001, 0x6001, 0x7001}},
  };
  for (const Case& c : cases) {
    const uint32_t n = static_cast<uint32_t>(2 * c.units.size());
    s.code.object = vsJavaHeap_newCompiledCode(n);
    uint8_t* top = vsRef_as<uint8_t>(s.code.object) + kCompiledCodeHeadBytes + n;
    for (size_t i = 0; i < c.units.size(); ++i) {
      top[-2 * static_cast<int>(i) - 2] = static_cast<uint8_t>(c.units[i]);
      top[-2 * static_cast<int>(i) - 1] = static_cast<uint8_t>(c.units[i] >> 8);
    }
    EXPECT_EQ(jitReloc_streamEnd(s.code.object), -1) << c.name;
    EXPECT_EQ(jitReloc_findBci(s.code.object, 0), -1) << c.name;
  }
}

}  // namespace
