#pragma once
// The ESC printer (type 4): a receipt printer on a serial port, driven by the
// control bytes of its command file EscCommandFile.

#include "drivers/UEscCommands.h"
#include "drivers/UKPObject.h"

#include <memory>

class QSerialPort;

class TStarESC : public TKPObject
{
public:
    TStarESC(int Password, const QString &Name, int Reserved, bool TestMode);
    ~TStarESC() override;

    bool DriverConnect(const QString &Port, int BaudRate, int Timeout) override;
    bool DriverDisconnect() override;
    int ErrorCode() override;
    int PrintLine(const QString &Text, qint16 Align, bool Wide) override;
    void FeedLines(int Count) override;
    int PrintCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                   const QList<int> &Departments, const QStringList &Footer, double Sum, double Paid, int PayType) override;
    int PrintReturnCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                         const QList<int> &Departments, double Sum, int PayType) override;
    void CutCheck(int CutType) override;
    void ShowProperties() override;
    void EndWork() override;

    // Result of the receipts this printer does not print.
    static constexpr int NotPrinted = -1;
    // The serial device of a port text: "COMn" is /dev/ttyS(n-1); a path from
    // "/" or a device name under /dev is used as it is; anything else is none.
    static QString serialPortName(const QString &port);

private:
    void LoadCommands();
    QByteArray ParseByteCodes(const QString &key) const;
    bool IsDosCodePage() const;
    int chunkWidth(bool wide) const;
    // One write to the port, given up when it makes no progress for the time-out.
    void send(const QByteArray &bytes);
    int refuseReceipt();

    std::unique_ptr<QSerialPort> FComm;
    esc::TEscCommandList FCommands;
};
