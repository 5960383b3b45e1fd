#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

// Gives the test process folders of its own for what the program keeps in its data and
// temporary folders, so that two test runs on one machine (two build trees, or CTest running
// several at once) never meet in a shared folder. A test that sets these variables itself still
// wins; the programs a test starts inherit them.
class VTestFolders {
public:
    VTestFolders()
    {
        if (!root_.isValid())
            std::abort();
        Default("GRIDSCOPE_TEMP_DIR", QStringLiteral("temp"));
        Default("GRIDSCOPE_DATA_DIR", QStringLiteral("data"));
        Default("XDG_CACHE_HOME", QStringLiteral("cache"));
        Default("XDG_CONFIG_HOME", QStringLiteral("config"));
    }

private:
    void Default(const char* variable, const QString& name)
    {
        if (qEnvironmentVariableIsEmpty(variable))
            qputenv(variable, QFile::encodeName(root_.filePath(name)));
    }

    QTemporaryDir root_;
};
