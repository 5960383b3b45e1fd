#include "rt4410_csv_importer.h"

#include "csv_column_parser.h"
#include "csv_text.h"
#include "export/time_stamps.h"
#include "import/file_buffer.h"
#include "model/errors.h"
#include "model/ids.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <future>
#include <string>
#include <string_view>

namespace {

// Runs work(0) on this thread and work(1) on a second one: a big export parses in half the
// time on two cores. `poll` runs on this thread only (the progress callback may drive a
// dialog), between blocks of work(0) and while waiting for work(1); returning false stops both.
// work returns false when the other part's result no longer matters.
using PartWork = std::function<bool(int part, const std::function<bool()>& keepGoing)>;

void RunInTwo(const PartWork& work, const std::function<bool()>& poll)
{
    std::atomic<bool> stop{false};
    const std::function<bool()> secondGoing = [&] { return !stop.load(std::memory_order_relaxed); };
    std::future<void> second = std::async(std::launch::async, [&] { work(1, secondGoing); });
    const std::function<bool()> firstGoing = [&] {
        if (!stop && !poll())
            stop = true;
        return !stop.load();
    };
    try {
        if (!work(0, firstGoing))
            stop = true;
    } catch (...) {
        stop = true;
        second.wait();
        throw;
    }
    while (second.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (!stop && !poll())
            stop = true;
    second.get(); // rethrows what the second part threw
}

// A field text for a message: decoded, and cut when it is long (a binary file's "field").
QString Shown(const std::string& text, bool cp1252)
{
    QString shown = DecodeCsvText(text.data(), text.size(), cp1252);
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    return shown;
}

// One series of the recording and the columns that fill it, one after the other.
struct Target {
    VValues* series = nullptr;
    double* values = nullptr;
    int columns = 0;
    std::vector<int> fields; // the columns, in the order they fill the series
};

// More columns than any export has: the analyzer writes some 13,500 headings in all.
constexpr qint64 kMostColumns = 65536;
// Unknown headings reported one by one; the rest are counted.
constexpr int kMostHeadingNotes = 20;

// The 1-based line of kept row `row`: with dropped lines in between, lines are counted again
// as the parser keeps them (only on the way to an error).
qint64 LineOfRow(qint64 row, const char* dataBegin, const char* end, int fieldCount, bool dropped)
{
    if (!dropped)
        return row + 2;
    qint64 line = 2;
    qint64 kept = 0;
    for (const char* p = dataBegin; p < end; ++line) {
        const char* next = nullptr;
        const char* lineEnd = CsvLineEnd(p, end, &next);
        qint64 fields = 0;
        SplitCsvFields(p, CsvLineTextEnd(p, lineEnd), [&](const char*, std::size_t) { ++fields; });
        if (fields == fieldCount && kept++ == row)
            return line;
        p = next;
    }
    return row + 2;
}

// The exports read every time stamp; a file that opens must export, so a bad one is refused here
// with its place.
void CheckTimes(const VTimeLabels& labels, const QString& name, const QString& heading, const char* dataBegin, const char* end, int fieldCount, bool dropped)
{
    VTimeStamp::Parsed parsed;
    std::u16string ascii; // reused: a million labels need no million strings
    for (int i = 0; i < labels.Count(); ++i) {
        const std::string_view utf8 = labels.Utf8At(i);
        if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            ascii.assign(utf8.begin(), utf8.end());
            if (VTimeStamp::Parse(QStringView(ascii.data(), qsizetype(ascii.size())), parsed))
                continue;
        } else if (VTimeStamp::Parse(labels.At(i), parsed)) {
            continue;
        }
        const QString text = labels.At(i);
        throw VFormatError(QStringLiteral("%1: line %2, column 1 \"%3\": \"%4\" is not a date and time")
                               .arg(name)
                               .arg(LineOfRow(i, dataBegin, end, fieldCount, dropped))
                               .arg(heading, text));
    }
}

} // namespace

bool V_RT4410_CsvImporter::CanImport(const QString& fileName)
{
    return NameHasCsv(fileName);
}

std::unique_ptr<VPqaFileImporter> V_RT4410_CsvImporter::CreateImporter(const QString&)
{
    return std::make_unique<V_RT4410_CsvImporter>();
}

const CsvHeader_st* V_RT4410_CsvImporter::FindHeading(const QString& text)
{
    if (const CsvHeader_st* found = FindCsvHeading(text))
        return found;
    // Φ written as UTF-8 (CE A6) in a file that was read as Windows-1252.
    static const QString misread = QStringLiteral("\u00CE\u00A6");
    if (text.contains(misread))
        return FindCsvHeading(QString(text).replace(misread, QStringLiteral("\u03A6")));
    return nullptr;
}

void V_RT4410_CsvImporter::Load(const QString& fileName)
{
    try {
        Read(fileName);
    } catch (...) {
        ResetRecording(); // nothing half-read stays behind, not even samples never written
        throw;
    }
}

void V_RT4410_CsvImporter::Read(const QString& fileName)
{
    ResetRecording();
    const VFileBuffer file(fileName);
    const QString name = file.DisplayName();
    if (file.Size() == 0)
        throw VFormatError(QStringLiteral("%1: the file is empty").arg(name));

    const VCsvBom bom = DetectCsvBom(file.Data(), std::size_t(file.Size()));
    const char* begin = file.Data() + bom.length;
    const char* end = file.Data() + file.Size();
    std::string converted;
    const bool utf16 = bom.encoding == VCsvEncoding::Utf16LE || bom.encoding == VCsvEncoding::Utf16BE;
    if (utf16) {
        converted = Utf16ToUtf8(begin, std::size_t(end - begin), bom.encoding == VCsvEncoding::Utf16BE);
        file.Release(file.Data(), file.Data() + file.Size());
        begin = converted.data();
        end = begin + converted.size();
    }

    const char* dataBegin = nullptr;
    const char* headingEnd = CsvLineEnd(begin, end, &dataBegin);
    const char* middle = NextCsvLineStart(dataBegin + (end - dataBegin) / 2, end);
    const std::array<const char*, 2> starts = {dataBegin, middle};
    const std::array<const char*, 2> ends = {middle, end};

    // Progress in bytes of text: the first pass counts for a tenth, the parse for the rest.
    const qint64 total = end - begin;
    std::array<std::atomic<qint64>, 2> done{};
    double passWeight = 0.1;
    double passBase = 0.0;
    bool cancelled = false;
    const auto poll = [&] {
        try {
            ReportProgress(qint64(passBase + passWeight * double(done[0] + done[1])), total);
            return true;
        } catch (const VCancelled&) {
            cancelled = true;
            return false;
        }
    };
    // Progress, and with `release` the pages of the mapped file the part went through are given
    // back. The first pass keeps them: the file is then all there is in memory, and the second
    // pass finds them mapped.
    const auto hookFor = [&](int part, const std::function<bool()>& keepGoing, bool release) {
        return [&, part, release, last = starts[std::size_t(part)]](const char* position) mutable {
            if (release && !utf16)
                file.Release(last, position);
            last = position;
            done[std::size_t(part)] = position - starts[std::size_t(part)];
            return keepGoing();
        };
    };

    // First pass: lines per part (the rows' places), line ends, NUL bytes, UTF-8 validity.
    std::array<VCsvScan, 2> scans;
    RunInTwo(
        [&](int part, const std::function<bool()>& keepGoing) {
            scans[std::size_t(part)] =
                ScanCsvRange(starts[std::size_t(part)], ends[std::size_t(part)], hookFor(part, keepGoing, false));
            return true;
        },
        poll);
    if (cancelled)
        throw VCancelled();
    const bool headingHasNul = std::memchr(begin, '\0', std::size_t(headingEnd - begin)) != nullptr;
    if (headingHasNul || scans[0].nulOffset >= 0 || scans[1].nulOffset >= 0)
        throw VFormatError(QStringLiteral("%1: holds NUL bytes; it is not a text file").arg(name));
    const bool cp1252 = !bom.present && !(IsValidUtf8(begin, std::size_t(headingEnd - begin)) && scans[0].utf8Valid &&
                                          scans[1].utf8Valid);

    // Counted before anything is kept per field, so a line of commas costs no memory.
    qint64 headingFields = 0;
    SplitCsvFields(begin, CsvLineTextEnd(begin, headingEnd), [&](const char*, std::size_t) { ++headingFields; });
    if (headingFields > kMostColumns)
        throw VFormatError(QStringLiteral("%1: the heading line has %2 fields; an RT4410 CSV export has at most %3 columns")
                               .arg(name)
                               .arg(headingFields)
                               .arg(kMostColumns));
    const std::vector<QString> headings = SplitCsvLine(begin, headingEnd, cp1252);
    if (headings.empty())
        throw VFormatError(QStringLiteral("%1: the first line is empty; an RT4410 CSV export starts with its heading line").arg(name));
    const int fieldCount = int(headings.size());
    const qint64 lines = scans[0].lines + scans[1].lines;

    // Where each column's values go. Columns with the same series (one heading twice, or
    // "TPF" and "PF") fill it one after the other, in column order.
    VCsvLayout layout;
    layout.fieldCount = fieldCount;
    layout.columns.resize(std::size_t(fieldCount));
    layout.cp1252 = cp1252;
    layout.loneCr = scans[0].loneCr || scans[1].loneCr;
    layout.readableEnd = end;
    std::vector<Target> targets;
    QHash<const VValues*, int> targetOf;
    std::vector<std::pair<int, int>> placeOf(std::size_t(fieldCount), {-1, -1}); // (target, slot)
    int voltageKind = 0;
    int lastKind = 0;
    bool known = headings.front() == QLatin1String("TIME");
    int unknown = 0;
    for (int c = 1; c < fieldCount; ++c) {
        const CsvHeader_st* entry = FindHeading(headings[std::size_t(c)]);
        if (!entry) {
            if (unknown++ < kMostHeadingNotes)
                AddDiagnostic({VImportDiagnostic::Kind::UnknownHeading, c + 1, headings[std::size_t(c)]});
            continue;
        }
        known = true;
        if (entry->measurementId == MeasureId::kVoltageRms)
            voltageKind = entry->namingKind;
        if (entry->namingKind != 0)
            lastKind = entry->namingKind;
        VValues* series = Recording()->Series(entry->measurementId, entry->phase, VStatistic(entry->statistic));
        int target = targetOf.value(series, -1);
        if (target < 0) {
            target = int(targets.size());
            targets.push_back({series, nullptr, 0, {}});
            targetOf.insert(series, target);
        }
        placeOf[std::size_t(c)] = {target, targets[std::size_t(target)].columns++};
        targets[std::size_t(target)].fields.push_back(c);
        layout.columns[std::size_t(c)].scale = entry->scale;
    }
    if (unknown > kMostHeadingNotes)
        AddDiagnostic({VImportDiagnostic::Kind::Note, -1,
                       QStringLiteral("%1: %2 more unknown headings; their columns were skipped").arg(name).arg(unknown - kMostHeadingNotes)});
    if (!known)
        throw VFormatError(QStringLiteral("%1: not an RT4410 CSV export: none of its %2 column headings is known (the first is \"%3\")")
                               .arg(name)
                               .arg(fieldCount)
                               .arg(Shown(headings.front().toStdString(), false)));
    qint64 longest = lines; // the time texts, and the longest series
    for (const Target& target : targets)
        longest = std::max(longest, qint64(target.columns) * lines);
    if (longest > qint64(INT_MAX))
        throw VFormatError(QStringLiteral("%1: %2 lines are more than a series can hold").arg(name).arg(lines));
    // Room only: the parse maps the memory as it goes, while it gives back the file's.
    for (Target& target : targets)
        target.values = target.series->AppendUnwritten(std::size_t(target.columns) * std::size_t(lines));
    for (int c = 1; c < fieldCount; ++c) {
        const auto [target, slot] = placeOf[std::size_t(c)];
        if (target >= 0)
            layout.columns[std::size_t(c)].values = targets[std::size_t(target)].values + qint64(slot) * lines;
    }

    // Second pass: the numbers and the time texts, each part into its own rows.
    passBase = 0.1 * double(total);
    passWeight = 0.9;
    done[0] = done[1] = 0;
    std::array<VCsvRangeResult, 2> results;
    // The time texts all have about the length of the first one. The first part's list is
    // made big enough to take the second part's texts after its own.
    const char* firstComma = dataBegin;
    while (firstComma < end && *firstComma != ',' && *firstComma != '\n' && *firstComma != '\r')
        ++firstComma;
    const auto labelLength = std::size_t(firstComma - dataBegin);
    results[0].labels.Reserve(int(lines), labelLength * std::size_t(lines));
    results[1].labels.Reserve(int(scans[1].lines), labelLength * std::size_t(scans[1].lines));
    const std::array<qint64, 2> firstLine = {2, 2 + scans[0].lines};
    const std::array<qint64, 2> rowOffset = {0, scans[0].lines};
    RunInTwo(
        [&](int part, const std::function<bool()>& keepGoing) {
            const auto p = std::size_t(part);
            ParseCsvRange(starts[p], ends[p], firstLine[p], rowOffset[p], scans[p].lines, layout, results[p],
                          hookFor(part, keepGoing, true));
            return !results[p].error;
        },
        poll);
    if (cancelled)
        throw VCancelled();
    for (const VCsvRangeResult& result : results) {
        if (!result.error)
            continue;
        const VCsvFieldError& error = *result.error;
        QString message = QStringLiteral("%1: line %2, column %3 \"%4\": \"%5\" is not a number")
                              .arg(name)
                              .arg(error.line)
                              .arg(error.field + 1)
                              .arg(headings[std::size_t(error.field)], Shown(error.text, cp1252));
        if (error.text.find(',') != std::string::npos)
            message += QStringLiteral(" (the decimal separator must be \".\")");
        throw VFormatError(message);
    }

    const qint64 dropped = results[0].droppedLines + results[1].droppedLines;
    const VCsvRangeResult& firstDrop = results[0].droppedLines > 0 ? results[0] : results[1];
    const qint64 rows = results[0].rows + results[1].rows;
    if (rows == 0 && dropped > 0) {
        QString message = QStringLiteral("%1: no line has the %2 fields of the heading line; line %3 has %4")
                              .arg(name)
                              .arg(fieldCount)
                              .arg(firstDrop.firstDroppedLine)
                              .arg(firstDrop.firstDroppedFields);
        if (firstDrop.firstDroppedFields > fieldCount)
            message += QStringLiteral(" (numbers written with a decimal comma?)");
        throw VFormatError(message);
    }
    if (dropped > 0)
        AddDiagnostic({VImportDiagnostic::Kind::Note, -1,
                       QStringLiteral("%1: %2 lines without the %3 fields of the heading line were skipped, the first is line %4")
                           .arg(name)
                           .arg(dropped)
                           .arg(fieldCount)
                           .arg(firstDrop.firstDroppedLine)});

    // Close the gaps that dropped lines left: every move goes down, in ascending order.
    const qint64 rows0 = results[0].rows;
    const qint64 rows1 = results[1].rows;
    if (rows != lines) {
        for (Target& target : targets) {
            for (int slot = 0; slot < target.columns; ++slot) {
                double* slotStart = target.values + qint64(slot) * lines;
                double* kept = target.values + qint64(slot) * rows;
                std::memmove(kept, slotStart, std::size_t(rows0) * sizeof(double));
                std::memmove(kept + rows0, slotStart + scans[0].lines, std::size_t(rows1) * sizeof(double));
            }
            target.series->Truncate(std::size_t(target.columns) * std::size_t(rows));
        }
    }
    // The first extremes of each series, from those each part noted per column: in sample
    // order, strictly smaller or larger wins, as appending one by one would have chosen.
    for (Target& target : targets) {
        qint64 lowAt = -1;
        qint64 highAt = -1;
        double low = 0.0;
        double high = 0.0;
        for (int slot = 0; slot < target.columns; ++slot) {
            for (std::size_t part = 0; part < 2; ++part) {
                const VCsvExtremes& noted = results[part].extremes[std::size_t(target.fields[std::size_t(slot)])];
                if (noted.lowRow < 0)
                    continue;
                const qint64 first = qint64(slot) * rows + (part == 0 ? 0 : rows0);
                if (lowAt < 0 || noted.low < low) {
                    low = noted.low;
                    lowAt = first + noted.lowRow;
                }
                if (highAt < 0 || noted.high > high) {
                    high = noted.high;
                    highAt = first + noted.highRow;
                }
            }
        }
        target.series->SetExtremes(int(lowAt), int(highAt));
    }

    VPowerQuality& recording = *Recording();
    recording.TimeLabels() = std::move(results[0].labels);
    recording.TimeLabels().AppendAll(results[1].labels);
    CheckTimes(recording.TimeLabels(), name, headings.front(), dataBegin, end, fieldCount, dropped > 0);
    if (rows > 0 && end[-1] != '\n' && end[-1] != '\r')
        AddDiagnostic({VImportDiagnostic::Kind::Note, -1,
                       QStringLiteral("%1: the last line (line %2) has no line end; the file may be cut short and its last values shortened")
                           .arg(name)
                           .arg(lines + 1)});
    // The naming of the last RMS-voltage column; a file without one takes that of the last
    // column that has a naming, rather than leaving every phase unnamed.
    if (voltageKind != 0)
        SetNamingKind(voltageKind);
    else if (lastKind != 0)
        SetNamingKind(lastKind);
    SetHasNeutral(recording.HasPhase(3));
    recording.SetModel(VAnalyzerModel::RT4410);
    recording.SetBinaryRecording(false);
    ReportProgress(total, total);
}
