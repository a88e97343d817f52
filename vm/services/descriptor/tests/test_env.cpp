// Test support of the descriptor service (see test_env.h).
#include "vm/services/descriptor/tests/test_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "ce/substrate/low_memory.h"
#include "vm/services/descriptor/descriptor_env.h"

namespace {

// Number of blocks granted by allocate and not yet returned through release; the destructor
// expects it to be back at zero.
int32_t gLive = 0;
// Allocation budget: -1 means no limit, 0 refuses every request, and a positive value is spent one
// per attempt that passes the byte check, even if vsLow_alloc then fails.
int32_t gAllowed = -1;
// Absolute ceiling on gLiveBytes, or -1 for none; allowBytes turns its relative argument into this
// absolute value.
int64_t gByteLimit = -1;
int64_t gLiveBytes = 0;
uint32_t gLargest = 0;
std::unordered_map<void*, uint32_t> gSizes;

// Records the size as largest before any refusal, so largestRequest also reports refused requests.
// Example: with a ceiling of 100, 60 bytes live and a request of 50, 60 + 50 = 110 exceeds 100, so
// null is returned and no budget is spent.
void* allocate(uint32_t size, OamsHandle) {
  if (size > gLargest) gLargest = size;
  if (gAllowed == 0) return nullptr;
  if (gByteLimit >= 0 && gLiveBytes + size > gByteLimit) return nullptr;
  if (gAllowed > 0) --gAllowed;
  void* block = vsLow_alloc(size);
  if (block != nullptr) {
    ++gLive;
    gLiveBytes += size;
    gSizes[block] = size;
  }
  return block;
}

void release(void* block, OamsHandle) {
  --gLive;
  gLiveBytes -= gSizes[block];
  gSizes.erase(block);
  vsLow_free(block);
}

}  // namespace

// The counters are file-wide statics, so each environment resets them before creating its own
// environment.
TestEnv::TestEnv() {
  gLive = 0;
  gAllowed = -1;
  gByteLimit = -1;
  gLiveBytes = 0;
  gLargest = 0;
  gSizes.clear();
  int32_t error = 1;
  handle_ = vsDescriptor_createEnv(allocate, release, &error);
  EXPECT_EQ(error, kOamsOk);
  EXPECT_NE(handle_, kOamsInvalidHandle);
}

TestEnv::~TestEnv() {
  // The limits are lifted first so that anything finalizing still allocates is not refused, and
  // the live count is checked only afterwards.
  gAllowed = -1;
  gByteLimit = -1;
  EXPECT_EQ(OamsEnvFinalize(handle_), kOamsOk);
  EXPECT_EQ(gLive, 0) << "blocks of the environment still allocated";
}

int32_t TestEnv::live() { return gLive; }

void TestEnv::allowAllocations(int32_t count) { gAllowed = count; }

// Example: with 200 bytes live, allowBytes(50) sets the ceiling to 250; a later release lowers
// gLiveBytes and so frees room under the same ceiling.
void TestEnv::allowBytes(int64_t bytes) { gByteLimit = bytes < 0 ? -1 : gLiveBytes + bytes; }

uint32_t TestEnv::largestRequest() { return gLargest; }

LowCopy::LowCopy(const std::string& bytes) : size_(static_cast<int32_t>(bytes.size())) {
  data_ = static_cast<uint8_t*>(vsLow_alloc(bytes.size() + 1));
  std::memcpy(data_, bytes.data(), bytes.size());
}

LowCopy::LowCopy(const std::vector<uint8_t>& bytes) : size_(static_cast<int32_t>(bytes.size())) {
  data_ = static_cast<uint8_t*>(vsLow_alloc(bytes.size() + 1));
  // The copy is skipped for an empty vector, whose data() may be null; the block still has one
  // byte, so data_ is a real allocation.
  if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
}

LowCopy::~LowCopy() { vsLow_free(data_); }

std::vector<uint8_t> readTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  // An unopened stream yields no characters, so a missing file gives an empty vector after the
  // failed expectation.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
