#pragma once
// Helpers of the driver tests: a program folder of their own, receipt data,
// and a pseudo-terminal pair standing in for a serial printer.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace drivertest {

// A temporary program folder for this test process, set through
// KVIRON_PROGRAM_DIR when the process starts.
QString programFolder();

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// Bytes from a list of codes, for expected output.
QByteArray bytes(std::initializer_list<int> codes);

// A receipt as the callers pass it: parallel lists.
struct Receipt
{
    QStringList Names;
    QList<double> Prices;
    QList<double> Quantities;
    QList<int> Departments;
    QStringList Footer;
    double Sum = 0;
    double Paid = 0;
};

// The master side of a pseudo-terminal; the slave's path is the port.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isOpen() const { return master_ >= 0; }
    const QString &slavePath() const { return slave_; }
    // What was written to the slave: waits (bounded) for `expected` bytes, then
    // takes any more that are there, so extra bytes show as a mismatch.
    QByteArray read(qsizetype expected);

private:
    int master_ = -1;
    QString slave_;
};

}
