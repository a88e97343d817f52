// The launchers' posted events: the parser (see launcher_posts.h; the
// posting is launcher_posts_send.cpp, so that a parser alone links alone).
#include "tools/testport/launcher_posts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
      errno = 0;
      const long value = std::strtol(at, &end, 10);
      if (end == at || errno != 0 || value < INT32_MIN || value > INT32_MAX || (*end != ',' && *end != '\0') ||
          post.words.size() == k.words)
        return false;
      post.words.push_back(static_cast<int32_t>(value));
      if (*end == '\0') break;
      at = end + 1;
    }
    if (post.words.size() != k.words) return false;
    *out = post;
    return true;
  }
  return false;
}
