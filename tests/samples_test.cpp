// The bundled samples decode to exactly the JSON they have always given.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/loaders.h"
#include "files/json_export.h"
#include "test_support.h"

using namespace kavrell;

namespace {

struct SampleCase {
    const char* sample;  // relative to the project folder, as the JSON names it
    const char* json;    // in tests/data
};

class SampleJsonTest : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleJsonTest, IsUnchanged) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(KAVRELL_SAMPLES).parent_path());
    Workspace ws;
    ws.DecimalMark = '.';
    kavrell::test::RecordingPlatform platform(&ws);
    const std::string sample = GetParam().sample;
    if (sample.ends_with(".kss")) RunKissBatch(ws, platform, {sample});
    else LoadTextLog(ws, platform, sample);
    std::filesystem::current_path(before);
    EXPECT_EQ(WorkspaceJsonText(ws), kavrell::test::ReadAll(std::string(KAVRELL_TEST_DATA) + "/" + GetParam().json));
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleJsonTest,
                         testing::Values(SampleCase{"samples/sample.kss", "sample.kss.json"},
                                         SampleCase{"samples/sample.log", "sample.log.json"}));

}  // namespace
