#include "drivers/UAtol.h"
#include "drivers/UDeviceWait.h"
#include "drivers/UVendorLines.h"
#include "platform/sys/Money.h"

#include <QHash>

namespace {
const int WaitStepMs = 100;

int atolBaudRateCode(int baudRate)
{
    static const QHash<int, int> codes = {{1200, 3}, {2400, 4}, {4800, 5}, {9600, 7}, {14400, 9}, {19200, 10}, {38400, 12}, {57600, 14}, {115200, 18}};
    return codes.value(baudRate, -1);
}

QHash<QString, QString> settingsValues(const QString &text)
{
    QHash<QString, QString> values;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}
}

TAtolFR::TAtolFR(int Password, const QString &Name, int Reserved, bool TestMode)
    : TVendorDriver(Password, Name, Reserved, TestMode, QStringLiteral("ResultDescription"))
{
    FPassword = Password;
    CreateServer(QStringLiteral("AddIn.FprnM45"), QStringLiteral("Не удалось создать объект общего драйвера ККМ!"));
    if (HasServer())
        Set(QStringLiteral("ApplicationHandle"), 0); // no window handle to give on this platform
}

int TAtolFR::FindDevice(const QString &Port, int BaudRate)
{
    QString alternative = Port;
    alternative.replace(QStringLiteral("COM"), QStringLiteral("COM100"), Qt::CaseSensitive);
    const auto values = settingsValues(Get(QStringLiteral("DevicesSettings")).toString());
    const int count = values.value(QStringLiteral("Count")).toInt();
    const int speedCode = atolBaudRateCode(BaudRate);
    for (int i = count - 1; i >= 0; --i) {
        const QString port = QStringLiteral("COM") + values.value(QStringLiteral("PortNumber%1").arg(i));
        bool speedOk = false;
        const int speed = values.value(QStringLiteral("BaudRate%1").arg(i)).toInt(&speedOk);
        if ((port == Port || port == alternative) && speedOk && speed == speedCode)
            return i;
    }
    return -1;
}

bool TAtolFR::DriverConnect(const QString &Port, int BaudRate, int Timeout)
{
    if (!HasServer())
        return false;
    FTimeout = Timeout;
    Set(QStringLiteral("DeviceEnabled"), false);
    const int index = Port.isEmpty() ? FDeviceIndex : FindDevice(Port, BaudRate);
    if (index < 0)
        return false;
    Set(QStringLiteral("CurrentDeviceIndex"), index);
    Set(QStringLiteral("DeviceEnabled"), true);
    SetMode(1);
    if (ResultCode() == CheckOpenCode)
        CancelCheck();
    SetMode(1);
    Set(QStringLiteral("RegisterNumber"), 24);
    Call(QStringLiteral("GetRegister"));
    if (ResultCode() != 0)
        return false;
    FDeviceIndex = index;
    return true;
}

bool TAtolFR::DriverDisconnect()
{
    if (!HasServer())
        return false;
    CleanupSet(QStringLiteral("DeviceEnabled"), false);
    return true;
}

int TAtolFR::SetMode(int mode)
{
    SetPassword();
    Set(QStringLiteral("Mode"), mode);
    return Call(QStringLiteral("SetMode"));
}

bool TAtolFR::CancelCheck()
{
    if (!HasServer())
        return false;
    Call(QStringLiteral("CancelCheck"));
    return true;
}

void TAtolFR::Beep()
{
    if (!HasServer())
        return;
    for (int frequency : {500, 1500, 2500}) {
        Set(QStringLiteral("Frequency"), frequency);
        Set(QStringLiteral("Duration"), 200);
        Call(QStringLiteral("Sound"));
    }
}

void TAtolFR::EndWork() { Beep(); }

// The sub-mode is what the register reported at its last GetStatus, so every
// poll asks for the status again.
bool TAtolFR::WaitReady()
{
    DeviceWait wait;
    Call(QStringLiteral("GetStatus"));
    while (Get(QStringLiteral("AdvancedMode")).toInt() != 0) {
        if (!wait.step(WaitStepMs))
            return false;
        Call(QStringLiteral("GetStatus"));
    }
    return true;
}

void TAtolFR::WaitKKM()
{
    if (HasServer() && !WaitReady())
        ReportWaitLimit();
}

int TAtolFR::PrintLine(const QString &Text, qint16, bool)
{
    if (!HasServer())
        return 0;
    Set(QStringLiteral("TextWrap"), 1);
    Set(QStringLiteral("Caption"), Text);
    return Call(QStringLiteral("PrintString"));
}

void TAtolFR::FeedLines(int)
{
    if (!HasServer())
        return;
    SetPassword();
    Call(QStringLiteral("PrintHeader"));
}

void TAtolFR::SetTypeClose(int PayType)
{
    Set(QStringLiteral("TypeClose"), PayType >= 1 && PayType <= 4 ? PayType - 1 : 0);
}

// Closes the open receipt (with change when the paid amount differs) and
// cancels it on failure; waits after a close that succeeded.
int TAtolFR::Finish(bool differs, double paid)
{
    if (differs)
        Set(QStringLiteral("Summ"), paid);
    if (FTestMode) {
        Call(QStringLiteral("CancelCheck"));
        return ServerFailed() ? ReceiptFailed(ServerErrorResult) : 0;
    }
    if (const int code = Call(differs ? QStringLiteral("Delivery") : QStringLiteral("CloseCheck")))
        return CancelAfter(code);
    WaitKKM();
    return 0;
}

int TAtolFR::PrintCheck(const QString &, const QStringList &Names, const QList<double> &Prices,
                        const QList<double> &Quantities, const QList<int> &, const QStringList &Footer,
                        double Sum, double Paid, int PayType)
{
    if (!HasServer())
        return 0;
    BeginReceipt();
    if (Names.isEmpty())
        return EmptyReceiptResult; // nothing opened: an empty sale is never registered
    Set(QStringLiteral("DeviceEnabled"), true);
    if (const int code = SetMode(1))
        return ReceiptFailed(code);
    PrintLine(QStringLiteral(" "), 0, false);
    for (int i = 0; i < Names.size(); ++i) {
        PrintLine(Names[i], 0, false);
        PrintLine(kkm::amountLine(Quantities.value(i), Prices.value(i)), 1, false);
    }
    Set(QStringLiteral("TextWrap"), 2);
    Set(QStringLiteral("AdvancedRegistration"), false);
    Set(QStringLiteral("Name"), QString());
    Set(QStringLiteral("Quantity"), 1.0);
    Set(QStringLiteral("Price"), Sum);
    Set(QStringLiteral("Department"), 1);
    Set(QStringLiteral("BufferingMode"), true);
    if (const int code = Call(QStringLiteral("Registration")))
        return CancelAfter(code);
    for (const QString &line : Footer)
        PrintLine(line, 0, false);
    SetTypeClose(PayType);
    return Finish(money::toKopecks(Paid) != money::toKopecks(Sum), Paid);
}

int TAtolFR::PrintReturnCheck(const QString &, const QStringList &Names, const QList<double> &Prices,
                              const QList<double> &Quantities, const QList<int> &Departments, double Sum,
                              int PayType)
{
    if (!HasServer())
        return 0;
    BeginReceipt();
    if (Names.isEmpty())
        return EmptyReceiptResult;
    if (const int code = SetMode(1))
        return ReceiptFailed(code);
    money::Kopecks total = 0;
    for (int i = 0; i < Names.size(); ++i) {
        Set(QStringLiteral("Name"), Names[i]);
        Set(QStringLiteral("Price"), Prices.value(i));
        Set(QStringLiteral("Quantity"), Quantities.value(i));
        Set(QStringLiteral("Department"), Departments.value(i));
        if (const int code = Call(QStringLiteral("Return")))
            return CancelAfter(code);
        total += money::lineAmount(Prices.value(i), Quantities.value(i));
    }
    SetTypeClose(PayType);
    return Finish(total != money::toKopecks(Sum), Sum);
}

void TAtolFR::ModeReport(int reportType)
{
    if (!HasServer() || SetMode(2) != 0)
        return;
    Set(QStringLiteral("ReportType"), reportType);
    if (Call(QStringLiteral("Report")) == 0)
        WaitKKM();
}

void TAtolFR::XOtchet() { ModeReport(2); }

void TAtolFR::SectionOtchet() { ModeReport(7); }

void TAtolFR::ZOtchet()
{
    if (!HasServer() || FTestMode)
        return;
    Call(QStringLiteral("GetStatus"));
    if (Get(QStringLiteral("CheckState")).toInt() != 0 && Call(QStringLiteral("CancelCheck")) != 0)
        return;
    if (!Get(QStringLiteral("SessionOpened")).toBool())
        return;
    if (SetMode(3) != 0)
        return;
    Set(QStringLiteral("ReportType"), 1);
    if (Call(QStringLiteral("Report")) == 0)
        WaitKKM();
}

bool TAtolFR::MoveCash(const QString &method, double Sum)
{
    if (!HasServer() || SetMode(1) != 0)
        return false;
    Set(QStringLiteral("Summ"), Sum);
    return Call(method) == 0;
}

bool TAtolFR::CachIncome(double Sum) { return MoveCash(QStringLiteral("CashIncome"), Sum); }

bool TAtolFR::CachOutcome(double Sum) { return MoveCash(QStringLiteral("CashOutcome"), Sum); }

void TAtolFR::OpenDrawer()
{
    if (HasServer())
        Call(QStringLiteral("OPenDrawer"));
}

void TAtolFR::ShowProperties()
{
    if (HasServer())
        Call(QStringLiteral("ShowProperties"));
}
