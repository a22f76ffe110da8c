/*
 * Wraps a QProcess running the DB_PEER program. The constructor starts it, and waitUntilReady and
 * finish append its stdout to output. lines() then splits everything gathered so far, and the
 * destructor kills a child that is still running.
 */
#pragma once
#include <QProcess>
#include <QStringList>

// kv_db_peer, the second process of the tests.
class PeerProcess
{
public:
    // Starts at once; a failure to start shows up later as NotRunning in waitUntilReady.
    explicit PeerProcess(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(environment);
        process.start(DB_PEER, arguments);
    }
    // Kills and waits up to 5 s so the child does not outlive the test.
    ~PeerProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Waits for its "ready" line (connected); false when it ended or took too long.
    bool waitUntilReady()
    {
        // Output can arrive in pieces, so it is appended until the whole line is present; each
        // wait is capped at 60 s.
        while (!output.contains("ready\n")) {
            if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(60000))
                return false;
            output += process.readAllStandardOutput();
        }
        return true;
    }
    bool finish(int ms = 60000)
    {
        const bool done = process.waitForFinished(ms);
        // Reads what remains after the exit so lines() also sees the last lines printed; returns
        // false on timeout.
        output += process.readAllStandardOutput();
        return done;
    }
    bool succeeded() const { return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0; }
    QString errorText() { return QString::fromLocal8Bit(process.readAllStandardError()); }
    // Empty pieces are skipped, so the trailing newline adds no blank entry.
    QStringList lines() const { return QString::fromLocal8Bit(output).split('\n', Qt::SkipEmptyParts); }

    QProcess process;
    QByteArray output;
};
