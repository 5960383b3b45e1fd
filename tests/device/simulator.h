#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// tools/analyzer_simulator.py as a child process on loopback addresses, stopped with the object.
class SimulatedAnalyzers {
public:
    struct Analyzer {
        QString name;
        QString address;
        quint16 ftpPort = 0;
        QString root; // its file system: mmc/, tmp/tftp_screen.bmp
    };

    // Starts it with `arguments` (plus a bounded lifetime) and waits until it listens.
    // Sets a failure message (Error()) instead of throwing.
    explicit SimulatedAnalyzers(const QStringList& arguments);
    ~SimulatedAnalyzers();

    bool Ok() const { return error_.isEmpty(); }
    const QString& Error() const { return error_; }
    const QList<Analyzer>& Analyzers() const { return analyzers_; }
    QString Log(); // what it wrote on stderr so far

    static QString Python() { return QStringLiteral("/usr/bin/python3"); }
    static QString Script();

private:
    QProcess process_;
    QList<Analyzer> analyzers_;
    QString error_;
    QString log_;
};

// A loopback address of this test process, 127.A.B.host with A.B from the process id, so tests
// that run at the same time never share an analyzer's address.
QString TestAddress(int host);

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QString err;
    bool finished = false;
};

// gridscope-cli with a private data folder (no settings of the user) and without a discovery address
// from the environment.
CliResult RunCli(const QStringList& arguments, const QString& workingDirectory, const QStringList& extraEnvironment = {},
                 int timeoutMs = 30000);
