#pragma once

#include "charts/filter_mask.h"
#include "import/importer.h"
#include "model/power_quality.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class VCollapsiblePanel;
class VPqaChartManager;
class VPqaChartTreeView;
class VFrozenColumnTableView;

// The child window that shows one recording: Summary, Parameters, Events, Measurements, Trends.
class TPowerQualityForm : public QWidget {
    Q_OBJECT

public:
    explicit TPowerQualityForm(QWidget* parent = nullptr);
    ~TPowerQualityForm() override;

    void SetPowerQuality(std::unique_ptr<VPowerQuality> recording);
    const VPowerQuality* GetPowerQuality() const { return recording_.get(); }
    void FillView();
    int GetFilterMask() const;
    // Ticks the Trends tree's measurement node with this text, creating its charts; for
    // scripted screenshots and demos. Returns whether a node matched.
    bool CheckMeasurement(const QString& name);
    // Lists the first `count` charts for linked tracking.
    void TrackCharts(int count);
    // Opens Trends at the event's time, zoomed around it, with a marker on every chart (charting
    // the event's measurement first when no chart is shown). False when the event's time is not
    // on the recording's time axis.
    bool ShowEventOnTrends(int eventIndex);
    // Cursors A and B (sample indexes, -1 for none) on every chart.
    void SetChartCursors(int a, int b);
    // What the import went past, in one box with every remark, over the view that shows what
    // was read.
    void ShowImportDiagnostics(const std::vector<VImportDiagnostic>& diagnostics);
    struct MessageBoxText {
        QString caption;
        QString text;
    };
    static std::optional<MessageBoxText> ImportDiagnosticBox(const QString& fileName,
                                                             const std::vector<VImportDiagnostic>& diagnostics);

    enum Page { kSummary = 0, kParameters, kEvents, kMeasurements, kTrends };
    bool IsPageVisible(Page page) const;
    void ShowPage(Page page);
    // By the page's caption, e.g. "Trends"; unknown names are ignored.
    void ShowPage(const QString& caption);

    QTableView* ParameterGrid() const { return stgParamList_; }
    QTableView* EventGrid() const { return stgEvents_; }
    VFrozenColumnTableView* MeasurementGrid() const { return stgMeasurements_; }
    QTableView* SummaryList() const { return valueListEditor_; }
    QTreeWidget* TrendTree() const { return treeViewTrends_; }
    QListWidget* TrackingList() const { return listBoxZoomTogether_; }
    QCheckBox* FilterBox(int bit) const;
    QRadioButton* GroupByPhase() const { return groupByPhase_; }
    QRadioButton* GroupByStatistic() const { return groupByStatistic_; }
    QLabel* WiringImage() const { return imagePowerSystem_; }
    QLabel* ScreenImage() const { return imageDeviceScreen_; }
    VPqaChartManager* ChartManager() const { return chartManager_.get(); }
    VPqaChartTreeView* ChartTree() const { return chartTree_.get(); }
    QScrollArea* ChartScrollBox() const { return scrollBoxCharts_; }
    VCollapsiblePanel* FilterPanel() const { return categoryPanelFilter_; }
    VCollapsiblePanel* TrackingPanel() const { return categoryPanelTracking_; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildSummaryPage();
    QWidget* BuildTrendsPage();
    void RestoreTrendsLayout(QSplitter* splitter);
    void SaveTrendsLayout() const;
    void FillSummary();
    void FillParameters();
    void FillEvents();
    void FillMeasurements();
    void SetupTrendFilters();
    void RebuildTree();
    void someCheckBoxClicked();
    void scrollBoxChartsResize();
    void treeViewTrendsExpanded(QTreeWidgetItem* item);

    // Declared first so that it is destroyed last: chart series point into it.
    std::unique_ptr<VPowerQuality> recording_;
    bool updatingFilters_ = false;

    QTabWidget* pageControlContent_ = nullptr;
    QScrollArea* scrollBoxSummary_ = nullptr;
    QGroupBox* groupBoxSummaryData_ = nullptr;
    QGroupBox* groupBoxWiring_ = nullptr;
    QGroupBox* groupBoxScreen_ = nullptr;
    QTableView* valueListEditor_ = nullptr;
    QLabel* imagePowerSystem_ = nullptr;
    QLabel* imageDeviceScreen_ = nullptr;
    QTableView* stgParamList_ = nullptr;
    QTableView* stgEvents_ = nullptr;
    VFrozenColumnTableView* stgMeasurements_ = nullptr;

    VCollapsiblePanel* categoryPanelFilter_ = nullptr;
    VCollapsiblePanel* categoryPanelMeasurements_ = nullptr;
    VCollapsiblePanel* categoryPanelTracking_ = nullptr;
    QTreeWidget* treeViewTrends_ = nullptr;
    QListWidget* listBoxZoomTogether_ = nullptr;
    QScrollArea* scrollBoxCharts_ = nullptr;
    QWidget* panelChartsArea_ = nullptr;
    QSplitter* trendsSplitter_ = nullptr;
    std::vector<std::pair<int, QCheckBox*>> filterBoxes_;
    QGroupBox* radioGroupToGroupBy_ = nullptr;
    QRadioButton* groupByPhase_ = nullptr;
    QRadioButton* groupByStatistic_ = nullptr;
    std::unique_ptr<VPqaChartManager> chartManager_;
    std::unique_ptr<VPqaChartTreeView> chartTree_;
};
