#pragma once
// Numbers of the archive formats' headers, kept lowest byte first.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nvqb::unrar {

// The number of size bytes at in bytes, which must hold them.
inline std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return value;
}

} // namespace nvqb::unrar
