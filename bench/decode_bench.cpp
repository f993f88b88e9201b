// SPDX-License-Identifier: GPL-3.0-or-later
// Per-function figures of the decoder: one line of each kind through
// DecodeLine, the text primitives on their hot paths, a KISS file read, and
// "Go to Record" by time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/base/console_platform.h"
#include "core/decode/decoder.h"
#include "core/read/kiss_reader.h"
#include "core/read/loaders.h"
#include "core/derive/record_lookup.h"
#include "core/base/text.h"

namespace {

using namespace kavrell;

const char* const kLines[] = {
    "20170501000046,PSAT>APRSON,ARISS,qAR,W1ABC:T#005,815,053,187,158,125,00111001",
    "20170501000040,PSAT>APRSON,ARISS,qAR,ZS6ABC:s#481457,11110,@JjqcYIHRjwlnhEcvQhcuTLIWuFZVZAWmzYmaoOFcKacGuLMTHD"
    "mSePrSp@orMffxcYujxMn!",
    "20170501000021,W3ADO-5 beacon B \xD8\xD8"
    "7  8 44 785 247 +25",
    "20170501000027,PSAT>APRSON,ARISS,qAR,JA1ABC:!8208.99N/06953.50E- PSAT W3ADO-1 s#699453",
    "20170501000021,DL3ABC-14>APRS,WIDE1-1,qAR,W1ABC:!5319.03N/14312.52E>QTH moving along the coast road, 73",
};
const char* const kKindNames[] = {"health", "cpu", "psk", "position", "foreign"};

void BM_DecodeLine(benchmark::State& state) {
    const std::string line = kLines[state.range(0)];
    Workspace ws;
    long n = 0;
    for (auto _ : state) {
        DecodeLine(ws, line);
        if (++n % 100000 == 0) ws.ClearRecords();
    }
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_DecodeLine)->DenseRange(0, 4);

void BM_LeadingNumber(benchmark::State& state) {
    const std::string_view texts[] = {"815", "-1.5E3", " 4 2 ", "abc"};
    for (auto _ : state)
        for (const auto t : texts) benchmark::DoNotOptimize(LeadingNumber(t));
}
BENCHMARK(BM_LeadingNumber);

void BM_ReadKissLog(benchmark::State& state) {
    // A file of health frames with a metadata frame before every tenth.
    const std::string path = "/tmp/kavrell_bench.kss";
    {
        std::string bytes;
        const std::string header(23, 'A');
        for (int i = 0; i < 20000; ++i) {
            if (i % 10 == 0)
                bytes +=
                    "\xC0\x09"
                    "2017/05/17 21:23:00.000 UTC;1;2;3;012.34E;45.67N\xC0";
            bytes += "\xC0";
            bytes += '\0';
            bytes += header + "T#123,845,032,156,170,121,00000000\xC0";
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        state.SetBytesProcessed(0);
    }
    ConsolePlatform platform;
    for (auto _ : state) {
        Workspace ws;
        ReadKissLog(ws, platform, path);
        benchmark::DoNotOptimize(ws.HealthCount());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadKissLog)->Unit(benchmark::kMillisecond);

// "Go to Record" by time over a million health records, one lookup an
// iteration: /0 as the window does it, the time order read once and kept
// between lookups; /1 reading the order again for each lookup.
void BM_GoToRecordByTime(benchmark::State& state) {
    Workspace ws;
    const UtcMs start = *UtcFromLogStamp("20170501000000");
    for (int i = 0; i < 1000000; ++i) {
        RecordView r;
        r.time = UtcMs{start.ms + i * 7000LL, 0};  // one record every 7 s over 81 days
        r.frame = "T#005,815,053,187,158,125,00111001";
        ws.AddRecord(ChannelGroup::Health, r);
    }
    RecordFinder finder;
    int found = 0;
    int day = 0;
    for (auto _ : state) {
        char typed[32];
        std::snprintf(typed, sizeof typed, "2017-05-%02d 12:34:56", 1 + day++ % 28);
        found +=
            (state.range(0) == 0 ? finder.find(ws, ChannelGroup::Health, typed) : FindRecord(ws.HealthRecords, typed))
                .record > 0;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_GoToRecordByTime)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
