/*
 * Declares the in-memory recording: header data in VSystemInfo, then the measurements, parameters,
 * events, time labels and screen images owned by VPowerQuality. Importers call the adders and
 * setters, which create measurements, phases and parameters on first use; viewers and exporters
 * then read through the const queries. Harmonic and transient ids are classified by the numeric
 * ranges of VPqaTypes.
 */
#pragma once

#include "event.h"
#include "measurement.h"
#include "parameters.h"
#include "statistic.h"
#include "names.h"
#include "time_labels.h"

#include <QImage>
#include <QString>

// The recording's header data.
class VSystemInfo {
public:
    int PhaseCount() const { return phaseCount_; }
    // Counts of 5 or more are stored as 4: 6 becomes 4, 3 stays 3; smaller values, zero and
    // negatives included, are kept as given.
    void SetPhaseCount(int count) { phaseCount_ = count >= 5 ? 4 : count; }

    // These header fields are public and start at zero, false or empty until an importer sets
    // them.
    int wiring = 0;
    int namingKind = 0;
    bool hasNeutral = false;
    double start = 0.0;
    double end = 0.0;
    QString dataType;
    double nominalVoltage = 0.0;
    double nominalFrequency = 0.0;
    double currentClamp = 0.0;

private:
    int phaseCount_ = 0;
};

enum class VAnalyzerModel : int { RT4410 = 0, KLS8000 = 1 };

// One opened recording. Importers fill it through the adders; afterwards it is read-only.
class VPowerQuality {
public:
    VPowerQuality() = default;
    // A recording cannot be copied or assigned; pass it by reference.
    VPowerQuality(const VPowerQuality&) = delete;
    VPowerQuality& operator=(const VPowerQuality&) = delete;

    // Adders
    int AddSamples(int measurementId, int phase, const float* samples, int count);
    void AddStatisticSamples(int measurementId, int phase, const float* samples, int count, VStatistic statistic);
    // The series for appending samples one at a time; created with its measurement and phase.
    VValues* Series(int measurementId, int phase, VStatistic statistic);
    bool AddDoubleParameter(int parameterId, int phase, float value);
    bool AddDoubleParameter(int parameterId, int phase, double value);
    bool AddIntParameter(int parameterId, int phase, int value);
    bool AddTimeParameter(int parameterId, int phase, double days);
    bool AddEvent(int type, int phase, const QString& dateText, const QString& durationText, float maximum);

    void SetScreenBitmap(QImage bitmap) { screenBitmap_ = std::move(bitmap); }
    void SetScreenPng(QImage png) { screenPng_ = std::move(png); }
    void SetBinaryRecording(bool binary) { isBinaryRecording_ = binary; }
    // The file the recording was read from (empty when built in memory): an export must not
    // replace it.
    const QString& SourceFile() const { return sourceFile_; }
    void SetSourceFile(const QString& path) { sourceFile_ = path; }
    void SetReportFlag(bool flag) { reportFlag_ = flag; }
    void SetModel(VAnalyzerModel model) { model_ = model; }
    // Importers write header fields through this non-const reference; the const overload below
    // serves readers.
    VSystemInfo& SystemInfo() { return systemInfo_; }
    VTimeLabels& TimeLabels() { return timeLabels_; }

    // Queries
    const VMeasurement& Measurement(int index) const { return measurements_.Item(index); }
    int MeasurementCount() const { return measurements_.Count(); }
    const VMeasurements& Measurements() const { return measurements_; }
    // Out-of-range indexes throw VRangeError, as VParameters::Item does.
    const VParameter& Parameter(int index) const { return parameters_.Item(index); }
    int ParameterCount() const { return parameters_.Count(); }
    const VParameters& Parameters() const { return parameters_; }
    const VEvent& Event(int index) const { return events_.Item(index); }
    int EventCount() const { return events_.Count(); }
    const VEvents& Events() const { return events_; }
    const VSystemInfo& SystemInfo() const { return systemInfo_; }
    const QImage& ScreenBitmap() const { return screenBitmap_; }
    const QImage& ScreenPng() const { return screenPng_; }
    bool IsBinaryRecording() const { return isBinaryRecording_; }
    bool ReportFlag() const { return reportFlag_; }
    VAnalyzerModel Model() const { return model_; }
    const VTimeLabels& TimeLabels() const { return timeLabels_; }

    // Each of these scans every measurement and phase; a statistic is present only when one of its
    // series holds samples.
    bool HasAverage() const { return HasStatistic(VStatistic::Average); }
    bool HasMinimum() const { return HasStatistic(VStatistic::Minimum); }
    bool HasMaximum() const { return HasStatistic(VStatistic::Maximum); }
    bool HasStatistic(VStatistic statistic) const;
    int StatisticCount() const;
    bool HasPhase(int phase) const;
    bool HasMeasurement(int id) const { return measurements_.Find(id) != nullptr; }
    int TransientCount() const;
    // Ranges are inclusive at both ends: 25007 has order 7, and 20000 still lies in the first
    // range, giving order 5000; ids outside every range are not harmonic and have order 0.
    static bool IsHarmonic(int id) { return VPqaTypes::IsHarmonic(id); }
    static int HarmonicOrder(int id) { return VPqaTypes::HarmonicOrder(id); }

private:
    // GetOrCreate makes the first value of an id add its parameter, so parameters appear in the
    // order their ids were first added.
    VParameter& ParameterFor(int parameterId) { return parameters_.GetOrCreate(parameterId); }

    bool isBinaryRecording_ = false;

    QString sourceFile_;
    VTimeLabels timeLabels_;
    bool reportFlag_ = false;
    // Stays at the model with value 0 until SetModel is called.
    VAnalyzerModel model_ = VAnalyzerModel::RT4410;
    VMeasurements measurements_;
    VParameters parameters_;
    VEvents events_;
    VSystemInfo systemInfo_;
    QImage screenBitmap_;
    QImage screenPng_;
};
