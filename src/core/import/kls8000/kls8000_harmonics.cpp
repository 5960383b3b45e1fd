// Harmonics (0x04): 100 harmonic and 100 inter-harmonic orders per channel, and the ratios and
// THD derived from them.
#include "kls8000_types.h"

#include "model/ids.h"

#include <cmath>

namespace {

// Orders per spectrum: harmonics 1 to 100 and as many inter-harmonics.
constexpr int kOrders = 100;
// The block holds 4825 four-byte words. Current channel 3 starts at word 2412 + 3 × 603 = 4221,
// and its final angle is word 4221 + 304 + 3 × 99 + 2 = 4824.
constexpr qint64 kBlockBytes = 19300;
// Words per channel. A channel's last inter-harmonic angle is the next channel's word 0, which is
// not read.
constexpr qint64 kChannelWords = 603;
// Current channels start after four voltage channels: 4 × 603.
constexpr qint64 kCurrentWords = 2412;
// Words 1 and 2 hold RMS and DC. Harmonic triplets fill words 4 to 303, inter-harmonic ones 304 to
// 603, and word 3 is not read.
constexpr qint64 kHarmonicWord = 4;
constexpr qint64 kInterHarmonicWord = 304;

// Amplitude, frequency and phase angle of each order; order k + 1 at index k.
struct Spectrum {
    std::vector<float> values[3];
};

struct Channel {
    float rms = 0.0f;
    float dc = 0.0f;
    Spectrum harmonic;
    Spectrum interHarmonic;
};

Spectrum ReadSpectrum(const char* block, qint64 word)
{
    Spectrum spectrum;
    for (int part = 0; part < 3; ++part) {
        spectrum.values[part].resize(kOrders);
        for (int k = 0; k < kOrders; ++k)
            spectrum.values[part][std::size_t(k)] = FloatAt(block, word + 3 * k + part);
    }
    return spectrum;
}

Channel ReadChannel(const char* block, qint64 word)
{
    Channel channel;
    channel.rms = FloatAt(block, word + 1);
    channel.dc = FloatAt(block, word + 2);
    channel.harmonic = ReadSpectrum(block, word + kHarmonicWord);
    channel.interHarmonic = ReadSpectrum(block, word + kInterHarmonicWord);
    return channel;
}

// Ratios and THD stay in single precision, the precision of the values in the file.
std::vector<float> Ratio(const std::vector<float>& amplitudes, float reference)
{
    std::vector<float> ratios(amplitudes.size());
    for (std::size_t k = 0; k < amplitudes.size(); ++k)
        ratios[k] = amplitudes[k] / reference * 100.0f;
    return ratios;
}

float Thd(const std::vector<float>& amplitudes)
{
    float sum = 0.0f;
    // Starts at index 1, order 2, because the fundamental at index 0 is the denominator. Orders 2
    // and 3 at 3 and 4 over a fundamental of 100 give 5.
    for (std::size_t k = 1; k < amplitudes.size(); ++k)
        sum += amplitudes[k] * amplitudes[k];
    return std::sqrt(sum) / amplitudes[0] * 100.0f;
}

} // namespace

template <>
qint64 KLS8000_PQA_Type04::ReadBlocks(const VByteReader& file, qint64 offset)
{
    // Takes the whole fixed-size block at once; every word read below lies within it.
    const char* block = file.Block(offset, kBlockBytes, BlockName(QStringLiteral("data block")));
    const std::vector<int> channels = Channels();
    std::vector<Channel> voltage, current;
    for (int c : channels) {
        // Each phase number from Channels() selects its own 603-word slot in both the voltage and
        // the current half.
        voltage.push_back(ReadChannel(block, c * kChannelWords));
        current.push_back(ReadChannel(block, kCurrentWords + c * kChannelWords));
    }

    for (std::size_t i = 0; i < channels.size(); ++i) {
        int id = MeasureId::kVoltageHarmonicAmplitude;
        // Gives each channel twelve consecutive ids starting from the voltage harmonic amplitude.
        // They run voltage harmonic, voltage inter-harmonic, current harmonic, current
        // inter-harmonic, each as amplitude, frequency and angle, and id restarts for every
        // channel.
        for (const Spectrum* spectrum : {&voltage[i].harmonic, &voltage[i].interHarmonic, &current[i].harmonic,
                                         &current[i].interHarmonic})
            for (const std::vector<float>& part : spectrum->values)
                QueueSeries(id++, channels[i], part);
    }
    for (std::size_t i = 0; i < channels.size(); ++i) {
        QueueFloat(ParameterId::kVoltageDc, channels[i], voltage[i].dc);
        QueueFloat(ParameterId::kCurrentDc, channels[i], current[i].dc);
        QueueFloat(ParameterId::kPowerVoltageRms, channels[i], voltage[i].rms);
        QueueFloat(ParameterId::kPowerCurrentRms, channels[i], current[i].rms);
    }
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const Channel& v = voltage[i];
        const Channel& a = current[i];
        const std::vector<float>& vh = v.harmonic.values[0];
        const std::vector<float>& vi = v.interHarmonic.values[0];
        const std::vector<float>& ih = a.harmonic.values[0];
        const std::vector<float>& ii = a.interHarmonic.values[0];
        const int phase = channels[i];
        QueueSeries(MeasureId::kVoltageHarmonicPercentOfRms, phase, Ratio(vh, v.rms));
        // The fundamental reference is always harmonic order 1 at index 0, also for the
        // inter-harmonic ratios.
        QueueSeries(MeasureId::kVoltageHarmonicPercentOfFundamental, phase, Ratio(vh, vh[0]));
        QueueSeries(MeasureId::kVoltageInterHarmonicPercentOfRms, phase, Ratio(vi, v.rms));
        QueueSeries(MeasureId::kVoltageInterHarmonicPercentOfFundamental, phase, Ratio(vi, vh[0]));
        QueueSeries(MeasureId::kCurrentHarmonicPercentOfRms, phase, Ratio(ih, a.rms));
        QueueSeries(MeasureId::kCurrentHarmonicPercentOfFundamental, phase, Ratio(ih, ih[0]));
        QueueSeries(MeasureId::kCurrentInterHarmonicPercentOfRms, phase, Ratio(ii, a.rms));
        QueueSeries(MeasureId::kCurrentInterHarmonicPercentOfFundamental, phase, Ratio(ii, ih[0]));
        QueueFloat(ParameterId::kVoltageThd, phase, Thd(vh));
        QueueFloat(ParameterId::kCurrentThd, phase, Thd(ih));
        QueueFloat(ParameterId::kVoltageDcPercentOfRms, phase, v.dc / v.rms * 100.0f);
        QueueFloat(ParameterId::kVoltageDcPercentOfFundamental, phase, v.dc / vh[0] * 100.0f);
        QueueFloat(ParameterId::kCurrentDcPercentOfRms, phase, a.dc / a.rms * 100.0f);
        QueueFloat(ParameterId::kCurrentDcPercentOfFundamental, phase, a.dc / ih[0] * 100.0f);
    }
    // The next offset lies right after the fixed 19300 bytes.
    return offset + kBlockBytes;
}
