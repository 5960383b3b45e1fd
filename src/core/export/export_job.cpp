/*
 * Runs one export of a recording as CSV, XLS or XLSX. Run checks the chosen name and folder, works
 * out the target place with ExportPlace and creates a Staging folder beside it. WriteCsv or
 * WriteWorkbook, the chart-image writer and WriteScreen then write under Staging::Base while one
 * VProgressTracker counts units against TotalUnits. Only when every step has returned does
 * Staging::Commit move the files into place. The constructor narrows the options to what the
 * recording holds, and every later step relies on that.
 */
#include "export_job.h"

#include "export/csv/csv_exporter.h"
#include "export/csv/measurement_lines.h"
#include "model/errors.h"
#include "model/power_quality.h"
#include "output_file.h"
#include "selection_grid.h"
#include "view/recording_tables.h"
#include "xls_exporter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <limits>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif

namespace {

std::filesystem::path FsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

QString FolderOf(const QString& chosenFile)
{
    return QFileInfo(chosenFile).path();
}

// "out" + "rec" gives "out/rec"; the current folder adds no "./".
QString Joined(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

QString NameOf(const QString& chosenFile)
{
    // completeBaseName drops only the last suffix: "rec.v2.xls" gives "rec.v2", and ".xls" gives
    // an empty name, which Run rejects.
    return QFileInfo(chosenFile).completeBaseName();
}

bool WritesCsvStep(const VExportOptions& options)
{
    const VExportSections& s = options.sections;
    // Chart images and the screen picture count as CSV output too, so any of them puts a CSV
    // export into the D/N folder.
    return options.trends || options.screen || s.measurements || s.summary || s.parameters || s.events;
}

// Rows each measurement sheet gets, summed: the progress total of the workbook's measurements.
qint64 WorkbookMeasurementRows(const VDrawGridController& grid, int columnsPerSheet)
{
    qint64 total = 0, sheetRows = 0;
    int columns = 0;
    for (VCell position : grid.SelectedCells()) {
        const VValues* values = grid.Cell(position).Values();
        if (!values)
            continue;
        // With columnsPerSheet 2 and series of 10, 30 and 20 values, the first sheet takes 30 rows
        // and the third series opens a second sheet of 20, giving 50.
        if (++columns > columnsPerSheet) {
            total += sheetRows;
            sheetRows = 0;
            columns = 1;
        }
        sheetRows = std::max<qint64>(sheetRows, values->Count());
    }
    return total + sheetRows;
}

} // namespace

VExportChoices VExportChoices::Available(const VPowerQuality& recording)
{
    VExportChoices choices;
    choices.measurements = recording.MeasurementCount() > 0;
    choices.trends = choices.measurements;
    choices.parameters = recording.ParameterCount() > 0;
    choices.summary = recording.IsBinaryRecording();
    choices.screen = recording.IsBinaryRecording();
    choices.events = recording.EventCount() > 0;
    return choices;
}

VExportPlace ExportPlace(const VExportOptions& options)
{
    const QString folder = FolderOf(options.chosenFile);
    const QString name = NameOf(options.chosenFile);
    VExportPlace place;
    // For /data/out/rec.xls: folder /data/out, name rec, place.folder /data/out/rec, and baseName
    // /data/out/rec/rec when a folder is used, else /data/out/rec.
    place.folder = Joined(folder, name);
    if (options.format == VExportFormat::Csv)
        place.usesFolder = WritesCsvStep(options);
    else
        place.usesFolder = options.trends || options.screen;
    place.baseName = place.usesFolder ? Joined(place.folder, name) : place.folder;
    return place;
}

QString ExportSuccessText()
{
    return QStringLiteral("Saved successfully.");
}

// A hidden folder beside the export's target in which every file is written first. Commit moves
// the files into place; without a commit the folder and everything in it is removed. Its name
// holds the process id, so the folders of killed exports are found and removed by the next one.
class VExportJob::Staging {
public:
    // QTemporaryDir fills in XXXXXX, giving a name such as .rec-export-4711-aB3xY9 in the chosen
    // file's folder, so the final renames stay within that folder's file system.
    Staging(const QString& parent, const QString& name, const QString& sourceFile)
        : name_(name), sourceFile_(sourceFile),
          dir_(parent + QStringLiteral("/.") + name + QStringLiteral("-export-%1-XXXXXX").arg(QCoreApplication::applicationPid()))
    {
        if (!dir_.isValid())
            VOutputFile::Fail(parent, dir_.errorString());
        // This runs once the folder for this export exists; RemoveStale skips this process's id,
        // so it never takes that folder.
        RemoveStale(parent);
    }

    // Files written under this base name are moved to the target folder under the same names.
    QString Base() const { return dir_.path() + QLatin1Char('/') + name_; }
    void Add(const QString& stagedFile) { files_ << stagedFile; }
    void Add(const QStringList& stagedFiles) { files_ << stagedFiles; }

    QStringList Commit(const QString& targetFolder, bool makeFolder)
    {
        // Files a writer made without naming them still belong to the export.
        const QFileInfoList entries = QDir(dir_.path()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries)
            if (!files_.contains(entry.filePath()))
                files_ << entry.filePath();

        // Only a folder export needs D/N; an ordinary file of that name blocks it, while an
        // existing folder is reused.
        if (makeFolder) {
            const QFileInfo folder(targetFolder);
            if (folder.exists() && !folder.isDir())
                VOutputFile::Fail(targetFolder, QStringLiteral("a file of that name exists where the export folder "
                                                               "belongs"));
            if (!QDir().mkpath(targetFolder))
                VOutputFile::Fail(targetFolder, QStringLiteral("the folder cannot be created"));
        }
        // Every target is checked before the first rename, so a name clash or a target that is the
        // source recording fails with nothing moved.
        QStringList targets;
        for (const QString& staged : files_) {
            if (!QFileInfo::exists(staged))
                continue;
            const QString target = Joined(targetFolder, QFileInfo(staged).fileName());
            if (QFileInfo(target).isDir())
                VOutputFile::Fail(target, QStringLiteral("a folder of that name exists"));
            if (IsSource(target))
                VOutputFile::Fail(target, QStringLiteral("it is the recording being exported; choose another name"));
            targets << target;
        }
        // targets was built in the same order with the same missing files skipped, so
        // targets[moved] belongs to staged.
        int moved = 0;
        for (const QString& staged : files_) {
            if (!QFileInfo::exists(staged))
                continue;
            std::error_code error;
            // Replaces an existing file in one step, as a save over an old export should.
            std::filesystem::rename(FsPath(staged), FsPath(targets[moved]), error);
            if (error)
                VOutputFile::Fail(targets[moved], QString::fromLocal8Bit(error.message().c_str()));
            ++moved;
        }
        return targets;
    }

private:
    bool IsSource(const QString& target) const
    {
        if (sourceFile_.isEmpty())
            return false;
        std::error_code error;
        // equivalent reports an error when the target does not exist yet, which counts as not the
        // source; comparing files rather than paths also catches other spellings of the same file.
        return std::filesystem::equivalent(FsPath(target), FsPath(sourceFile_), error) && !error;
    }

    // Staging folders of export processes that no longer run.
    static void RemoveStale(const QString& parent)
    {
#if defined(Q_OS_UNIX)
        static const QRegularExpression stale(QStringLiteral("^\\..*-export-(\\d+)-[A-Za-z0-9]{6}$"));
        const QFileInfoList entries =
            QDir(parent).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo& entry : entries) {
            const QRegularExpressionMatch match = stale.match(entry.fileName());
            if (!match.hasMatch())
                continue;
            bool ok = false;
            const qint64 pid = match.captured(1).toLongLong(&ok);
            // Ids that do not fit pid_t, and folders of this process, are left alone.
            if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == QCoreApplication::applicationPid())
                continue;
            // Signal 0 only tests for the process: success or an error other than ESRCH means one
            // with that id may exist, so only ESRCH lets the folder go.
            if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue; // running, or not ours to ask about
            QDir(entry.filePath()).removeRecursively();
        }
#else
        Q_UNUSED(parent);
#endif
    }

    QString name_;
    QString sourceFile_;
    QTemporaryDir dir_;
    QStringList files_;
};

VExportJob::VExportJob(const VPowerQuality& recording, const VDrawGridController& selection, VExportOptions options)
    : recording_(recording), selection_(selection), options_(std::move(options))
{
    // Narrowed here so ExportPlace, TotalUnits and the writers all see the same choices; a tick
    // for content the recording lacks is cleared.
    const VExportChoices available = VExportChoices::Available(recording);
    options_.sections.summary &= available.summary;
    options_.sections.parameters &= available.parameters;
    options_.sections.events &= available.events;
    options_.sections.measurements &= available.measurements;
    options_.trends &= available.trends;
    options_.screen &= available.screen;
}

qint64 VExportJob::TotalUnits() const
{
    const VExportSections& s = options_.sections;
    // Each other section, the chart images and the screen picture are one unit apiece.
    qint64 units = int(s.summary) + int(s.parameters) + int(s.events) + int(options_.trends) + int(options_.screen);
    if (s.measurements) {
        // CSV measurements count one unit per line, heading included, matching the per-line
        // Advance in CsvExporter::ExportLines.
        if (options_.format == VExportFormat::Csv)
            units += VMeasurementLines(recording_, selection_).Count();
        else
            units += WorkbookMeasurementRows(selection_, options_.format == VExportFormat::Xls
                                                              ? VXlsExporter::kXlsColumnsPerSheet
                                                              : std::numeric_limits<int>::max());
    }
    // At least 1, so the total handed to the callback is never zero, even when nothing is chosen.
    return std::max<qint64>(units, 1);
}

VExportResult VExportJob::Run()
{
    // A chosen file such as "/data/out/.xls" leaves no name for the export's files.
    if (NameOf(options_.chosenFile).isEmpty())
        throw VError(QStringLiteral("'%1' names no file to export to.").arg(options_.chosenFile));
    VExportResult result;
    const VExportPlace place = ExportPlace(options_);
    // CSV with nothing chosen writes nothing, not even the folder.
    if (options_.format == VExportFormat::Csv && !WritesCsvStep(options_))
        return result;

    const QString folder = FolderOf(options_.chosenFile);
    if (!QFileInfo(folder).isDir())
        VOutputFile::Fail(options_.chosenFile, QStringLiteral("the folder %1 does not exist").arg(folder));
    // Staging is made before any writing; its QTemporaryDir removes the folder and everything in
    // it when Run leaves by an exception.
    Staging staging(folder, NameOf(options_.chosenFile), recording_.SourceFile());
    VProgressTracker progress(progress_, TotalUnits());
    try {
        // The first report shows 0 done and lets a cancel take effect before any file is written.
        progress.Report();
        if (options_.format == VExportFormat::Csv)
            WriteCsv(staging.Base(), progress, staging);
        else
            WriteWorkbook(staging.Base(), progress, staging, result.notices);
        if (options_.trends) {
            if (!chartImages_)
                throw VError(QStringLiteral("Chart images cannot be drawn here."));
            staging.Add(chartImages_(staging.Base()));
            progress.Advance();
        }
        if (options_.screen) {
            WriteScreen(staging.Base(), staging, result.notices);
            progress.Advance();
        }
        progress.Report();
    } catch (const VCancelled&) {
        // A cancel passes through untouched, so the caller can tell it from a failure.
        throw;
    } catch (const VError& error) {
        // Name the file the user asked for, not its staged copy.
        if (!error.Message().contains(staging.Base()))
            throw;
        // A message naming .../.rec-export-4711-aB3xY9/rec - Events.csv is rethrown naming
        // /data/out/rec/rec - Events.csv; messages without the staged path go out as they came.
        QString message = error.Message();
        throw VError(message.replace(staging.Base(), place.baseName));
    }
    // A workbook written alone lands in D itself, and no folder is made.
    result.files = staging.Commit(place.usesFolder ? place.folder : folder, place.usesFolder);
    if (place.usesFolder)
        result.folder = place.folder;
    return result;
}

void VExportJob::WriteCsv(const QString& baseName, VProgressTracker& progress, Staging& staging) const
{
    const VExportSections& s = options_.sections;
    const CsvExporter csv;
    auto section = [&baseName](const char* word) { return baseName + QStringLiteral(" - ") + QLatin1String(word); };
    // The content checks mean a section the recording lacks yields no file; each file gets its
    // section word, as in rec - Parameters.csv.
    if (s.parameters && recording_.ParameterCount() > 0) {
        csv.ExportGrid(BuildParameterColumns(recording_), section("Parameters"));
        staging.Add(CsvExporter::FileName(section("Parameters")));
        progress.Advance();
    }
    if (s.measurements && recording_.MeasurementCount() > 0) {
        const VMeasurementLines lines(recording_, selection_);
        // The measurements advance progress per line, so no separate Advance follows.
        csv.ExportLines(lines.Count(), [&lines](qint64 i) { return lines.Line(i); }, section("Measurements"),
                        &progress);
        staging.Add(CsvExporter::FileName(section("Measurements")));
    }
    if (s.events && recording_.EventCount() > 0) {
        csv.ExportGrid(BuildEventColumns(recording_), section("Events"));
        staging.Add(CsvExporter::FileName(section("Events")));
        progress.Advance();
    }
    if (s.summary && recording_.IsBinaryRecording()) {
        csv.ExportKeyValueList(BuildSummaryLines(recording_), section("Summary"));
        staging.Add(CsvExporter::FileName(section("Summary")));
        progress.Advance();
    }
}

void VExportJob::WriteWorkbook(const QString& baseName, VProgressTracker& progress, Staging& staging,
                               QStringList& notices) const
{
    const VWorkbookFormat format = options_.format == VExportFormat::Xlsx ? VWorkbookFormat::Xlsx : VWorkbookFormat::Xls;
    const std::unique_ptr<VWorkbookWriter> writer = workbookFactory_ ? workbookFactory_(format)
                                                                     : VWorkbookWriter::Create(format);
    VXlsExporter exporter(*writer);
    exporter.SetRecording(recording_);
    exporter.SetProgress(&progress);
    const VExportSections& s = options_.sections;
    if (s.summary && recording_.IsBinaryRecording()) {
        exporter.WriteSummary(recording_);
        progress.Advance();
    }
    if (s.parameters && recording_.ParameterCount() > 0) {
        exporter.WriteParameters(recording_);
        progress.Advance();
    }
    if (s.events && recording_.EventCount() > 0) {
        exporter.WriteEvents(recording_);
        progress.Advance();
    }
    if (s.measurements && recording_.MeasurementCount() > 0)
        WriteMeasurementSheets(exporter, selection_);
    const QString file = baseName + (format == VWorkbookFormat::Xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx"));
    exporter.Save(file);
    staging.Add(file);
    notices << exporter.Notices();
}

void VExportJob::WriteScreen(const QString& baseName, Staging& staging, QStringList& notices) const
{
    // KLS8000 recordings are written as PNG, all others as a bitmap.
    const bool png = recording_.Model() == VAnalyzerModel::KLS8000;
    const QImage& image = png ? recording_.ScreenPng() : recording_.ScreenBitmap();
    // A missing picture is a notice, not an error, so the rest of the export still commits.
    if (image.isNull()) {
        notices << QStringLiteral("The recording holds no screen picture; none was written.");
        return;
    }
    const QString file = baseName + QStringLiteral(" - Screen") + (png ? QStringLiteral(".png") : QStringLiteral(".bmp"));
    // The picture is encoded in memory first, so an encoding failure comes before any file is
    // opened.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, png ? "PNG" : "BMP"))
        VOutputFile::Fail(file, QStringLiteral("the picture cannot be encoded"));
    VOutputFile out(file);
    out.Write(bytes);
    out.Commit();
    staging.Add(file);
}
