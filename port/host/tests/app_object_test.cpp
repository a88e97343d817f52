/*
 * Tests CAppObject's lifecycle and its list of window-creation records. Init sets both the module
 * instance and the resource instance, and Term clears both. AddCreateWndData and
 * ExtractCreateWndData hand back objects per thread, latest first. The fixture calls Init before
 * each test and Term after it, so every test starts with an empty list. Two tests use threads: one
 * orders its steps with promises, and one lets four threads add and take records at once for many
 * rounds.
 */
#include "port/host/app_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

// These handles are only stored and compared, never used as modules, so any distinct non-null
// value serves.
HINSTANCE fakeInstance(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

class AppObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(app.Init(fakeInstance(0x10000)), S_OK); }
  void TearDown() override { app.Term(); }
  CAppObject app;
};

TEST_F(AppObjectTest, InitSetsTheInstanceAndTheResourceHandleTermClearsThem) {
  EXPECT_EQ(app.version(), 0x0300u);
  EXPECT_TRUE(app.initialised());
  EXPECT_EQ(app.moduleInstance(), fakeInstance(0x10000));
  EXPECT_EQ(app.resourceInstance(), fakeInstance(0x10000));

  // A language library takes over the resource lookups only.
  app.setResourceInstance(fakeInstance(0x20000));
  EXPECT_EQ(app.resourceInstance(), fakeInstance(0x20000));
  EXPECT_EQ(app.moduleInstance(), fakeInstance(0x10000));

  app.Term();
  EXPECT_FALSE(app.initialised());
  EXPECT_EQ(app.moduleInstance(), nullptr);
  EXPECT_EQ(app.resourceInstance(), nullptr);
  app.Term();  // a second Term does nothing

  // Init again starts with an empty list.
  ASSERT_EQ(app.Init(fakeInstance(0x30000)), S_OK);
  EXPECT_EQ(app.resourceInstance(), fakeInstance(0x30000));
  EXPECT_EQ(app.ExtractCreateWndData(), nullptr);
}

TEST_F(AppObjectTest, ACreationNestedOnOneThreadIsTakenLatestFirst) {
  int outer = 0;
  int inner = 0;
  CreateWndData outerData;
  CreateWndData innerData;
  EXPECT_EQ(app.ExtractCreateWndData(), nullptr);
  app.AddCreateWndData(&outerData, &outer);
  app.AddCreateWndData(&innerData, &inner);
  // Extract returns the object pointer given with the record, not the CreateWndData itself.
  EXPECT_EQ(app.ExtractCreateWndData(), &inner);
  EXPECT_EQ(app.ExtractCreateWndData(), &outer);
  EXPECT_EQ(app.ExtractCreateWndData(), nullptr);
}

TEST_F(AppObjectTest, EachThreadTakesOnlyTheRecordItEntered) {
  int mine = 0;
  int theirs = 0;
  CreateWndData mineData;
  CreateWndData theirsData;
  app.AddCreateWndData(&mineData, &mine);
  std::promise<void> entered;
  std::promise<void> mineTaken;
  void* taken = nullptr;
  // takenAgain starts non-null, so finding null afterwards proves the second extract ran and found
  // nothing.
  void* takenAgain = &taken;
  std::thread other([&] {
    // This record lies in front of the first thread's one.
    app.AddCreateWndData(&theirsData, &theirs);
    entered.set_value();
    // The other thread extracts only after the main thread has taken its record, so the order of
    // the checks is fixed.
    mineTaken.get_future().wait();
    taken = app.ExtractCreateWndData();
    takenAgain = app.ExtractCreateWndData();
  });
  entered.get_future().wait();
  // The main thread gets its own record even though the other thread's record was added after it.
  EXPECT_EQ(app.ExtractCreateWndData(), &mine);
  EXPECT_EQ(app.ExtractCreateWndData(), nullptr);
  mineTaken.set_value();
  other.join();
  EXPECT_EQ(taken, &theirs);
  EXPECT_EQ(takenAgain, nullptr);
}

TEST_F(AppObjectTest, ThreadsCreatingAtOnceEachGetTheirOwnObjects) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      int objects[2] = {};
      CreateWndData data[2];
      for (int round = 0; round < kRounds; ++round) {
        app.AddCreateWndData(&data[0], &objects[0]);
        app.AddCreateWndData(&data[1], &objects[1]);
        // Each thread expects its own two objects back in reverse order every round; a record
        // taken by the wrong thread or in the wrong order counts in wrong.
        if (app.ExtractCreateWndData() != &objects[1]) ++wrong;
        if (app.ExtractCreateWndData() != &objects[0]) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // Every thread takes back as many records as it added, so the shared list ends empty.
  EXPECT_EQ(app.ExtractCreateWndData(), nullptr);
}

}  // namespace
