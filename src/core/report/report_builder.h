#pragma once

#include "model/errors.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class VPowerQuality;
class VCompanyInformation;
class VUsersInformation;

// Progress of a build or compile: done of total steps. Returning false cancels (VCancelled).
using VReportProgress = std::function<bool(qint64 done, qint64 total)>;

// The cover fields the wizard asks for; user text, escaped for LaTeX by the build.
struct VReportFields {
    QString customer;
    QString location;
    QString siteOperator;
    QString operatorName;
    QString period;
    QString deviceType;
    QString deviceName;
    QString connectionMode;
    QString currentClamp;
    QString ptRatio;
};

// The wizard's choices for the two lists the cover reads.
const QStringList& ReportConnectionModes();
const QStringList& ReportCurrentClamps();
// What the wizard shows when it opens on `recording`: its design defaults, the first operator of
// the store, and for a KLS8000 recording its device type and start - end period.
VReportFields DefaultReportFields(const VPowerQuality& recording, const VUsersInformation& operators);

enum class VJudgement { Passed, Failed, NotJudged };

// The judgement of one phase of one rule.
struct VPhaseJudgement {
    QString ruleName; // the rule's name as in the standard (LaTeX-ready text)
    int measurement = 0;
    QString phase;    // phase name; empty when the rule was skipped as a whole
    bool histogram = false;
    VJudgement result = VJudgement::NotJudged;
    double value = 0.0;  // histogram: % of samples outside; indicator: P95
    double limit = 0.0;  // histogram: % allowed outside; indicator: limitSup x 100
    QString unit;        // of value and limit: "%" or "pu"
    int samples = 0;
    int outer = -1;      // histogram only
    QString reason;      // why not judged (English)
};

struct VReportOutcome {
    VJudgement verdict = VJudgement::NotJudged;
    std::vector<VPhaseJudgement> judgements;
    QStringList notes; // English, for the command line; the report shows them in Portuguese
    QString buildFolder;
    QString masterFile;          // full path of the master .tex
    QStringList generatedFiles;  // every .tex and histogram .csv of the build
};

// Words the report and the command line use for a judgement.
QString JudgementWord(VJudgement judgement);

// Steps 1 to 8 of the report build: judges every rule phase by phase and writes every LaTeX piece
// and histogram data file into a folder of its own under the report folder.
class VReportBuilder {
public:
    VReportBuilder(const VPowerQuality& recording, VReportFields fields, const VCompanyInformation& company);

    // Where templates, standard and descriptions come from: by default the data files of the
    // program (a user's file overriding a shipped one); a folder given here replaces both.
    void SetDataFolder(const QString& folder) { dataFolder_ = folder; }
    void SetStandardFile(const QString& path) { standardFile_ = path; }
    // The folder under which the build makes its own; default the report folder.
    void SetReportFolder(const QString& folder) { reportFolder_ = folder; }
    void SetProgress(VReportProgress progress) { progress_ = std::move(progress); }

    // Throws VError (a bad template, standard or description file, named with the rule or entry
    // at fault), VCancelled when the progress callback stops it. The build's folder is removed
    // when the build fails.
    VReportOutcome Build();

private:
    struct Run;
    QString DataFile(const QString& relative) const;

    const VPowerQuality& recording_;
    VReportFields fields_;
    const VCompanyInformation& company_;
    QString dataFolder_;
    QString standardFile_;
    QString reportFolder_;
    VReportProgress progress_;
};

// The compile step: pdflatex twice on the master file, in its folder, without a shell. Each run
// is bounded by `timeoutSeconds`; a failed run, a run past its time or a missing PDF throws
// VCompileError with the first error lines of the log. Returns the PDF's path.
class VCompileError : public VError {
public:
    using VError::VError;
};
struct VCompileOptions {
    QString pdflatex; // empty: the program's choice (VSystemFolders::GetPdfLatexPath)
    int timeoutSeconds = 300;
};
QString CompileReport(const QString& masterFile, const VCompileOptions& options, const VReportProgress& progress = {});
// The user's settings (~/.config/Voltara/GridScope30.conf, [report]): "pdflatex", the program to
// run, and "pdflatexTimeoutSeconds", the bound of each run (300 when unset or not positive).
VCompileOptions CompileOptionsFromSettings();

// The save step: copies the PDF to `destination` (its extension made ".pdf") through a
// temporary file renamed into place, then removes the build folder. Returns the written path.
QString SaveReport(const QString& pdf, const QString& destination, const QString& buildFolder);
// Removes a build's folder, but only one made by a build (its name starts with "build_").
void RemoveBuildFolder(const QString& buildFolder);
