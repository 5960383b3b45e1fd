/*
 * Runs the Python analyzer simulator and the command-line program as child processes for the
 * device tests, with every wait bounded. The constructor starts the simulator, reads standard
 * output until the first line arrives, and parses the JSON after a READY prefix into the analyzer
 * list. If anything fails before that, it fills the error text instead of throwing. The destructor
 * asks the process to stop and kills it only if it is still running after five seconds; Log keeps
 * adding standard error to what earlier calls returned. RunCli gives all its calls in one test
 * process the same temporary data folder.
 */
#include "simulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>

QString TestAddress(int host)
{
    const qint64 pid = QCoreApplication::applicationPid();
    // The second octet stays in 16..215 and the third is the pid modulo 256. For example, pid
    // 70000 gives 127.89.112.host, because 70000/256 is 273, 273%200 is 73 and 70000%256 is 112.
    return QStringLiteral("127.%1.%2.%3").arg(16 + (pid / 256) % 200).arg(pid % 256).arg(host);
}

QString SimulatedAnalyzers::Script()
{
    return QStringLiteral(GRIDSCOPE_SIMULATOR_PATH);
}

SimulatedAnalyzers::SimulatedAnalyzers(const QStringList& arguments)
{
    // A test that dies never leaves an analyzer behind for long.
    process_.start(Python(), QStringList{Script(), QStringLiteral("--lifetime"), QStringLiteral("120")} + arguments);
    if (!process_.waitForStarted(5000)) {
        error_ = QStringLiteral("the simulator did not start: ") + process_.errorString();
        return;
    }
    QByteArray output;
    const QDeadlineTimer deadline(15000);
    // Reads in slices of at most 200 ms until a newline shows up, the 15 s deadline passes or the
    // process exits; the clamp keeps each wait at least 1 ms.
    while (!output.contains('\n') && !deadline.hasExpired() && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 200)));
        output += process_.readAllStandardOutput();
    }
    // With no newline, indexOf gives -1 and left(-1) returns the whole buffer, so the error below
    // shows whatever partial output arrived.
    const QByteArray line = output.left(output.indexOf('\n'));
    if (!line.startsWith("READY ")) {
        // Gives the process a short time to end so that its standard error and exit code are there
        // for the message.
        process_.waitForFinished(2000);
        error_ = QStringLiteral("the simulator did not get ready (python3-pyftpdlib installed? "
                                "scripts/install-deps.sh --test): ") +
                 QString::fromUtf8(line + process_.readAllStandardError()) +
                 QStringLiteral(" (exit %1)").arg(process_.exitCode());
        return;
    }
    // Skips the six-byte "READY " prefix; JSON that does not parse gives an empty array and so no
    // analyzers.
    const QJsonArray list = QJsonDocument::fromJson(line.mid(6)).object().value(QStringLiteral("analyzers")).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject o = value.toObject();
        // A missing ftp_port reads as 0.
        analyzers_.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("address")).toString(),
                           quint16(o.value(QStringLiteral("ftp_port")).toInt()), o.value(QStringLiteral("root")).toString()});
    }
}

SimulatedAnalyzers::~SimulatedAnalyzers()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

QString SimulatedAnalyzers::Log()
{
    log_ += QString::fromUtf8(process_.readAllStandardError());
    return log_;
}

CliResult RunCli(const QStringList& arguments, const QString& workingDirectory, const QStringList& extraEnvironment, int timeoutMs)
{
    // Because it is static, every RunCli call in the test process shares one data folder, created
    // on the first call.
    static QTemporaryDir dataDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GRIDSCOPE_DISCOVERY_ADDRESS"));
    environment.insert(QStringLiteral("GRIDSCOPE_DATA_DIR"), dataDir.path());
    for (const QString& pair : extraEnvironment)
        environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(GRIDSCOPE_CLI_PATH), arguments);
    CliResult result;
    // On a timeout the process is killed and finished stays false, while the exit code and output
    // hold whatever was collected.
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(2000);
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
