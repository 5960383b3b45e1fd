// `gridscope-cli device ADDR list|get|screen|key ...`: one analyzer's files, screen and keys.
#include "cli_command.h"
#include "cli_commands.h"
#include "device_wait.h"

#include "device/device_error.h"
#include "device/device_interface.h"
#include "device/device_settings.h"
#include "device/ftp_client.h"
#include "device/remote_files.h"
#include "device/rt4410_keys.h"
#include "model/errors.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// The start of every usage and error line this command writes to the error stream.
constexpr const char* kPrefix = "gridscope-cli device: ";
// The analyzer writes its capture after the request; it is fetched this long after.
constexpr int kScreenDelayMs = 400;
// How long each key press waits for the analyzer's answer; a missing answer only ends the wait and
// does not stop the sequence.
constexpr int kKeyAnswerMs = 500;

// Returns kExitUsage so that callers can write `return Usage(...)` in one step.
int Usage(const QString& message)
{
    CliErr() << kPrefix << message << '\n';
    return kExitUsage;
}

// An invalid time gives an empty string, so the text table shows a blank date cell.
QString DateText(const QDateTime& time)
{
    return time.isValid() ? time.toString(Qt::ISODate) : QString();
}

// The recording folder is listed once, and both output forms use that listing. In JSON an unknown
// modification time becomes null, and the size becomes a double because JSON numbers are doubles.
// In text the name column is as wide as the longest name and at least as wide as "Name": names
// "A.PQA" and "LONGNAME.PQA" give a width of 12.
int List(VFtpClient& client, bool json)
{
    const QList<VRemoteFile> files = client.List(VRemoteFiles::kRecordingFolder);
    if (json) {
        QJsonArray list;
        for (const VRemoteFile& file : files)
            list.append(QJsonObject{{QStringLiteral("name"), file.name},
                                    {QStringLiteral("modified"), file.modified.isValid() ? QJsonValue(DateText(file.modified)) : QJsonValue()},
                                    {QStringLiteral("size"), double(file.size)}});
        CliOut() << QJsonDocument(list).toJson(QJsonDocument::Indented);
        return kExitOk;
    }
    qsizetype width = 4;
    for (const VRemoteFile& file : files)
        width = std::max(width, file.name.size());
    CliOut() << QStringLiteral("Name").leftJustified(width) << "  " << QStringLiteral("Date").leftJustified(20) << "  Size\n";
    for (const VRemoteFile& file : files)
        CliOut() << file.name.leftJustified(width) << "  " << DateText(file.modified).leftJustified(20) << "  "
                 << VRemoteFiles::SizeText(file.size) << '\n';
    return kExitOk;
}

// The name is checked with VRemoteFiles::IsSafeName before any local path is built; a rejected
// name is a usage error and nothing is downloaded. Without --out the file goes into the current
// folder, into an existing folder given as --out, or else to --out itself as a file path. Transfer
// errors propagate as exceptions to RunDevice's handlers.
int Get(VFtpClient& client, const QString& name, const QString& out)
{
    if (!VRemoteFiles::IsSafeName(name))
        return Usage(QStringLiteral("'%1' is no file name of the analyzer's /mmc/ folder").arg(name));
    QString local;
    if (out.isEmpty())
        local = VRemoteFiles::LocalPath(QDir::currentPath(), name);
    else if (QFileInfo(out).isDir())
        local = VRemoteFiles::LocalPath(out, name);
    else
        local = out;
    client.Download(VRemoteFiles::kRecordingFolder + name, local);
    // Only the local path is printed, so a script can pick up the file from standard output.
    CliOut() << local << '\n';
    return kExitOk;
}

int Screen(VRT4410_DeviceInterface& device, VFtpClient& client, const QString& address, const QString& out)
{
    // The suffix is checked before the capture request, so a wrong --out never makes the analyzer
    // take a capture.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != QLatin1String("bmp") && suffix != QLatin1String("png"))
        return Usage(QStringLiteral("screen wants --out FILE ending in .bmp or .png"));
    device.SendScreenRequest(address);
    // The predicate never holds, so the wait always lasts the full kScreenDelayMs before the
    // capture file is fetched.
    WaitUntil(kScreenDelayMs, [] { return false; });
    const QByteArray bytes = client.Fetch(VRemoteFiles::kScreenFile);
    // The bytes are decoded even when they are written back raw, so unreadable data fails here and
    // the printed width and height come from the decoded picture.
    QImage image;
    if (!image.loadFromData(bytes))
        throw VDeviceError(VDeviceError::Kind::Transfer, QStringLiteral("%1: the screen picture cannot be read").arg(address));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file at that path untouched.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        throw VError(QStringLiteral("%1: %2").arg(out, file.errorString()));
    // A BMP is kept as the analyzer wrote it; PNG is converted.
    const bool written = suffix == QLatin1String("bmp") && bytes.startsWith("BM") ? file.write(bytes) == bytes.size()
                                                                                 : image.save(&file, suffix.toLatin1().constData());
    if (!written || !file.commit())
        throw VError(QStringLiteral("%1: %2").arg(out, file.errorString()));
    CliOut() << out << " (" << image.width() << " x " << image.height() << ")\n";
    return kExitOk;
}

// Every code is parsed before any key is sent, so one bad code means no key is pressed at all.
int Keys(VRT4410_DeviceInterface& device, const QString& address, const QStringList& texts)
{
    QList<int> codes;
    for (const QString& text : texts) {
        const std::optional<int> code = VRT4410Keys::ParseCode(text);
        if (!code)
            return Usage(QStringLiteral("'%1' is no key code (0 to 255, decimal or 0x hex) or key name").arg(text));
        codes.append(*code);
    }
    if (codes.isEmpty())
        return Usage(QStringLiteral("key wants at least one CODE"));
    int answers = 0;
    // The counter counts every commandAnswered signal, whatever address sent it, because the
    // lambda ignores the address.
    QObject::connect(&device, &VRT4410_DeviceInterface::commandAnswered, [&answers](const QHostAddress&) { ++answers; });
    for (int code : codes) {
        // Each wait ends as soon as the counter rises above its value before this press, or after
        // kKeyAnswerMs.
        const int before = answers;
        device.SendKey(address, code);
        // One key at a time, as a hand would press them; the answer (or its absence) paces the next.
        WaitUntil(kKeyAnswerMs, [&] { return answers > before; });
    }
    // Only a run with no answers at all fails: if one of three presses is answered, the command
    // still exits with kExitOk.
    if (answers == 0)
        throw VDeviceError(VDeviceError::Kind::Unreachable, QStringLiteral("%1: no analyzer answered the key presses").arg(address));
    return kExitOk;
}

} // namespace

// Checks run in this order: the command line, then ADDR, --ftp-port and --timeout, and only then
// the device and FTP set-up. A usage error therefore never opens a connection.
int RunDevice(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Works with one analyzer at ADDR:\n"
        "  list              the files of its /mmc/ folder\n"
        "  get NAME          download /mmc/NAME (into the current folder, or --out PATH)\n"
        "  screen --out FILE request a screen capture and save it (.bmp or .png)\n"
        "  key CODE...       press keys: 0 to 255, decimal or 0x hex, or a key name\n"
        "The FTP login comes from the setting (device.ini in the data folder) or $GRIDSCOPE_FTP_USER and\n"
        "$GRIDSCOPE_FTP_PASSWORD; the default is the analyzer's own."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("json"), QStringLiteral("list: print a JSON list.")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("get, screen: the file to write."), QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("ftp-port"), QStringLiteral("The analyzer's FTP port (default: the setting, else 21)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("timeout"), QStringLiteral("Seconds to wait for a connection (default 5)."),
                      QStringLiteral("SECONDS"), QStringLiteral("5")});
    parser.addPositionalArgument(QStringLiteral("ADDR"), QStringLiteral("The analyzer's IPv4 address."));
    parser.addPositionalArgument(QStringLiteral("ACTION"), QStringLiteral("list, get, screen or key."));
    if (const std::optional<int> exit = ParseCommand(parser, arguments, kPrefix))
        return *exit;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < 2)
        return Usage(QStringLiteral("expected ADDR and an action (list, get, screen, key)"));
    const QString address = positional.at(0);
    const QString action = positional.at(1);
    const QStringList rest = positional.mid(2);
    // setAddress accepts only numeric addresses, so host names are rejected here, as are IPv6
    // addresses.
    QHostAddress host;
    if (!host.setAddress(address) || host.protocol() != QAbstractSocket::IPv4Protocol)
        return Usage(QStringLiteral("'%1' is not an IPv4 address").arg(address));
    bool ok = true;
    // A port of 0 means "not given" and is resolved from the settings further down.
    uint port = 0;
    if (parser.isSet(QStringLiteral("ftp-port"))) {
        port = parser.value(QStringLiteral("ftp-port")).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return Usage(QStringLiteral("--ftp-port wants a port number"));
    }
    // --timeout always has a value because its default is "5". The accepted range is above 0 and
    // up to 600 seconds.
    const double timeout = parser.value(QStringLiteral("timeout")).toDouble(&ok);
    if (!ok || timeout <= 0 || timeout > 600)
        return Usage(QStringLiteral("--timeout wants seconds from 0 to 600"));

    try {
        VRT4410_DeviceInterface device;
        // Initialize loads the stored settings. Each environment variable then overrides only its
        // own credential.
        device.Initialize();
        VDeviceSettings settings = device.Settings();
        if (qEnvironmentVariableIsSet("GRIDSCOPE_FTP_USER"))
            settings.ftpUser = qEnvironmentVariable("GRIDSCOPE_FTP_USER");
        if (qEnvironmentVariableIsSet("GRIDSCOPE_FTP_PASSWORD"))
            settings.ftpPassword = qEnvironmentVariable("GRIDSCOPE_FTP_PASSWORD");
        if (port == 0) {
            // The stored port text is read through the connection class's own parser, so the
            // device's rules for that text apply here as well.
            VRT4410_DeviceConnection defaults;
            defaults.SetPortText(settings.ftpPort);
            port = defaults.FtpPort();
        }
        VFtpEndpoint endpoint;
        endpoint.host = host.toString();
        endpoint.port = quint16(port);
        endpoint.user = settings.ftpUser;
        endpoint.password = settings.ftpPassword;
        // A timeout of 5 gives a 5000 ms connect timeout and a 15 s stall timeout; 0.2 gives 200
        // ms and a stall timeout of max(1, 0) = 1 s.
        endpoint.connectTimeoutMs = int(timeout * 1000);
        endpoint.stallTimeoutS = std::max(1, int(timeout * 3));
        VFtpClient client(endpoint);

        // Each action checks its own extra arguments. A usage error returns from inside the try
        // block without flushing standard output.
        int exit = kExitOk;
        if (action == QLatin1String("list")) {
            if (!rest.isEmpty())
                return Usage(QStringLiteral("list takes no arguments"));
            exit = List(client, parser.isSet(QStringLiteral("json")));
        } else if (action == QLatin1String("get")) {
            if (rest.size() != 1)
                return Usage(QStringLiteral("get wants one NAME"));
            exit = Get(client, rest.first(), parser.value(QStringLiteral("out")));
        } else if (action == QLatin1String("screen")) {
            if (!rest.isEmpty() || !parser.isSet(QStringLiteral("out")))
                return Usage(QStringLiteral("screen wants --out FILE"));
            exit = Screen(device, client, endpoint.host, parser.value(QStringLiteral("out")));
        } else if (action == QLatin1String("key")) {
            // Keys checks its arguments itself, including an empty list.
            exit = Keys(device, endpoint.host, rest);
        } else {
            return Usage(QStringLiteral("unknown action '%1' (list, get, screen, key)").arg(action));
        }
        // Standard output is flushed before returning so that everything printed reaches the
        // caller.
        CliOut().flush();
        return exit;
    } catch (const VError& error) {
        // Errors of the application's own kind print their Message(); any other standard exception
        // prints what().
        CliErr() << kPrefix << error.Message() << '\n';
        return kExitFailure;
    } catch (const std::exception& error) {
        CliErr() << kPrefix << error.what() << '\n';
        return kExitFailure;
    }
}
