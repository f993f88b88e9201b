// SPDX-License-Identifier: GPL-3.0-or-later
// Paths that name a descriptor the program was started with: /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N and every
// other spelling that leads there (/dev/fd/../fd/1, a link to /dev/stdout).
// Output to them goes through that descriptor, so that
// `--json /dev/stdout >> run.log` appends to run.log instead of replacing
// the file the descriptor happens to write. Also the one loop that writes
// bytes to a descriptor, for every output of both programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavrell {

// Notes which descriptors are open now, as the ones the program was started
// with. Done before main runs; main calls it again first thing, before it
// opens anything. A descriptor path names only these: one the program
// opened itself (the JSON-lines file that took the number 3 the caller left
// closed) is not the caller's descriptor 3.
void RememberOpenDescriptors();

// The descriptor number a path leads to, resolving the folders of each step
// and following symbolic links, or none for a path that leads elsewhere.
// The number may name a descriptor that is not open.
std::optional<int> DescriptorReachedBy(const std::string& path);

// A new descriptor for writing to what `path` names, without replacing or
// emptying anything: for a descriptor path a duplicate of that descriptor
// (its offset and append mode shared), "Bad file descriptor" for one the
// program was not started with; otherwise the file opened for writing,
// created when missing and emptied when `truncate` (or appended to when
// not). -1 with `reason` set on failure.
int OpenForWriting(const std::string& path, bool truncate, std::string& reason);

// Writes that block (a FIFO or pipe whose reader lags) are interrupted by
// the signals that end a live session. Until AllowWrites(), WriteAll gives
// up an interrupted write instead of retrying it, so that the session ends
// whatever a reader does. Safe to call from a signal handler.
void StopBlockedWrites();
void AllowWrites();
bool WritesStopped();

enum class WriteOutcome { Written, Failed, Stopped };

// Writes all of `bytes`, retrying short and interrupted writes; `error`
// holds the reason of a failure. Stopped: the writes were stopped while
// this one waited, and it was given up after the bytes that got out.
WriteOutcome WriteAll(int fd, std::string_view bytes, int& error);

}  // namespace kavrell
