// The default discovery addresses, tried only inside a network namespace this test makes: nothing
// reaches the machine's real interfaces.
#include "simulator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs in the new namespace: one interface with a /24 and a /16 address, a simulated analyzer on it
// hearing broadcasts on every address, then a search with the default addresses.
// Arguments: python, simulator, cli, scratch folder. A dummy interface where the kernel offers one,
// else a veth pair (containers often lack the dummy module).
const char* const kScript = R"(
set -e
ip link set lo up
if ! ip link add gs0 type dummy 2>/dev/null; then
  ip link add gs0 type veth peer name gs1
  ip link set gs1 up
fi
ip addr add 10.77.1.5/24 dev gs0
ip addr add 172.20.9.5/16 dev gs0
ip link set gs0 up
"$1" "$2" --analyzer "NS-Analyzer@10.77.1.5" --listen 0.0.0.0 --ftp-port 0 --lifetime 30 >"$4/ready" 2>"$4/sim.log" &
sim=$!
i=0
until grep -q READY "$4/ready" 2>/dev/null; do
  i=$((i + 1)); [ $i -lt 100 ] || { kill $sim; exit 3; }
  sleep 0.1
done
env -u GRIDSCOPE_DISCOVERY_ADDRESS GRIDSCOPE_DATA_DIR="$4/data" "$3" locate --wait 1 --json
kill $sim
wait $sim || true
)";

TEST(DeviceNamespace, DefaultDiscoveryReachesEveryInterfaceBroadcast)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (unshare.isEmpty() || ip.isEmpty())
        GTEST_SKIP() << "unshare or ip (util-linux, iproute2) missing: no network namespace can be made";
    QProcess probe;
    probe.start(unshare, {QStringLiteral("--net"), QStringLiteral("--"), ip, QStringLiteral("link"), QStringLiteral("set"),
                          QStringLiteral("lo"), QStringLiteral("up")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "network namespaces cannot be made here (needs root or CAP_SYS_ADMIN): "
                     << probe.readAllStandardError().trimmed().toStdString();

    QTemporaryDir scratch;
    QProcess run;
    run.start(unshare, {QStringLiteral("--net"), QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                        QString::fromLatin1(kScript), QStringLiteral("sh"), SimulatedAnalyzers::Python(),
                        SimulatedAnalyzers::Script(), QStringLiteral(GRIDSCOPE_CLI_PATH), scratch.path()});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QByteArray out = run.readAllStandardOutput();
    QFile log(scratch.filePath(QStringLiteral("sim.log")));
    log.open(QIODevice::ReadOnly);
    const QString simLog = QString::fromUtf8(log.readAll());
    if (run.exitCode() != 0 && run.readAllStandardError().contains("Operation not permitted"))
        GTEST_SKIP() << "interfaces cannot be made in the namespace";
    ASSERT_EQ(run.exitCode(), 0) << out.toStdString() << simLog.toStdString();

    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    ASSERT_EQ(rows.size(), 1) << out.toStdString();
    EXPECT_EQ(rows[0][QStringLiteral("name")].toString(), QStringLiteral("NS-Analyzer"));
    EXPECT_EQ(rows[0][QStringLiteral("address")].toString(), QStringLiteral("10.77.1.5"));
    EXPECT_EQ(rows[0][QStringLiteral("port")].toInt(), 3527);
    // Both broadcasts arrived (one per address of the interface), and the two answers made one row.
    EXPECT_TRUE(simLog.contains(QLatin1String("discovery from 10.77.1.5:"))) << simLog.toStdString();
    EXPECT_TRUE(simLog.contains(QLatin1String("discovery from 172.20.9.5:"))) << simLog.toStdString();
}

} // namespace
