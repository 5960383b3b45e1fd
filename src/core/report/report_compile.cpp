/*
 * Runs pdflatex over a build's master file, reads the compile settings, and copies a finished PDF
 * to the place the user chose. CompileReport starts pdflatex twice in the master's folder and
 * polls it every 100 ms, so the progress callback can cancel it and a per-run deadline can stop
 * it; each failure is reported with lines picked from the log by FirstErrorLines. SaveReport takes
 * the PDF path CompileReport returns and the build folder of the build's outcome. It writes the
 * copy through a temporary file and only then calls RemoveBuildFolder, so a failed save leaves the
 * build in place.
 */
#include "report_builder.h"

#include "config/folders.h"
#include "model/errors.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

namespace {

// The lines of the log that say what went wrong: each error line ("! ..." or, with
// -file-line-error, "./file_3.tex:12: ...") with the two lines after it (the place in the
// source), at most a handful.
QString FirstErrorLines(const QString& logPath)
{
    // A missing or unreadable log yields a placeholder text rather than an empty string, so the
    // thrown error still carries a message.
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log was written)");
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    QStringList picked;
    // The cap of 8 picked lines holds across all matches: an error with its two following lines
    // takes 3, so a third error is cut after its second line.
    for (qsizetype i = 0; i < lines.size() && picked.size() < 8; ++i) {
        // Static, so the pattern is compiled once; it matches the -file-line-error form: a name
        // ending in .tex, a colon, a line number and a colon with a blank.
        static const QRegularExpression fileLine(QStringLiteral("^\\S+\\.tex:\\d+: "));
        if (!lines.at(i).startsWith(QLatin1Char('!')) && !fileLine.match(lines.at(i)).hasMatch())
            continue;
        for (qsizetype j = i; j < lines.size() && j < i + 3 && picked.size() < 8; ++j)
            if (!lines.at(j).trimmed().isEmpty())
                picked << lines.at(j).trimmed();
        // Together with the loop's ++i this moves past the two context lines already taken, so
        // they are not matched again as error lines.
        i += 2;
    }
    // With no recognisable error line, the last six lines of the log, blanks dropped, are shown
    // instead.
    if (picked.isEmpty()) {
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - 6); i < lines.size(); ++i)
            if (!lines.at(i).trimmed().isEmpty())
                picked << lines.at(i).trimmed();
    }
    return picked.join(QLatin1Char('\n'));
}

} // namespace

QString CompileReport(const QString& masterFile, const VCompileOptions& options, const VReportProgress& progress)
{
    const QFileInfo master(masterFile);
    const QString folder = master.absolutePath();
    // An empty option falls back to the path the folder service gives.
    const QString program = options.pdflatex.isEmpty() ? VSystemFolders::Instance().GetPdfLatexPath() : options.pdflatex;
    const QString log = QDir(folder).filePath(master.completeBaseName() + QStringLiteral(".log"));
    const QString pdf = QDir(folder).filePath(master.completeBaseName() + QStringLiteral(".pdf"));
    // Any earlier PDF is deleted first, so the existence check after both runs cannot be satisfied
    // by a stale file from a previous compile.
    QFile::remove(pdf);

    // The pieces refer to each other by bare file names, so pdflatex runs in the build's folder
    // and is given the master by its bare name: no path reaches TeX's command line.
    const QStringList arguments{QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-halt-on-error"),
                                QStringLiteral("-no-shell-escape"), QStringLiteral("-file-line-error"),
                                master.fileName()};
    // Two runs let the second run pick up the cross-references and page numbers that the first run
    // wrote to auxiliary files.
    const int runs = 2;
    for (int run = 1; run <= runs; ++run) {
        QProcess process;
        process.setWorkingDirectory(folder);
        // Stdin from the null device means a TeX prompt cannot wait for input; output is discarded
        // because errors are read from the .log file instead.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        // Only the start is bounded by 30 s here; the run's own time limit begins once the process
        // is running.
        if (!process.waitForStarted(30000))
            throw VCompileError(QStringLiteral("pdflatex could not be started (%1): %2. Install TeX Live (pdflatex) or set its path.")
                             .arg(program, process.errorString()));
        // The bound is set per run, e.g. 300 s gives 300000 ms; widening to qint64 before
        // multiplying keeps a large setting from overflowing int.
        const QDeadlineTimer deadline(qint64(options.timeoutSeconds) * 1000);
        // Polling in 100 ms steps rather than one blocking wait lets the callback and the deadline
        // be checked about ten times a second; waitForFinished also returns false when the process
        // is not running, hence the state check to leave the loop.
        while (!process.waitForFinished(100)) {
            if (process.state() == QProcess::NotRunning)
                break;
            // While a run is working, progress reports run - 1 of 2, e.g. 0 of 2 during the first
            // run; with no callback the run simply continues.
            const bool go = !progress || progress(run - 1, runs);
            if (!go || deadline.hasExpired()) {
                process.kill();
                // Waiting after kill keeps the QProcess from being destroyed while the child is
                // still alive.
                process.waitForFinished(5000);
                if (!go)
                    throw VCancelled();
                throw VCompileError(QStringLiteral("pdflatex did not finish within %1 s (run %2 of %3); it was stopped.")
                                 .arg(options.timeoutSeconds)
                                 .arg(run)
                                 .arg(runs));
            }
        }
        // A crash and a nonzero exit code both fail; with -halt-on-error pdflatex stops at its
        // first error, so the first error lines of the log describe it.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw VCompileError(QStringLiteral("pdflatex failed (run %1 of %2, exit code %3) on %4:\n%5")
                             .arg(run)
                             .arg(runs)
                             .arg(process.exitCode())
                             .arg(masterFile, FirstErrorLines(log)));
        // After each successful run progress reports run of 2, so 2 of 2 comes once both are done,
        // and the caller may still cancel at that point.
        if (progress && !progress(run, runs))
            throw VCancelled();
    }
    // A zero-size PDF is treated the same as a missing one.
    if (!QFileInfo(pdf).isFile() || QFileInfo(pdf).size() == 0)
        throw VCompileError(QStringLiteral("pdflatex produced no PDF from %1:\n%2").arg(masterFile, FirstErrorLines(log)));
    return pdf;
}

VCompileOptions CompileOptionsFromSettings()
{
    QSettings settings(QStringLiteral("Voltara"), QStringLiteral("GridScope30"));
    VCompileOptions options;
    options.pdflatex = settings.value(QStringLiteral("report/pdflatex")).toString();
    const int timeout = settings.value(QStringLiteral("report/pdflatexTimeoutSeconds"), 300).toInt();
    // An unset or non-positive timeout, e.g. 0 or -5, becomes 300; a non-numeric value converts to
    // 0 and so also becomes 300.
    options.timeoutSeconds = timeout > 0 ? timeout : 300;
    return options;
}

QString SaveReport(const QString& pdf, const QString& destination, const QString& buildFolder)
{
    const QFileInfo chosen(destination);
    // Only the last extension is replaced, in the same directory: "report.final.txt" becomes
    // "report.final.pdf", and "report" becomes "report.pdf".
    const QString target = chosen.dir().filePath(chosen.completeBaseName() + QStringLiteral(".pdf"));
    QFile source(pdf);
    if (!source.open(QIODevice::ReadOnly))
        throw VError(QStringLiteral("%1: %2").arg(pdf, source.errorString()));
    // QSaveFile writes to a temporary file and renames it over the target only on commit, so a
    // file already at the target survives a failed copy.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw VError(QStringLiteral("%1: %2").arg(target, file.errorString()));
    while (!source.atEnd()) {
        // The copy goes in 1 MiB chunks, so a large PDF is never held whole in memory; an empty
        // chunk before end of file is a read error, a short write is a write error, and both
        // discard the temporary file.
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || file.write(chunk) != chunk.size()) {
            file.cancelWriting();
            throw VError(QStringLiteral("%1: %2").arg(target, file.errorString()));
        }
    }
    if (!file.commit())
        throw VError(QStringLiteral("%1: %2").arg(target, file.errorString()));
    source.close();
    // The build folder is removed only after the commit succeeded; any earlier throw leaves it in
    // place for a retry.
    RemoveBuildFolder(buildFolder);
    return target;
}

void RemoveBuildFolder(const QString& buildFolder)
{
    if (buildFolder.isEmpty())
        return;
    QDir dir(buildFolder);
    // A path whose last component does not start with "build_" is left alone, so the recursive
    // removal reaches only folders named like a build's; an empty path is ignored above.
    if (dir.dirName().startsWith(QLatin1String("build_")))
        dir.removeRecursively();
}
