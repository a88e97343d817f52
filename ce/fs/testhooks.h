// Test hooks of the CE file calls, set only by test programs:
// - a fixed answer of GetDiskFreeSpaceExW for every path, so that space
//   checks can be tested without filling a disk;
// - a kill switch: the process counts its mutating file calls (WriteFile,
//   SetEndOfFile, FlushFileBuffers, DeleteFileW, MoveFileW/MoveFileExW,
//   CreateDirectoryW) and, once armed, sends itself SIGKILL in the chosen
//   one, so that crash safety can be tested at every instant of a write.
//   The fatal call does none of its work, except WriteFile, which writes
//   the first half of its bytes first;
// - forked kills: armed, the process forks in every chosen mutating call;
//   the child is killed in it as the kill switch kills (its partial work
//   done), while this process waits for the child's end, reports it and
//   makes the call whole: one run leaves the state of a kill in each of
//   those calls, each left by a process really killed there (the child
//   holds only the calling thread: no other thread may hold a lock the
//   call takes, as a file handle's);
// - a flush switch: FlushFileBuffers still counts as a mutating call but
//   skips the flush to the disk, for fuzz targets that write a device's
//   files at every input and never test durability.
#pragma once

#include <cstdint>

// bytes >= 0: GetDiskFreeSpaceExW answers bytes (available, total and
// free); a negative value restores the real answer.
void vsCeFs_setFreeSpaceAnswer(int64_t bytes);
// The fixed answer, or -1 when none is set.
int64_t vsCeFs_freeSpaceAnswer();

// Mutating calls made by this process so far (fork children inherit the
// count).
int64_t vsCeFs_mutationCount();
// call >= 1: the mutating call with that count (vsCeFs_mutationCount() + 1
// is the next one) kills the process; 0 disarms.
void vsCeFs_setKillAtMutation(int64_t call);
// Counts one mutating call; true when it is the fatal one (the caller does
// its partial work, if any, then calls vsCeFs_killNow).
bool vsCeFs_countMutation();
[[noreturn]] void vsCeFs_killNow();

// Told in this process, after the child forked in mutating call `call` has
// ended (status: its wait status, -1 when no child could be forked) and
// before this process makes the call.
using VsCeFsForkedKill = void (*)(int64_t call, int status);
// first >= 1: the mutating calls with the counts first, first + step,
// first + 2 * step ... fork a child killed in them, and killed reports
// each; first 0 disarms. step >= 1.
void vsCeFs_setForkedKills(int64_t first, int64_t step, VsCeFsForkedKill killed);

// skipped: FlushFileBuffers returns without flushing; false restores it.
void vsCeFs_setFlushSkipped(bool skipped);
bool vsCeFs_flushSkipped();
