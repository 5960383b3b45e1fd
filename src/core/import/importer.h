#pragma once

#include "model/power_quality.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Something an importer noticed and went past (an unknown CSV heading, say). The GUI shows the
// list in a dialog, the CLI prints it to stderr.
struct VImportDiagnostic {
    enum class Kind { UnknownHeading, Note };
    Kind kind = Kind::Note;
    int column = -1; // 1-based column, -1 when not about a column
    QString text;
};

// Progress of long work: done of total (bytes or rows). Returning false asks to cancel; the
// importer then throws VCancelled.
using VProgressCallback = std::function<bool(qint64 done, qint64 total)>;

// Base of every reader: builds one recording from one file.
class VPqaFileImporter {
public:
    VPqaFileImporter() : recording_(std::make_unique<VPowerQuality>()) {}
    virtual ~VPqaFileImporter() = default;
    VPqaFileImporter(const VPqaFileImporter&) = delete;
    VPqaFileImporter& operator=(const VPqaFileImporter&) = delete;

    // Reads the whole file into a fresh recording. A file that does not hold what its format
    // promises throws VFormatError, so nothing half-read is shown.
    virtual void Load(const QString& fileName) = 0;
    virtual QImage ScreenPicture() const = 0;

    VPowerQuality* Recording() const { return recording_.get(); }
    // Hands the recording over; the importer has none afterwards.
    std::unique_ptr<VPowerQuality> TakeRecording() { return std::move(recording_); }

    void SetProgressCallback(VProgressCallback callback) { progress_ = std::move(callback); }
    const std::vector<VImportDiagnostic>& Diagnostics() const { return diagnostics_; }

    void SetWiring(int wiring) { recording_->SystemInfo().wiring = wiring; }
    void SetNamingKind(int kind) { recording_->SystemInfo().namingKind = kind; }
    void SetPhaseCount(int count) { recording_->SystemInfo().SetPhaseCount(count); }
    void SetHasNeutral(bool hasNeutral) { recording_->SystemInfo().hasNeutral = hasNeutral; }

protected:
    void ResetRecording()
    {
        recording_ = std::make_unique<VPowerQuality>();
        diagnostics_.clear();
    }
    // Reports progress; throws VCancelled when the callback asks to stop.
    void ReportProgress(qint64 done, qint64 total) const;
    void AddDiagnostic(VImportDiagnostic diagnostic) { diagnostics_.push_back(std::move(diagnostic)); }

private:
    std::unique_ptr<VPowerQuality> recording_;
    VProgressCallback progress_;
    std::vector<VImportDiagnostic> diagnostics_;
};

// File-name tests of the reader choice. The analyzers and their download list write names in
// upper case ("REC001.PQA"), so the texts match in any letter case.
bool NameHasPqa(const QString& fileName);
bool NameHasCsv(const QString& fileName);
