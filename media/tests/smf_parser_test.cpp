// The Standard MIDI File parser: refusals of broken files, the merge, and
// the device records with their tempo updates.
#include "media/smf_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace smf_parser_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Format and track count go into the low byte of their words only, so values above 255 wrap.
// Division is written big-endian over both bytes.
Bytes lHeader(int format, int tracks, int division) {
  return {'M',
          'T',
          'h',
          'd',
          0,
          0,
          0,
          6,
          0,
          static_cast<uint8_t>(format),
          0,
          static_cast<uint8_t>(tracks),
          static_cast<uint8_t>(division >> 8),
          static_cast<uint8_t>(division)};
}

// Appends an MTrk chunk whose big-endian length counts the end-of-track event, unless endOfTrack
// is false; the "cut" cases below use false.
void lTrack(Bytes* file, const Bytes& events, bool endOfTrack = true) {
  Bytes body = events;
  if (endOfTrack) body.insert(body.end(), {0, 0xFF, 0x2F, 0});
  const uint32_t n = static_cast<uint32_t>(body.size());
  file->insert(file->end(), {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                             static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  file->insert(file->end(), body.begin(), body.end());
}

// A negative claimed count writes the real number of tracks; any other value is written as is, to
// test mismatches.
Bytes lFile(int format, int division, const std::vector<Bytes>& tracks, int claimed = -1) {
  Bytes f = lHeader(format, claimed < 0 ? static_cast<int>(tracks.size()) : claimed, division);
  for (const Bytes& t : tracks) lTrack(&f, t);
  return f;
}

using Records = std::vector<std::pair<uint32_t, uint32_t>>;

// Opens the file, builds the device records and closes the parser, returning (DeltaTicks, MidiMsg)
// pairs. If the file is refused, an expectation fails and the result is empty.
Records lRecords(const Bytes& file) {
  SmfParser* p = smfParser_open(file.data(), static_cast<int32_t>(file.size()));
  EXPECT_NE(p, nullptr);
  if (p == nullptr) return {};
  std::vector<WAVEFORMAT_MIDI_MESSAGE> records;
  EXPECT_TRUE(smfParser_buildRecords(p, &records));
  smfParser_close(p);
  Records out;
  for (const auto& r : records) out.emplace_back(r.DeltaTicks, r.MidiMsg);
  return out;
}

TEST(SmfParserTest, RefusalTable) {
  const Bytes good = lFile(1, 96, {{0, 0x90, 60, 100, 96, 0x80, 60, 0}});
  Bytes trackPastEnd = good;
  // Offset 21 is the low byte of the first track's length (14 header bytes, "MTrk", then three
  // higher bytes). Adding one claims a byte past the buffer.
  trackPastEnd[21] += 1;  // the track's length, low byte
  // The header claims one track, but no track chunk follows it.
  Bytes noTrack = lHeader(1, 1, 96);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"no header", {'M', 'T', 'h', 'd'}},
      {"header length 5",
       [] {
         Bytes b = lHeader(0, 1, 96);
         // Byte 7 is the low byte of the header's length.
         b[7] = 5;
         return b;
       }()},
      {"format 2", lFile(2, 96, {{0, 0x90, 60, 100}})},
      {"division 0", lFile(0, 0, {{0, 0x90, 60, 100}})},
      {"track past the end", trackPastEnd},
      {"track missing", noTrack},
      {"chunk not MTrk",
       [&good] {
         Bytes b = good;
         // Offset 14 is the first letter of the first track's "MTrk".
         b[14] = 'X';
         return b;
       }()},
      {"running status at the start", lFile(0, 96, {{0, 60, 100}})},
      {"running status after meta", lFile(0, 96, {{0, 0x90, 60, 100, 0, 0xFF, 0x01, 1, 'a', 10, 61, 100}})},
      {"running status after sysex", lFile(0, 96, {{0, 0x90, 60, 100, 0, 0xF0, 1, 0xF7, 10, 61, 100}})},
      {"cut channel message", lFile(0, 96, {{0, 0x90, 60}}, 1)},
      {"data byte with the top bit", lFile(0, 96, {{0, 0x90, 60, 0x80}})},
      {"status 0xF1", lFile(0, 96, {{0, 0xF1, 1}})},
      {"sysex length past the track", lFile(0, 96, {{0, 0xF0, 0x7F, 1, 2}})},
      {"meta length past the track", lFile(0, 96, {{0, 0xFF, 0x01, 0x8F, 0x7F, 'a'}})},
      {"meta without its type",
       [] {
         Bytes b = lHeader(0, 1, 96);
         lTrack(&b, {0, 0xFF}, false);
         return b;
       }()},
      {"tempo of two bytes", lFile(0, 96, {{0, 0xFF, 0x51, 2, 7, 0xA1}})},
      {"quantity cut by the track end",
       [] {
         Bytes b = lHeader(0, 1, 96);
         lTrack(&b, {0x81}, false);
         return b;
       }()},
  };
  // Every case must be refused with null, and smfParser_close is then called on that null.
  for (const Case& c : cases) {
    SmfParser* p = smfParser_open(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(p, nullptr) << c.name;
    smfParser_close(p);
  }
  // Records are delta-coded: the note on at tick 0 and the note off 96 ticks later. End of track
  // adds no record.
  EXPECT_EQ(lRecords(good), (Records{{0, 0x643C90}, {96, 0x003C80}}));
}

TEST(SmfParserTest, FormatZeroClaimingSeveralTracksReadsOne) {
  // Only the first of the three claimed tracks is read. The program change C0 05 packs as 0x05C0,
  // and the note on's delta stays 10.
  Bytes file = lFile(0, 96, {{0, 0xC0, 5, 10, 0x90, 60, 100}}, 3);
  EXPECT_EQ(lRecords(file), (Records{{0, 0x05C0}, {10, 0x643C90}}));
}

TEST(SmfParserTest, MetaAndSysexStayOutAndRunningStatusCarries) {
  const Bytes file = lFile(1, 96, {{0,    0xFF, 0x03, 3, 'a', 'b', 'c', 0,    0xF0, 2,   0x7E, 0xF7, 5,
                                    0x90, 60,   100,  5, 62,  90,  5,   0xB0, 7,    100, 1,    8,    50}});
  // Meta and sysex events give no record, so the first note on carries delta 5. Running status
  // then continues both the note on (62, 90) and the controller (08, 50).
  EXPECT_EQ(lRecords(file), (Records{{5, 0x643C90}, {5, 0x5A3E90}, {5, 0x6407B0}, {1, 0x3208B0}}));
  EXPECT_TRUE(lRecords(lFile(1, 96, {{0, 0xFF, 0x01, 1, 'x'}})).empty()) << "a file of meta events only";
}

// The fourth byte of a quantity ends it even though its top bit is set: four 7-bit groups of ones
// give 0x0FFFFFFF.
TEST(SmfParserTest, FourthQuantityByteEndsTheNumber) {
  // FF FF FF FF: 28 bits of ones; the next byte is the status.
  EXPECT_EQ(lRecords(lFile(0, 96, {{0xFF, 0xFF, 0xFF, 0xFF, 0x90, 60, 1}})),
            (Records{{0x0FFFFFFF, 0x013C90}}));
}

// In absolute ticks the note offs fall at 20, 20 and 30. The two at 20 keep track order, so the
// second one gets delta 0.
TEST(SmfParserTest, TracksMergeByTickAndKeepTrackOrderOnTies) {
  const Bytes file = lFile(1, 96,
                           {{0, 0x90, 60, 1, 20, 0x80, 60, 0},
                            {10, 0x91, 61, 1, 10, 0x81, 61, 0},
                            {0, 0x92, 62, 1, 30, 0x82, 62, 0}});
  EXPECT_EQ(
      lRecords(file),
      (Records{{0, 0x013C90}, {0, 0x013E92}, {10, 0x013D91}, {10, 0x003C80}, {0, 0x003D81}, {10, 0x003E82}}));
}

// 0x83 0x60 is 480 ticks, or 0.5 s at 500,000 µs; 0x87 0x40 is 960 ticks at 250,000 µs, another
// 0.5 s. The first tempo goes into the device format, and the later one becomes an update record
// at delta 480.
TEST(SmfParserTest, TempoGoesIntoTheFormatThenIntoUpdatesAndTheDurationIsExact) {
  // 480 ticks at 500,000 µs a quarter note, then 960 at 250,000: 1 s in all.
  const Bytes file = lFile(0, 480, {{0,    0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0,    0x90, 60,   100, 0x83,
                                     0x60, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90, 0x87, 0x40, 0x80, 60,  0}});
  SmfParser* p = smfParser_open(file.data(), static_cast<int32_t>(file.size()));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->durationUs, 1000000u);
  const WAVEFORMAT_MIDI format = smfParser_deviceFormat(p);
  EXPECT_EQ(format.wfx.wFormatTag, WAVE_FORMAT_MIDI);
  EXPECT_EQ(format.wfx.cbSize, kWaveFormatMidiExtra);
  EXPECT_EQ(format.USecPerQuarterNote, 500000u);
  EXPECT_EQ(format.TicksPerQuarterNote, 480u);
  smfParser_close(p);
  EXPECT_EQ(lRecords(file),
            (Records{{0, 0x643C90}, {480, MIDI_MESSAGE_UPDATETEMPO | 250000}, {960, 0x003C80}}));
}

// Division 0xE728 has a high byte of -25 (frames) and a low byte of 0x28 = 40 ticks per frame. The
// format reports 1000 ticks in 1,000,000 µs, and the tempo meta event adds no record.
TEST(SmfParserTest, SmpteDivisionCountsFramesTimesTicksPerSecond) {
  // 25 frames of 40 ticks: 1000 ticks a second; tempo events change nothing.
  const Bytes file =
      lFile(0, 0xE728, {{0, 0x90, 60, 100, 0x87, 0x68, 0xFF, 0x51, 3, 1, 0, 0, 0, 0x80, 60, 0}});
  SmfParser* p = smfParser_open(file.data(), static_cast<int32_t>(file.size()));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->durationUs, 1000000u);
  const WAVEFORMAT_MIDI format = smfParser_deviceFormat(p);
  EXPECT_EQ(format.USecPerQuarterNote, 1000000u);
  EXPECT_EQ(format.TicksPerQuarterNote, 1000u);
  smfParser_close(p);
  EXPECT_EQ(lRecords(file), (Records{{0, 0x643C90}, {1000, 0x003C80}}));
}

TEST(SmfParserTest, GapsWiderThanARecordAreBridged) {
  // Seventeen meta events 0x0FFFFFFF ticks apart, then a note: more than 2^32 ticks.
  Bytes events;
  // Each meta event waits FF FF FF 7F = 0x0FFFFFFF ticks, so seventeen of them exceed what one
  // 32-bit delta can hold.
  for (int i = 0; i < 17; ++i) events.insert(events.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0});
  events.insert(events.end(), {0, 0x90, 60, 1});
  const Records records = lRecords(lFile(0, 96, {events}));
  ASSERT_EQ(records.size(), 2u);
  // The gap is split: a filler record of 0xFFFFFFFF ticks carries a default-tempo update, and the
  // note takes the rest, so the two deltas sum to the whole gap.
  EXPECT_EQ(records[0], std::make_pair(0xFFFFFFFFu, MIDI_MESSAGE_UPDATETEMPO | kSmfDefaultTempo));
  EXPECT_EQ(uint64_t{records[0].first} + records[1].first, 17ull * 0x0FFFFFFF);
}

}  // namespace

}  // namespace smf_parser_test
