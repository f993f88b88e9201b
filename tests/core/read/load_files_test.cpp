// SPDX-License-Identifier: GPL-3.0-or-later
// Files named from outside the menus go to the reader of their kind.
#include "core/read/load_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "tests/test_support.h"

namespace kavrell {
namespace {

struct KindCase {
    const char* name;
    const char* bytes;
    FileKind kind;
};

const KindCase kKindCases[] = {
    {"pass.kss", "\xC0\x00", FileKind::Kiss},
    {"PASS.KSS", "", FileKind::Kiss},
    {"api.json", "", FileKind::Satnogs},
    {"API.Json", "not even JSON", FileKind::Satnogs},
    // The export's lines and the API's array are known by their first bytes.
    {"frames.txt", "2017-04-01 04:17:58|82A0A4A69E9C60\n", FileKind::Satnogs},
    {"frames.txt", "2017-04-01 04:17:58.123|82a0\r\n", FileKind::Satnogs},
    {"frames", "\r\n  [{\"frame\": \"82A0\"}]", FileKind::Satnogs},
    // A text log's line begins with its stamp or its packet.
    {"psat.log", "20170517212301,PSAT>APRSON:T#123,145,032,156,170,121,00000000\r\n", FileKind::Text},
    {"psat.txt", "PSAT>APRSON:T#123\r\n", FileKind::Text},
    {"frames.txt", "2017-04-01 04:17:58 82A0\n", FileKind::Text},
    {"frames.txt", "2017-04-01 04:17:58|\n", FileKind::Text},
    {"frames.txt", "2017-04-01 04:17|82A0\n", FileKind::Text},
    {"empty.log", "", FileKind::Text},
};

TEST(LoadFiles, KnowsEachFileByItsEndingThenItsFirstBytes) {
    test::TempDir dir;
    for (const KindCase& c : kKindCases) {
        const std::string path = dir.write(c.name, c.bytes);
        EXPECT_EQ(KindOfFile(path), c.kind) << c.name << ": " << c.bytes;
    }
    EXPECT_EQ(KindOfFile(dir.path() + "/missing.log"), FileKind::Text);
}

// A FIFO (a log piped in, say) is a text log, and its bytes stay for the
// text reader: nothing is taken out of it to tell its kind.
TEST(LoadFiles, LeavesTheBytesOfAFifoToItsReader) {
    test::TempDir dir;
    const std::string path = dir.file("piped");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    const std::string_view bytes = "2017-04-01 04:17:58|82A0A4A69E9C60\n";
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(writer);
    EXPECT_EQ(KindOfFile(path), FileKind::Text);
    char left[64];
    EXPECT_EQ(::read(reader, left, sizeof left), static_cast<ssize_t>(bytes.size()));
    ::close(reader);
}

TEST(LoadFiles, SortsFilesByKindKeepingTheirOrder) {
    test::TempDir dir;
    const std::string b = dir.write("b.log", "x"), a = dir.write("a.kss", ""), j = dir.write("j.json", "[]"),
                      c = dir.write("c.log", "y"), k = dir.write("K.KSS", "");
    const FilesByKind files = SortFilesByKind({b, a, j, c, k});
    EXPECT_EQ(files.kiss, (std::vector<std::string>{a, k}));
    EXPECT_EQ(files.satnogs, (std::vector<std::string>{j}));
    EXPECT_EQ(files.text, (std::vector<std::string>{b, c}));
}

}  // namespace
}  // namespace kavrell
