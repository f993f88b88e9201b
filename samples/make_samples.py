#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the bundled samples, all made up for this project:
- sample.log (a text log of APRS lines) and sample.kss (a KISS log) hold
  every kind of line and frame the decoder knows, with a few malformed ones;
- archive.log, archive-satnogs.txt, archive-satnogs.json and
  archive-grsat.kss hold the same PSAT packets as a text log, as the SatNOGS
  database's export and its telemetry API's JSON answer, and as the KISS file
  gr-satellites writes (an 8-byte time frame before every frame).

Run from anywhere: python3 samples/make_samples.py
"""
import calendar
import json
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(2017)

IGATES = ["DB0XYZ", "OH2ABC", "ja1abc", "JA1ABC", "K1ABC-10", "VK2XYZ"]

# The text log's pass starts at 2017-05-17 21:00:00 UTC; its lines are
# stamped in seconds after that.
TEXT_LOG_START = calendar.timegm((2017, 5, 17, 21, 0, 0))


def stamp(t):
    h, rem = divmod(t, 3600)
    m, s = divmod(rem, 60)
    return "20170517%02d%02d%02d" % (21 + h, m, s)


# The orbit: 100 minutes, 62 of them in sunlight, one sunrise at
# 2017-05-17 20:58 UTC and the others a whole number of orbits from it. The
# text log's pass begins just after that sunrise, so its panels warm up.
ORBIT = 100 * 60
SUNLIT = 62 * 60
SUNRISE = calendar.timegm((2017, 5, 17, 20, 58, 0))


def in_sunlight(t):
    return (t - SUNRISE) % ORBIT < SUNLIT


def lagging(t, sun, shade, minutes):
    """A quantity that moves toward `sun` in sunlight and toward `shade` in
    eclipse with a time constant of `minutes`, as a body's temperature follows
    its heating, at UTC second t. Three orbits before t are enough to forget
    where it started."""
    x = (sun + shade) / 2
    s = t - 3 * ORBIT
    while s < t:
        phase = (s - SUNRISE) % ORBIT
        lit = phase < SUNLIT
        end = min(t, s + (SUNLIT - phase if lit else ORBIT - phase))
        goal = sun if lit else shade
        x = goal + (x - goal) * math.exp((s - end) / (60 * minutes))
        s = end
    return x


# The decoder's conversions of the raw numbers (core/frame_decoder.cpp);
# both fall steadily over 0..1023.
def surface_celsius(x):
    return -1.26e-6 * x ** 3 + 0.0028 * x * x - 2.215 * x + 625.0


def core_celsius(x):
    return -2.57e-6 * x ** 3 + 0.0062 * x * x - 5.1492 * x + 1475.0


def raw_of(celsius, conversion):
    """The raw number whose conversion is nearest to the temperature."""
    return min(range(1024), key=lambda x: abs(conversion(x) - celsius))


def spacecraft(t):
    """What the spacecraft measures at UTC second t: battery volts, the -Z and
    +Z panels' and the core's temperatures (degrees C). The panels swing
    between about -28 and +44 C over an orbit, the +Z side (toward the sun)
    the wider; the core, inside, stays between -1 and +8 C; the battery
    charges to about 8.85 V in sunlight and runs down to about 8.2 V in
    eclipse. In raw numbers the panels read 552..935 and the core 802..851,
    inside the 942..530 and 965..628 that -30..+50 C would be."""
    charge = lagging(t, 1.0, 0.0, 30)
    return (7.95 + charge,
            lagging(t, 38.0, -40.0, 25), lagging(t, 46.0, -38.0, 18), lagging(t, 12.0, -10.0, 60))


def health_report(seq, t, current, bits):
    volts, minus_z, plus_z, core = spacecraft(t)
    return "T#%03d,%03d,%03d,%03d,%03d,%03d,%s" % (
        seq, round(100 * volts), current, raw_of(minus_z, surface_celsius), raw_of(plus_z, surface_celsius),
        raw_of(core, core_celsius), bits)


def health_frame(seq, t):
    current = 20 + rng.randint(0, 40)
    bits = "".join(rng.choice("01") for _ in range(8))
    return health_report(seq, t, current, bits)


def solar_letters(samples):
    letters = []
    for _ in range(samples * 3):
        v = rng.randint(-26, 26)
        letters.append(chr(64 + v) if v > 0 else chr(96 - v) if v < 0 else "@")
    return "".join(letters)


def cpu_frame(lower, orbit, minute, wod):
    samples = 24 if wod == 1 else 12
    marker = "s#" if lower else "S#"
    return "%s%04d%02d,1%d%d10,%s!" % (marker, orbit, minute, rng.randint(0, 9), wod, solar_letters(samples))


def psk_beacon(frame_no, t):
    # The receiver prints zeros slashed and pads fields with blanks. The
    # power amplifier runs some 16 degrees above the core.
    text = "W3ADO-5 beacon B %03d %2d %d %d %d %+d" % (
        frame_no, rng.randint(5, 95), rng.randint(30, 60), rng.randint(760, 800),
        rng.randint(200, 260), round(spacecraft(t)[3] + 16))
    return text.replace("0", "\u00d8")


def text_log():
    lines = []
    t = 0
    seq = 100
    for i in range(40):
        igate = IGATES[i % len(IGATES)]
        dest = "APRSON" if i % 5 else "APOFF"
        src = "PSAT" if dest == "APRSON" else "PSAT-1"
        lines.append("%s,%s>%s,ARISS,qAR,%s:%s" % (stamp(t), src, dest, igate, health_frame(seq, TEXT_LOG_START + t)))
        seq += 1
        t += 7
        if i % 7 == 3:
            lines.append("%s,PSAT>APRSON,ARISS,qAR,%s:%s" % (stamp(t), igate,
                                                           cpu_frame(i % 2 == 1, 4711 + i // 7, i % 60, 1 + (i // 7) % 2)))
            t += 3
        if i % 5 == 2:
            lines.append("%s,%s" % (stamp(t), psk_beacon(i, TEXT_LOG_START + t)))
            t += 2
        if i % 8 == 4:
            lat = "%02d%05.2fN" % (40 + i // 8, rng.uniform(0, 59.99))
            lon = "%03d%05.2fE" % (10 + i, rng.uniform(0, 59.99))
            lines.append("%s,PSAT>APRSON,ARISS,qAR,%s:!%s/%s- PSAT W3ADO-1 s#%04d%02d" % (
                stamp(t), igate, lat, lon, 4711 + i // 8, i % 60))
            t += 2
    lines += [
        stamp(t) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ::BLN0     :PSAT digipeater on 145.825 MHz",
        stamp(t + 1) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ::BLN1     :PSK31 up 29.4815 down 435.350",
        stamp(t + 2) + ",PSAT>APRSON,ARISS,qAR,OH2ABC::BLN2     :73 de W3ADO \u20ac\u00b0",
        stamp(t + 3) + ",PSAT>APRSON,ARISS,qAR,OH2ABC::new OLO  12:34 flight plan uploaded",
        # Not from the satellite: an ordinary APRS station and an unrelated telemetry report.
        stamp(t + 4) + ",DL1ABC-9>APRS,WIDE1-1,qAR,DB0XYZ:!5230.00N/01323.00E>moving",
        stamp(t + 5) + ",DL1ABC-9>APRS,WIDE1-1,qAR,DB0XYZ:T#001,100,100,100,100,100,00000000",
        # A PSK line that is not a beacon, and one without any words after the call.
        stamp(t + 6) + ",W3ADO-5 PSK31 QSO in progress",
        stamp(t + 7) + ",W3ADO-5",
        # Malformed satellite frames: too short, too long, battery above 10 V.
        stamp(t + 8) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ:T#141,812,030,742,706,846,0000000",
        stamp(t + 9) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ:T#142,812,030,742,706,846,000000000",
        stamp(t + 10) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ:T#143,1234,30,742,706,846,01010101",
        # A path without a colon, a short time stamp, and a line without any stamp.
        stamp(t + 11) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ",
        "2017051721,PSAT>APRSON,ARISS,qAR,VK2XYZ:T#144,820,031,743,707,847,00000001",
        "PSAT>APRSON,ARISS,qAR,VK2XYZ:S#471259,10210,AAAbbbCCCzzz!",
        # The pass ends with an ordinary health frame.
        "%s,PSAT>APRSON,ARISS,qAR,DB0XYZ:%s" % (stamp(t + 12), health_frame(seq, TEXT_LOG_START + t + 12)),
    ]
    return "\r\n".join(lines) + "\r\n"


FEND, FESC, TFEND, TFESC = 0xC0, 0xDB, 0xDC, 0xDD


def ax25_address(call, last=False):
    repeated = call.endswith("*")
    name, _, ssid = call.rstrip("*").partition("-")
    out = bytes((ord(c) << 1) for c in name.ljust(6)[:6])
    return out + bytes([(0x80 if repeated else 0) | 0x60 | (int(ssid or 0) << 1) | (1 if last else 0)])


def ax25_frame(source, dest, digis, info):
    calls = [dest, source] + digis
    out = b"".join(ax25_address(c, i == len(calls) - 1) for i, c in enumerate(calls))
    return out + bytes([0x03, 0xF0]) + info.encode("cp1252")


def kiss_escape(data):
    out = bytearray()
    for b in data:
        if b == FEND:
            out += bytes([FESC, TFEND])
        elif b == FESC:
            out += bytes([FESC, TFESC])
        else:
            out.append(b)
    return bytes(out)


def data_frame(info):
    header = ax25_address("APRSON") + ax25_address("PSAT") + ax25_address("ARISS", last=True) + bytes([0x03, 0xF0])
    return bytes([FEND]) + kiss_escape(bytes([0x00]) + header + info.encode("cp1252")) + bytes([FEND])


def metadata_frame(text):
    return bytes([FEND]) + kiss_escape(bytes([0x09]) + text.encode("cp1252")) + bytes([FEND])


def kiss_log():
    out = bytearray()
    out += b"\r\n"  # receivers often write a stray line end before the first FEND
    seq = 200
    for i in range(12):
        minute, second = 30 + i // 6, (i * 10) % 60
        t = calendar.timegm((2017, 5, 17, 21, minute, second))
        lon = "%05.2fE" % (10 + i * 1.5)
        lat = "%05.2fN" % (40 + i * 0.8)
        out += metadata_frame("2017/05/17 21:%02d:%02d.000 UTC;%d.0;%d.0;%d;%s;%s" % (
            minute, second, 120 + i, 10 + i, 1500 - i * 20, lon, lat))
        # A position report right after its metadata frame carries the
        # predicted position beside the reported one.
        if i % 3 != 2:
            out += data_frame("!%02d%05.2fN/%03d%05.2fE- PSAT W3ADO-1 s#%04d%02d" % (
                40 + i, 12.5, 10 + i, 30.25, 4720 + i, minute))
        out += data_frame(health_frame(seq, t))
        seq += 1
        if i % 4 == 1:
            out += data_frame(cpu_frame(False, 4720 + i, minute, 1 + i % 2))
        if i % 4 == 2:
            out += data_frame(psk_beacon(300 + i, t))
    # A bulletin holding a byte that must be escaped (the euro sign is 0x80;
    # 0xC0 is "À" in Windows-1252).
    out += data_frame("BLN0     :\u00c0 bient\u00f4t, PSAT \u20ac")
    # A health frame with the carriage return some receivers keep: 35 characters, dropped.
    out += data_frame(health_frame(seq, t + 10) + "\r")
    # A metadata frame without "UTC": the time becomes unknown.
    out += metadata_frame("no fix")
    out += data_frame(health_frame(seq + 1, t + 20))
    # Two frames sharing one FEND between them.
    shared = data_frame(health_frame(seq + 2, t + 30))
    out += shared[:-1] + data_frame(health_frame(seq + 3, t + 40))
    # An FESC followed by a byte that is neither TFEND nor TFESC: both are dropped.
    bad = data_frame(health_frame(seq + 4, t + 50))
    out += bad[:30] + bytes([FESC, 0x41]) + bad[30:]
    # Empty frames between FENDs are skipped.
    out += bytes([FEND, FEND, FEND])
    return bytes(out)


ARCHIVE_DAY = calendar.timegm((2017, 4, 1, 0, 0, 0))


def archive_packets():
    """PSAT packets of one pass as SatNOGS stations heard them: (UTC time as
    seconds of 2017-04-01, source, destination, digipeaters, information)."""
    arng = random.Random(40654)
    packets = []
    t = 4 * 3600 + 17 * 60 + 58
    seq = 317
    paths = [["ARISS"], [], ["ARISS*"], ["ARISS", "WIDE2-1"], ["RS0ISS*", "WIDE1-1*", "WIDE2-1"]]
    for i in range(24):
        digis = paths[i % len(paths)]
        current = 20 + arng.randint(0, 50)
        bits = "".join(arng.choice("01") for _ in range(8))
        packets.append((t, "PSAT", "APRSON", digis, health_report(seq, ARCHIVE_DAY + t, current, bits)))
        seq += 1
        t += 11
        if i % 5 == 1:
            letters = "".join(arng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz@")
                              for _ in range(36 if i % 2 else 72))
            marker = "s#" if i % 2 == 0 else "S#"
            packets.append((t, "PSAT", "APRSON", ["ARISS"], "%s%04d%02d,1%d%d10,%s!" % (
                marker, 9120 + i, i % 60, arng.randint(0, 9), 1 + i % 2, letters)))
            t += 4
        if i % 6 == 3:
            packets.append((t, "PSAT", "APRSON", ["ARISS"], "!%02d%05.2fN/%03d%05.2fW- PSAT W3ADO-1 s#%04d%02d" % (
                20 + i, arng.uniform(0, 59.99), 60 + i, arng.uniform(0, 59.99), 9120 + i, i % 60)))
            t += 3
    packets.append((t, "PSAT", "APRSON", ["ARISS"], ":BLN0     :PSAT-2 APRS digipeater on 145.825 MHz"))
    packets.append((t + 5, "PSAT", "APRSON", [], ":BLN1     :PSK31 up 28.120 down 435.350"))
    return packets


def utc(t, sep=" "):
    h, rem = divmod(t, 3600)
    m, s = divmod(rem, 60)
    return "2017-04-01%s%02d:%02d:%02d" % (sep, h, m, s)


def archive_text_log(packets):
    lines = []
    for t, src, dest, digis, info in packets:
        # The usual header text: "*" only after the last digipeater that repeated.
        repeated = [i for i, d in enumerate(digis) if d.endswith("*")]
        shown = [d.rstrip("*") + ("*" if repeated and i == repeated[-1] else "") for i, d in enumerate(digis)]
        path = ",".join([dest] + shown)
        lines.append("20170401%s,%s>%s:%s" % (utc(t)[11:].replace(":", ""), src, path, info))
    return "\r\n".join(lines) + "\r\n"


def archive_satnogs_export(packets):
    return "".join("%s|%s\n" % (utc(t), ax25_frame(src, dest, digis, info).hex().upper())
                   for t, src, dest, digis, info in packets)


def archive_satnogs_api(packets):
    objects = []
    for n, (t, src, dest, digis, info) in enumerate(packets):
        objects.append(json.dumps({
            "sat_id": "XSKZ-5603-1417-9833-6468", "norad_cat_id": 40654, "transmitter": None,
            "decoded": "", "frame": ax25_frame(src, dest, digis, info).hex().upper() if n % 2 else
            ax25_frame(src, dest, digis, info).hex(), "observer": "K1ABC-FN42aa",
            "timestamp": utc(t, "T") + "Z", "version": "1.2.1", "observation_id": 420000 + n,
            "station_id": 3, "associated_satellites": [{"norad_cat_id": 40654, "name": "PSAT"}]}))
    return "[\n" + ",\n".join(objects) + "\n]\n"


def archive_grsat_kiss(packets):
    out = bytearray()
    for t, src, dest, digis, info in packets:
        ms = (ARCHIVE_DAY + t) * 1000 + 250
        out += bytes([FEND]) + kiss_escape(bytes([0x09]) + ms.to_bytes(8, "big")) + bytes([FEND])
        out += bytes([FEND]) + kiss_escape(bytes([0x00]) + ax25_frame(src, dest, digis, info)) + bytes([FEND])
    return bytes(out)


def main():
    with open(os.path.join(HERE, "sample.log"), "wb") as f:
        f.write(text_log().encode("cp1252"))
    with open(os.path.join(HERE, "sample.kss"), "wb") as f:
        f.write(kiss_log())
    packets = archive_packets()
    for name, content in [("archive.log", archive_text_log(packets).encode("cp1252")),
                          ("archive-satnogs.txt", archive_satnogs_export(packets).encode("ascii")),
                          ("archive-satnogs.json", archive_satnogs_api(packets).encode("ascii")),
                          ("archive-grsat.kss", archive_grsat_kiss(packets))]:
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    main()
