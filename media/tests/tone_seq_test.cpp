// The tone-sequence parser: acceptance table, events with blocks, repeats
// and volumes, seeks, and the expansion bound.
#include "media/tone_seq.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ce/substrate/low_memory.h"

namespace tone_seq_test {

namespace {

// Allocations not yet freed, counted through lAlloc and lFree; each test must end at zero.
int gBlocks = 0;
void* lAlloc(int32_t size) {
  ++gBlocks;
  return vsLow_alloc(static_cast<size_t>(size));
}
void lFree(void* p) {
  --gBlocks;
  vsLow_free(p);
}

using Bytes = std::vector<uint8_t>;

struct Event {
  int32_t note, ticks, volume;
  bool operator==(const Event& o) const { return note == o.note && ticks == o.ticks && volume == o.volume; }
};
std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << "{" << e.note << ", " << e.ticks << ", " << e.volume << "}";
}

class ToneSeqTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the global run state, so a previous test's parser list does not leak in.
    vsToneSeqRun = {};
    gBlocks = 0;
  }
  void TearDown() override {
    // Parsers are closed before the bytes they point into are freed.
    for (ToneSeqParser* p : open_) toneSeq_close(p);
    for (uint8_t* d : data_) vsLow_free(d);
    EXPECT_EQ(gBlocks, 0) << "every record returned";
    EXPECT_FALSE(vsToneSeqRun.parsers);
  }
  // Opens a copy of the bytes in low memory (the parser keeps the pointer).
  ToneSeqParser* open(const Bytes& bytes, int32_t tickUnit = 2000) {
    auto* copy = static_cast<uint8_t*>(vsLow_alloc(bytes.size() + 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    data_.push_back(copy);
    ToneSeqParser* p = toneSeq_open(copy, static_cast<int32_t>(bytes.size()), tickUnit, lAlloc, lFree);
    // Only accepted parsers are tracked, so TearDown closes nothing twice.
    if (p != nullptr) open_.push_back(p);
    return p;
  }
  void close(ToneSeqParser* p) {
    // Dropping p from open_ first keeps TearDown from closing it again.
    open_.erase(std::find(open_.begin(), open_.end(), p));
    toneSeq_close(p);
  }
  static std::vector<Event> events(ToneSeqParser* p) {
    std::vector<Event> all;
    ToneSeqEvent e;
    while (toneSeq_nextEvent(p, &e) == 1) all.push_back({e.note, e.ticks, e.volume});
    return all;
  }

  std::vector<ToneSeqParser*> open_;
  std::vector<uint8_t*> data_;
};

constexpr uint8_t V = 0xFE, TEMPO = 0xFD, RES = 0xFC, BS = 0xFB, BE = 0xFA, PLAY = 0xF9, VOL = 0xF8,
                  REP = 0xF7, SIL = 0xFF;

TEST_F(ToneSeqTest, AcceptanceTable) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool accepted;
  } cases[] = {
      {"one note", {V, 1, 60, 16}, true},
      {"version only", {V, 1}, false},
      {"version 2", {V, 2, 60, 16}, false},
      {"no events after the header", {V, 1, TEMPO, 30}, false},
      {"last event cut", {V, 1, 60, 16, 62}, false},
      {"duration 0", {V, 1, 60, 0}, false},
      {"duration 128", {V, 1, 60, 128}, false},
      {"note 128 is no event", {V, 1, 60, 16, 0x80, 1}, false},
      {"tempo 4", {V, 1, TEMPO, 4, 60, 16}, false},
      {"tempo 127 and resolution 1", {V, 1, TEMPO, 127, RES, 1, 60, 16}, true},
      {"resolution 0", {V, 1, RES, 0, 60, 16}, false},
      {"volume 101", {V, 1, VOL, 101, 60, 16}, false},
      {"repeat 1", {V, 1, REP, 1, 60, 16}, false},
      {"repeat of a volume", {V, 1, REP, 2, VOL, 50}, false},
      {"repeat cut", {V, 1, 60, 1, REP, 2, 60}, false},
      {"block ends with another number", {V, 1, BS, 1, 60, 1, BE, 2, 60, 1}, false},
      {"block defined twice", {V, 1, BS, 1, 60, 1, BE, 1, BS, 1, 61, 1, BE, 1, 60, 1}, false},
      {"block plays itself", {V, 1, BS, 1, PLAY, 1, BE, 1, PLAY, 1}, false},
      {"undefined block played", {V, 1, BS, 1, 60, 1, BE, 1, PLAY, 2}, false},
      {"block without end", {V, 1, BS, 1, 60, 1}, false},
      {"blocks and no main sequence", {V, 1, BS, 1, 60, 1, BE, 1}, false},
      {"block end in the main sequence", {V, 1, 60, 1, BE, 1}, false},
      {"tempo after resolution", {V, 1, RES, 8, TEMPO, 30, 60, 1}, false},
  };
  for (const Case& c : cases) {
    ToneSeqParser* p = open(c.bytes);
    EXPECT_EQ(p != nullptr, c.accepted) << c.name;
    // After each case the block count equals the open parsers: an accepted parser holds one block
    // and a refused one none.
    EXPECT_EQ(gBlocks, static_cast<int>(open_.size())) << c.name << ": a refused sequence leaves nothing";
  }
  EXPECT_EQ(open({V, 1, 60, 16}, 0), nullptr) << "tick unit 0";
  // data_[0] is the first copied sequence; a null allocator makes open fail.
  EXPECT_EQ(toneSeq_open(data_[0], 4, 2000, nullptr, lFree), nullptr);
}

TEST_F(ToneSeqTest, DefaultsGiveTheDocumentedNote) {
  ToneSeqParser* p = open({V, 1, 60, 16});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(toneSeq_getTempo(p), 120);
  // 500,000 µs, the 250 ticks of 2,000 µs that the single event lasts.
  EXPECT_EQ(toneSeq_getDuration(p), 500000);
  EXPECT_EQ(events(p), (std::vector<Event>{{60, 250, 100}}));
  ToneSeqEvent e;
  EXPECT_EQ(toneSeq_nextEvent(p, &e), 0);
  EXPECT_EQ(toneSeq_getTempo(nullptr), -1);
  EXPECT_EQ(toneSeq_getDuration(nullptr), -1);
}

TEST_F(ToneSeqTest, RepeatYieldsItsEventsAndTheLastTakesTheRest) {
  // Unit 31250 µs x 8 = 250000 µs a note: 83 ticks of 3000 µs, and 333 for four.
  ToneSeqParser* p = open({V, 1, REP, 4, 60, 8, SIL, 1}, 3000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(events(p),
            (std::vector<Event>{{60, 83, 100}, {60, 83, 100}, {60, 83, 100}, {60, 84, 100}, {-1, 10, 0}}));
  toneSeq_rewind(p);
  // After a rewind the repeat starts again, yielding all five events.
  EXPECT_EQ(events(p).size(), 5u) << "a rewind drops a repeat in progress";
}

TEST_F(ToneSeqTest, BlocksVolumesAndTempo) {
  // Block 0 is played by block 1, which the main sequence plays twice.
  ToneSeqParser* p = open({V, 1,  TEMPO, 15, RES, 32,   BS, 0,   70, 2,  BE, 0,   BS, 1,   61, 1,    PLAY,
                           0, 62, 1,     BE, 1,   PLAY, 1,  VOL, 0,  63, 1,  SIL, 1,  VOL, 50, PLAY, 1});
  ASSERT_NE(p, nullptr);
  // 60 bpm, 32 steps a whole note: 125000 µs a step, 62 ticks (of 2000 µs).
  EXPECT_EQ(toneSeq_getTempo(p), 60);
  // Block 1 yields 61, block 0's 70, then 62; volume 0 silences 63, then block 1 plays again at
  // volume 50. The 70 lasts two steps: 250,000 µs is 125 ticks, while 125,000 µs for one step
  // gives 62.
  EXPECT_EQ(events(p), (std::vector<Event>{{61, 62, 100},
                                           {70, 125, 100},
                                           {62, 62, 100},
                                           {63, 62, 0},
                                           {-1, 62, 0},
                                           {61, 62, 50},
                                           {70, 125, 50},
                                           {62, 62, 50}}));
  // Six one-step events and two two-step ones: (372 + 250) × 2,000 = 1,244,000 µs.
  EXPECT_EQ(toneSeq_getDuration(p), (62 * 6 + 125 * 2) * 2000);
}

TEST_F(ToneSeqTest, SeeksMidNoteAndPastTheEnd) {
  ToneSeqParser* p = open({V, 1, 60, 16, 62, 16});  // 250 ticks each
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(toneSeq_seek(p, 100999), 0);  // rounded down to 100000 µs: 50 ticks into the first note
  // The rest of the first note, 250 - 50 = 200 ticks, comes as silence before the second note.
  EXPECT_EQ(events(p), (std::vector<Event>{{-1, 200, 0}, {62, 250, 100}}));
  toneSeq_seek(p, 500000);
  EXPECT_EQ(events(p), (std::vector<Event>{{62, 250, 100}})) << "a seek to an event's start";
  toneSeq_seek(p, 2000000);
  ToneSeqEvent e;
  EXPECT_EQ(toneSeq_nextEvent(p, &e), 0) << "past the duration: at the end";
  toneSeq_seek(p, 0);
  EXPECT_EQ(events(p).size(), 2u);
}

TEST_F(ToneSeqTest, ExpansionBeyondTheBoundIsRefused) {
  // Block k plays block k - 1 twice: 2^k notes.
  auto doubling = [](int levels) {
    Bytes b = {V, 1, RES, 127, BS, 0, 60, 1, BE, 0};
    for (int k = 1; k <= levels; ++k) {
      const uint8_t n = static_cast<uint8_t>(k);
      b.insert(b.end(), {BS, n, PLAY, static_cast<uint8_t>(n - 1), PLAY, static_cast<uint8_t>(n - 1), BE, n});
    }
    b.insert(b.end(), {PLAY, static_cast<uint8_t>(levels)});
    return b;
  };
  // At resolution 127 each note is shorter than the one-second tick, so all 1,024 events last 0
  // ticks and the duration is 0.
  ToneSeqParser* small = open(doubling(10), 1000000);  // 1024 events of 0 ticks
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(toneSeq_getDuration(small), 0);
  EXPECT_EQ(events(small).size(), 1024u);
  EXPECT_EQ(open(doubling(21), 1000000), nullptr) << "2^21 events";
  // Volume changes and block plays count too: 4 x 50^4 of them between two
  // notes are refused, 4 x 50^3 (some 750,000 steps without a note) play.
  auto volumes = [](int levels) {
    // Block 0 sets four volumes; each further level plays the one below 50 times, so the last
    // volume before 61 is 4.
    Bytes b = {V, 1, BS, 0, VOL, 1, VOL, 2, VOL, 3, VOL, 4, BE, 0};
    for (int k = 1; k <= levels; ++k) {
      b.insert(b.end(), {BS, static_cast<uint8_t>(k)});
      for (int i = 0; i < 50; ++i) b.insert(b.end(), {PLAY, static_cast<uint8_t>(k - 1)});
      b.insert(b.end(), {BE, static_cast<uint8_t>(k)});
    }
    b.insert(b.end(), {60, 1, PLAY, static_cast<uint8_t>(levels), 61, 1});
    return b;
  };
  ToneSeqParser* quiet = open(volumes(3));
  ASSERT_NE(quiet, nullptr);
  // A one-step note at the default resolution lasts 31,250 µs, or 15 ticks of 2,000 µs.
  EXPECT_EQ(events(quiet), (std::vector<Event>{{60, 15, 100}, {61, 15, 4}}));
  EXPECT_EQ(open(volumes(4)), nullptr);
  // Refused even though 2^100 does not fit in any 64-bit count.
  EXPECT_EQ(open(doubling(100), 1000000), nullptr) << "2^100 events";
}

TEST_F(ToneSeqTest, OpenParsersFormTheRunsList) {
  ToneSeqParser* a = open({V, 1, 60, 1});
  ToneSeqParser* b = open({V, 1, 61, 1});
  ToneSeqParser* c = open({V, 1, 62, 1});
  // New parsers are added at the tail: the first opened heads the list and the next follows it.
  EXPECT_EQ(vsToneSeqRun.parsers.get(), a);
  EXPECT_EQ(a->next.get(), b);
  close(b);
  // Closing b links a straight to c.
  EXPECT_EQ(a->next.get(), c);
  EXPECT_EQ(toneSeq_close(nullptr), -1);
  EXPECT_EQ(toneSeq_probe(nullptr, 4), -1);
}

}  // namespace

}  // namespace tone_seq_test
