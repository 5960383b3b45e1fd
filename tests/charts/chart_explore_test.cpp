/*
 * Drives VPqaChart and the trends page, mostly through Qt events, to check what a user sees. It
 * covers the neutral's own value axis, flat two-line time ticks, wheel, key and drag zoom and pan,
 * cursors and their readout, event markers, export of the visible range and images, and the
 * tracking marker. PhaseFixture supplies 1000 samples one minute apart for three phases and a
 * neutral. LinkedPage lays out three charts and lists only the first two for tracking, so their
 * zoom and cursors follow each other while the third stays alone. Key ranges are sample indexes, 0
 * to 999 in full.
 */
#include "chart_fixtures.h"

#include "charts/chart_images.h"
#include "charts/sample_times.h"
#include "charts/time_ticks.h"
#include "model/datetime.h"
#include "model/errors.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

using namespace charts_test;

namespace {

// Three phases near 127 V and a neutral near 1 V, 1000 samples one minute apart.
struct PhaseFixture {
    // The phases sit at 127, 128 and 129 V plus a slow sine. The neutral waves between 0 and 1 V,
    // and sample 700 is set to 1.2, above that wave, as a peak the value axes must keep in view.
    PhaseFixture()
    {
        for (int i = 0; i < kCount; ++i) {
            for (int p = 0; p < 3; ++p)
                phases[p].push_back(127.0 + p + std::sin(i * 0.01));
            neutral.push_back(0.5 + 0.5 * std::sin(i * 0.02));
        }
        neutral[700] = 1.2;
        std::vector<double> days;
        // Adding i / 1440 of a day places sample i at i minutes after 10:00 on 12 May 2026.
        for (int i = 0; i < kCount; ++i)
            days.push_back(VDateTime::FromDate(2026, 5, 12, 10) + i / 1440.0);
        times = std::make_shared<const VSampleTimes>(std::move(days));
    }
    // Builds a chart with the V unit and the shared times. Each phase is added with its loop index
    // as phase and, unless withNeutral is false, the neutral is added as kPhaseNeutral.
    std::unique_ptr<VPqaChart> Chart(QWidget* parent, const QString& title, bool withNeutral = true) const
    {
        auto chart = std::make_unique<VPqaChart>(parent);
        chart->SetTitle(title);
        chart->SetUnit(QStringLiteral("V"));
        chart->SetSampleTimes(times);
        static const char* names[] = {"L1", "L2", "L3"};
        for (int p = 0; p < 3; ++p)
            chart->AddSeries(QString::fromLatin1(names[p]), phases[p].data(), kCount, p);
        if (withNeutral)
            chart->AddSeries(QStringLiteral("N"), neutral.data(), kCount, kPhaseNeutral);
        return chart;
    }
    static constexpr int kCount = 1000;
    std::vector<double> phases[3];
    std::vector<double> neutral;
    std::shared_ptr<const VSampleTimes> times;
};

// Two charts listed for tracking and one that is not, laid out on the page.
struct LinkedPage {
    // Charts A, B and C share the page; only A and B are added to tracking before the page is laid
    // out at 800 by 600.
    LinkedPage()
    {
        for (const char* title : {"A", "B", "C"})
            charts.push_back(page.manager.AddChart(fixture.Chart(&page.chartArea, QString::fromLatin1(title))));
        page.manager.AddToTracking(charts[0]);
        page.manager.AddToTracking(charts[1]);
        page.manager.SetClientSize(800, 600);
        page.manager.Layout();
    }
    PhaseFixture fixture;
    TrendsPage page;
    std::vector<VPqaChart*> charts;
};

TEST(ChartAxes, NeutralGetsItsOwnAxisAndTheUnitIsShown)
{
    PhaseFixture fixture;
    QWidget parent;
    const auto chart = fixture.Chart(&parent, QStringLiteral("Voltage RMS, Trend, AVG"));
    // Series 3, the neutral, goes to the right axis labelled with its name and unit, while the
    // phases keep the left axis and fill it above 100 V. The right axis reaches the 1.2 V peak but
    // stays under 10 V.
    EXPECT_FALSE(chart->OnOwnAxis(0));
    EXPECT_TRUE(chart->OnOwnAxis(3));
    QCustomPlot* plot = chart->Plot();
    EXPECT_TRUE(plot->yAxis2->visible());
    EXPECT_EQ(plot->yAxis->label(), QStringLiteral("V"));
    EXPECT_EQ(plot->yAxis2->label(), QStringLiteral("N (V)"));
    // The phases fill their axis instead of lying flat next to the neutral.
    EXPECT_GT(plot->yAxis->range().lower, 100.0);
    EXPECT_LT(plot->yAxis2->range().upper, 10.0);
    EXPECT_GE(plot->yAxis2->range().upper, 1.2);

    // Removing the phases brings the neutral back to the main axis.
    for (int k = 2; k >= 0; --k)
        chart->RemoveSeries(chart->Series(k));
    // After the three phases are gone, the neutral is series 0 and the right axis is hidden.
    EXPECT_FALSE(chart->OnOwnAxis(0));
    EXPECT_FALSE(plot->yAxis2->visible());
}

TEST(ChartAxes, CompactTimeTicksLieFlat)
{
    PhaseFixture fixture;
    QWidget parent;
    const auto chart = fixture.Chart(&parent, QStringLiteral("T"), false);
    // 800 pixels over 1000 minutes, from 10:00 to 02:39 the next day, are expected to give hour
    // ticks. The labels are generated straight from the ticker for the current range.
    chart->SetBounds(QRect(0, 0, 800, 300));
    QCPAxis* axis = chart->Plot()->xAxis;
    EXPECT_EQ(axis->tickLabelRotation(), 0);
    QVector<double> ticks, subTicks;
    QVector<QString> texts;
    axis->ticker()->generate(axis->range(), QLocale::c(), QLatin1Char('g'), 6, ticks, &subTicks, &texts);
    // 1000 minutes from 10:00: whole hours, the date written where it changes.
    ASSERT_GE(ticks.size(), 4);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:00\n12/05/2026$")).match(texts[0]).hasMatch())
        << texts[0].toStdString();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const QString& t) { return t.contains(QLatin1Char('/')); }),
              2) << "the 12th and the 13th";
    // Keys are sample indexes one minute apart, so whole-number spacing between ticks means whole
    // minutes.
    EXPECT_NEAR(ticks[1] - ticks[0], std::round(ticks[1] - ticks[0]), 1e-6) << "whole minutes";

    // The axis row stays low: two text lines, not a rotated date-time.
    chart->Plot()->replot();
    // After a replot, the space under the axis rect must stay below four text lines of the tick
    // font.
    const int below = chart->Plot()->height() - chart->Plot()->axisRect()->bottom();
    EXPECT_LT(below, 4 * QFontMetrics(axis->tickLabelFont()).height());
}

TEST(ChartZoom, WheelZoomsAroundThePointerAndLinkedChartsFollow)
{
    LinkedPage p;
    VPqaChart* first = p.charts[0];
    QCustomPlot* plot = first->Plot();
    // The pixel of key 250 is used as the pointer position, so the wheel zooms around that sample.
    const int x = int(plot->xAxis->coordToPixel(250));
    QWheelEvent wheel(QPointF(x, 100), plot->mapToGlobal(QPointF(x, 100)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    const VKeyRange zoomed = first->VisibleKeyRange();
    // One wheel step of 120 narrows the 999-wide full range by a factor of 0.8, and the tracked
    // chart B takes the same range.
    EXPECT_NEAR(zoomed.Size(), 999 * 0.8, 1e-6);
    EXPECT_NEAR(plot->xAxis->pixelToCoord(x), 250, 1.0) << "the sample under the pointer stays put";
    EXPECT_EQ(p.charts[1]->VisibleKeyRange(), zoomed);
    EXPECT_EQ(p.charts[2]->VisibleKeyRange(), (VKeyRange{0, 999})) << "an unlisted chart moves alone";

    // Pan by dragging with the middle button, then reset with Home.
    const VKeyRange before = first->VisibleKeyRange();
    // Dragging with the middle button from pixel 300 to 400 moves the view toward earlier samples
    // without changing its width, and B follows.
    SendMouse(plot, QEvent::MouseButtonPress, QPoint(300, 100), Qt::MiddleButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 100), plot->mapToGlobal(QPointF(400, 100)), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    SendMouse(plot, QEvent::MouseButtonRelease, QPoint(400, 100), Qt::MiddleButton);
    EXPECT_LT(first->VisibleKeyRange().lower, before.lower) << "dragging right shows earlier samples";
    EXPECT_NEAR(first->VisibleKeyRange().Size(), before.Size(), 1e-6);
    EXPECT_EQ(p.charts[1]->VisibleKeyRange(), first->VisibleKeyRange());

    // Home resets both tracked charts to the full range and clears their zoomed state.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &home);
    EXPECT_EQ(first->VisibleKeyRange(), (VKeyRange{0, 999}));
    EXPECT_EQ(p.charts[1]->VisibleKeyRange(), (VKeyRange{0, 999}));
    EXPECT_FALSE(p.charts[1]->IsZoomed());

    // Shift+wheel is left to the scroll area.
    QWheelEvent shifted(QPointF(x, 100), plot->mapToGlobal(QPointF(x, 100)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &shifted);
    EXPECT_EQ(first->VisibleKeyRange(), (VKeyRange{0, 999}));
}

TEST(ChartZoom, KeysZoomToTheLimitAndValuesKeepThePeakInView)
{
    PhaseFixture fixture;
    QWidget parent;
    const auto chart = fixture.Chart(&parent, QStringLiteral("T"));
    chart->SetBounds(QRect(0, 0, 800, 300));
    // After forty Plus presses the visible width is the minimum, and one Right arrow then moves it
    // by a tenth of that width.
    for (int i = 0; i < 40; ++i) {
        QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
        QCoreApplication::sendEvent(chart->Plot(), &plus);
    }
    EXPECT_DOUBLE_EQ(chart->VisibleKeyRange().Size(), kMinimumVisibleSteps);
    const VKeyRange narrow = chart->VisibleKeyRange();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(chart->Plot(), &right);
    EXPECT_NEAR(chart->VisibleKeyRange().lower - narrow.lower, 0.1 * kMinimumVisibleSteps, 1e-9) << "an arrow pans a tenth";
    // Around the neutral's peak at 700 the value axes fit the visible samples, peak included.
    chart->SetKeyRange({695, 705});
    // With keys 695..705 shown around the 1.2 V peak, the right axis must include 1.2 and stay
    // less than 2 V wide, and the narrowed range counts as zoomed.
    const QCPRange neutral = chart->Plot()->yAxis2->range();
    EXPECT_GE(neutral.upper, 1.2);
    EXPECT_LT(neutral.size(), 2.0);
    EXPECT_TRUE(chart->IsZoomed());
}

TEST(ChartCursors, ClickSetsCursorsLinkedChartsShareThemAndTheReadoutFollows)
{
    LinkedPage p;
    QCustomPlot* plot = p.charts[0]->Plot();
    // Pixels for keys 100 and 400; rounding to whole pixels is why the cursors are checked within
    // 2 samples.
    const int xa = int(std::lround(plot->xAxis->coordToPixel(100)));
    const int xb = int(std::lround(plot->xAxis->coordToPixel(400)));
    // A plain click sets cursor A only; the Shift click that follows sets B.
    SendMouse(plot, QEvent::MouseButtonPress, QPoint(xa, 100));
    SendMouse(plot, QEvent::MouseButtonRelease, QPoint(xa, 100));
    const int a = p.charts[0]->CursorA();
    EXPECT_NEAR(a, 100, 2);
    EXPECT_EQ(p.charts[0]->CursorB(), -1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(xb, 100), plot->mapToGlobal(QPointF(xb, 100)), Qt::LeftButton,
                      Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(plot, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(xb, 100), plot->mapToGlobal(QPointF(xb, 100)),
                        Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(plot, &release);
    const int b = p.charts[0]->CursorB();
    EXPECT_NEAR(b, 400, 2);
    // The tracked chart B takes both cursors and the untracked C none. Neither click changes the
    // visible range.
    EXPECT_EQ(p.charts[1]->CursorA(), a);
    EXPECT_EQ(p.charts[1]->CursorB(), b);
    EXPECT_EQ(p.charts[2]->CursorA(), -1);
    EXPECT_EQ(p.charts[0]->VisibleKeyRange(), (VKeyRange{0, 999})) << "a click is no zoom";

    // The readout holds the time row and one row per series, four here. The time is written as
    // SampleTimeText writes it, and values carry the V unit.
    const VReadoutTable& readout = p.charts[0]->Readout();
    ASSERT_EQ(readout.rows.size(), 5u) << "time and four series";
    EXPECT_EQ(readout.rows[0][1], SampleTimeText(p.fixture.times->At(a)));
    EXPECT_EQ(readout.rows[1][0], QStringLiteral("L1"));
    EXPECT_TRUE(readout.rows[1][1].endsWith(QStringLiteral(" V")));

    // A double-click unzooms and leaves the cursors where they were.
    SendMouse(plot, QEvent::MouseButtonPress, QPoint(xa + 50, 100));
    SendMouse(plot, QEvent::MouseButtonRelease, QPoint(xa + 50, 100));
    SendMouse(plot, QEvent::MouseButtonDblClick, QPoint(xa + 50, 100));
    SendMouse(plot, QEvent::MouseButtonRelease, QPoint(xa + 50, 100));
    EXPECT_EQ(p.charts[0]->CursorA(), a);
    EXPECT_EQ(p.charts[0]->CursorB(), b);
    EXPECT_EQ(p.charts[1]->CursorA(), a);

    // Escape clears the cursors in both tracked charts and empties the readout.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &escape);
    EXPECT_EQ(p.charts[0]->CursorA(), -1);
    EXPECT_EQ(p.charts[1]->CursorA(), -1);
    EXPECT_TRUE(p.charts[0]->Readout().rows.empty());
}

TEST(ChartEvents, ShowEventZoomsEveryChartAroundItWithAMarker)
{
    LinkedPage p;
    // ShowEvent reaches all three charts, C included: each marks sample 500 and shows 470..530, 30
    // samples either side. An index of -1 then removes the marker.
    p.page.manager.ShowEvent(500, QStringLiteral("DIPs L1"), 30);
    for (VPqaChart* chart : p.charts) {
        EXPECT_EQ(chart->EventMarker(), 500);
        EXPECT_EQ(chart->VisibleKeyRange(), (VKeyRange{470, 530}));
    }
    p.page.manager.ShowEvent(-1, QString(), 30);
    EXPECT_EQ(p.charts[0]->EventMarker(), -1);
}

TEST(ChartExport, VisibleRangeAndImagesOfOneChart)
{
    PhaseFixture fixture;
    QWidget parent;
    const auto chart = fixture.Chart(&parent, QStringLiteral("Voltage RMS, Trend, AVG"));
    chart->SetBounds(QRect(0, 0, 640, 300));
    // With keys 100..120 visible, the CSV holds those 21 samples. Splitting on line feeds gives
    // the heading, 21 rows and an empty piece after the final one, and each piece keeps the CR of
    // its CR LF.
    chart->SetKeyRange({100, 120});
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("range.csv"));
    chart->ExportVisibleRange(csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines[0], QByteArray("Time;L1 (V);L2 (V);L3 (V);N (V)\r"));
    EXPECT_TRUE(lines[1].startsWith(SampleTimeText(fixture.times->At(100)).toUtf8() + ';'));
    EXPECT_EQ(lines.size(), 21 + 1 + 1) << "heading, samples 100 to 120, and the empty end";

    // Each format is saved under a name built from the base name, the suffix and the format, and
    // the file must exceed 100 bytes. The PNG is then read back at the requested 640 by 300.
    for (VChartImageFormat format : {VChartImageFormat::Png, VChartImageFormat::Svg, VChartImageFormat::Emf}) {
        const QString name = ChartImageFileName(dir.filePath(QStringLiteral("chart")), QStringLiteral("x"), format);
        SaveChartImage(*chart, name, format, QSize(640, 300));
        EXPECT_GT(QFileInfo(name).size(), 100) << name.toStdString();
    }
    const QImage png(ChartImageFileName(dir.filePath(QStringLiteral("chart")), QStringLiteral("x"), VChartImageFormat::Png));
    EXPECT_EQ(png.size(), QSize(640, 300));
    // A path inside a folder that does not exist makes the save throw VError.
    EXPECT_THROW(SaveChartImage(*chart, dir.filePath(QStringLiteral("no/such.png")), VChartImageFormat::Png, QSize(640, 300)),
                 VError);

    // Copying puts a 640 by 300 image, the chart's bounds, on the clipboard.
    chart->CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(640, 300));
}

} // namespace

namespace {

// After a zoom the tracking index of a linked chart can lie outside the view: nothing of it may
// be drawn (it used to stand in the axis margin).
TEST(ChartTracking, NothingIsDrawnForASampleOutsideTheZoomedView)
{
    // Keys 500..600 are shown, so the tracking index can be placed either outside or inside the
    // view.
    PhaseFixture fixture;
    QWidget parent;
    const auto chart = fixture.Chart(&parent, QStringLiteral("T"), false);
    chart->SetBounds(QRect(0, 0, 640, 300));
    chart->SetKeyRange({500, 600});
    // Draws the whole plot into a white 640 by 300 image through QCPPainter, after switching the
    // tracking marker on or off, so the two renders can be compared pixel by pixel.
    const auto render = [&](bool tracking) {
        chart->SetTrackingVisible(tracking);
        QImage image(640, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QCPPainter painter(&image);
        chart->Plot()->toPainter(&painter, 640, 300);
        painter.end();
        return image;
    };
    // Index 10 lies outside 500..600, so both images must match; index 550 lies inside, so they
    // must differ.
    chart->SetTrackIndex(10);
    EXPECT_TRUE(render(true) == render(false));
    chart->SetTrackIndex(550);
    EXPECT_FALSE(render(true) == render(false)) << "inside the view the marker shows";
}

} // namespace
