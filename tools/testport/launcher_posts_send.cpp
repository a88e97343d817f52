// The launchers' posted events: posting them (see launcher_posts.h).
#include <sched.h>

#include "tools/testport/launcher_posts.h"
#include "vm/services/events/event_posters.h"

// Needs as many words as parse checks for the kind, because the indexes below are not checked.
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

// runEnded is read only after a refused try, so a post accepted at once answers true even when the
// run has already ended.
bool vsLauncherPost_until(const LauncherPost& post, const std::atomic<bool>* runEnded) {
  while (vsLauncherPost_once(post) == 0) {
    if (runEnded->load()) return false;
    sched_yield();
  }
  return true;
}

// The first post that gives up stops the loop, so later posts are never tried.
void vsLauncherPost_all(const std::vector<LauncherPost>* posts, const std::atomic<bool>* runEnded) {
  for (const LauncherPost& post : *posts)
    if (!vsLauncherPost_until(post, runEnded)) return;
}
