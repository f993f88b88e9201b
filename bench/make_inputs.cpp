// SPDX-License-Identifier: GPL-3.0-or-later
// Writes large, realistic inputs for the benchmarks, the same bytes on every
// run: a text log of APRS lines as an IGate's log of months of passes would
// hold them, and a KISS log of the same packets with metadata frames; or
// the satellite's frames as a SatNOGS export and as the text log of the
// same packets; or a burst of health frames that all carry one time; or,
// for the memory each record costs, the shortest line that makes a record
// (a CPU record without values) and the shortest KISS data frame; or the
// position reports of a satellite in orbit, for the map files.
//
//   make_inputs LINES OUT.log OUT.kss
//   make_inputs --satnogs FRAMES OUT.txt OUT.log
//   make_inputs --one-time RECORDS OUT.log
//   make_inputs --cpu-lines LINES OUT.log      "PSAT s#\n", 8 bytes a line
//   make_inputs --empty-kiss FRAMES OUT.kss    C0 00 C0, 3 bytes a frame
//   make_inputs --positions REPORTS OUT.log    a position report a minute
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Small deterministic generator (xorshift), so the inputs never change.
struct Rng {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int in(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
};

const char* const kIGates[] = {"DB0XYZ", "OH2ABC", "JA1ABC", "K1ABC-10", "VK2XYZ", "G4ABC",  "F6XYZ-3",
                               "EA4ABC", "PY2ABC", "ZS6ABC", "W1ABC",    "ja1abc", "DL0TUX", "IK2XYZ"};

std::string stampOf(long t) {
    const long day = t / 86400 % 28, h = t / 3600 % 24, m = t / 60 % 60, s = t % 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "201705%02ld%02ld%02ld%02ld", day + 1, h, m, s);
    return buf;
}

std::string metadataTime(long t) {
    const std::string s = stampOf(t);
    return s.substr(0, 4) + "/" + s.substr(4, 2) + "/" + s.substr(6, 2) + " " + s.substr(8, 2) + ":" + s.substr(10, 2) +
           ":" + s.substr(12, 2) + ".000 UTC";
}

std::string solarLetters(Rng& r, int samples) {
    std::string out;
    for (int i = 0; i < samples * 3; ++i) {
        const int v = r.in(-26, 26);
        out.push_back(v > 0 ? static_cast<char>(64 + v) : v < 0 ? static_cast<char>(96 - v) : '@');
    }
    return out;
}

struct Packet {
    std::string source;  // with destination and path up to the IGate
    std::string info;    // information field
    bool satellite;
};

Packet makePacket(Rng& r, long seq) {
    char buf[256];
    const std::string igate = kIGates[r.in(0, 13)];
    const int kind = r.in(0, 99);
    if (kind < 35) {  // health telemetry
        std::snprintf(buf, sizeof buf, "T#%03ld,%03d,%03d,%03d,%03d,%03d,%d%d%d%d%d%d%d%d", seq % 1000, r.in(790, 860),
                      r.in(15, 70), r.in(140, 190), r.in(140, 190), r.in(110, 135), r.in(0, 1), r.in(0, 1), r.in(0, 1),
                      r.in(0, 1), r.in(0, 1), r.in(0, 1), r.in(0, 1), r.in(0, 1));
        const bool off = r.in(0, 4) == 0;
        return {std::string(off ? "PSAT-1>APOFF" : "PSAT>APRSON") + ",ARISS,qAR," + igate, buf, true};
    }
    if (kind < 43) {  // CPU frame
        const int wod = r.in(1, 2);
        std::snprintf(buf, sizeof buf, "%s%04d%02d,1%d%d10,", r.in(0, 1) ? "S#" : "s#", r.in(1000, 9999), r.in(0, 59),
                      r.in(0, 9), wod);
        return {"PSAT>APRSON,ARISS,qAR," + igate, buf + solarLetters(r, wod == 1 ? 24 : 12) + "!", true};
    }
    if (kind < 53) {  // PSK31 beacon, zeros slashed, fields padded
        std::snprintf(buf, sizeof buf, "W3ADO-5 beacon B %03ld %2d %d %d %d %+d", seq % 1000, r.in(5, 95), r.in(30, 60),
                      r.in(760, 800), r.in(200, 260), r.in(10, 30));
        std::string text = buf;
        for (char& c : text)
            if (c == '0') c = static_cast<char>(0xD8);
        return {"", text, false};
    }
    if (kind < 58) {  // position report
        std::snprintf(buf, sizeof buf, "!%02d%05.2fN/%03d%05.2fE- PSAT W3ADO-1 s#%04d%02d", r.in(0, 89),
                      r.in(0, 5999) / 100.0, r.in(0, 179), r.in(0, 5999) / 100.0, r.in(1000, 9999), r.in(0, 59));
        return {"PSAT>APRSON,ARISS,qAR," + igate, buf, true};
    }
    if (kind < 60) {  // bulletin
        std::snprintf(buf, sizeof buf, ":BLN%d     :PSAT digipeater on 145.825 MHz, pass %ld", r.in(0, 2), seq);
        return {"PSAT>APRSON,ARISS,qAR," + igate, buf, true};
    }
    if (kind < 61) {  // OLO message
        std::snprintf(buf, sizeof buf, ":new OLO  %02d:%02d flight plan uploaded", r.in(0, 23), r.in(0, 59));
        return {"PSAT>APRSON,ARISS,qAR," + igate, buf, true};
    }
    if (kind < 63) {  // malformed satellite frames
        std::snprintf(buf, sizeof buf, "T#%03ld,%04d,%03d,%03d", seq % 1000, r.in(0, 9999), r.in(0, 999), r.in(0, 999));
        return {"PSAT>APRSON,ARISS,qAR," + igate, buf, true};
    }
    // Other stations heard by the same IGate.
    std::snprintf(buf, sizeof buf, "!%02d%05.2fN/%03d%05.2fE>%s moving along the coast road, 73 de portable",
                  r.in(0, 89), r.in(0, 5999) / 100.0, r.in(0, 179), r.in(0, 5999) / 100.0, "QTH");
    char src[32];
    std::snprintf(src, sizeof src, "DL%dABC-%d>APRS,WIDE1-1,qAR,", r.in(1, 9), r.in(1, 15));
    return {src + igate, buf, false};
}

void putFrame(std::string& out, unsigned char command, const std::string& body) {
    out.push_back(static_cast<char>(0xC0));
    out.push_back(static_cast<char>(command));
    for (const char c : body) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0xC0) out.append("\xDB\xDC");
        else if (b == 0xDB) out.append("\xDB\xDD");
        else out.push_back(c);
    }
    out.push_back(static_cast<char>(0xC0));
}

// AX.25 header: destination, source, one digipeater, control, PID.
const std::string& ax25Header() {
    static const std::string header = [] {
        std::string h;
        for (const char* call : {"APRSON", "PSAT  ", "ARISS "}) {
            for (int i = 0; i < 6; ++i) h.push_back(static_cast<char>(call[i] << 1));
            h.push_back(static_cast<char>(0x60));
        }
        h.back() = static_cast<char>(0x61);
        h.push_back(static_cast<char>(0x03));
        h.push_back(static_cast<char>(0xF0));
        return h;
    }();
    return header;
}

// The AX.25 frame of a satellite packet "PSAT>APRSON,ARISS,qAR,IGATE":
// destination, source and ARISS (the path up to the IGate is not on air).
std::string satelliteFrame(const Packet& p) {
    const bool off = p.source.rfind("PSAT-1", 0) == 0;
    std::string f;
    const auto address = [&f](const char* call, int ssid, bool last) {
        for (int i = 0; i < 6; ++i) f.push_back(static_cast<char>(call[i] << 1));
        f.push_back(static_cast<char>(0x60 | ssid << 1 | (last ? 1 : 0)));
    };
    address(off ? "APOFF " : "APRSON", 0, false);
    address("PSAT  ", off ? 1 : 0, false);
    address("ARISS ", 0, true);
    f.append("\x03\xF0").append(p.info);
    return f;
}

int satnogsInputs(long frames, const char* exportPath, const char* logPath) {
    std::FILE* out = std::fopen(exportPath, "wb");
    std::FILE* log = std::fopen(logPath, "wb");
    if (!out || !log) {
        std::perror("make_inputs");
        return 1;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    Rng r;
    std::string exportOut, textOut;
    long t = 0;
    for (long i = 0, n = 0; n < frames; ++i) {
        t += r.in(1, 12);
        const Packet p = makePacket(r, i);
        if (!p.satellite) continue;
        ++n;
        const std::string stamp = stampOf(t);
        textOut.append(stamp).append(",").append(p.source.substr(0, p.source.find(",qAR"))).append(":");
        textOut.append(p.info).append("\r\n");
        exportOut.append(stamp, 0, 4).append("-").append(stamp, 4, 2).append("-").append(stamp, 6, 2).append(" ");
        exportOut.append(stamp, 8, 2).append(":").append(stamp, 10, 2).append(":").append(stamp, 12, 2).append("|");
        for (const char c : satelliteFrame(p)) {
            exportOut.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
            exportOut.push_back(kHex[static_cast<unsigned char>(c) & 15]);
        }
        exportOut.push_back('\n');
        if (exportOut.size() > (8u << 20)) {
            std::fwrite(exportOut.data(), 1, exportOut.size(), out);
            exportOut.clear();
        }
        if (textOut.size() > (8u << 20)) {
            std::fwrite(textOut.data(), 1, textOut.size(), log);
            textOut.clear();
        }
    }
    std::fwrite(exportOut.data(), 1, exportOut.size(), out);
    std::fwrite(textOut.data(), 1, textOut.size(), log);
    return std::fclose(out) == 0 && std::fclose(log) == 0 ? 0 : 1;
}

// A text log whose health records all have one time, as a log of stations
// with a stuck clock, or a KISS log with one metadata frame, gives them:
// every record within 30 s of every other, the worst case for merging
// repeated receptions. The frames are distinct but every fifth, which
// repeats the one before it as another IGate heard it.
int oneTimeInput(long records, const char* logPath) {
    std::FILE* log = std::fopen(logPath, "wb");
    if (!log) {
        std::perror("make_inputs");
        return 1;
    }
    Rng r;
    std::string textOut;
    char info[64] = {};  // the information field of the latest transmission
    for (long i = 0, sent = 0; i < records; ++i) {
        const bool repeat = i % 5 == 4;
        if (!repeat) {
            // The transmission's number in sequence and two raw values: distinct frames.
            std::snprintf(info, sizeof info, "T#%03ld,%03d,%03ld,%03ld,%03d,%03d,00100100", sent % 1000, r.in(790, 860),
                          sent / 1000 % 1000, sent / 1000000 % 1000, r.in(140, 190), r.in(110, 135));
            ++sent;
        }
        textOut.append("20170520140000,PSAT>APRSON,ARISS,qAR,").append(kIGates[repeat ? 1 : 0]).append(":");
        textOut.append(info).append("\r\n");
        if (textOut.size() > (8u << 20)) {
            std::fwrite(textOut.data(), 1, textOut.size(), log);
            textOut.clear();
        }
    }
    std::fwrite(textOut.data(), 1, textOut.size(), log);
    return std::fclose(log) == 0 ? 0 : 1;
}

// The same short piece written COUNT times, in blocks of about 8 MiB.
int repeatedInput(long count, const std::string& piece, const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::perror("make_inputs");
        return 1;
    }
    const long perBlock = static_cast<long>((8u << 20) / piece.size());
    std::string block;
    for (long i = 0; i < perBlock; ++i) block.append(piece);
    for (long left = count; left > 0; left -= perBlock) {
        const long n = left < perBlock ? left : perBlock;
        std::fwrite(block.data(), 1, static_cast<std::size_t>(n) * piece.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

// Days since 1970-01-01 as a civil date (H. Hinnant's algorithm).
void civilFromDays(long z, int& year, int& month, int& day) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Degrees as APRS writes them, "2339.81N" or "06342.48W": degrees, minutes
// to hundredths, hemisphere.
int aprsDegrees(char* out, std::size_t size, double degrees, bool latitude) {
    const long h = std::lround(std::fabs(degrees) * 6000);
    const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    return std::snprintf(out, size, latitude ? "%02ld%02ld.%02ld%c" : "%03ld%02ld.%02ld%c", h / 6000, h % 6000 / 100,
                         h % 100, hemisphere);
}

// The satellite's position reports, one a minute from 2017-04-01 on, as
// an IGate logs them: the ground track of a circular orbit of 95 minutes
// inclined 51.6 degrees, the earth turning beneath it, so the track
// crosses the antimeridian about once an orbit. The orbit number counts
// on, with the minute of the orbit after it.
int positionsInput(long reports, const char* logPath) {
    std::FILE* log = std::fopen(logPath, "wb");
    if (!log) {
        std::perror("make_inputs");
        return 1;
    }
    constexpr double kPi = 3.14159265358979323846, kDegree = kPi / 180;
    constexpr double kPeriodMinutes = 95, kInclination = 51.6 * kDegree, kSiderealDayMinutes = 1436.07;
    const long start = 17257 * 1440L;  // 2017-04-01 00:00 UTC in minutes since 1970
    std::string textOut;
    for (long i = 0; i < reports; ++i) {
        const double u = 2 * kPi * static_cast<double>(i) / kPeriodMinutes;  // along the orbit
        const double latitude = std::asin(std::sin(kInclination) * std::sin(u)) / kDegree;
        double longitude = (std::atan2(std::cos(kInclination) * std::sin(u), std::cos(u)) -
                            2 * kPi * static_cast<double>(i) / kSiderealDayMinutes) /
                               kDegree -
                           63.7;
        longitude -= 360 * std::floor((longitude + 180) / 360);
        const long minute = start + i;
        int year, month, day;
        civilFromDays(minute / 1440, year, month, day);
        char line[160], lat[16], lon[16];
        aprsDegrees(lat, sizeof lat, latitude, true);
        aprsDegrees(lon, sizeof lon, longitude, false);
        const long orbit = 9000 + i / 95;
        std::snprintf(line, sizeof line,
                      "%04d%02d%02d%02ld%02ld00,PSAT>APRSON,ARISS:!%s/%s- PSAT W3ADO-1 s#%04ld%02ld\r\n", year, month,
                      day, minute / 60 % 24, minute % 60, lat, lon, orbit % 10000, i % 95);
        textOut.append(line);
        if (textOut.size() > (8u << 20)) {
            std::fwrite(textOut.data(), 1, textOut.size(), log);
            textOut.clear();
        }
    }
    std::fwrite(textOut.data(), 1, textOut.size(), log);
    return std::fclose(log) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--satnogs") return satnogsInputs(std::atol(argv[2]), argv[3], argv[4]);
    if (argc == 4 && std::string(argv[1]) == "--one-time") return oneTimeInput(std::atol(argv[2]), argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--positions") return positionsInput(std::atol(argv[2]), argv[3]);
    // A CPU record without values a line; a KISS data frame with nothing
    // after its command byte (FEND, command 0, FEND).
    if (argc == 4 && std::string(argv[1]) == "--cpu-lines")
        return repeatedInput(std::atol(argv[2]), "PSAT s#\n", argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--empty-kiss")
        return repeatedInput(std::atol(argv[2]), std::string("\xC0\x00\xC0", 3), argv[3]);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: make_inputs LINES OUT.log OUT.kss\n       make_inputs --satnogs FRAMES OUT.txt OUT.log\n"
                     "       make_inputs --one-time RECORDS OUT.log\n"
                     "       make_inputs --cpu-lines LINES OUT.log\n       make_inputs --empty-kiss FRAMES OUT.kss\n"
                     "       make_inputs --positions REPORTS OUT.log\n");
        return 2;
    }
    const long lines = std::atol(argv[1]);
    std::FILE* log = std::fopen(argv[2], "wb");
    std::FILE* kss = std::fopen(argv[3], "wb");
    if (!log || !kss) {
        std::perror("make_inputs");
        return 1;
    }
    Rng r;
    std::string textOut, kissOut;
    long t = 0;
    for (long i = 0; i < lines; ++i) {
        t += r.in(1, 12);
        const Packet p = makePacket(r, i);
        textOut.append(stampOf(t)).append(",");
        if (!p.source.empty()) textOut.append(p.source).append(":");
        textOut.append(p.info).append("\r\n");

        if (i % 10 == 0) {
            char meta[160];
            std::snprintf(meta, sizeof meta, "%s;%d.0;%d.0;%d;%06.2fE;%05.2fN", metadataTime(t).c_str(), r.in(0, 359),
                          r.in(0, 90), r.in(500, 3000), r.in(0, 17999) / 100.0, r.in(0, 8999) / 100.0);
            putFrame(kissOut, 9, meta);
        }
        putFrame(kissOut, 0, ax25Header() + p.info);

        if (textOut.size() > (8u << 20)) {
            std::fwrite(textOut.data(), 1, textOut.size(), log);
            textOut.clear();
        }
        if (kissOut.size() > (8u << 20)) {
            std::fwrite(kissOut.data(), 1, kissOut.size(), kss);
            kissOut.clear();
        }
    }
    std::fwrite(textOut.data(), 1, textOut.size(), log);
    std::fwrite(kissOut.data(), 1, kissOut.size(), kss);
    const bool ok = std::fclose(log) == 0 && std::fclose(kss) == 0;
    return ok ? 0 : 1;
}
