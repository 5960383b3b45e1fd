#pragma once

#include <QString>

// Where the program keeps and generates its files. Every path ends with "/".
class VSystemFolders {
public:
    static VSystemFolders& Instance();

    // $GRIDSCOPE_DATA_DIR, else the user's data location + "Voltara/GridScope30/". The first call
    // of a run copies the shipped data files that are missing there; it never overwrites one.
    QString GetDataFolder();
    // $GRIDSCOPE_TEMP_DIR, else the system temp path + "Voltara/GridScope30/"; created when missing.
    QString GetTempFolder() const;
    QString GetReportFolder() const;
    QString GetProgramFolder() const;
    // "texlive/bin/pdflatex" in the program folder when present, else pdflatex on PATH.
    QString GetPdfLatexPath() const;
    // The folder with the data files shipped with the program.
    QString GetShippedDataFolder() const;

private:
    VSystemFolders() = default;
    bool seeded_ = false;
};

// Fresh names for generated files in the report folder: "file_" + a counter shared by all callers.
class VUniqueFileName {
public:
    static VUniqueFileName& Instance();
    // extension with its dot, e.g. ".tex"
    QString MakeName(const QString& extension);

private:
    VUniqueFileName() = default;
    int counter_ = 0;
};
