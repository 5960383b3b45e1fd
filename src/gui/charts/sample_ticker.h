#pragma once

#include "qcp.h"

class VSampleTimes;
class VTimeLabels;

// Ticks of the sample-index axis: whole sample indexes only, spaced so that the labels stay
// readable at the axis' current width, labelled with the recording's time stamps when it has them.
// With sample times the ticks stand on round date-times instead (see ChooseTimeTicks).
class VSampleTicker : public QCPAxisTicker {
public:
    explicit VSampleTicker(QCPAxis* axis) : axis_(axis) {}

    // Not owned; the labels must outlive the ticker (the recording outlives its charts).
    void SetLabels(const VTimeLabels* labels) { labels_ = labels; }
    const VTimeLabels* Labels() const { return labels_; }
    // Not owned; the chart that owns the ticker holds them.
    void SetTimes(const VSampleTimes* times) { times_ = times; }

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision, QVector<double>& ticks,
                  QVector<double>* subTicks, QVector<QString>* tickLabels) override;

    // The step for a range shown over a given pixel width: 1, 2 or 5 times a power of ten,
    // never below one sample.
    static double StepFor(double rangeSize, int pixelWidth, int pixelsPerTick);

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    int PixelsPerTick() const;
    int AxisWidth() const;

    QCPAxis* axis_;
    const VTimeLabels* labels_ = nullptr;
    const VSampleTimes* times_ = nullptr;
};
