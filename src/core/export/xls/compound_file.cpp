/*
 * Builds the closing parts of a version 3 compound file around one "Workbook" stream whose sheet
 * sectors are already in the file and whose globals sectors are appended after them. The function
 * numbers the sectors as: sheet data sectors from 0, then the globals, then one directory sector,
 * then the allocation table (FAT) sectors, then the DIFAT sectors. It then chains the stream's
 * sectors with the globals first. It returns the directory, FAT and DIFAT bytes as `tail`, to be
 * appended after the globals, and the 512-byte header, to overwrite the file's start.
 */
#include "compound_file.h"

#include <cstring>

namespace cfb {

namespace {

// Sector numbers with a meaning of their own.
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

constexpr std::uint32_t kNumbersPerSector = kSectorSize / 4;
// The header lists the first 109 allocation table sectors; DIFAT sectors list the rest, 127
// each plus the number of the next DIFAT sector.
constexpr std::uint32_t kHeaderFatList = 109;
constexpr std::size_t kEntrySize = 128;

// Header fields.
constexpr std::size_t kMinorVersion = 0x18;
constexpr std::size_t kMajorVersion = 0x1A;
constexpr std::size_t kByteOrder = 0x1C;
constexpr std::size_t kSectorShift = 0x1E;
constexpr std::size_t kMiniSectorShift = 0x20;
constexpr std::size_t kFatSectorCount = 0x2C;
constexpr std::size_t kFirstDirectorySector = 0x30;
constexpr std::size_t kMiniStreamCutoff = 0x38;
constexpr std::size_t kFirstMiniFatSector = 0x3C;
constexpr std::size_t kFirstDifatSector = 0x44;
constexpr std::size_t kDifatSectorCount = 0x48;
constexpr std::size_t kFatList = 0x4C;

// Directory entry fields.
constexpr std::size_t kNameLength = 0x40;
constexpr std::size_t kType = 0x42;
constexpr std::size_t kColour = 0x43;
constexpr std::size_t kLeftSibling = 0x44;
constexpr std::size_t kRightSibling = 0x48;
constexpr std::size_t kChild = 0x4C;
constexpr std::size_t kStartSector = 0x74;
constexpr std::size_t kStreamSize = 0x78;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
constexpr std::uint8_t kBlack = 1;

template <typename T>
void Put(std::uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

// Writes one 128-byte directory entry with no siblings. The name is copied as UTF-16 up to its
// terminator, and the length field counts the terminator too: "Workbook" is 8 characters and gives
// 18. Bytes not written here keep whatever the buffer held, which is zero in `tail`.
void PutEntry(std::uint8_t* at, const char16_t* name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
              std::uint64_t size)
{
    std::size_t length = 0;
    for (; name[length]; ++length)
        Put<std::uint16_t>(at + 2 * length, name[length]);
    Put<std::uint16_t>(at + kNameLength, std::uint16_t(2 * (length + 1)));
    at[kType] = type;
    at[kColour] = kBlack;
    Put(at + kLeftSibling, kNoEntry);
    Put(at + kRightSibling, kNoEntry);
    Put(at + kChild, child);
    Put(at + kStartSector, start);
    Put(at + kStreamSize, size);
}

} // namespace

VCompoundFileEnd FinishCompoundFile(std::uint32_t dataSectors, std::uint64_t headSize, std::uint64_t streamSize)
{
    const auto headSectors = std::uint32_t(headSize / kSectorSize);
    // Counts the stream's sectors beyond the globals, rounded up. For example, headSize 1024 and
    // streamSize 6024 leave 5000 bytes, which need 10 sectors.
    const auto streamDataSectors = std::uint32_t((streamSize - headSize + kSectorSize - 1) / kSectorSize);
    const std::uint32_t directorySector = dataSectors + headSectors;
    const std::uint32_t firstFatSector = directorySector + 1;

    // The allocation table also numbers its own sectors and the DIFAT's.
    std::uint32_t fatSectors = 0;
    std::uint32_t difatSectors = 0;
    // Adding FAT or DIFAT sectors adds sectors the FAT must also number, so the loop repeats until
    // the counts stop changing. With the directory at 12, `sectors` is 13, which needs 1 FAT
    // sector. The next pass gets 14, which still needs 1, so the loop stops. Each DIFAT sector
    // lists 127 FAT sectors, so 110 FAT sectors need (1 + 126) / 127 = 1 DIFAT sector.
    for (;;) {
        const std::uint32_t sectors = firstFatSector + fatSectors + difatSectors;
        const std::uint32_t neededFat = (sectors + kNumbersPerSector - 1) / kNumbersPerSector;
        const std::uint32_t neededDifat =
            neededFat > kHeaderFatList ? (neededFat - kHeaderFatList + kNumbersPerSector - 2) / (kNumbersPerSector - 1) : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    const std::uint32_t firstDifatSector = firstFatSector + fatSectors;

    // The table covers whole FAT sectors, so any entry past the last used sector stays free.
    std::vector<std::uint32_t> fat(std::size_t(fatSectors) * kNumbersPerSector, kFree);
    // The stream's chain: the globals first, then the sheets.
    std::uint32_t previous = kEndOfChain;
    // Each call points the previous sector's entry at the new one. The first call only records its
    // sector. For 10 data sectors and 2 globals sectors, the chain is 10, 11, 0, 1, …, 9.
    const auto link = [&](std::uint32_t sector) {
        if (previous != kEndOfChain)
            fat[previous] = sector;
        previous = sector;
    };
    for (std::uint32_t i = 0; i < headSectors; ++i)
        link(dataSectors + i);
    for (std::uint32_t i = 0; i < streamDataSectors; ++i)
        link(i);
    // An empty stream has no sector to end.
    if (previous != kEndOfChain)
        fat[previous] = kEndOfChain;
    fat[directorySector] = kEndOfChain;
    for (std::uint32_t i = 0; i < fatSectors; ++i)
        fat[firstFatSector + i] = kFatSector;
    for (std::uint32_t i = 0; i < difatSectors; ++i)
        fat[firstDifatSector + i] = kDifatSector;

    VCompoundFileEnd end;
    // The layout is the directory sector, then the FAT, then the DIFAT. This matches the numbers
    // given to directorySector, firstFatSector and firstDifatSector.
    end.tail.assign(kSectorSize * (1 + std::size_t(fatSectors) + difatSectors), 0);
    std::uint8_t* directory = end.tail.data();
    // The chain starts at the first globals sector if there is one, else at sheet sector 0, else
    // nowhere.
    const std::uint32_t streamStart = headSectors > 0 ? dataSectors : (streamDataSectors > 0 ? 0 : kEndOfChain);
    // The root's child 1 is the Workbook entry. The root has no mini stream, so it has no start
    // sector and a size of 0.
    PutEntry(directory, u"Root Entry", kTypeRoot, 1, kEndOfChain, 0);
    PutEntry(directory + kEntrySize, u"Workbook", kTypeStream, kNoEntry, streamStart, streamSize);
    // The two unused entries of the directory sector get "no entry" links instead of zeros,
    // because zero would name the root.
    for (std::size_t i = 2; i < kSectorSize / kEntrySize; ++i) {
        Put(directory + i * kEntrySize + kLeftSibling, kNoEntry);
        Put(directory + i * kEntrySize + kRightSibling, kNoEntry);
        Put(directory + i * kEntrySize + kChild, kNoEntry);
    }
    std::memcpy(end.tail.data() + kSectorSize, fat.data(), fat.size() * 4);

    std::uint8_t* difat = end.tail.data() + kSectorSize * (1 + std::size_t(fatSectors));
    // Filling with 0xFF makes every unused DIFAT slot read as kFree.
    std::fill(difat, difat + kSectorSize * std::size_t(difatSectors), 0xFF);
    for (std::uint32_t i = kHeaderFatList; i < fatSectors; ++i) {
        const std::uint32_t index = i - kHeaderFatList;
        // FAT sectors past the header's 109 fill DIFAT slots 127 to a sector. For example, FAT
        // sector 239 has index 130, which goes to DIFAT sector 1, slot 3.
        Put(difat + (index / (kNumbersPerSector - 1)) * kSectorSize + (index % (kNumbersPerSector - 1)) * 4, firstFatSector + i);
    }
    for (std::uint32_t i = 0; i < difatSectors; ++i)
        Put(difat + i * kSectorSize + (kNumbersPerSector - 1) * 4, i + 1 < difatSectors ? firstDifatSector + i + 1 : kEndOfChain);

    std::uint8_t* header = end.header.data();
    std::memset(header, 0, kHeaderSize);
    static constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header, kSignature, sizeof kSignature);
    Put<std::uint16_t>(header + kMinorVersion, 0x003E);
    Put<std::uint16_t>(header + kMajorVersion, 0x0003);
    Put<std::uint16_t>(header + kByteOrder, 0xFFFE);
    Put<std::uint16_t>(header + kSectorShift, 9);
    Put<std::uint16_t>(header + kMiniSectorShift, 6);
    Put(header + kFatSectorCount, fatSectors);
    Put(header + kFirstDirectorySector, directorySector);
    Put<std::uint32_t>(header + kMiniStreamCutoff, 4096);
    Put(header + kFirstMiniFatSector, kEndOfChain);
    Put(header + kFirstDifatSector, difatSectors > 0 ? firstDifatSector : kEndOfChain);
    Put(header + kDifatSectorCount, difatSectors);
    for (std::uint32_t i = 0; i < kHeaderFatList; ++i)
        Put(header + kFatList + 4 * i, i < fatSectors ? firstFatSector + i : kFree);
    return end;
}

} // namespace cfb
