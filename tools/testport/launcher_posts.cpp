// The launchers' posted events (see launcher_posts.h).
#include "tools/testport/launcher_posts.h"

#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vm/services/events/event_posters.h"

// Matches the text before the first colon against each kind's whole name, then reads
// comma-separated decimal words. For example, "pointer:1,2,3,4" gives Pointer with four words,
// while "pointer:1,2,3" and "pointer:1,2,3,4,5" both answer false; out is written only on success.
bool vsLauncherPost_parse(const char* text, LauncherPost* out) {
  static const struct {
    const char* name;
    LauncherPostKind kind;
    size_t words;
  } kKinds[] = {{"key", LauncherPostKind::Key, 3},
                {"pointer", LauncherPostKind::Pointer, 4},
                {"midp", LauncherPostKind::Midp, 5}};
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return false;
  const size_t nameLength = static_cast<size_t>(colon - text);
  for (const auto& k : kKinds) {
    if (std::strlen(k.name) != nameLength || std::strncmp(text, k.name, nameLength) != 0) continue;
    LauncherPost post{k.kind, {}};
    for (const char* at = colon + 1;;) {
      char* end = nullptr;
      // errno is cleared so that an out-of-range strtol (ERANGE) counts as a failure rather than
      // seeing an earlier value.
      errno = 0;
      const long value = std::strtol(at, &end, 10);
      // Rejects an empty word, a value outside int32, a word followed by anything but a comma or
      // the end, and a word past the kind's count. So "key:1,2," fails on the empty word after the
      // last comma.
      if (end == at || errno != 0 || value < INT32_MIN || value > INT32_MAX || (*end != ',' && *end != '\0') ||
          post.words.size() == k.words)
        return false;
      post.words.push_back(static_cast<int32_t>(value));
      if (*end == '\0') break;
      at = end + 1;
    }
    // Catches too few words, since the loop above stops at the end of the text.
    if (post.words.size() != k.words) return false;
    *out = post;
    return true;
  }
  return false;
}

// Indexes words unchecked, so it needs the count that parse checks for the kind. The poster's
// answer is returned as is, and 0 is what the retry loop below treats as refused.
int32_t vsLauncherPost_once(const LauncherPost& post) {
  const std::vector<int32_t>& w = post.words;
  switch (post.kind) {
    case LauncherPostKind::Key:
      return AmNotifyKeyEvent(w[0], w[1], w[2]);
    case LauncherPostKind::Pointer:
      return AmNotifyPointerEvent(w[0], w[1], w[2], w[3]);
    case LauncherPostKind::Midp:
      return AmPostMidpEvent(w[0], w[1], w[2], w[3], w[4]);
  }
  return 0;
}

// Posts in order, yielding and retrying each until its poster answers nonzero. runEnded is read
// only after a refused try; once it is set, this post and all later ones are dropped.
void vsLauncherPost_all(const std::vector<LauncherPost>* posts, const std::atomic<bool>* runEnded) {
  for (const LauncherPost& post : *posts)
    while (vsLauncherPost_once(post) == 0) {
      if (runEnded->load()) return;
      sched_yield();
    }
}
