// The native text editor under load, over the fixture's toolkit: an editor
// open on a box the size of the screen's body takes 512 characters one
// click at a time (keys 2 and 3 in turn, so that each click inserts, and
// each redraws the area), then the cursor walks back up line by line to
// the first.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "ce/substrate/low_thread.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/text_box.h"
#include "toolkit/text_editor.h"

namespace {

constexpr int32_t kCharacters = kJoeTextEditorLimit;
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
