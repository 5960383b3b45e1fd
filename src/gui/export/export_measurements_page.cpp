// The "Measurements Selection" page of the export wizard: the selection grid and the harmonic or
// transient range.
#include "export_wizard_form.h"

#include "selection_grid_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// A labelled edit of the range: digits only, at most three, centred.
QLineEdit* MakeRangeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(3);
    edit->setAlignment(Qt::AlignCenter);
    // The pattern also accepts an empty text, so the range handlers can receive "" while the user
    // clears the field.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
    // Wide enough for four digits plus 16 px, so three digits never scroll.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    return edit;
}

} // namespace

// The range row sits on top with the slider taking its spare width; the selection grid below takes
// all remaining height.
QWidget* TExportWizardForm::BuildMeasurementsPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("TabMeasurements"));

    Panel2_ = new QWidget(page);
    Panel2_->setObjectName(QStringLiteral("Panel2"));
    LabelTrack_ = new QLabel(Panel2_);
    LabelTrack_->setObjectName(QStringLiteral("LabelTrack"));
    LabeledEditMIN_ = MakeRangeEdit(Panel2_, "LabeledEditMIN");
    LabeledEditMAX_ = MakeRangeEdit(Panel2_, "LabeledEditMAX");
    auto* labelMin = new QLabel(QStringLiteral("MIN"), Panel2_);
    labelMin->setObjectName(QStringLiteral("LabelMIN"));
    labelMin->setBuddy(LabeledEditMIN_);
    auto* labelMax = new QLabel(QStringLiteral("MAX"), Panel2_);
    labelMax->setObjectName(QStringLiteral("LabelMAX"));
    labelMax->setBuddy(LabeledEditMAX_);
    TrackBar_ = new QSlider(Qt::Horizontal, Panel2_);
    TrackBar_->setObjectName(QStringLiteral("TrackBar"));
    // The tick interval set here is replaced by ShowRange once a range is shown.
    TrackBar_->setSingleStep(5);
    TrackBar_->setPageStep(3);
    TrackBar_->setTickPosition(QSlider::TicksBelow);
    TrackBar_->setTickInterval(5);
    auto* panelLayout = new QHBoxLayout(Panel2_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(6);
    panelLayout->addWidget(LabelTrack_);
    panelLayout->addSpacing(6);
    panelLayout->addWidget(labelMin);
    panelLayout->addWidget(LabeledEditMIN_);
    panelLayout->addSpacing(6);
    panelLayout->addWidget(labelMax);
    panelLayout->addWidget(LabeledEditMAX_);
    panelLayout->addSpacing(10);
    panelLayout->addWidget(TrackBar_, 1);

    strGridMeasurements_ = new VSelectionGridWidget(page);
    // The grid widget draws from grid_, the same object the range updates, so repainting its
    // viewport shows range changes.
    strGridMeasurements_->SetController(&grid_);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(Panel2_);
    layout->addWidget(strGridMeasurements_, 1);
    return page;
}

// Rebuilds the range from the current recording on each call; without a recording, or when the
// range is not visible, the row is hidden and the grid is only refreshed.
void TExportWizardForm::SetupRange()
{
    range_.reset();
    if (recording_)
        range_.emplace(*recording_);
    const bool visible = range_ && range_->IsVisible();
    Panel2_->setVisible(visible);
    if (!visible) {
        strGridMeasurements_->Refresh();
        return;
    }
    LabelTrack_->setText(range_->Label());
    LabeledEditMIN_->setText(QStringLiteral("0"));
    // The range sets up its starting state on the grid before the slider and edits are synced.
    range_->Reset(grid_);
    ShowRange();
}

void TExportWizardForm::ShowRange()
{
    if (range_) {
        // Blocks the slider's signals so the setRange and setValue calls below emit no
        // valueChanged back into the handlers.
        const QSignalBlocker block(TrackBar_);
        TrackBar_->setRange(0, range_->Maximum());
        // A maximum of 50 gives a tick every 5 steps; a maximum of 12 gives one every step.
        TrackBar_->setTickInterval(range_->Maximum() > 20 ? 5 : 1);
        TrackBar_->setValue(range_->Position());
        const QString position = QString::number(range_->Position());
        // An edit that already shows the position is left untouched, so text the user is typing
        // there is not reset.
        if (LabeledEditMAX_->text() != position)
            LabeledEditMAX_->setText(position);
    }
    strGridMeasurements_->viewport()->update();
}

void TExportWizardForm::TrackBarChange(int position)
{
    if (!range_)
        return;
    // The range applies the new position to grid_; ShowRange then syncs the MAX edit and repaints.
    range_->SetPosition(position, grid_);
    ShowRange();
}

void TExportWizardForm::LabeledEditMAXKeyUp(const QString& text)
{
    if (!range_)
        return;
    // The raw text goes to the range, including an empty one while the field is being cleared.
    range_->SetMaximumText(text, grid_);
    ShowRange();
}

void TExportWizardForm::LabeledEditMINKeyUp(const QString& text)
{
    if (!range_)
        return;
    // An empty hint means the typed minimum was taken as is; otherwise the range keeps another
    // start and explains why.
    const QString hint = range_->SetMinimumText(text, grid_);
    if (!hint.isEmpty()) {
        // The edit shows the start that holds, and the status line says why it changed.
        const QSignalBlocker block(LabeledEditMIN_);
        LabeledEditMIN_->setText(QString::number(range_->Start()));
        ShowStatus(hint);
        // The tooltip opens just below the edit's bottom-left corner.
        QToolTip::showText(LabeledEditMIN_->mapToGlobal(QPoint(0, LabeledEditMIN_->height())), hint, LabeledEditMIN_);
    }
    ShowRange();
}

void TExportWizardForm::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls the selection grid from anywhere on the form.
    if (event->angleDelta().y() != 0) {
        // The event goes straight to the grid's viewport and is then accepted so the dialog does
        // not handle it a second time; horizontal-only wheel motion falls through to the dialog.
        QApplication::sendEvent(strGridMeasurements_->viewport(), event);
        event->accept();
        return;
    }
    QDialog::wheelEvent(event);
}
