#include "power_quality_form.h"

#include "charts/chart_manager.h"
#include "charts/chart_tree_view.h"
#include "collapsible_panel.h"
#include "frozen_table_view.h"
#include "model/names.h"
#include "table_models.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kColumnMargin = 15;
// Rows measured when fitting the measurement columns: the head and tail of the table.
constexpr int kFitSampleRows = 2000;

QTableView* MakeGrid(QWidget* parent, const QString& name)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

QPixmap WiringPicture(int wiring)
{
    QPixmap picture(200, 200);
    picture.fill(Qt::white);
    QSvgRenderer renderer(QStringLiteral(":/art/wiring/wiring_%1.svg").arg(wiring));
    if (renderer.isValid()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    return picture;
}

} // namespace

TPowerQualityForm::TPowerQualityForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TPowerQualityForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    pageControlContent_ = new QTabWidget(this);
    pageControlContent_->setObjectName(QStringLiteral("pageControlContent"));
    QFont bold = pageControlContent_->font();
    bold.setBold(true);
    pageControlContent_->tabBar()->setFont(bold);
    pageControlContent_->setDocumentMode(true);
    layout->addWidget(pageControlContent_);

    stgParamList_ = MakeGrid(this, QStringLiteral("stgParamList"));
    stgEvents_ = MakeGrid(this, QStringLiteral("stgEvents"));
    stgMeasurements_ = new VFrozenColumnTableView(this);
    stgMeasurements_->setObjectName(QStringLiteral("stgMeasurements"));
    stgMeasurements_->setAlternatingRowColors(true);
    stgMeasurements_->setWordWrap(false);
    stgMeasurements_->verticalHeader()->hide();
    stgMeasurements_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stgMeasurements_->verticalHeader()->setDefaultSectionSize(stgMeasurements_->fontMetrics().height() + 8);
    stgMeasurements_->horizontalHeader()->setHighlightSections(false);
    stgMeasurements_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    pageControlContent_->addTab(BuildSummaryPage(), QStringLiteral("Summary"));
    pageControlContent_->addTab(stgParamList_, QStringLiteral("Parameters"));
    pageControlContent_->addTab(stgEvents_, QStringLiteral("Events"));
    pageControlContent_->addTab(stgMeasurements_, QStringLiteral("Measurements"));
    pageControlContent_->addTab(BuildTrendsPage(), QStringLiteral("Trends"));

    chartManager_ = std::make_unique<VPqaChartManager>(panelChartsArea_);
    chartManager_->SetTrackingList(listBoxZoomTogether_);
    chartTree_ = std::make_unique<VPqaChartTreeView>(treeViewTrends_, chartManager_.get(), panelChartsArea_);
    connect(chartTree_.get(), &VPqaChartTreeView::chartsChanged, this, &TPowerQualityForm::scrollBoxChartsResize);
    connect(treeViewTrends_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { chartTree_->AddToTracking(item); });
    connect(treeViewTrends_, &QTreeWidget::itemExpanded, this, &TPowerQualityForm::treeViewTrendsExpanded);
    connect(listBoxZoomTogether_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { chartManager_->RemoveTrackingItem(item); });
    scrollBoxCharts_->viewport()->installEventFilter(this);
}

TPowerQualityForm::~TPowerQualityForm()
{
    // Charts go before the recording whose samples and labels they show.
    chartManager_->Clear();
}

QWidget* TPowerQualityForm::BuildSummaryPage()
{
    scrollBoxSummary_ = new QScrollArea(this);
    scrollBoxSummary_->setObjectName(QStringLiteral("scrollBoxSummary"));
    scrollBoxSummary_->setWidgetResizable(true);
    auto* content = new QWidget(scrollBoxSummary_);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(12);

    groupBoxSummaryData_ = new QGroupBox(QStringLiteral("  Summary  "), content);
    groupBoxSummaryData_->setObjectName(QStringLiteral("groupBoxSummaryData"));
    valueListEditor_ = MakeGrid(groupBoxSummaryData_, QStringLiteral("ValueListEditor1"));
    valueListEditor_->horizontalHeader()->setStretchLastSection(true);
    valueListEditor_->setMinimumWidth(330);
    auto* summaryLayout = new QVBoxLayout(groupBoxSummaryData_);
    summaryLayout->addWidget(valueListEditor_);
    summaryLayout->addStretch(1);

    groupBoxWiring_ = new QGroupBox(QStringLiteral("  Wiring  "), content);
    groupBoxWiring_->setObjectName(QStringLiteral("groupBoxWiring"));
    imagePowerSystem_ = new QLabel(groupBoxWiring_);
    imagePowerSystem_->setObjectName(QStringLiteral("imagePowerSystem"));
    imagePowerSystem_->setFixedSize(200, 200);
    (new QVBoxLayout(groupBoxWiring_))->addWidget(imagePowerSystem_, 0, Qt::AlignCenter);

    groupBoxScreen_ = new QGroupBox(QStringLiteral("  Screen  "), content);
    groupBoxScreen_->setObjectName(QStringLiteral("groupBoxScreen"));
    imageDeviceScreen_ = new QLabel(groupBoxScreen_);
    imageDeviceScreen_->setObjectName(QStringLiteral("imageDeviceScreen"));
    imageDeviceScreen_->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(groupBoxScreen_))->addWidget(imageDeviceScreen_, 0, Qt::AlignLeft | Qt::AlignTop);

    grid->addWidget(groupBoxSummaryData_, 0, 0);
    grid->addWidget(groupBoxWiring_, 0, 1);
    grid->addWidget(groupBoxScreen_, 1, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    scrollBoxSummary_->setWidget(content);
    return scrollBoxSummary_;
}

QWidget* TPowerQualityForm::BuildTrendsPage()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("tabSheetTrends"));
    splitter->setChildrenCollapsible(false);

    auto* side = new QWidget(splitter);
    side->setObjectName(QStringLiteral("categoryPanelGroupTrends"));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(4);

    // Filters
    categoryPanelFilter_ = new VCollapsiblePanel(QStringLiteral("Filters"), side);
    categoryPanelFilter_->setObjectName(QStringLiteral("categoryPanelFilter"));
    auto* filters = new QWidget(categoryPanelFilter_);
    auto* filterGrid = new QGridLayout(filters);
    filterGrid->setContentsMargins(8, 4, 8, 4);
    const struct {
        int bit;
        const char* name;
        const char* caption;
        int row, column;
    } boxes[] = {
        {kFilterL1, "cboxIncludeL1", "L1/L12", 0, 0},           {kFilterL2, "cboxIncludeL2", "L2/L23", 1, 0},
        {kFilterL3, "cboxIncludeL3", "L3/L31", 2, 0},           {kFilterNeutral, "cboxIncludeNeutral", "Neutral", 3, 0},
        {kFilterAverage, "cboxIncludeAverage", "Average", 0, 1}, {kFilterMaximum, "cboxIncludeMaximum", "Maximum", 1, 1},
        {kFilterMinimum, "cboxIncludeMinimum", "Minimum", 2, 1}, {kFilterTrends, "cboxIncludeTrends", "Trends", 0, 2},
        {kFilterHistogram, "cboxIncludeHistogram", "Histogram", 1, 2}, {kFilterBars, "cboxIncludeBars", "Bars", 2, 2},
    };
    for (const auto& box : boxes) {
        auto* check = new QCheckBox(QString::fromLatin1(box.caption), filters);
        check->setObjectName(QString::fromLatin1(box.name));
        filterGrid->addWidget(check, box.row, box.column);
        filterBoxes_.emplace_back(box.bit, check);
        connect(check, &QCheckBox::clicked, this, &TPowerQualityForm::someCheckBoxClicked);
    }
    // No measurement has the bar or histogram capability; the boxes stay hidden.
    FilterBox(kFilterHistogram)->setVisible(false);
    FilterBox(kFilterBars)->setVisible(false);
    radioGroupToGroupBy_ = new QGroupBox(QStringLiteral("  Group by  "), filters);
    radioGroupToGroupBy_->setObjectName(QStringLiteral("radioGroupToGroupBy"));
    groupByPhase_ = new QRadioButton(QStringLiteral("Phase"), radioGroupToGroupBy_);
    groupByStatistic_ = new QRadioButton(QStringLiteral("Statistical"), radioGroupToGroupBy_);
    groupByStatistic_->setChecked(true);
    auto* radioLayout = new QHBoxLayout(radioGroupToGroupBy_);
    radioLayout->addWidget(groupByPhase_);
    radioLayout->addWidget(groupByStatistic_);
    connect(groupByPhase_, &QRadioButton::clicked, this, &TPowerQualityForm::someCheckBoxClicked);
    connect(groupByStatistic_, &QRadioButton::clicked, this, &TPowerQualityForm::someCheckBoxClicked);
    filterGrid->addWidget(radioGroupToGroupBy_, 4, 0, 1, 3);
    categoryPanelFilter_->SetContent(filters);
    categoryPanelFilter_->SetCollapsed(true);

    // Measurements
    categoryPanelMeasurements_ = new VCollapsiblePanel(QStringLiteral("Measurements"), side);
    categoryPanelMeasurements_->setObjectName(QStringLiteral("categoryPanelMeasurements"));
    treeViewTrends_ = new QTreeWidget(categoryPanelMeasurements_);
    treeViewTrends_->setObjectName(QStringLiteral("treeViewTrends"));
    treeViewTrends_->setHeaderHidden(true);
    treeViewTrends_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    categoryPanelMeasurements_->SetContent(treeViewTrends_);

    // Tracking
    categoryPanelTracking_ = new VCollapsiblePanel(QStringLiteral("Tracking"), side);
    categoryPanelTracking_->setObjectName(QStringLiteral("categoryPanelTracking"));
    listBoxZoomTogether_ = new QListWidget(categoryPanelTracking_);
    listBoxZoomTogether_->setObjectName(QStringLiteral("listBoxZoomTogether"));
    listBoxZoomTogether_->setMinimumHeight(120);
    categoryPanelTracking_->SetContent(listBoxZoomTogether_);
    categoryPanelTracking_->SetCollapsed(true);

    sideLayout->addWidget(categoryPanelFilter_);
    sideLayout->addWidget(categoryPanelMeasurements_, 1);
    sideLayout->addWidget(categoryPanelTracking_);

    scrollBoxCharts_ = new QScrollArea(splitter);
    scrollBoxCharts_->setObjectName(QStringLiteral("scrollBoxCharts"));
    scrollBoxCharts_->setWidgetResizable(false);
    scrollBoxCharts_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelChartsArea_ = new QWidget();
    panelChartsArea_->setObjectName(QStringLiteral("panelChartsArea"));
    scrollBoxCharts_->setWidget(panelChartsArea_);

    splitter->addWidget(side);
    splitter->addWidget(scrollBoxCharts_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({313, 800});
    return splitter;
}

QCheckBox* TPowerQualityForm::FilterBox(int bit) const
{
    for (const auto& [boxBit, box] : filterBoxes_)
        if (boxBit == bit)
            return box;
    return nullptr;
}

void TPowerQualityForm::SetPowerQuality(std::unique_ptr<VPowerQuality> recording)
{
    recording_ = std::move(recording);
    radioGroupToGroupBy_->setEnabled(recording_ && (recording_->HasMaximum() || recording_->HasMinimum()));
}

bool TPowerQualityForm::IsPageVisible(Page page) const
{
    return pageControlContent_->isTabVisible(page);
}

void TPowerQualityForm::ShowPage(Page page)
{
    pageControlContent_->setCurrentIndex(page);
}

void TPowerQualityForm::ShowPage(const QString& caption)
{
    for (int page = 0; page < pageControlContent_->count(); ++page)
        if (pageControlContent_->tabText(page).compare(caption, Qt::CaseInsensitive) == 0 && IsPageVisible(Page(page)))
            pageControlContent_->setCurrentIndex(page);
}

void TPowerQualityForm::FillView()
{
    if (!recording_)
        return;
    const bool hasMeasurements = recording_->MeasurementCount() >= 1;
    pageControlContent_->setTabVisible(kTrends, hasMeasurements);
    if (hasMeasurements) {
        SetupTrendFilters();
        RebuildTree();
    }
    pageControlContent_->setTabVisible(kParameters, recording_->ParameterCount() >= 1);
    if (recording_->ParameterCount() >= 1)
        FillParameters();
    pageControlContent_->setTabVisible(kEvents, recording_->EventCount() >= 1);
    if (recording_->EventCount() >= 1)
        FillEvents();
    pageControlContent_->setTabVisible(kMeasurements, hasMeasurements);
    if (hasMeasurements)
        FillMeasurements();
    pageControlContent_->setTabVisible(kSummary, recording_->IsBinaryRecording());
    if (recording_->IsBinaryRecording())
        FillSummary();
    for (int page = kSummary; page <= kTrends; ++page) {
        if (IsPageVisible(Page(page))) {
            pageControlContent_->setCurrentIndex(page);
            break;
        }
    }
}

void TPowerQualityForm::FillSummary()
{
    const VSystemInfo& info = recording_->SystemInfo();
    imagePowerSystem_->setPixmap(WiringPicture(info.wiring));

    const bool kls = recording_->Model() == VAnalyzerModel::KLS8000;
    const QSize screen = kls ? QSize(640, 480) : QSize(320, 234);
    const QImage& picture = kls ? recording_->ScreenPng() : recording_->ScreenBitmap();
    imageDeviceScreen_->setFixedSize(screen);
    if (!picture.isNull())
        imageDeviceScreen_->setPixmap(QPixmap::fromImage(picture.scaled(screen, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        imageDeviceScreen_->clear();

    VTextColumns summary;
    summary.columns = {{QStringLiteral("Key")}, {QStringLiteral("Value")}};
    for (const VSummaryLine& line : BuildSummaryLines(*recording_)) {
        summary.columns[0].append(line.key);
        summary.columns[1].append(line.value);
    }
    valueListEditor_->setModel(new VTextColumnsModel(std::move(summary), valueListEditor_));
    valueListEditor_->setColumnWidth(0, 152);
    valueListEditor_->setColumnWidth(1, 172);
    FitAllColumns(valueListEditor_, kColumnMargin);
    const int rows = valueListEditor_->model()->rowCount();
    valueListEditor_->setFixedHeight(valueListEditor_->horizontalHeader()->height() +
                                     rows * valueListEditor_->verticalHeader()->defaultSectionSize() + 4);
}

void TPowerQualityForm::FillParameters()
{
    stgParamList_->setModel(new VTextColumnsModel(BuildParameterColumns(*recording_), stgParamList_));
    FitAllColumns(stgParamList_, kColumnMargin);
}

void TPowerQualityForm::FillEvents()
{
    stgEvents_->setModel(new VTextColumnsModel(BuildEventColumns(*recording_), stgEvents_));
    FitAllColumns(stgEvents_, kColumnMargin);
}

void TPowerQualityForm::FillMeasurements()
{
    stgMeasurements_->setModel(new VMeasurementTableModel(*recording_, stgMeasurements_));
    stgMeasurements_->FitColumns(kColumnMargin, kFitSampleRows);
}

void TPowerQualityForm::SetupTrendFilters()
{
    updatingFilters_ = true;
    bool trend = false, histogram = false, bars = false;
    bool hasMinimum = false, hasMaximum = false, hasAverage = false;
    bool phases[4] = {};
    for (int m = 0; m < recording_->MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording_->Measurement(m);
        trend |= VChartCapability::Has(measurement.Id(), VChartCapability::Trend);
        histogram |= VChartCapability::Has(measurement.Id(), VChartCapability::Histogram);
        bars |= VChartCapability::Has(measurement.Id(), VChartCapability::Bars);
        for (int p = 0; p < measurement.PhaseCount(); ++p) {
            const VPhase& phase = measurement.PhaseAt(p);
            hasMinimum |= !phase.Minimum().IsEmpty();
            hasMaximum |= !phase.Maximum().IsEmpty();
            hasAverage |= !phase.Average().IsEmpty();
            if (phase.Number() >= 0 && phase.Number() < 4)
                phases[phase.Number()] = true;
        }
    }
    auto set = [this](int bit, bool checked, bool enabled) {
        QCheckBox* box = FilterBox(bit);
        box->setChecked(checked);
        box->setEnabled(enabled);
    };
    const bool chartKindChoice = !FilterBox(kFilterHistogram)->isHidden() || !FilterBox(kFilterBars)->isHidden();
    set(kFilterMinimum, hasMinimum, hasMinimum);
    set(kFilterMaximum, hasMaximum, hasMaximum);
    set(kFilterAverage, hasAverage, hasAverage && (hasMinimum || hasMaximum));
    set(kFilterTrends, trend, trend && chartKindChoice);
    set(kFilterHistogram, histogram, histogram);
    set(kFilterBars, bars, bars);
    set(kFilterL1, phases[0], phases[0]);
    set(kFilterL2, phases[1], phases[1]);
    set(kFilterL3, phases[2], phases[2]);
    set(kFilterNeutral, phases[3], phases[3]);
    const VPqaNames& names = VPqaNames::Instance();
    const int kind = recording_->SystemInfo().namingKind;
    FilterBox(kFilterL1)->setText(names.PhaseName(0, kind));
    FilterBox(kFilterL2)->setText(names.PhaseName(1, kind));
    FilterBox(kFilterL3)->setText(names.PhaseName(2, kind));
    updatingFilters_ = false;
}

int TPowerQualityForm::GetFilterMask() const
{
    int mask = 0;
    for (const auto& [bit, box] : filterBoxes_) {
        const bool phase = bit <= kFilterNeutral;
        // Phases count while usable; statistics and chart kinds while shown, even when disabled.
        const bool counts = phase ? box->isChecked() && box->isEnabled() : box->isChecked() && !box->isHidden();
        if (counts)
            mask |= bit;
    }
    mask |= groupByPhase_->isChecked() ? kFilterGroupByPhase : kFilterGroupByStatistic;
    return mask;
}

void TPowerQualityForm::RebuildTree()
{
    chartTree_->Rebuild(recording_.get(), GetFilterMask());
    scrollBoxChartsResize();
}

void TPowerQualityForm::scrollBoxChartsResize()
{
    const QSize client = scrollBoxCharts_->viewport()->size();
    chartManager_->SetClientSize(client.width(), client.height());
    chartManager_->Layout();
    if (chartManager_->RowHeight() > 0)
        scrollBoxCharts_->verticalScrollBar()->setSingleStep(chartManager_->RowHeight());
}

void TPowerQualityForm::treeViewTrendsExpanded(QTreeWidgetItem* item)
{
    // Opens one level below the expanded node; expanding those children must not cascade.
    const QSignalBlocker block(treeViewTrends_);
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setExpanded(true);
}

bool TPowerQualityForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scrollBoxCharts_->viewport() && event->type() == QEvent::Resize)
        scrollBoxChartsResize();
    return QWidget::eventFilter(watched, event);
}

void TPowerQualityForm::someCheckBoxClicked()
{
    if (updatingFilters_ || !recording_)
        return;
    categoryPanelFilter_->setEnabled(false);
    RebuildTree();
    categoryPanelFilter_->setEnabled(true);
    listBoxZoomTogether_->clear();
}

bool TPowerQualityForm::CheckMeasurement(const QString& name)
{
    for (int i = 0; i < treeViewTrends_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = treeViewTrends_->topLevelItem(i);
        if (item->text(0) == name) {
            chartTree_->Check(item);
            item->setExpanded(true);
            scrollBoxChartsResize();
            return true;
        }
    }
    return false;
}

void TPowerQualityForm::TrackCharts(int count)
{
    for (int i = 0; i < count && i < chartManager_->ChartCount(); ++i)
        chartManager_->AddToTracking(chartManager_->ChartAt(i));
}

std::vector<TPowerQualityForm::MessageBoxText>
TPowerQualityForm::ImportDiagnosticBoxes(const std::vector<VImportDiagnostic>& diagnostics)
{
    std::vector<MessageBoxText> boxes;
    QStringList notes;
    for (const VImportDiagnostic& diagnostic : diagnostics) {
        if (diagnostic.kind == VImportDiagnostic::Kind::UnknownHeading)
            boxes.push_back({QStringLiteral("Error"), diagnostic.text});
        else
            notes << diagnostic.text;
    }
    if (!notes.isEmpty())
        boxes.push_back({QStringLiteral("Warning"), notes.join(QLatin1Char('\n'))});
    return boxes;
}

void TPowerQualityForm::ShowImportDiagnostics(const std::vector<VImportDiagnostic>& diagnostics)
{
    for (const MessageBoxText& text : ImportDiagnosticBoxes(diagnostics)) {
        const QMessageBox::Icon icon = text.caption == QLatin1String("Warning") ? QMessageBox::Warning : QMessageBox::NoIcon;
        QMessageBox box(icon, text.caption, text.text, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("importDiagnostics"));
        box.exec();
    }
}

void TPowerQualityForm::wheelEvent(QWheelEvent* event)
{
    QScrollArea* area = nullptr;
    if (pageControlContent_->currentIndex() == kTrends)
        area = scrollBoxCharts_;
    else if (pageControlContent_->currentIndex() == kSummary)
        area = scrollBoxSummary_;
    if (!area) {
        QWidget::wheelEvent(event);
        return;
    }
    QScrollBar* bar = area->verticalScrollBar();
    const int step = bar->singleStep();
    if (event->angleDelta().y() < 0 && bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + step);
        event->accept();
    } else if (event->angleDelta().y() > 0 && bar->value() > 0) {
        bar->setValue(bar->value() - step);
        event->accept();
    } else {
        QWidget::wheelEvent(event);
    }
}
