/*
 * Tests CompileReport and SaveReport by pointing the pdflatex option at small shell scripts in a
 * temporary folder, so exit codes, logs, missing output and hangs can be staged. Each script finds
 * the .tex file as its last argument and writes its log or PDF next to it. The last test runs the
 * default pdflatex on a real document.
 */
#include "report_fixtures.h"

#include "report/report_builder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A stand-in for pdflatex: a shell script run with the same arguments.
QString FakePdflatex(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    // The script loops over its arguments to leave the last one in "last", then strips ".tex" to
    // get the base name used for the log and the PDF. The test body follows. Owner execute
    // permission lets the script be run directly.
    const QString path = dir.filePath(name);
    WriteFile(path, "#!/bin/sh\nfor last; do :; done\nbase=\"${last%.tex}\"\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(CompileReport, FailuresAreReportedNeverHang)
{
    QTemporaryDir dir;
    // Spaces, shell and LaTeX special characters and non-ASCII bytes in the folder name check that
    // paths are passed through unchanged.
    const QString build = dir.filePath("build_a b#%_\xC3\xA7/");
    WriteFile(build + "file_1.tex", "x");
    struct Case {
        const char* what;
        QByteArray script;
        int timeoutSeconds;
        QString message;
    };
    // The failing script prints a pdfTeX-style log with an error line and its context. The hanging
    // one sleeps far longer than its one-second timeout, so the test also shows the run is
    // stopped. Messages name which of the two runs failed.
    const Case cases[] = {
        {"error", "printf 'This is pdfTeX\\n! Undefined control sequence.\\nl.12 \\\\foo\\n\\nmore\\n' > \"$base.log\"; exit 1\n", 60,
         "pdflatex failed (run 1 of 2, exit code 1)"},
        {"no pdf", "echo 'Output written nowhere' > \"$base.log\"; exit 0\n", 60, "pdflatex produced no PDF"},
        {"hangs", "sleep 30\n", 1, "pdflatex did not finish within 1 s (run 1 of 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VCompileOptions options;
        options.pdflatex = FakePdflatex(dir, QString::fromLatin1(c.what), c.script);
        options.timeoutSeconds = c.timeoutSeconds;
        try {
            CompileReport(build + "file_1.tex", options);
            ADD_FAILURE() << "compiled";
        } catch (const VCompileError& error) {
            EXPECT_TRUE(error.Message().startsWith(c.message)) << error.what();
            if (QByteArray(c.what) == "error") {
                EXPECT_TRUE(error.Message().contains("! Undefined control sequence.\nl.12 \\foo")) << error.what();
            }
        }
    }
    // An executable that does not exist is also reported as a compile error, not as another
    // exception.
    VCompileOptions missing;
    missing.pdflatex = dir.filePath("no-such-pdflatex");
    EXPECT_THROW(CompileReport(build + "file_1.tex", missing), VCompileError);
}

TEST(CompileReport, RunsTwiceInTheBuildFolderWithoutShellEscape)
{
    QTemporaryDir dir;
    const QString build = dir.filePath("build_x y/");
    WriteFile(build + "file_1.tex", "x");
    VCompileOptions options;
    // The script appends its working folder and arguments to calls.txt one level up, so the file
    // lands in the temporary folder only when pdflatex runs inside the build folder.
    options.pdflatex = FakePdflatex(dir, "ok", "echo \"$(pwd)|$*\" >> ../calls.txt; echo pdf > \"$base.pdf\"\n");
    const QString pdf = CompileReport(build + "file_1.tex", options);
    EXPECT_EQ(pdf, build + "file_1.pdf");
    // The working folder has no trailing slash and the file is passed by its bare name; two
    // identical lines show two runs.
    const QString line = build.chopped(1) + "|-interaction=nonstopmode -halt-on-error -no-shell-escape -file-line-error file_1.tex\n";
    EXPECT_EQ(QString::fromUtf8(ReadFile(dir.filePath("calls.txt"))), line + line);

    // Saving forces ".pdf", replaces the old file and removes the build folder.
    const QString out = dir.filePath("saved report.txt");
    WriteFile(dir.filePath("saved report.pdf"), "old");
    EXPECT_EQ(SaveReport(pdf, out, build), dir.filePath("saved report.pdf"));
    EXPECT_EQ(ReadFile(dir.filePath("saved report.pdf")), QByteArray("pdf\n"));
    EXPECT_FALSE(QDir(build).exists());
}

TEST(CompileReport, AFailedSaveKeepsTheBuild)
{
    QTemporaryDir dir;
    const QString build = dir.filePath("build_1/");
    WriteFile(build + "file_1.pdf", "pdf");
    // The target folder does not exist, so saving fails and the build folder with its PDF must
    // remain.
    EXPECT_THROW(SaveReport(build + "file_1.pdf", dir.filePath("missing/folder/out.pdf"), build), VError);
    EXPECT_TRUE(QFile::exists(build + "file_1.pdf"));
}

} // namespace

namespace {

TEST(CompileReport, RealPdflatexErrorNamesThePiece)
{
    QTemporaryDir dir;
    const QString build = dir.filePath("build_1/");
    WriteFile(build + "file_1.tex", "\\documentclass{article}\n\\begin{document}\nA \\input{file_2}\n\\end{document}\n");
    WriteFile(build + "file_2.tex", "b \\undefinedthing c\n");
    try {
        // Empty options use the default pdflatex, which must be installed. -file-line-error makes
        // the message name the included file and its line.
        CompileReport(build + "file_1.tex", {});
        ADD_FAILURE() << "compiled";
    } catch (const VCompileError& error) {
        EXPECT_TRUE(error.Message().contains("file_2.tex:1: Undefined control sequence.\nl.1 b \\undefinedthing")) << error.what();
    }
    EXPECT_FALSE(QFile::exists(build + "file_1.pdf"));
}

} // namespace
