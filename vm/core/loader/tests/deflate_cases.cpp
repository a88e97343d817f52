/*
 * Lists the deflate test cases, rebuilds the uncompressed input of any case the same way on every
 * run, and names the file that holds its stream. The list holds 14 level and strategy pairs
 * (levels 0 to 9 with the default strategy, then four other strategies at level 6), each over 3
 * data kinds and 6 sizes, so 252 cases. The input depends only on the data kind and the size,
 * never on level or strategy, so cases that share those two share one input.
 */
#include "vm/core/loader/tests/deflate_cases.h"

#include <cstdio>

namespace {

constexpr uint32_t kSizes[] = {0, 1, 257, 32768, 65536, 1u << 20};
constexpr DeflateData kData[] = {DeflateData::kRandom, DeflateData::kText, DeflateData::kRuns};

// xorshift32: the same sequence on every target.
struct Rng {
  // The state must start non-zero: a zero state stays zero after every step.
  uint32_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
};

}  // namespace

std::vector<DeflateCase> deflateCases() {
  std::vector<DeflateCase> cases;
  auto add = [&](int level, DeflateStrategy strategy) {
    for (DeflateData d : kData)
      for (uint32_t size : kSizes) cases.push_back({level, strategy, d, size});
  };
  for (int level = 0; level <= 9; ++level) add(level, DeflateStrategy::kDefault);
  for (DeflateStrategy s : {DeflateStrategy::kFiltered, DeflateStrategy::kHuffmanOnly,
                            DeflateStrategy::kRle, DeflateStrategy::kFixed})
    add(6, s);
  return cases;
}

std::vector<uint8_t> deflateCaseInput(DeflateData data, uint32_t size) {
  static const char* const kWords[] = {"class ", "java/lang/Object ", "public ", "static ",
                                       "void ",  "main ",             "(",       ")V\n",
                                       "int ",   "return ",           "{ ",      "} ",
                                       "the ",   "MIDlet-Name: ",     "0123 ",   "\t"};
  // Written through a pointer into the sized vector: a push per byte costs
  // a call per byte in the test trees' builds, and the largest input is 1 MiB.
  std::vector<uint8_t> out(size);
  uint8_t* const bytes = out.data();
  uint32_t n = 0;
  // The seed mixes in both the data kind and the size, so each kind and size pair gets its own
  // sequence, and the same one on every run.
  Rng rng{0x9E3779B9u ^ (static_cast<uint32_t>(data) * 0x85EBCA6Bu) ^ size};
  while (n < size) {
    switch (data) {
      case DeflateData::kRandom:
        bytes[n++] = static_cast<uint8_t>(rng.next() >> 24);
        break;
      case DeflateData::kText:
        // The top 4 bits choose one of the 16 words; the last word is cut short when the size is
        // reached.
        for (const char* w = kWords[rng.next() >> 28]; *w && n < size; ++w) bytes[n++] = static_cast<uint8_t>(*w);
        break;
      case DeflateData::kRuns: {
        const uint32_t r = rng.next();
        // One draw gives both the run length, 1 to 512 from its low 9 bits, and the repeated byte,
        // from its top 8 bits.
        const uint32_t run = 1 + (r & 511);
        for (uint32_t i = 0; i < run && n < size; ++i) bytes[n++] = static_cast<uint8_t>(r >> 24);
        break;
      }
    }
  }
  return out;
}

std::string deflateCaseFileName(const DeflateCase& c) {
  static const char* const kDataNames[] = {"random", "text", "runs"};
  char name[64];
  // The strategy appears as its enum value and the size in decimal, for example
  // L6_S0_text_257.deflate.
  std::snprintf(name, sizeof name, "L%d_S%d_%s_%u.deflate", c.level,
                static_cast<int>(c.strategy), kDataNames[static_cast<int>(c.data)], c.size);
  return name;
}
