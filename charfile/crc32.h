// The CRC-32 that zlib, gzip and PNG use (reflected polynomial 0xEDB88320),
// which the build codes' check characters are made of.
#pragma once

#include <cstdint>
#include <string_view>

namespace orrinwick {

// The CRC-32 of `bytes`: zlib's crc32 where the build links zlib, the table
// below where it cannot (the browser build: Debian has no zlib for
// WebAssembly). Both give the same value for every input.
uint32_t Crc32(std::string_view bytes);

// The same CRC computed from a table of our own, in every build, so the
// native tests hold it equal to zlib's.
uint32_t Crc32ByTable(std::string_view bytes);

}  // namespace orrinwick
