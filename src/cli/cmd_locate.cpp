// `gridscope-cli locate [--address ADDR] [--wait SECONDS] [--json]`: analyzers that answer the discovery.
#include "cli_command.h"
#include "cli_commands.h"
#include "device_wait.h"

#include "device/device_interface.h"
#include "device/discovery_addresses.h"
#include "model/errors.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One row per deviceFound signal, in the order the answers arrive; answers that repeat are not
// merged.
struct Row {
    QString name;
    QString address;
    quint16 port;
};

void PrintRows(const QList<Row>& rows)
{
    // The smallest widths are the lengths of the headings "Name" (4) and "Address" (7).
    qsizetype nameWidth = 4;
    qsizetype addressWidth = 7;
    for (const Row& row : rows) {
        nameWidth = std::max(nameWidth, row.name.size());
        addressWidth = std::max(addressWidth, row.address.size());
    }
    CliOut() << QStringLiteral("Name").leftJustified(nameWidth) << "  " << QStringLiteral("Address").leftJustified(addressWidth)
             << "  Port\n";
    for (const Row& row : rows)
        CliOut() << row.name.leftJustified(nameWidth) << "  " << row.address.leftJustified(addressWidth) << "  " << row.port
                 << '\n';
}

} // namespace

int RunLocate(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sends the analyzers' discovery datagram and lists the analyzers that answer: name, address and the port the\n"
        "answer came from. Without --address the datagram goes to $GRIDSCOPE_DISCOVERY_ADDRESS, the setting, or the\n"
        "broadcast address of every network interface that is up."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("address"), QStringLiteral("Send the discovery to this IPv4 address only."),
                      QStringLiteral("ADDR")});
    parser.addOption({QStringLiteral("wait"), QStringLiteral("Collect answers for this many seconds (default 2)."),
                      QStringLiteral("SECONDS"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print a JSON list instead of text.")});
    if (const std::optional<int> exit = ParseCommand(parser, arguments, "gridscope-cli locate: "))
        return *exit;
    if (!parser.positionalArguments().isEmpty()) {
        CliErr() << "gridscope-cli locate: unexpected argument '" << parser.positionalArguments().first() << "'\n";
        return kExitUsage;
    }
    bool ok = false;
    const double seconds = parser.value(QStringLiteral("wait")).toDouble(&ok);
    // A wait of 0 is allowed and sends the datagram without collecting for a set time.
    if (!ok || seconds < 0 || seconds > 3600) {
        CliErr() << "gridscope-cli locate: --wait wants seconds from 0 to 3600\n";
        return kExitUsage;
    }

    VRT4410_DeviceInterface device;
    QList<QHostAddress> addresses;
    try {
        device.Initialize();
        // Resolve chooses between --address and the stored discovery address. Its errors are
        // reported as usage errors.
        addresses = VDiscoveryAddresses::Resolve(parser.value(QStringLiteral("address")), device.Settings().discoveryAddress);
    } catch (const VError& error) {
        CliErr() << "gridscope-cli locate: " << error.Message() << '\n';
        return kExitUsage;
    }
    // An empty list is a failure, not a usage error.
    if (addresses.isEmpty()) {
        CliErr() << "gridscope-cli locate: no network interface can broadcast; name an address with --address\n";
        return kExitFailure;
    }

    QList<Row> rows;
    QObject::connect(&device, &VDeviceInterface::deviceFound, [&rows](VDeviceConnection* connection) {
        // The connection's fields are copied at once, so the rows do not depend on the connection
        // later.
        rows.append({connection->GetName(), connection->GetAddress(), connection->GetReplyPort()});
    });
    QObject::connect(&device, &VRT4410_DeviceInterface::sendFailed,
                     [](const QString& message) { CliErr() << "gridscope-cli locate: " << message << '\n'; CliErr().flush(); });
    bool finished = false;
    QObject::connect(&device, &VDeviceInterface::locateFinished, [&finished] { finished = true; });
    // The addresses and the duration must be set before Locate starts the discovery.
    device.SetDiscoveryAddresses(addresses);
    device.SetLocateDuration(int(seconds * 1000));
    device.Locate();
    // The wait ends at locateFinished or, at the latest, 5 s after the collecting time: --wait 2
    // gives at most 7000 ms.
    WaitUntil(int(seconds * 1000) + 5000, [&finished] { return finished; });

    if (parser.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const Row& row : rows)
            list.append(QJsonObject{{QStringLiteral("name"), row.name},
                                    {QStringLiteral("address"), row.address},
                                    {QStringLiteral("port"), int(row.port)}});
        CliOut() << QJsonDocument(list).toJson(QJsonDocument::Indented);
    } else if (rows.isEmpty()) {
        CliOut() << "No analyzer answered.\n";
    } else {
        PrintRows(rows);
    }
    CliOut().flush();
    // Finding no analyzer is not an error; the exit code is still kExitOk.
    return kExitOk;
}
