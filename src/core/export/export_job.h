#pragma once

#include "export_progress.h"
#include "workbook_writer.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class VDrawGridController;
class VPowerQuality;

// One export of one recording, as the export wizard and `gridscope-cli export` run it.
//
//   VExportOptions options;                    // what and where
//   options.chosenFile = "/data/out/rec.xls";  // the name picked in the save dialog
//   VExportJob job(recording, selectionGrid, options);
//   job.SetProgressCallback(...);              // optional; return false to cancel
//   job.SetChartImageWriter(...);              // needed when options.trends
//   VExportResult result = job.Run();          // throws VError (VCancelled when cancelled)
//
// Where files land (D = folder of the chosen file, N = its name without extension):
//   CSV:              D/N/N - Parameters.csv, ... (folder D/N)
//   XLS/XLSX:         D/N.xls, or D/N/N.xls when chart images or the screen are written too
//   chart images:     D/N/N - <chart title>.bmp|.emf
//   screen picture:   D/N/N - Screen.png (KLS8000) or .bmp
// Everything is written into a hidden staging folder in D first and moved into place only when
// every file succeeded: a failed or cancelled export leaves no file behind and replaces none.

enum class VExportFormat { Xls, Xlsx, Csv };

struct VExportSections {
    bool summary = true;
    bool parameters = true;
    bool events = true;
    bool measurements = true;
};

// The wizard's choice boxes. Available(): which ones have content in a recording; the wizard
// enables exactly those and ticks them.
struct VExportChoices {
    bool summary = false;
    bool parameters = false;
    bool events = false;
    bool measurements = false;
    bool trends = false;
    bool screen = false;
    static VExportChoices Available(const VPowerQuality& recording);
};

struct VExportOptions {
    QString chosenFile; // the file name picked in the save dialog
    VExportFormat format = VExportFormat::Xls;
    VExportSections sections;
    bool trends = false; // chart images, drawn by the chart-image writer
    bool screen = false; // the analyzer's screen picture
};

// Folder and base name of an export (before the extension and section words).
struct VExportPlace {
    QString folder;      // D/N
    QString baseName;    // D/N/N, or D/N for a workbook alone
    bool usesFolder = false;
};
// `options` as the job narrowed them (EffectiveOptions()).
VExportPlace ExportPlace(const VExportOptions& options);

struct VExportResult {
    QStringList files;   // every file written, in writing order
    QStringList notices; // things the user should know (continuation sheets, missing screen picture)
    QString folder;      // the export folder when one was used
};

// Writes the chart images for baseName (baseName + " - " + title + extension) and returns the
// files written; throws VError when one cannot be written.
using VChartImageWriter = std::function<QStringList(const QString& baseName)>;
using VWorkbookFactory = std::function<std::unique_ptr<VWorkbookWriter>(VWorkbookFormat)>;

class VExportJob {
public:
    // The recording and the grid must outlive the job; neither is changed.
    VExportJob(const VPowerQuality& recording, const VDrawGridController& selection, VExportOptions options);

    void SetProgressCallback(VExportProgressCallback callback) { progress_ = std::move(callback); }
    // VWorkbookWriter::Create unless set (tests pass a fake).
    void SetWorkbookFactory(VWorkbookFactory factory) { workbookFactory_ = std::move(factory); }
    void SetChartImageWriter(VChartImageWriter writer) { chartImages_ = std::move(writer); }

    // Options narrowed to what the recording has (as the wizard's disabled boxes do).
    const VExportOptions& EffectiveOptions() const { return options_; }

    // Throws VError with a message for the user; nothing is left behind then.
    VExportResult Run();

private:
    class Staging;
    qint64 TotalUnits() const;
    void WriteCsv(const QString& baseName, VProgressTracker& progress, Staging& staging) const;
    void WriteWorkbook(const QString& baseName, VProgressTracker& progress, Staging& staging,
                       QStringList& notices) const;
    void WriteScreen(const QString& baseName, Staging& staging, QStringList& notices) const;

    const VPowerQuality& recording_;
    const VDrawGridController& selection_;
    VExportOptions options_;
    VExportProgressCallback progress_;
    VWorkbookFactory workbookFactory_;
    VChartImageWriter chartImages_;
};

// "Saved successfully." — shown once Run returned.
QString ExportSuccessText();
