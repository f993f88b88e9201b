// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a path the output step works with: its folder, its name, and
// the path with its links resolved.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace kavrell {

// The folder part of a path: "." for a bare name, "/" for a name in the root.
inline std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The name after the folder part.
inline std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with every link, "." and ".." resolved (realpath(3)); none when
// it cannot be resolved, errno saying why.
inline std::optional<std::string> RealPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

}  // namespace kavrell
