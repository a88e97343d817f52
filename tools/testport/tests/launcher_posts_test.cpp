// The launchers' --post texts: what parses, into which poster and words,
// and what is refused.
#include "tools/testport/launcher_posts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Each case either parses into its kind and exact words or is refused: a wrong word count, an
// empty word, 2147483648 (past INT32_MAX), a stray letter, a misspelled or missing kind, or empty
// text.
TEST(LauncherPosts, ParsesKindAndWords) {
  // Refused cases leave kind and words empty, since those fields are then never compared.
  const struct {
    const char* text;
    bool ok;
    LauncherPostKind kind;
    std::vector<int32_t> words;
  } cases[] = {
      {"key:0,17,0", true, LauncherPostKind::Key, {0, 17, 0}},
      {"key:-1,2147483647,-2147483648", true, LauncherPostKind::Key, {-1, 2147483647, INT32_MIN}},
      {"pointer:1,2,3,4", true, LauncherPostKind::Pointer, {1, 2, 3, 4}},
      {"midp:1,2,3,4,5", true, LauncherPostKind::Midp, {1, 2, 3, 4, 5}},
      {"key:0,17", false, {}, {}},
      {"key:0,17,0,1", false, {}, {}},
      {"key:0,17,", false, {}, {}},
      {"key:0,,0", false, {}, {}},
      {"key:0,2147483648,0", false, {}, {}},
      {"key:0,1x,0", false, {}, {}},
      {"ke:0,17,0", false, {}, {}},
      {"keys:0,17,0", false, {}, {}},
      {"key", false, {}, {}},
      {":0,17,0", false, {}, {}},
      {"", false, {}, {}},
  };
  for (const auto& c : cases) {
    // The post starts as Midp with the one word 99, which no case expects, so a refused parse
    // shows the post left untouched.
    LauncherPost post{LauncherPostKind::Midp, {99}};
    EXPECT_EQ(vsLauncherPost_parse(c.text, &post), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(post.kind, c.kind) << c.text;
      EXPECT_EQ(post.words, c.words) << c.text;
    } else {
      EXPECT_EQ(post.words, std::vector<int32_t>{99}) << c.text << ": untouched";
    }
  }
}

}  // namespace
