#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps and generates its files. Every path ends with "/".
class VSystemFolders {
public:
    static VSystemFolders& Instance();

    // The user's data folder: $GRIDSCOPE_DATA_DIR, else the user's data location +
    // "Voltara/GridScope30/". Company and operator files live there. The first call of a run
    // removes copies of shipped files that earlier versions put there unchanged; a copy that
    // differs stays and overrides the shipped file (see TakeOverrideNotice).
    QString GetDataFolder();
    // A shipped data file by its path relative to the data folders ("tex_templates/table.tex"):
    // the user's file of that name when there is one, else the shipped one.
    QString GetDataFile(const QString& relativePath);
    // The relative paths of the user's files that override shipped ones, once per run: the
    // first call answers, later calls get an empty list.
    QStringList TakeOverrideNotice();
    // $GRIDSCOPE_TEMP_DIR, else the system temp path + "Voltara/GridScope30/"; created when missing.
    QString GetTempFolder() const;
    QString GetReportFolder() const;
    QString GetProgramFolder() const;
    // "texlive/bin/pdflatex" in the program folder when present, else pdflatex on PATH.
    QString GetPdfLatexPath() const;
    // The folder with the data files shipped with the program: share/gridscope/ of the install,
    // or data/ of the source tree for a program run from its build tree.
    QString GetShippedDataFolder() const;

private:
    VSystemFolders() = default;
    void TidyOnce(const QString& folder);
    bool tidied_ = false;
    bool noticeTaken_ = false;
    QStringList overrides_;
};

// Fresh names for generated files in the report folder: "file_" + a counter shared by all callers.
class VUniqueFileName {
public:
    static VUniqueFileName& Instance();
    // extension with its dot, e.g. ".tex"
    QString MakeName(const QString& extension);
    // The same counter, in `folder` (ending with "/"), which is created when missing.
    QString MakeName(const QString& extension, const QString& folder);

private:
    VUniqueFileName() = default;
    int counter_ = 0;
};
