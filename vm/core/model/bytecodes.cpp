// Lengths and names of the bytecode table (see bytecodes.h).
#include "vm/core/model/bytecodes.h"

#include "vm/core/model/method_access.h"

namespace {

// One row per opcode, built from VS_BYTECODE_TABLE without its enum name and handler columns; the
// array is indexed by opcode, so a row's position must equal its code.
struct Row {
  uint8_t code;
  // Length in bytes with the opcode byte included; 0 marks tableswitch, lookupswitch and wide,
  // whose length depends on their operands, and 255 an opcode that may not occur.
  uint8_t normal;
  // Length of the whole instruction after wide, wide byte included: iload is 4 (wide, iload, two
  // index bytes) and iinc 6 (adding a two-byte constant).
  uint8_t wide;
  const char* name;
};

// A row left out of the table would be zero-filled here, with code 0 and a null name;
// rowsInCodeOrder turns that gap into a compile error.
constexpr Row kRows[256] = {
#define VS_BYTECODE_ROW(id, name, code, length, wide, handler) {code, length, wide, name},
    VS_BYTECODE_TABLE(VS_BYTECODE_ROW)
#undef VS_BYTECODE_ROW
};

// Row op must carry code op for all 256 indexes, which catches a skipped, doubled or misplaced
// row.
constexpr bool rowsInCodeOrder() {
  for (int op = 0; op < 256; ++op) {
    if (kRows[op].code != op) return false;
  }
  return true;
}

static_assert(rowsInCodeOrder(), "the bytecode table lists codes 0 to 255 once each, in order");
static_assert(kRows[0].normal == 1 && kRows[177].normal == 1 && kRows[191].normal == 1);
static_assert(kRows[132].wide == 6 && kRows[21].wide == 4 && kRows[167].wide == 255);
// tableswitch, wide and lookupswitch have no fixed length, so vsBytecodes_lengthAt passes them on
// to vsBytecodes_switchLength.
static_assert(kRows[170].normal == 0 && kRows[196].normal == 0 && kRows[171].normal == 0);
// A fused load or push is as long as the load or push it stands for, and
// has no wide form.
static_assert(kRows[kOpAloadGetfield].normal == kRows[kOpAload].normal &&
              kRows[kOpIloadArrayLoad].normal == kRows[kOpIload].normal &&
              kRows[kOpIloadLengthBranch].normal == kRows[kOpIload].normal &&
              kRows[kOpDloadArith].normal == kRows[kOpDload].normal &&
              kRows[kOpIloadCompareBranch].normal == kRows[kOpIload].normal &&
              kRows[kOpIloadOffsetArrayLoad].normal == kRows[kOpIload].normal &&
              kRows[kOpIloadIntArith].normal == kRows[kOpIload].normal &&
              kRows[kOpBipushIntArith].normal == kRows[kOpBipush].normal &&
              kRows[kOpSipushIntArith].normal == kRows[kOpSipush].normal &&
              kRows[kOpAloadDaloadUpdate].normal == kRows[kOpAload].normal);
static_assert(kRows[kOpAloadGetfield].wide == 255 && kRows[kOpIloadArrayLoad].wide == 255 &&
              kRows[kOpIloadLengthBranch].wide == 255 && kRows[kOpDloadArith].wide == 255 &&
              kRows[kOpIloadCompareBranch].wide == 255 && kRows[kOpIloadOffsetArrayLoad].wide == 255 &&
              kRows[kOpIloadIntArith].wide == 255 && kRows[kOpBipushIntArith].wide == 255 &&
              kRows[kOpSipushIntArith].wide == 255 && kRows[kOpAloadDaloadUpdate].wide == 255);
static_assert(kRows[200].normal == 5 && kRows[201].normal == 255 && kRows[251].wide == 4);

}  // namespace

uint8_t vsBytecodes_tableLength(uint8_t opcode) { return kRows[opcode].normal; }

uint8_t vsBytecodes_wideLength(uint8_t opcode) { return kRows[opcode].wide; }

const char* vsBytecodes_name(uint8_t opcode) { return kRows[opcode].name; }

// A 255 from the table is returned unchanged as an error marker, while 0 defers to
// vsBytecodes_switchLength.
int32_t vsBytecodes_lengthAt(const VmRef* method, uint32_t bci) {
  const uint8_t opcode = vsMethod_codeByteAt(vsRef_as<MethodRecord>(*method), bci);
  const uint8_t length = kRows[opcode].normal;
  if (length != 0) return length;
  return vsBytecodes_switchLength(method, bci, opcode);
}

int32_t vsBytecodes_switchLength(const VmRef* method, uint32_t bci, uint8_t opcode) {
  const MethodRecord* m = vsRef_as<MethodRecord>(*method);
  const int64_t codeLength = m->codeLength;
  // p is the first multiple of 4 after the opcode byte, where the operand words start; bci 4, 5 or
  // 7 all give p = 8, leaving 3 to 0 padding bytes.
  const uint32_t p = (bci + 4) & ~uint32_t{3};
  int64_t length;
  switch (opcode) {
    case kOpTableswitch: {
      if (p + 12 > codeLength) return 0;
      const int64_t low = vsMethod_codeIntAt(m, p + 4);
      const int64_t high = vsMethod_codeIntAt(m, p + 8);
      // Header of 12 bytes plus one 4-byte offset per value from low to high: bci 5, low 0, high 2
      // gives 3 + 12 + 12 = 27.
      length = (p - bci) + 12 + 4 * (high - low + 1);
      break;
    }
    case kOpLookupswitch: {
      if (p + 8 > codeLength) return 0;
      const int64_t pairs = vsMethod_codeIntAt(m, p + 4);
      // Header of 8 bytes plus 8 per match-offset pair: bci 5 with 2 pairs gives 3 + 8 * 3 = 27.
      length = (p - bci) + 8 * (pairs + 1);
      break;
    }
    case kOpWide:
      if (bci + 1 >= codeLength) return 0;
      // Wide iinc gives 6, wide iload 4, and any opcode without a wide form gives 255.
      return kRows[vsMethod_codeByteAt(m, bci + 1)].wide;
    default:
      return 0;
  }
  // A pair count of -1 gives (p - bci) + 0, shorter than the header; that, or an end past
  // codeLength, returns 0.
  if (length < (p - bci) + 8 || bci + length > codeLength) return 0;
  return static_cast<int32_t>(length);
}
