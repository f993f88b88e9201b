// SPDX-License-Identifier: GPL-3.0-or-later
// Which outputs and inputs of a run are one file.
#include "files/output/output_conflicts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <variant>

#include "files/output/open_descriptor.h"
#include "files/output/path_parts.h"

namespace kavrell {

namespace {

// What a path names: a file by device and inode, standard output, or a
// file not there yet by the real path of its folder and its name.
struct Identity {
    std::variant<std::pair<dev_t, ino_t>, std::string> key;
    bool standardOutput = false;
    bool operator==(const Identity& other) const = default;
};

std::optional<Identity> fileIdentity(const struct stat& st) {
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return std::nullopt;
    return Identity{std::pair{st.st_dev, st.st_ino}};
}

std::optional<Identity> identityOf(const std::string& path, bool output) {
    struct stat st {};
    if (output && (path == "-" || DescriptorReachedBy(path) == STDOUT_FILENO)) {
        // Two outputs on standard output mix; one that is an input's file
        // (`>> in.log`) destroys it like any other.
        Identity id{std::string()};
        if (::fstat(STDOUT_FILENO, &st) == 0)
            if (const auto file = fileIdentity(st)) id = *file;
        id.standardOutput = true;
        return id;
    }
    if (::stat(path.c_str(), &st) == 0) return fileIdentity(st);
    if (!output) return std::nullopt;
    // A file an output creates: named by its folder's real path, so that
    // "a/../f" and "f" are one.
    const std::optional<std::string> folder = RealPath(FolderOf(path));
    if (!folder) return std::nullopt;
    return Identity{*folder + "/" + NameOf(path)};
}

std::string shown(const NamedPath& p) { return p.option.empty() ? p.path : p.option + " " + p.path; }

}  // namespace

std::optional<Failure> OutputConflict(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs) {
    std::vector<std::optional<Identity>> read;
    for (const NamedPath& in : inputs) read.push_back(identityOf(in.path, false));
    std::vector<std::optional<Identity>> written;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::optional<Identity> id = identityOf(outputs[i].path, true);
        written.push_back(id);
        if (!id) continue;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            if (read[k] && read[k]->key == id->key)
                return Failure{0,
                               shown(outputs[i]) + " names a file that this run reads (" + shown(inputs[k]) +
                                   "); it would be destroyed",
                               outputs[i].path};
        }
        for (std::size_t k = 0; k < i; ++k) {
            if (!written[k]) continue;
            if (written[k]->standardOutput && id->standardOutput)
                return Failure{0, shown(outputs[k]) + " and " + shown(outputs[i]) + " both write to standard output",
                               outputs[i].path};
            if (written[k]->key == id->key)
                return Failure{0, shown(outputs[k]) + " and " + shown(outputs[i]) + " name the same file",
                               outputs[i].path};
        }
    }
    return std::nullopt;
}

}  // namespace kavrell
