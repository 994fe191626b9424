#pragma once
// The file headers of a RAR archive (RAR 4 or RAR 5), read from the file on
// our own: libarchive tells no entry's CRC, and checks none of a member that
// is stored (not compressed), so that the extraction checks them itself.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace nvqb::unrar {

// A number of RAR 5: 7 bits a byte, lowest first, the top bit set in all
// bytes but the last; its length in bytes, 0 when it does not end in time.
std::size_t ReadRar5Number(std::string_view bytes, std::size_t at, std::uint64_t &value);

// One file header; libarchive gives an entry for each, in their order.
struct TRarFileHeader {
    // The CRC-32 of the file's data; none for a folder, for a part of a file
    // split over volumes, and for a RAR 5 file that carries another hash
    // (BLAKE2sp) in its place.
    std::optional<std::uint32_t> DataCrc;
};

// The file headers of the archive in order, as far as they can be read: none
// when the file holds no RAR signature where libarchive looks for one (at
// its start, or after a self-extracting program), and none after headers that
// are encrypted.
std::vector<TRarFileHeader> ReadRarFileHeaders(const std::filesystem::path &file, bool rar5);

} // namespace nvqb::unrar
