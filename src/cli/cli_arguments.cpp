/*
 * Turns argv into QStrings, replacing file names that do not round-trip through the locale
 * encoding with symlinks to their raw bytes. It also installs a message handler that lets only
 * critical and fatal Qt messages reach stderr.
 */
#include "cli_arguments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

QStringList DecodeArguments(int argc, char** argv, std::unique_ptr<QTemporaryDir>& links)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        QString text = QFile::decodeName(raw);
#if defined(Q_OS_UNIX)
        // argv[0] is skipped. An argument is linked only when its bytes change on decode and
        // re-encode and those raw bytes name an existing path.
        if (i > 0 && QFile::encodeName(text) != raw && ::access(raw.constData(), F_OK) == 0) {
            if (!links)
                links = std::make_unique<QTemporaryDir>();
            // Each link sits in a subfolder named after the argument's index, e.g.
            // "<tmp>/2/<decoded name>", so two arguments with the same decoded name do not
            // collide.
            const QString link = links->filePath(QStringLiteral("%1/%2").arg(i).arg(QFileInfo(text).fileName()));
            // The link's target is the raw bytes, resolved against the current folder.
            QByteArray absolute = raw;
            if (!raw.startsWith('/')) {
                // If getcwd fails, the target stays the raw relative bytes.
                char cwd[4096];
                if (::getcwd(cwd, sizeof cwd))
                    absolute = QByteArray(cwd) + '/' + raw;
            }
            // If any step fails, `text` stays the decoded string.
            if (links->isValid() && QFileInfo(link).dir().mkpath(QStringLiteral(".")) &&
                ::symlink(absolute.constData(), QFile::encodeName(link).constData()) == 0)
                text = link;
        }
#endif
        arguments << text;
    }
    return arguments;
}

void InstallQuietMessageHandler()
{
    // The handler covers the whole process; debug, info and warning messages are dropped.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtCriticalMsg && type != QtFatalMsg)
            return;
        std::fprintf(stderr, "gridscope-cli: %s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
    });
}
