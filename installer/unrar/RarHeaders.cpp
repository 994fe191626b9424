#include "installer/unrar/RarHeaders.h"
#include "installer/unrar/ByteFields.h"

#include <fstream>
#include <string>

namespace nvqb::unrar {

namespace {

namespace fs = std::filesystem;

// Up to count bytes of the file from an offset on (fewer where it ends).
std::string ReadAt(std::ifstream &in, std::uint64_t at, std::size_t count)
{
    std::string bytes(count, '\0');
    in.clear();
    in.seekg(std::streamoff(at));
    in.read(bytes.data(), std::streamsize(count));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

// Where the archive starts: at the file's start, or after a self-extracting
// program, at a multiple of 16 within the first 512 KiB, where libarchive
// looks for it.
std::optional<std::uint64_t> FindSignature(std::ifstream &in, std::string_view signature)
{
    const std::string start = ReadAt(in, 0, 512 * 1024 + signature.size());
    for (std::size_t at = 0; at + signature.size() <= start.size(); at += 16)
        if (std::string_view(start).substr(at, signature.size()) == signature)
            return at;
    return std::nullopt;
}

// RAR 4: blocks of a 16-bit CRC, the type, flags and the header's size; a
// long block (flag 0x8000) has data after its header, of the size that
// follows (the packed size of a file, with its high half at 32 when flag
// 0x100 is set). A file header holds its data's CRC at 16.
std::vector<TRarFileHeader> Rar4FileHeaders(std::ifstream &in, std::uint64_t at)
{
    const std::uint32_t LongBlock = 0x8000, LargeFile = 0x0100, Split = 0x0003, FolderFlags = 0x00E0;
    const std::uint32_t EncryptedHeaders = 0x0080;
    std::vector<TRarFileHeader> files;
    for (;;) {
        const std::string start = ReadAt(in, at, 7);
        if (start.size() < 7)
            break;
        const unsigned type = static_cast<unsigned char>(start[2]);
        const auto flags = std::uint32_t(LittleEndian(start, 3, 2));
        const std::size_t size = LittleEndian(start, 5, 2);
        if (size < 7 || type == 0x7B || (type == 0x73 && (flags & EncryptedHeaders)))
            break;
        const std::string header = ReadAt(in, at, size);
        if (header.size() < size)
            break;
        std::uint64_t data = 0;
        if (type == 0x74) {
            if (size < 32)
                break;
            data = LittleEndian(header, 7, 4) | ((flags & LargeFile) && size >= 36 ? LittleEndian(header, 32, 4) << 32 : 0);
            TRarFileHeader file;
            if ((flags & FolderFlags) != FolderFlags && !(flags & Split))
                file.DataCrc = std::uint32_t(LittleEndian(header, 16, 4));
            files.push_back(file);
        } else if (flags & LongBlock) {
            if (size < 11)
                break;
            data = LittleEndian(header, 7, 4);
        }
        at += size + data;
    }
    return files;
}

// RAR 5: blocks of a CRC-32, the header's size and the header: its type and
// flags, the size of its extra area (flag 1) and of its data (flag 2), and
// the fields of its type. A file header (type 2) has file flags (a folder: 1;
// a time: 2; a CRC: 4), the unpacked size, attributes, the time and the CRC.
std::vector<TRarFileHeader> Rar5FileHeaders(std::ifstream &in, std::uint64_t at)
{
    const std::uint64_t HasExtra = 0x0001, HasData = 0x0002, Split = 0x0018;
    const std::uint64_t Folder = 0x0001, HasTime = 0x0002, HasCrc = 0x0004;
    std::vector<TRarFileHeader> files;
    for (;;) {
        std::uint64_t size = 0;
        const std::string start = ReadAt(in, at, 4 + 10);
        const std::size_t sizeLength = ReadRar5Number(start, 4, size);
        // A header is never larger than 2 MiB.
        if (sizeLength == 0 || size == 0 || size > 2 * 1024 * 1024)
            break;
        const std::string header = ReadAt(in, at + 4 + sizeLength, std::size_t(size));
        if (header.size() < size)
            break;
        std::size_t p = 0;
        const auto next = [&header, &p](std::uint64_t &value) {
            const std::size_t length = ReadRar5Number(header, p, value);
            p += length;
            return length > 0;
        };
        std::uint64_t type = 0, flags = 0, extra = 0, data = 0;
        if (!next(type) || !next(flags) || ((flags & HasExtra) && !next(extra)) || ((flags & HasData) && !next(data)))
            break;
        // The end, or headers that are encrypted from here on.
        if (type == 5 || type == 4)
            break;
        if (type == 2) {
            std::uint64_t fileFlags = 0, unpacked = 0, attributes = 0;
            if (!next(fileFlags) || !next(unpacked) || !next(attributes))
                break;
            if (fileFlags & HasTime)
                p += 4;
            TRarFileHeader file;
            if ((fileFlags & HasCrc) && !(fileFlags & Folder) && !(flags & Split)) {
                if (p + 4 > header.size())
                    break;
                file.DataCrc = std::uint32_t(LittleEndian(header, p, 4));
            }
            files.push_back(file);
        }
        at += 4 + sizeLength + size + data;
    }
    return files;
}

} // namespace

std::size_t ReadRar5Number(std::string_view bytes, std::size_t at, std::uint64_t &value)
{
    value = 0;
    for (std::size_t i = 0; i < 10 && at + i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        value |= std::uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80))
            return i + 1;
    }
    return 0;
}

std::vector<TRarFileHeader> ReadRarFileHeaders(const fs::path &file, bool rar5)
{
    std::ifstream in(file, std::ios::binary);
    const std::string_view signature = rar5 ? std::string_view("Rar!\x1A\x07\x01\x00", 8) : std::string_view("Rar!\x1A\x07\x00", 7);
    const std::optional<std::uint64_t> at = in ? FindSignature(in, signature) : std::nullopt;
    if (!at)
        return {};
    return rar5 ? Rar5FileHeaders(in, *at + signature.size()) : Rar4FileHeaders(in, *at + signature.size());
}

} // namespace nvqb::unrar
