// The module registry: start order, stops after failures, the state words,
// and the calls through the VM's service table.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/tests/toolkit_fixture.h"

namespace modules_test {

// What the recording rows saw, in call order; a failing index of -1 means no row fails.
std::vector<int32_t> gInits;
std::vector<int32_t> gFins;
int32_t gFailInit = -1;
int32_t gFailFin = -1;

// Each init logs its row index and fails with -1 only when it is the chosen row.
template <int32_t I>
int32_t recordInit(int32_t, const char* const*) {
  gInits.push_back(I);
  return I == gFailInit ? -1 : 0;
}
// Each fin logs its index and fails with -2 only when it is the chosen row.
template <int32_t I>
int32_t recordFin() {
  gFins.push_back(I);
  return I == gFailFin ? -2 : 0;
}

// Copies the real rows' two masks and swaps in the recorders, so the registry's state-word
// bookkeeping is the real one while the calls are observed.
template <size_t... I>
std::array<JoeModuleRecord, kJoeModuleRows> recordingRows(std::index_sequence<I...>) {
  return {
      JoeModuleRecord{joeModules_rows[I].mask1, joeModules_rows[I].mask2, &recordInit<I>, &recordFin<I>}...};
}
const std::array<JoeModuleRecord, kJoeModuleRows> kRows =
    recordingRows(std::make_index_sequence<kJoeModuleRows>());

class RegistryTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    ASSERT_EQ(joeModules_finAll(), 0);
    gInits.clear();
    gFins.clear();
    gFailInit = gFailFin = -1;
  }
  // Inclusive at both ends and counts down when from exceeds to: range(29, 0) is 29, 28, ..., 0.
  static std::vector<int32_t> range(int32_t from, int32_t to) {
    std::vector<int32_t> out;
    for (int32_t i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i) out.push_back(i);
    return out;
  }
};

TEST_F(RegistryTest, RowsStartInOrderAndAFailureStopsTheStartedOnesBackwards) {
  ASSERT_EQ(joeModules_initRows(kRows.data(), 0, nullptr, &joeServiceTable_vm), 0);
  EXPECT_EQ(gInits, range(0, 29));
  EXPECT_EQ(joeModules_word1(), kJoeAllMask1 | kJoePlatformStarted);
  EXPECT_EQ(joeModules_word2(), kJoeAllMask2);
  ASSERT_EQ(joeModules_finAll(), 0);
  EXPECT_EQ(gFins, range(29, 0));
  EXPECT_EQ(joeModules_word1(), 0u);
  EXPECT_EQ(joeModules_word2(), 0u);

  for (const int32_t k : {0, 1, 9, 29}) {
    SCOPED_TRACE(k);
    gInits.clear();
    gFins.clear();
    gFailInit = k;
    // The failing row k is called but not stopped, so inits run 0 to k and fins k-1 down to 0;
    // when row 0 fails there is nothing to stop and both words end at 0.
    EXPECT_EQ(joeModules_initRows(kRows.data(), 0, nullptr, &joeServiceTable_vm), -1);
    EXPECT_EQ(gInits, range(0, k));
    // Init-all stopped 0..k-1 itself, last first.
    EXPECT_EQ(gFins, k == 0 ? std::vector<int32_t>{} : range(k - 1, 0));
    EXPECT_EQ(joeModules_word1(), 0u);
    EXPECT_EQ(joeModules_word2(), 0u);
  }
}

TEST_F(RegistryTest, FinAllTwiceCallsNothingTheSecondTimeAndANegativeFinStops) {
  ASSERT_EQ(joeModules_initRows(kRows.data(), 0, nullptr, &joeServiceTable_vm), 0);
  ASSERT_EQ(joeModules_finAll(), 0);
  gFins.clear();
  EXPECT_EQ(joeModules_finAll(), 0);
  EXPECT_TRUE(gFins.empty());

  ASSERT_EQ(joeModules_initRows(kRows.data(), 0, nullptr, &joeServiceTable_vm), 0);
  gFins.clear();
  gFailFin = 9;
  // Fins run from row 29 down to the failing row 9 and stop there, returning its -2.
  EXPECT_EQ(joeModules_finAll(), -2);
  EXPECT_EQ(gFins, range(29, 9));
  // Row 9 and those below keep their bits; the platform bit is gone.
  uint32_t below = 0;
  for (int32_t i = 0; i <= 9; ++i) below |= kRows[i].mask2;
  EXPECT_EQ(joeModules_word2(), below);
  EXPECT_EQ(joeModules_word1(), 0u);
  gFailFin = -1;
  // A second finAll after the failed one stops the rows left and clears the second word.
  EXPECT_EQ(joeModules_finAll(), 0);
  EXPECT_EQ(joeModules_word2(), 0u);
}

TEST_F(ToolkitFixture, AFullStartSetsEveryMaskAndTracesJgurInitOnce) {
  EXPECT_EQ(joeModules_word1(), 0x10000008u);
  EXPECT_EQ(joeModules_word2(), 0x7FFFF9FFu);
  ASSERT_EQ(joeModules_finAll(), 0);
  // Standard output and error are captured together, so the restart must print exactly one trace
  // line between them.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_EQ(joeModules_initAll(0, nullptr, &joeServiceTable_vm), 0);
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "JgurInit\n");
  // The recording listener is installed again after the restart.
  joeEvent_setListener(&toolkit_test::recordEvent);
}

TEST_F(ToolkitFixture, InitAllWhenStartedIsAStateError) {
  // Starting while already started is refused with toolkit error 5.
  EXPECT_TOOLKIT_ERROR(joeModules_initAll(0, nullptr, &joeServiceTable_vm), 5);
}

}  // namespace modules_test
