#!/usr/bin/env python3
"""Writes the bundled samples, all made up for this project:
- sample.log (a text log of APRS lines) and sample.kss (a KISS log) hold
  every kind of line and frame the decoder knows, with a few malformed ones;
- archive.log, archive-satnogs.txt, archive-satnogs.json and
  archive-grsat.kss hold the same PSAT packets as a text log, as the SatNOGS
  database's export and its telemetry API's JSON answer, and as the KISS file
  gr-satellites writes (an 8-byte time frame before every frame).

Run from anywhere: python3 samples/make_samples.py
"""
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(2017)

IGATES = ["DB0XYZ", "OH2ABC", "ja1abc", "JA1ABC", "K1ABC-10", "VK2XYZ"]


def stamp(t):
    h, rem = divmod(t, 3600)
    m, s = divmod(rem, 60)
    return "20170517%02d%02d%02d" % (21 + h, m, s)


def health_frame(seq):
    battery = 800 + rng.randint(0, 60)      # 8.00 .. 8.60 V
    current = 20 + rng.randint(0, 40)
    tz_minus = 150 + rng.randint(0, 30)
    tz_plus = 160 + rng.randint(0, 30)
    core = 115 + rng.randint(0, 15)
    bits = "".join(rng.choice("01") for _ in range(8))
    return "T#%03d,%03d,%03d,%03d,%03d,%03d,%s" % (seq, battery, current, tz_minus, tz_plus, core, bits)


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


def psk_beacon(frame_no):
    # The receiver prints zeros slashed and pads fields with blanks.
    text = "W3ADO-5 beacon B %03d %2d %d %d %d %+d" % (
        frame_no, rng.randint(5, 95), rng.randint(30, 60), rng.randint(760, 800),
        rng.randint(200, 260), rng.randint(10, 30))
    return text.replace("0", "\u00d8")


def text_log():
    lines = []
    t = 0
    seq = 100
    for i in range(40):
        igate = IGATES[i % len(IGATES)]
        dest = "APRSON" if i % 5 else "APOFF"
        src = "PSAT" if dest == "APRSON" else "PSAT-1"
        lines.append("%s,%s>%s,ARISS,qAR,%s:%s" % (stamp(t), src, dest, igate, health_frame(seq)))
        seq += 1
        t += 7
        if i % 7 == 3:
            lines.append("%s,PSAT>APRSON,ARISS,qAR,%s:%s" % (stamp(t), igate,
                                                           cpu_frame(i % 2 == 1, 4711 + i // 7, i % 60, 1 + (i // 7) % 2)))
            t += 3
        if i % 5 == 2:
            lines.append("%s,%s" % (stamp(t), psk_beacon(i)))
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
        stamp(t + 8) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ:T#141,812,030,160,170,120,0000000",
        stamp(t + 9) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ:T#142,812,030,160,170,120,000000000",
        stamp(t + 10) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ:T#143,1234,30,160,170,120,01010101",
        # A path without a colon, a short time stamp, and a line without any stamp.
        stamp(t + 11) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ",
        "2017051721,PSAT>APRSON,ARISS,qAR,VK2XYZ:T#144,820,031,161,171,121,00000001",
        "PSAT>APRSON,ARISS,qAR,VK2XYZ:S#471259,10210,AAAbbbCCCzzz!",
        # The pass ends with an ordinary health frame.
        "%s,PSAT>APRSON,ARISS,qAR,DB0XYZ:%s" % (stamp(t + 12), health_frame(seq)),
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
        lon = "%05.2fE" % (10 + i * 1.5)
        lat = "%05.2fN" % (40 + i * 0.8)
        out += metadata_frame("2017/05/17 21:%02d:%02d.000 UTC;%d.0;%d.0;%d;%s;%s" % (
            minute, second, 120 + i, 10 + i, 1500 - i * 20, lon, lat))
        # A position report right after its metadata frame carries the
        # predicted position beside the reported one.
        if i % 3 != 2:
            out += data_frame("!%02d%05.2fN/%03d%05.2fE- PSAT W3ADO-1 s#%04d%02d" % (
                40 + i, 12.5, 10 + i, 30.25, 4720 + i, minute))
        out += data_frame(health_frame(seq))
        seq += 1
        if i % 4 == 1:
            out += data_frame(cpu_frame(False, 4720 + i, minute, 1 + i % 2))
        if i % 4 == 2:
            out += data_frame(psk_beacon(300 + i))
    # A bulletin holding a byte that must be escaped (the euro sign is 0x80;
    # 0xC0 is "À" in Windows-1252).
    out += data_frame("BLN0     :\u00c0 bient\u00f4t, PSAT \u20ac")
    # A health frame with the carriage return some receivers keep: 35 characters, dropped.
    out += data_frame(health_frame(seq) + "\r")
    # A metadata frame without "UTC": the time becomes unknown.
    out += metadata_frame("no fix")
    out += data_frame(health_frame(seq + 1))
    # Two frames sharing one FEND between them.
    shared = data_frame(health_frame(seq + 2))
    out += shared[:-1] + data_frame(health_frame(seq + 3))
    # An FESC followed by a byte that is neither TFEND nor TFESC: both are dropped.
    bad = data_frame(health_frame(seq + 4))
    out += bad[:30] + bytes([FESC, 0x41]) + bad[30:]
    # Empty frames between FENDs are skipped.
    out += bytes([FEND, FEND, FEND])
    return bytes(out)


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
        battery = 800 + arng.randint(0, 60)
        packets.append((t, "PSAT", "APRSON", digis, "T#%03d,%03d,%03d,%03d,%03d,%03d,%s" % (
            seq, battery, 20 + arng.randint(0, 50), 150 + arng.randint(0, 30), 160 + arng.randint(0, 30),
            115 + arng.randint(0, 15), "".join(arng.choice("01") for _ in range(8)))))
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
        ms = (1491004800 + t) * 1000 + 250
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
