#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The OLE2 compound file (version 3, 512-byte sectors) around an .xls "Workbook" stream.
//
// The stream is the workbook globals followed by the sheets, but the sheets are written first,
// as they come, and the globals are known only at the end. A compound file maps a stream's
// sectors through its allocation table in any order, so the sheets go straight into sectors
// 0, 1, ... of the file and the globals are appended after them: their sectors simply come
// first in the stream's chain. Nothing is written twice.
namespace cfb {

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kHeaderSize = 512;

struct VCompoundFileEnd {
    std::vector<std::uint8_t> tail;            // goes after the globals sectors
    std::array<std::uint8_t, kHeaderSize> header; // goes to the file's first 512 bytes
};

// dataSectors: the sectors the sheets fill, right after the header.
// headSize: the size of the globals, a whole number of sectors, appended after dataSectors.
// streamSize: of the whole stream, globals and sheets; at most headSize + dataSectors * 512.
VCompoundFileEnd FinishCompoundFile(std::uint32_t dataSectors, std::uint64_t headSize, std::uint64_t streamSize);

} // namespace cfb
