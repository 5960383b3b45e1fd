#pragma once

#include "rt4410_reader.h"

// One reader per RT4410 record type. Each keeps pointers into the file buffer its Load read.

// 0x02: trends of voltage and current, last n of 300 per channel.
class RT4410_PQA_Type02 final : public RT4410_PQA_Reader {
public:
    RT4410_PQA_Type02();

protected:
    qint64 FixedBlockSize() const override;
    void ReadBlocks(const VByteReader& file) override;
    void FillBlocks(VPowerQuality& recording) const override;

private:
    const char* block_ = nullptr;
    int count_ = 0;
};

// 0x03 and 0x07 share a block of RMS values per cycle, first n of 5000; 0x03 adds events.
class RT4410_PQA_CycleReader : public RT4410_PQA_Reader {
protected:
    RT4410_PQA_CycleReader(std::uint32_t typeCode, QString dataType, bool withEvents)
        : RT4410_PQA_Reader(typeCode, std::move(dataType)), withEvents_(withEvents) {}
    qint64 FixedBlockSize() const override;
    void ReadBlocks(const VByteReader& file) override;
    void FillBlocks(VPowerQuality& recording) const override;

private:
    bool withEvents_;
    const char* block_ = nullptr;
    int count_ = 0;
    std::vector<RT4410_PQA_Event> events_;
};

class RT4410_PQA_Type03 final : public RT4410_PQA_CycleReader {
public:
    RT4410_PQA_Type03();
};

class RT4410_PQA_Type07 final : public RT4410_PQA_CycleReader {
public:
    RT4410_PQA_Type07();
};

// 0x04: harmonic and inter-harmonic tables per channel, with ratios and THD derived from them.
class RT4410_PQA_Type04 final : public RT4410_PQA_Reader {
public:
    RT4410_PQA_Type04();

protected:
    qint64 FixedBlockSize() const override;
    void ReadBlocks(const VByteReader& file) override;
    void FillBlocks(VPowerQuality& recording) const override;

private:
    const char* results_ = nullptr;
    const char* tables_ = nullptr;
};

// 0x05: T captures of 300 samples per channel.
class RT4410_PQA_Type05 final : public RT4410_PQA_Reader {
public:
    RT4410_PQA_Type05();

protected:
    qint64 FixedBlockSize() const override;
    void ReadBlocks(const VByteReader& file) override;
    void FillBlocks(VPowerQuality& recording) const override;

private:
    const char* captures_ = nullptr;
    int count_ = 0;
};

// 0x06: power trends, energies per phase and the recording's duration.
class RT4410_PQA_Type06 final : public RT4410_PQA_Reader {
public:
    RT4410_PQA_Type06();

protected:
    qint64 FixedBlockSize() const override;
    void ReadBlocks(const VByteReader& file) override;
    void FillBlocks(VPowerQuality& recording) const override;

private:
    const char* results_ = nullptr;
    const char* trends_ = nullptr;
    int count_ = 0;
    double durationDays_ = 0.0;
};

// 0x08 and 0x0A: one block of sequence components, RMS values and angles.
class RT4410_PQA_UnbalanceReader : public RT4410_PQA_Reader {
protected:
    // `throughPhaseCount`: the channel loop runs to the phase count inclusive (0x0A).
    RT4410_PQA_UnbalanceReader(std::uint32_t typeCode, bool throughPhaseCount)
        : RT4410_PQA_Reader(typeCode, QStringLiteral("Unbalance")), throughPhaseCount_(throughPhaseCount) {}
    qint64 FixedBlockSize() const override;
    void ReadBlocks(const VByteReader& file) override;
    void FillBlocks(VPowerQuality& recording) const override;

private:
    bool throughPhaseCount_;
    const char* block_ = nullptr;
};

class RT4410_PQA_Type08 final : public RT4410_PQA_UnbalanceReader {
public:
    RT4410_PQA_Type08();
};

class RT4410_PQA_Type0A final : public RT4410_PQA_UnbalanceReader {
public:
    RT4410_PQA_Type0A();
};

// 0x09: flicker trend, last n of 300 per line channel.
class RT4410_PQA_Type09 final : public RT4410_PQA_Reader {
public:
    RT4410_PQA_Type09();

protected:
    qint64 FixedBlockSize() const override;
    void ReadBlocks(const VByteReader& file) override;
    void FillBlocks(VPowerQuality& recording) const override;

private:
    const char* block_ = nullptr;
    int count_ = 0;
};

// 0x0B: one screen of voltage and current waveforms with their RMS values.
class RT4410_PQA_Type0B final : public RT4410_PQA_Reader {
public:
    RT4410_PQA_Type0B();

protected:
    qint64 FixedBlockSize() const override;
    void ReadBlocks(const VByteReader& file) override;
    void FillBlocks(VPowerQuality& recording) const override;

private:
    const char* results_ = nullptr;
    const char* waves_ = nullptr;
};

// 0x14: the long-term compliance recording: results, trends of up to 2000 samples and events.
class RT4410_PQA_Type14 final : public RT4410_PQA_Reader {
public:
    RT4410_PQA_Type14();

protected:
    qint64 FixedBlockSize() const override;
    void ReadBlocks(const VByteReader& file) override;
    void FillBlocks(VPowerQuality& recording) const override;

private:
    struct Trend {
        int id;
        int phase;
        const char* samples;
        int count;
    };
    const char* results_ = nullptr;
    std::vector<Trend> trends_; // in the order they are filled
    std::vector<RT4410_PQA_Event> events_;
};
