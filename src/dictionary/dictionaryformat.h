#pragma once

#include <cstdint>

// The layout of a converted dictionary file (all numbers little-endian):
//   header (64 bytes): magic "TRLXDICT", u32 version, u32 source (DictionarySource),
//     u32 key count, u32 record count, u64 key table offset, u64 file size,
//     u64 metadata offset, u32 metadata size, 12 bytes zero
//   metadata: five strings (u32 length + UTF-8): source language, target language, name,
//     the FreeDict .dict.dz path (empty for the others), the source's file name
//   records: u32 field count, then per field u32 length + bytes. A FreeDict record has two
//     fields: the headword and 12 bytes (u64 offset, u32 length into the uncompressed text)
//   per key: u32 record count, then u64 offsets of its records
//   key strings: UTF-8 of DictionaryKey(headword)
//   key table: per key, sorted by its bytes: u64 key offset, u32 key length, u32 zero,
//     u64 offset of its record list
namespace dictionaryformat {
inline constexpr char kMagic[8] = {'T', 'R', 'L', 'X', 'D', 'I', 'C', 'T'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kHeaderSize = 64;
inline constexpr std::uint32_t kKeyEntrySize = 24;
inline constexpr std::uint32_t kFreeDictSpanSize = 12;
} // namespace dictionaryformat
