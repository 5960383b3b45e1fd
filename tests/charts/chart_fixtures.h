/*
 * Shared fixtures for the chart tests. RecordingBuilder fills a VPowerQuality recording one series
 * at a time and hands it over with Build. TrendsPage wires a chart area, a tracking list, a chart
 * manager and a tree view together the way the Trends page does. SendMouse and Drag send synthetic
 * mouse events straight to a widget. A typical test builds a recording, passes it to the page's
 * view with Rebuild, toggles tree nodes, and then reads chart titles, series names and tracked
 * titles through the page's helpers.
 */
#pragma once

#include "charts/chart_manager.h"
#include "charts/chart_tree_view.h"
#include "charts/pqa_chart.h"
#include "charts/tree_item_detail.h"
#include "model/ids.h"
#include "model/power_quality.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>
#include <memory>
#include <vector>

namespace charts_test {

using MeasureId::kCurrentRms;
using MeasureId::kFrequency;
using MeasureId::kVoltageRms;

// A recording built in code: one call per series.
class RecordingBuilder {
public:
    RecordingBuilder() { recording_->SystemInfo().namingKind = 1; }

    // Hands the vector's buffer and length to AddStatisticSamples and returns the builder, so
    // calls can be chained.
    RecordingBuilder& Series(int measurement, int phase, VStatistic statistic, const std::vector<float>& values)
    {
        recording_->AddStatisticSamples(measurement, phase, values.data(), int(values.size()), statistic);
        return *this;
    }
    // The same ramp 0, 1, 2, ... of `count` samples for each phase and statistic given.
    RecordingBuilder& Ramps(int measurement, std::initializer_list<int> phases, std::initializer_list<VStatistic> statistics,
                            int count = 10)
    {
        // One buffer is reused for every series. Each pass overwrites all `count` entries before
        // Series is called, so no values carry over from the previous phase.
        std::vector<float> values(static_cast<std::size_t>(count));
        for (int phase : phases)
            for (VStatistic statistic : statistics) {
                for (int i = 0; i < count; ++i)
                    values[std::size_t(i)] = float(phase * 100 + i);
                Series(measurement, phase, statistic, values);
            }
        return *this;
    }
    RecordingBuilder& TimeLabels(int count)
    {
        // The minutes field is i % 60, padded to two digits: i = 5 gives "10:05:00", and i = 65
        // gives "10:05:00" again. Beyond 60 labels, the labels repeat.
        for (int i = 0; i < count; ++i)
            recording_->TimeLabels().Append(QStringLiteral("12/05/2026 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')));
        return *this;
    }
    // Moves the recording out, which leaves the builder holding null. Call Build last, and only
    // once per builder.
    std::unique_ptr<VPowerQuality> Build() { return std::move(recording_); }

private:
    std::unique_ptr<VPowerQuality> recording_ = std::make_unique<VPowerQuality>();
};

// Filter masks for VPqaChartTreeView::Rebuild. kEverything enables every phase, every statistic
// and the trend nodes.
constexpr int kAllPhases = kFilterL1 | kFilterL2 | kFilterL3 |
                           kFilterNeutral;
constexpr int kAllStatistics =
    kFilterAverage | kFilterMinimum | kFilterMaximum;
constexpr int kEverything = kAllPhases | kAllStatistics | kFilterTrends;

// The Trends page's parts, as the recording view wires them.
struct TrendsPage {
    TrendsPage()
    {
        // The tracking list must be attached before any chart is added to it. The 800 x 600 size
        // gives the chart area a starting geometry before any layout runs.
        manager.SetTrackingList(&trackingList);
        chartArea.resize(800, 600);
    }
    // The node at a path of texts from the root, e.g. {"Voltage RMS", "Trend", "MAX", "L1"}.
    QTreeWidgetItem* Node(const QStringList& path) const
    {
        // Walks the path one level at a time, matching column 0's text. The first matching child
        // wins when siblings share a text. It returns null as soon as a step has no match, and
        // also for an empty path.
        QTreeWidgetItem* node = nullptr;
        for (const QString& text : path) {
            QTreeWidgetItem* next = nullptr;
            // At the root, the candidates are the tree's top-level items; deeper down, they are
            // the current node's children.
            const int count = node ? node->childCount() : tree.topLevelItemCount();
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* candidate = node ? node->child(i) : tree.topLevelItem(i);
                if (candidate->text(0) == text)
                    next = candidate;
            }
            if (!next)
                return nullptr;
            node = next;
        }
        return node;
    }
    int State(const QStringList& path) const { return VPqaChartTreeView::StateIndex(Node(path)); }
    QStringList Titles() const
    {
        QStringList titles;
        for (int i = 0; i < manager.ChartCount(); ++i)
            titles << manager.ChartAt(i)->GetTitle();
        return titles;
    }
    QStringList SeriesNames(const QString& title) const
    {
        QStringList names;
        if (const VPqaChart* chart = manager.FindByTitle(title))
            for (int i = 0; i < chart->SeriesCount(); ++i)
                names << chart->Series(i)->name();
        return names;
    }
    QStringList TrackedTitles() const
    {
        QStringList titles;
        for (int i = 0; i < trackingList.count(); ++i)
            titles << trackingList.item(i)->text();
        return titles;
    }

    // Member order matters. The chart area and tracking list must exist before the manager that
    // takes &chartArea, and the tree and manager before the view that takes pointers to both.
    // Destruction runs in reverse, so the view goes first.
    QWidget chartArea;
    QListWidget trackingList;
    VPqaChartManager manager{&chartArea};
    mutable QTreeWidget tree;
    VPqaChartTreeView view{&tree, &manager, &chartArea};
};

// Press and double-click events report `button` as held. Release and move events report no buttons
// held, and move events also carry Qt::NoButton as their trigger.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::MouseButtons()
                                         : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A press, a move and a release: what the user's drag delivers.
inline void Drag(QWidget* widget, QPoint from, QPoint to)
{
    SendMouse(widget, QEvent::MouseButtonPress, from);
    // Two moves, first to the midpoint and then to `to`, so a handler sees motion before the
    // release. For example, (0,0) to (100,40) passes through (50,20). These moves are built here
    // rather than with SendMouse because they must report the left button as held.
    const QPointF middle = (QPointF(from) + QPointF(to)) / 2;
    QMouseEvent move(QEvent::MouseMove, middle, widget->mapToGlobal(middle), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QMouseEvent move2(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move2);
    SendMouse(widget, QEvent::MouseButtonRelease, to);
}

} // namespace charts_test
