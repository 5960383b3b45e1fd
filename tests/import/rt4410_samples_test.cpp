// The demo set of `gridscope-cli samples` opens cleanly and looks like real recordings.
#include "import/reader_choice.h"
#include "model/power_quality.h"
#include "support/samples.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

double Mean(const VValues& series)
{
    double sum = 0;
    for (int i = 0; i < series.Count(); ++i)
        sum += series.Item(i).Value();
    return series.Count() ? sum / series.Count() : 0.0;
}

TEST(Rt4410Samples, EveryRecordTypeOpensWithPlausibleValues)
{
    QTemporaryDir dir;
    // The sample writer must produce exactly eleven files; each one is then opened and checked on
    // its own, with SCOPED_TRACE naming the failing file.
    const QStringList paths = WriteRt4410Samples(dir.path());
    ASSERT_EQ(paths.size(), 11);
    std::set<QString> dataTypes;
    std::set<int> wirings;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const VOpenedRecording opened = OpenRecording(path);
        const VPowerQuality& r = *opened.recording;
        // An empty diagnostics list means the reader raised no warnings while opening the file.
        EXPECT_TRUE(opened.diagnostics.empty());
        EXPECT_EQ(r.ScreenBitmap().size(), QSize(320, 234));
        EXPECT_TRUE(r.MeasurementCount() > 0 || r.ParameterCount() > 0);
        dataTypes.insert(r.SystemInfo().dataType);
        wirings.insert(r.SystemInfo().wiring);

        const double nominal = r.SystemInfo().nominalVoltage;
        if (const VMeasurement* voltage = r.Measurements().Find(1)) {
            // The voltage average must lie within 5% of the recording's own nominal voltage; a
            // nominal of 100 V accepts means from 95 to 105.
            EXPECT_NEAR(Mean(voltage->Phases().Item(0).Average()), nominal, nominal * 0.05);
        }
        if (const VMeasurement* frequency = r.Measurements().Find(18)) {
            EXPECT_NEAR(Mean(frequency->Phases().Item(0).Average()), 60.0, 0.1);
        }
    }
    EXPECT_EQ(dataTypes.size(), 10u); // both unbalance types share their name
    // The sets drop duplicates, so this counts distinct wiring codes across all eleven files.
    EXPECT_GE(wirings.size(), 5u);

    // The monitor file is opened again by name for checks that only it must meet. Every phase of
    // every measurement must hold exactly 2000 average samples, the same as the largest count.
    const VOpenedRecording monitor = OpenRecording(dir.filePath(QStringLiteral("rt4410_monitor.pqa")));
    EXPECT_TRUE(monitor.recording->ReportFlag());
    EXPECT_EQ(monitor.recording->Measurements().MaxSampleCount(), 2000);
    for (int m = 0; m < monitor.recording->MeasurementCount(); ++m)
        for (int p = 0; p < monitor.recording->Measurement(m).PhaseCount(); ++p)
            EXPECT_EQ(monitor.recording->Measurement(m).PhaseAt(p).Average().Count(), 2000);
    EXPECT_GE(monitor.recording->EventCount(), 5);
}

} // namespace
