#pragma once

// Names for the ids of the names tables (names.cpp) that the code itself refers to. The tables
// stay the reference for what each id is called and measured in.

// Measurement ids.
namespace MeasureId {
constexpr int kVoltageRms = 1;
constexpr int kVoltageDc = 2;
constexpr int kVoltagePeak = 3;
constexpr int kVoltageCrestFactor = 4;
constexpr int kCurrentRms = 5;
constexpr int kCurrentDc = 6;
constexpr int kCurrentPeak = 7;
constexpr int kCurrentCrestFactor = 8;
constexpr int kActivePower = 9;
constexpr int kApparentPower = 10;
constexpr int kReactivePower = 11;
constexpr int kTruePowerFactor = 12;
constexpr int kDisplacementPowerFactor = 13;
constexpr int kUnbalance = 17;
constexpr int kFrequency = 18;
constexpr int kFlicker = 19;
constexpr int kVoltageThd = 20;
constexpr int kCurrentThd = 21;
// Spectrum tables: amplitude, then frequency (+1) and phase angle (+2) of each order.
constexpr int kVoltageHarmonicAmplitude = 22;
constexpr int kVoltageInterHarmonicAmplitude = 25;
constexpr int kCurrentHarmonicAmplitude = 28;
constexpr int kCurrentInterHarmonicAmplitude = 31;
constexpr int kVoltageTrend = 34; // waveform of one screen
constexpr int kCurrentTrend = 35;
// Transient t (0-based) of a recording is measurement kFirstTransient + t.
constexpr int kFirstTransient = 5001;
// Order k of a spectrum is measurement base + k.
constexpr int kVoltageHarmonicBase = 15000;
constexpr int kCurrentHarmonicBase = 25000;
constexpr int kVoltageInterHarmonicBase = 35000;
constexpr int kCurrentInterHarmonicBase = 45000;
constexpr int kVoltageHarmonicPercentOfRms = 50001;
constexpr int kVoltageHarmonicPercentOfFundamental = 50002;
constexpr int kVoltageInterHarmonicPercentOfRms = 50003;
constexpr int kVoltageInterHarmonicPercentOfFundamental = 50004;
constexpr int kCurrentHarmonicPercentOfRms = 50005;
constexpr int kCurrentHarmonicPercentOfFundamental = 50006;
constexpr int kCurrentInterHarmonicPercentOfRms = 50007;
constexpr int kCurrentInterHarmonicPercentOfFundamental = 50008;
constexpr int kTangentPhi = 50009;
constexpr int kCosinePhi = 50010;
// Phase angle of harmonic k: base + k.
constexpr int kVoltageHarmonicPhiBase = 50010;
constexpr int kCurrentHarmonicPhiBase = 50110;
} // namespace MeasureId

// Recording-parameter ids.
namespace ParameterId {
constexpr int kAdjustableFrequencyDeviation = 0;
constexpr int kAdjustableFrequencyDeviationPercent = 1;
constexpr int kFullFrequencyDeviationPercent = 2;
constexpr int kFullMaximumFrequency = 3;
constexpr int kFullMinimumFrequency = 4;
constexpr int kFullMaximumVoltage = 5;
constexpr int kFullMinimumVoltage = 6;
constexpr int kAdjustableVoltageDeviation = 7;
constexpr int kAdjustableVoltageDeviationPercent = 8;
constexpr int kFullVoltageDeviationPercent = 9;
constexpr int kAdjustableUnbalancePercent = 10;
constexpr int kFullUnbalancePercent = 11;
// THD, then orders 2 to 25 at the following ids.
constexpr int kAdjustableHarmonicThd = 12;
constexpr int kFullHarmonicThd = 37;
constexpr int kAdjustableFlickerPlt = 62;
constexpr int kFullFlickerPlt = 63;
constexpr int kDipsCount = 64;
constexpr int kSwellCount = 65;
constexpr int kInterruptionsCount = 66;
constexpr int kRapidVoltageChangeCount = 67;
constexpr int kVoltageRms = 68;
constexpr int kCurrentRms = 69;
constexpr int kFrequency = 70;
constexpr int kNegativeSequenceVoltage = 71;
constexpr int kZeroSequenceVoltage = 72;
constexpr int kNegativeSequenceCurrent = 73;
constexpr int kZeroSequenceCurrent = 74;
constexpr int kVoltageAngle = 75;
constexpr int kCurrentAngle = 76;
constexpr int kActiveEnergy = 79;
constexpr int kReactiveEnergy = 80;
constexpr int kApparentEnergy = 81;
constexpr int kTruePowerFactor = 82;
constexpr int kDisplacementPowerFactor = 83;
constexpr int kPowerVoltageRms = 84;
constexpr int kPowerCurrentRms = 85;
constexpr int kDuration = 86;
constexpr int kVoltageDc = 87;
constexpr int kCurrentDc = 88;
constexpr int kVoltageDcPercentOfRms = 89;
constexpr int kCurrentDcPercentOfRms = 90;
constexpr int kVoltageDcPercentOfFundamental = 91;
constexpr int kCurrentDcPercentOfFundamental = 92;
constexpr int kVoltageThd = 93;
constexpr int kCurrentThd = 94;
constexpr int kActivePower = 95;
constexpr int kReactivePower = 96;
constexpr int kApparentPower = 97;
constexpr int kPowerFactor = 98;
constexpr int kPst1Min = 99;
constexpr int kPst10Min = 100;
constexpr int kPst2H = 101;
constexpr int kKls8000Unnamed = 102; // recorded per phase by the KLS8000; the tables give it no name
} // namespace ParameterId

// Event types.
namespace EventType {
constexpr int kHarmonicThd = 0; // 1 to 24: harmonic orders 2 to 25
constexpr int kVoltageDeviation = 25;
constexpr int kFlicker = 26;
constexpr int kDips = 27;
constexpr int kSwells = 28;
constexpr int kInterruptions = 29;
constexpr int kRapidVoltageChanges = 30;
constexpr int kUnbalance = 31;
constexpr int kFrequencyDeviation = 32;
constexpr int kInrush = 33;
} // namespace EventType
