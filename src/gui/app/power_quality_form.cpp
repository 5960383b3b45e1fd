/*
 * Builds and fills the child window for one recording. The constructor puts five pages in a tab
 * widget, in the order of the Page enum, and then wires the chart manager and chart tree to the
 * widgets of the Trends page. SetPowerQuality takes ownership of the recording. FillView then
 * shows only the pages that have data and fills each one through a table model. The destructor
 * saves the Trends layout and clears the charts while the recording still exists. The mouse wheel
 * is sent to the scroll area of the current page.
 */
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

// Padding passed to every column-fitting call in this file.
constexpr int kColumnMargin = 15;
// Rows measured when fitting the measurement columns: the head and tail of the table.
constexpr int kFitSampleRows = 2000;

// Makes a read-only grid that selects whole rows and has no row header. Rows are one font height
// plus 8 px tall, and columns can be dragged into a new order.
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

// Draws the wiring diagram for this wiring number on a 200 by 200 white canvas. For example, 3
// loads wiring_3.svg. A missing or invalid resource leaves a blank white picture instead of
// failing.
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
    // Closing the sub window deletes the form, and with it the recording it owns.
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
    // The measurement grid is a frozen-column view with fixed row heights, so every row keeps the
    // default size set below.
    stgMeasurements_ = new VFrozenColumnTableView(this);
    stgMeasurements_->setObjectName(QStringLiteral("stgMeasurements"));
    stgMeasurements_->setAlternatingRowColors(true);
    stgMeasurements_->setWordWrap(false);
    stgMeasurements_->verticalHeader()->hide();
    stgMeasurements_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stgMeasurements_->verticalHeader()->setDefaultSectionSize(stgMeasurements_->fontMetrics().height() + 8);
    stgMeasurements_->horizontalHeader()->setHighlightSections(false);
    stgMeasurements_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Tabs are added in Page enum order, because setTabVisible, isTabVisible and setCurrentIndex
    // use the enum values as tab indexes.
    pageControlContent_->addTab(BuildSummaryPage(), QStringLiteral("Summary"));
    pageControlContent_->addTab(stgParamList_, QStringLiteral("Parameters"));
    pageControlContent_->addTab(stgEvents_, QStringLiteral("Events"));
    pageControlContent_->addTab(stgMeasurements_, QStringLiteral("Measurements"));
    pageControlContent_->addTab(BuildTrendsPage(), QStringLiteral("Trends"));

    // These lines use panelChartsArea_, listBoxZoomTogether_ and treeViewTrends_. The constructor
    // does not set them before BuildTrendsPage runs, so these lines must stay after it.
    chartManager_ = std::make_unique<VPqaChartManager>(panelChartsArea_);
    chartManager_->SetTrackingList(listBoxZoomTogether_);
    chartTree_ = std::make_unique<VPqaChartTreeView>(treeViewTrends_, chartManager_.get(), panelChartsArea_);
    connect(chartTree_.get(), &VPqaChartTreeView::chartsChanged, this, &TPowerQualityForm::scrollBoxChartsResize);
    connect(treeViewTrends_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { chartTree_->AddToTracking(item); });
    connect(treeViewTrends_, &QTreeWidget::itemExpanded, this, &TPowerQualityForm::treeViewTrendsExpanded);
    connect(listBoxZoomTogether_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { chartManager_->RemoveTrackingItem(item); });
    // Lets this form's eventFilter see events on the chart area's viewport.
    scrollBoxCharts_->viewport()->installEventFilter(this);
    connect(stgEvents_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The row is checked against the recording's event count. A message appears only when
        // ShowEventOnTrends returns false.
        if (recording_ && index.isValid() && index.row() < recording_->EventCount() && !ShowEventOnTrends(index.row()))
            QMessageBox::information(this, QStringLiteral("Events"),
                                     QStringLiteral("The event's time is not on the time axis of this recording's trends."));
    });
}

TPowerQualityForm::~TPowerQualityForm()
{
    // The layout is saved first, while the Trends widgets still exist.
    SaveTrendsLayout();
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
    // The Screen group spans both columns of row 1. Column 2 and row 2 take the spare space, so
    // the groups keep their natural size at the top left.
    grid->addWidget(groupBoxScreen_, 1, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    scrollBoxSummary_->setWidget(content);
    return scrollBoxSummary_;
}

void TPowerQualityForm::SetPowerQuality(std::unique_ptr<VPowerQuality> recording)
{
    recording_ = std::move(recording);
    // Grouping is offered only when the recording has maximum or minimum values. A null recording
    // disables it.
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
    // Matching ignores case and skips hidden pages, and an unknown caption changes nothing. The
    // loop does not break, so the last visible match wins; for example, "trends" selects kTrends
    // when that page is shown.
    for (int page = 0; page < pageControlContent_->count(); ++page)
        if (pageControlContent_->tabText(page).compare(caption, Qt::CaseInsensitive) == 0 && IsPageVisible(Page(page)))
            pageControlContent_->setCurrentIndex(page);
}

void TPowerQualityForm::FillView()
{
    if (!recording_)
        return;
    // One count decides both the Trends page and the Measurements page.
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
    // Only binary recordings have a Summary page.
    pageControlContent_->setTabVisible(kSummary, recording_->IsBinaryRecording());
    if (recording_->IsBinaryRecording())
        FillSummary();
    // Opens the first visible page in enum order. For example, a non-binary recording with
    // parameters opens on Parameters. If no page is visible, the current index stays as it was.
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

    // The KLS8000 screen is a 640 by 480 PNG, and other models use a 320 by 234 bitmap. The
    // picture is scaled to fit, keeping its aspect ratio, and a null picture clears the label.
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
    // The model is parented to the grid, so it is deleted together with the grid.
    valueListEditor_->setModel(new VTextColumnsModel(std::move(summary), valueListEditor_));
    // Starting widths for the key and value columns, set before FitAllColumns.
    valueListEditor_->setColumnWidth(0, 152);
    valueListEditor_->setColumnWidth(1, 172);
    FitAllColumns(valueListEditor_, kColumnMargin);
    const int rows = valueListEditor_->model()->rowCount();
    // Header plus every row plus 4 px, so the list shows all rows without scrolling. For example,
    // with a 24 px header and 20 rows of 22 px: 24 + 440 + 4 = 468.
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
    // Fits the columns from a sample of kFitSampleRows rows rather than from every row.
    stgMeasurements_->FitColumns(kColumnMargin, kFitSampleRows);
}

std::optional<TPowerQualityForm::MessageBoxText>
TPowerQualityForm::ImportDiagnosticBox(const QString& fileName, const std::vector<VImportDiagnostic>& diagnostics)
{
    // No diagnostics means no box, and callers show nothing.
    if (diagnostics.empty())
        return std::nullopt;
    QStringList lines;
    for (const VImportDiagnostic& diagnostic : diagnostics) {
        // For example, an unknown heading "Foo" in column 7 becomes: column 7: unknown heading
        // "Foo" was skipped. Other kinds show their text as it is.
        if (diagnostic.kind == VImportDiagnostic::Kind::UnknownHeading)
            lines << QStringLiteral("column %1: unknown heading \"%2\" was skipped").arg(diagnostic.column).arg(diagnostic.text);
        else
            lines << diagnostic.text;
    }
    const QString intro = QStringLiteral("%1 is open with what could be read:").arg(fileName);
    return MessageBoxText{QStringLiteral("Warning"), intro + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))};
}

void TPowerQualityForm::ShowImportDiagnostics(const std::vector<VImportDiagnostic>& diagnostics)
{
    // The window title serves as the file name in the intro line.
    const std::optional<MessageBoxText> text = ImportDiagnosticBox(windowTitle(), diagnostics);
    if (!text)
        return;
    // Not modal: the view with the columns that were read stays usable behind it.
    auto* box = new QMessageBox(QMessageBox::Warning, text->caption, text->text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("importDiagnostics"));
    // Parented to the form and deleted once it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void TPowerQualityForm::wheelEvent(QWheelEvent* event)
{
    QScrollArea* area = nullptr;
    // Only Trends and Summary scroll on the wheel from anywhere on the form. Other pages get the
    // default handling.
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
    // A negative y means the wheel turned down, which scrolls down by one single step; for
    // example, a value of 100 with a step of 20 becomes 120. At either limit the event goes to the
    // base class instead.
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
