// The events a launcher posts (vmrun's and midprun's --post KIND:WORDS):
// key:K,C,H (AmNotifyKeyEvent), pointer:K,A,B,C (AmNotifyPointerEvent) and
// midp:T,P1,P2,P3,P4 (AmPostMidpEvent), each word a decimal int32.
//
// vsLauncherPost_parse reads one (false for any other text: an unknown
// kind, a word that is no int32, or the wrong word count);
// vsLauncherPost_once posts it through its poster (the poster's answer,
// 1 when queued); vsLauncherPost_until posts one again and again from the
// calling host thread (yielding between tries) until its poster accepts it
// (true) or runEnded is set (false); vsLauncherPost_all posts each in order
// so, and stops early once runEnded is set.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

enum class LauncherPostKind { Key, Pointer, Midp };

struct LauncherPost {
  LauncherPostKind kind;
  std::vector<int32_t> words;
};

bool vsLauncherPost_parse(const char* text, LauncherPost* out);
int32_t vsLauncherPost_once(const LauncherPost& post);
bool vsLauncherPost_until(const LauncherPost& post, const std::atomic<bool>* runEnded);
void vsLauncherPost_all(const std::vector<LauncherPost>* posts, const std::atomic<bool>* runEnded);
