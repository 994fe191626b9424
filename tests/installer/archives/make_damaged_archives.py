#!/usr/bin/env python3
"""Writes the damaged archives of the unarchiver's tests into this folder.

Each holds a folder "Files" and one file in it, damaged in a way that
libarchive reports as a warning only, or not at all; run once, the files are
kept with the tests:

  zip-bad-crc.zip            stored, one data byte flipped
  7z-bad-crc.7z              stored, one data byte flipped
  rar4-bad-crc.rar           RAR 4, stored, one data byte flipped
  rar5-bad-crc.rar           RAR 5, stored, one data byte flipped
  zip-deflate-ends-early.zip a member of 10,240 bytes whose deflate stream
                             ends after its first 100
  zip-size-beyond-data.zip   a stored member of 300 bytes whose header says
                             268,435,756
  tar-gz-second-member-cut.tar.gz    a whole tar in one gzip member, the
                             record's padding in a second one, cut inside its
                             header
  tar-bz2-second-member-cut.tar.bz2  the same with bzip2 streams

Only the standard library: the RAR and 7z archives are written by hand, stored
(not compressed), as an archiver stores them.
"""
import bz2
import gzip
import io
import os
import struct
import tarfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = "Files/a.pas"
TEXT = b"".join(b"unit a; { line %03d of the unit's text }\r\n" % i for i in range(8))
DOS_TIME = 0x576E0000  # 14 November 2023, as DOS keeps it
UNIX_TIME = 1699920000


def crc(data):
    return zlib.crc32(data) & 0xFFFFFFFF


def flipped(data, at):
    return data[:at] + bytes([data[at] ^ 0x20]) + data[at + 1:]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


# zip: local headers with their data, the central directory, its end record.
def zip_archive(members):
    """members: (name, method, data as stored, crc, uncompressed size)"""
    body, directory = b"", b""
    for name, method, data, sum_, size in members:
        name = name.encode()
        local = struct.pack("<IHHHIIIIHH", 0x04034B50, 20, 0, method, DOS_TIME, sum_, len(data), size,
                            len(name), 0) + name
        directory += struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 20, 20, 0, method, DOS_TIME, sum_, len(data),
                                 size, len(name), 0, 0, 0, 0, 0x10 if name.endswith(b"/") else 0x20,
                                 len(body)) + name
        body += local + data
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(directory), len(body), 0)
    return body + directory + end


def raw_deflate(data):
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    return compressor.compress(data) + compressor.flush()


# 7z: the start header, the packed stream, and the header that describes it
# (one folder with the copy coder, one file with its CRC, one empty folder).
def sevenzip_archive(folder, name, data, sum_):
    def number(value):
        # One byte below 0x80, two below 0x4000.
        assert value < 0x4000
        return bytes([value]) if value < 0x80 else bytes([0x80 | value >> 8, value & 0xFF])

    encoded_names = b"".join(text.encode("utf-16-le") + b"\0\0" for text in (folder, name))
    header = (b"\x01"                                          # header
              b"\x04"                                          # main streams
              b"\x06" + number(0) + number(1) + b"\x09" + number(len(data)) + b"\x00"  # pack info
              b"\x07\x0B" + number(1) + b"\x00" + number(1) + b"\x01\x00"  # one folder, one coder: copy
              b"\x0C" + number(len(data)) + b"\x00"           # its unpacked size
              b"\x08\x0A\x01" + struct.pack("<I", sum_) + b"\x00"  # substreams: the CRC
              b"\x00"
              b"\x05" + number(2)                              # files info: two
              + b"\x0E" + number(1) + b"\x80"                  # empty stream: the first (the folder)
              + b"\x11" + number(len(encoded_names) + 1) + b"\x00" + encoded_names
              + b"\x15" + number(2 + 8) + b"\x01\x00" + struct.pack("<II", 0x10, 0x20)  # attributes
              + b"\x00"
              b"\x00")
    start = struct.pack("<QQI", len(data), len(header), crc(header))
    return b"7z\xBC\xAF\x27\x1C\x00\x04" + struct.pack("<I", crc(start)) + start + data + header


# RAR 4: blocks of the low half of the CRC-32 of the rest of the header, the
# type, flags and the header's size.
def rar4_block(type_, flags, fields):
    header = struct.pack("<BHH", type_, flags, 7 + len(fields)) + fields
    return struct.pack("<H", crc(header) & 0xFFFF) + header


def rar4_file(path, folder, data, sum_):
    name = path.replace("/", "\\").encode()
    fields = struct.pack("<IIBIIBBHI", len(data), len(data), 2, sum_, DOS_TIME, 29, 0x30, len(name),
                         0x10 if folder else 0x20) + name
    return rar4_block(0x74, 0x8000 | (0xE0 if folder else 0), fields) + data


def rar4_archive(entries):
    body = b"".join(rar4_file(*entry) for entry in entries)
    return b"Rar!\x1A\x07\x00" + rar4_block(0x73, 0, bytes(6)) + body + rar4_block(0x7B, 0x4000, b"")


# RAR 5: numbers in 7-bit groups; blocks of the CRC-32 of the rest of the
# header, the header's size and the header.
def vint(value):
    out = b""
    while value >= 0x80:
        out += bytes([(value & 0x7F) | 0x80])
        value >>= 7
    return out + bytes([value])


def rar5_block(type_, flags, fields):
    header = vint(type_) + vint(flags) + fields
    sized = vint(len(header)) + header
    return struct.pack("<I", crc(sized)) + sized


def rar5_file(path, folder, data, sum_):
    name = path.encode()
    fields = (vint(len(data)) + vint(0x0003 if folder else 0x0006) + vint(len(data)) + vint(0x10 if folder else 0x20)
              + struct.pack("<I", UNIX_TIME) + (b"" if folder else struct.pack("<I", sum_)) + vint(0) + vint(0)
              + vint(len(name)) + name)
    return rar5_block(2, 0x0002, fields) + data


def rar5_archive(entries):
    body = b"".join(rar5_file(*entry) for entry in entries)
    return b"Rar!\x1A\x07\x01\x00" + rar5_block(1, 0, b"\x00") + body + rar5_block(5, 0, b"\x00")


# A tar of the folder and the file, in records of 10,240 bytes; and where its
# end marker (two zero blocks after the last entry) ends.
def tar_archive():
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for name, data in (("Files", None), (NAME, TEXT)):
            info = tarfile.TarInfo(name)
            info.mtime = UNIX_TIME
            if data is None:
                info.type, info.mode = tarfile.DIRTYPE, 0o755
                tar.addfile(info)
            else:
                info.size, info.mode = len(data), 0o644
                tar.addfile(info, io.BytesIO(data))
    tar = buffer.getvalue()
    end = 512 + 512 + (len(TEXT) + 511) // 512 * 512 + 1024
    assert len(tar) > end and tar[end - 1024:] == bytes(len(tar) - end + 1024)
    return tar, end


def main():
    bad = flipped(TEXT, 100)
    write("zip-bad-crc.zip", zip_archive([("Files/", 0, b"", 0, 0), (NAME, 0, bad, crc(TEXT), len(TEXT))]))
    write("7z-bad-crc.7z", sevenzip_archive("Files", NAME, bad, crc(TEXT)))
    entries = [("Files", True, b"", 0), (NAME, False, bad, crc(TEXT))]
    write("rar4-bad-crc.rar", rar4_archive(entries))
    write("rar5-bad-crc.rar", rar5_archive(entries))

    big = (TEXT * 32)[:10240]
    write("zip-deflate-ends-early.zip",
          zip_archive([("Files/", 0, b"", 0, 0), (NAME, 8, raw_deflate(big[:100]), crc(big), len(big))]))
    small = TEXT[:300]
    write("zip-size-beyond-data.zip",
          zip_archive([("Files/", 0, b"", 0, 0), (NAME, 0, small, crc(small), 268435756)]))

    tar, end = tar_archive()
    write("tar-gz-second-member-cut.tar.gz",
          gzip.compress(tar[:end], mtime=0) + gzip.compress(tar[end:], mtime=0)[:6])
    write("tar-bz2-second-member-cut.tar.bz2", bz2.compress(tar[:end]) + bz2.compress(tar[end:])[:7])


if __name__ == "__main__":
    main()
