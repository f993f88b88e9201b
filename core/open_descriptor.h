// Paths that name a descriptor the program already has open: /dev/stdout,
// /dev/stderr, /dev/fd/N and /proc/self/fd/N. Output to them goes through
// that descriptor, so that `--json /dev/stdout >> run.log` appends to
// run.log instead of replacing the file the descriptor happens to write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavrell {

// The descriptor number a path names, or none for any other path.
std::optional<int> DescriptorNamedBy(std::string_view path);
// The same for a path that is, or leads through symbolic links to, such a
// path: an export whose file is a link to /dev/stdout.
std::optional<int> DescriptorReachedBy(const std::string& path);

// A new descriptor for writing to what `path` names, without replacing or
// emptying anything: for a descriptor path a duplicate of that descriptor
// (its offset and append mode shared), otherwise the file opened for
// writing, created when missing and emptied when `truncate` (or appended to
// when not). Links that lead to a descriptor path count as one. -1 with `reason` set on failure.
int OpenForWriting(const std::string& path, bool truncate, std::string& reason);

}  // namespace kavrell
