#pragma once

#include "parallel_deflate.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

class VSpoolFile;

// A ZIP archive of deflated parts written front to back into a spool file, one part at a time.
// A part's size is not known while it streams, so its local header reserves room for the ZIP64
// sizes (as a padding field that readers skip) and is filled in when the part ends; ZIP64
// records are used only for the parts, offsets and counts that pass the 32-bit limits.
class VZipWriter {
public:
    static constexpr std::uint64_t kZip32Limit = 0xFFFFFFFF;

    // zip64Limit: sizes and offsets from this on take the ZIP64 form; lower than kZip32Limit
    // only to try that form on small archives.
    explicit VZipWriter(VSpoolFile& out, std::uint64_t zip64Limit = kZip32Limit);

    // Starts a part (name in ASCII/UTF-8); its bytes go into the returned stream until EndPart.
    VParallelDeflate& BeginPart(const QByteArray& name);
    void EndPart();
    void AddPart(const QByteArray& name, const QByteArray& content);
    // Writes the central directory. Throws VError for a failed part.
    void Finish();

private:
    struct Entry {
        QByteArray name;
        std::uint64_t headerOffset = 0;
        std::uint32_t crc = 0;
        std::uint64_t rawSize = 0;
        std::uint64_t compressedSize = 0;
        bool zip64 = false; // sizes in the ZIP64 field
    };

    VSpoolFile& out_;
    std::uint64_t zip64Limit_;
    VParallelDeflate deflate_;
    std::vector<Entry> entries_;
    bool partOpen_ = false;
};
