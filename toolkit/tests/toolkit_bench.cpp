// The toolkit under load, over the fixture's toolkit:
// - the native text editor: an editor open on a box the size of the
//   screen's body takes 512 characters one click at a time (keys 2 and 3
//   in turn, so that each click inserts, and each redraws the area), then
//   the cursor walks back up line by line to the first;
// - an implicit list of the body's size, active, gets 1,000 rows appended
//   one by one (each insert lays every row out: the rows' height cache
//   keeps that small), then the cursor walks down through them all.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "ce/substrate/low_thread.h"
#include "toolkit/implicit_list.h"
#include "toolkit/item_list.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/text_box.h"
#include "toolkit/text_editor.h"

namespace {

constexpr int32_t kCharacters = kJoeTextEditorLimit;
constexpr int32_t kRows = 1000;
constexpr int32_t kBodyWidth = 240, kBodyHeight = 274;

// The fixture's toolkit outside a test run.
class EditorRig : public ToolkitFixture {
 public:
  void TestBody() override {}
  void start() { SetUp(); }
  void stop() { TearDown(); }

  // A body-sized box with the editor open on it.
  static int32_t openBox() {
    const int32_t b = joeTextBox_create(0);
    joeComponent_setSize(b, kBodyWidth, kBodyHeight);
    takeEvents();
    joeComponent_setState(b, kJoeStateActive);
    for (const toolkit_test::PostedEvent& e : takeEvents()) {
      if (e.code == kJoeEventCall) runDeferred(e);
    }
    return b;
  }
  using ToolkitFixture::click;
  using ToolkitFixture::takeEvents;

  // An active implicit list of the body's size (as a List shows it).
  static int32_t openList() {
    const int32_t list = joeImplicitList_create(1);
    joeComponent_setSize(list, kBodyWidth, kBodyHeight);
    joeComponent_setActivateOnFocus(list, 1);
    joeComponent_setState(list, kJoeStateFocused);
    return list;
  }
};

int32_t cursor() {
  JoeTextEditorView view;
  JoeTextEditor_getView(&view);
  return view.cursor;
}

void typeAndWalkBack(benchmark::State& state) {
  EditorRig rig;
  rig.start();
  int32_t lines = 0;
  for (auto _ : state) {
    const int32_t box = EditorRig::openBox();
    if (JoeTextEditor_activeComponent() != box) {
      state.SkipWithError("the editor did not open");
      break;
    }
    for (int32_t i = 0; i < kCharacters; ++i) EditorRig::click(box, 2 + i % 2);
    // Up until the cursor stands on the first line.
    lines = 0;
    for (int32_t previous = -1; cursor() != previous; ++lines) {
      previous = cursor();
      EditorRig::click(box, kJoeKeyUp);
    }
    joeTextBox_destroy(box);
    EditorRig::takeEvents();
  }
  state.counters["up_clicks"] = lines;
  rig.stop();
}
BENCHMARK(typeAndWalkBack)->Unit(benchmark::kMillisecond);

void appendAndWalkDown(benchmark::State& state) {
  EditorRig rig;
  rig.start();
  static const uint16_t kText[] = {'R', 'o', 'w', ' ', 'o', 'f', ' ', 't', 'h', 'e', ' ', 'l', 'i', 's', 't'};
  constexpr int32_t kTextLength = sizeof kText / sizeof kText[0];
  for (auto _ : state) {
    const int32_t list = EditorRig::openList();
    if (joeComponent_getState(list) != kJoeStateActive) {
      state.SkipWithError("the list is not active");
      break;
    }
    for (int32_t i = 0; i < kRows; ++i) {
      if (joeItemList_insert(list, i) != 0 || joeItemList_setItemText(list, i, kText, kTextLength) != 0) {
        state.SkipWithError("a row was refused");
        break;
      }
    }
    for (int32_t i = 1; i < kRows; ++i) EditorRig::click(list, kJoeKeyDown);
    if (joeItemList_isChecked(list, kRows - 1) == 0)
      state.SkipWithError("the cursor did not reach the last row");
    joeImplicitList_destroy(list);
    EditorRig::takeEvents();
  }
  state.counters["rows"] = kRows;
  rig.stop();
}
BENCHMARK(appendAndWalkDown)->Unit(benchmark::kMillisecond);

constexpr size_t kStackBytes = size_t{32} << 20;

// The fixture's locals go to VM code as words: the benchmarks run on a
// stack below 4 GiB, as the tests do.
void* runAll(void*) {
  benchmark::RunSpecifiedBenchmarks();
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  LowThread t;
  if (!vsLowThread_start(&t, runAll, nullptr, kStackBytes)) {
    std::fprintf(stderr, "cannot start the low-stack thread\n");
    return 2;
  }
  vsLowThread_join(&t, nullptr);
  benchmark::Shutdown();
  return 0;
}
