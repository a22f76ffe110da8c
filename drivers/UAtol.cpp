/*
 * Drives an ATOL register through its automation server: each operation sets properties with set,
 * invokes a method with call and reads results with get, a nonzero call answer being the
 * register's error code. Most operations first check hasServer and switch the register mode with
 * SetMode, which resends the password. Sales and returns start with beginReceipt, register their
 * lines, choose the payment type with setTypeClose and end in finish, which closes the receipt, or
 * cancels it in test mode or on failure. DriverConnect picks and remembers the device index and
 * enables the device, so it comes before the other operations.
 */
#include "drivers/UAtol.h"
#include "drivers/UDeviceWait.h"
#include "drivers/UVendorLines.h"
#include "platform/sys/Money.h"

#include <QHash>

namespace {
const int WaitStepMs = 100;

// Maps a speed in baud to the driver's speed code, e.g. 9600 gives 7; a speed not in the table
// gives -1.
int atolBaudRateCode(int baudRate)
{
    static const QHash<int, int> codes = {{1200, 3}, {2400, 4}, {4800, 5}, {9600, 7}, {14400, 9}, {19200, 10}, {38400, 12}, {57600, 14}, {115200, 18}};
    return codes.value(baudRate, -1);
}

// Parses Name=Value lines with both sides trimmed; a line without "=" or starting with it is
// skipped, and a later duplicate name replaces the earlier one, e.g. "Count = 2" maps Count to
// "2".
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
    createServer(QStringLiteral("AddIn.FprnM45"), QStringLiteral("Не удалось создать объект общего драйвера ККМ!"));
    if (hasServer())
        set(QStringLiteral("ApplicationHandle"), 0); // no window handle to give on this platform
}

int TAtolFR::findDevice(const QString &Port, int BaudRate)
{
    // The port is also accepted with "100" after "COM", so "COM3" matches a stored PortNumber of
    // "3" or of "1003".
    QString alternative = Port;
    alternative.replace(QStringLiteral("COM"), QStringLiteral("COM100"), Qt::CaseSensitive);
    const auto values = settingsValues(get(QStringLiteral("DevicesSettings")).toString());
    const int count = values.value(QStringLiteral("Count")).toInt();
    const int speedCode = atolBaudRateCode(BaudRate);
    // The search runs from the last configured device down, so when several entries match, the
    // highest index wins; a missing Count reads as 0 and nothing is found.
    for (int i = count - 1; i >= 0; --i) {
        const QString port = QStringLiteral("COM") + values.value(QStringLiteral("PortNumber%1").arg(i));
        bool speedOk = false;
        // A BaudRate entry that is missing or not a number never matches.
        const int speed = values.value(QStringLiteral("BaudRate%1").arg(i)).toInt(&speedOk);
        if ((port == Port || port == alternative) && speedOk && speed == speedCode)
            return i;
    }
    return -1;
}

bool TAtolFR::DriverConnect(const QString &Port, int BaudRate, int Timeout)
{
    if (!hasServer())
        return false;
    FTimeout = Timeout;
    set(QStringLiteral("DeviceEnabled"), false);
    // An empty port reuses the index of the last successful connection, 0 before any.
    const int index = Port.isEmpty() ? FDeviceIndex : findDevice(Port, BaudRate);
    if (index < 0)
        return false;
    set(QStringLiteral("CurrentDeviceIndex"), index);
    set(QStringLiteral("DeviceEnabled"), true);
    SetMode(1);
    // An open receipt makes SetMode answer CheckOpenCode; it is cancelled and the mode set again.
    if (ResultCode() == CheckOpenCode)
        CancelCheck();
    SetMode(1);
    set(QStringLiteral("RegisterNumber"), 24);
    call(QStringLiteral("GetRegister"));
    // The connection counts as made, and the index is remembered, only when reading register 24
    // succeeds.
    if (ResultCode() != 0)
        return false;
    FDeviceIndex = index;
    return true;
}

bool TAtolFR::DriverDisconnect()
{
    if (!hasServer())
        return false;
    cleanupSet(QStringLiteral("DeviceEnabled"), false);
    return true;
}

int TAtolFR::SetMode(int mode)
{
    // The password is sent before every mode change, so callers of SetMode need not send it.
    setPassword();
    set(QStringLiteral("Mode"), mode);
    return call(QStringLiteral("SetMode"));
}

bool TAtolFR::CancelCheck()
{
    if (!hasServer())
        return false;
    call(QStringLiteral("CancelCheck"));
    return true;
}

void TAtolFR::Beep()
{
    if (!hasServer())
        return;
    // Three tones of duration 200 at rising frequencies.
    for (int frequency : {500, 1500, 2500}) {
        set(QStringLiteral("Frequency"), frequency);
        set(QStringLiteral("Duration"), 200);
        call(QStringLiteral("Sound"));
    }
}

void TAtolFR::EndWork() { Beep(); }

// The sub-mode is what the register reported at its last GetStatus, so every
// poll asks for the status again.
bool TAtolFR::waitReady()
{
    DeviceWait wait;
    call(QStringLiteral("GetStatus"));
    while (get(QStringLiteral("AdvancedMode")).toInt() != 0) {
        // With the default limit of DeviceWaitLimitMs (60000 ms) and 100 ms steps, the status is
        // polled about 600 times at most before giving up.
        if (!wait.step(WaitStepMs))
            return false;
        call(QStringLiteral("GetStatus"));
    }
    return true;
}

void TAtolFR::WaitKKM()
{
    // Without a server nothing is waited for; only a wait that ran out its limit is reported.
    if (hasServer() && !waitReady())
        reportWaitLimit();
}

int TAtolFR::PrintLine(const QString &Text, qint16, bool)
{
    if (!hasServer())
        return 0;
    set(QStringLiteral("TextWrap"), 1);
    set(QStringLiteral("Caption"), Text);
    // Align and Wide are ignored; every line is printed with TextWrap 1.
    return call(QStringLiteral("PrintString"));
}

void TAtolFR::FeedLines(int)
{
    if (!hasServer())
        return;
    // The count is ignored; the header is printed instead of a fixed number of lines.
    setPassword();
    call(QStringLiteral("PrintHeader"));
}

// PayType 1 to 4 becomes TypeClose 0 to 3, e.g. 3 gives 2; any other value, such as 0 or 5, gives
// 0.
void TAtolFR::setTypeClose(int PayType) { set(QStringLiteral("TypeClose"), PayType >= 1 && PayType <= 4 ? PayType - 1 : 0); }

// Closes the open receipt (with change when the paid amount differs) and
// cancels it on failure; waits after a close that succeeded.
int TAtolFR::finish(bool differs, double paid)
{
    // Summ is set only for a close with change, which Delivery then uses as the paid amount.
    if (differs)
        set(QStringLiteral("Summ"), paid);
    // In test mode the receipt is always cancelled, never closed, answering 0 unless the server
    // call itself failed.
    if (FTestMode) {
        call(QStringLiteral("CancelCheck"));
        return serverFailed() ? receiptFailed(ServerErrorResult) : 0;
    }
    // A nonzero close code goes to cancelAfter; only a close that succeeded waits for the
    // register.
    if (const int code = call(differs ? QStringLiteral("Delivery") : QStringLiteral("CloseCheck")))
        return cancelAfter(code);
    WaitKKM();
    return 0;
}

int TAtolFR::PrintCheck(const QString &, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, const QList<int> &,
                        const QStringList &Footer, double Sum, double Paid, int PayType)
{
    if (!hasServer())
        return 0;
    beginReceipt();
    if (Names.isEmpty())
        return EmptyReceiptResult; // nothing opened: an empty sale is never registered
    set(QStringLiteral("DeviceEnabled"), true);
    if (const int code = SetMode(1))
        return receiptFailed(code);
    // A blank line comes before the items; each item prints as its name and then an amount line
    // from quantity and price, with a missing list entry read as 0 through value().
    PrintLine(QStringLiteral(" "), 0, false);
    for (int i = 0; i < Names.size(); ++i) {
        PrintLine(Names[i], 0, false);
        PrintLine(kkm::amountLine(Quantities.value(i), Prices.value(i)), 1, false);
    }
    set(QStringLiteral("TextWrap"), 2);
    set(QStringLiteral("AdvancedRegistration"), false);
    set(QStringLiteral("Name"), QString());
    set(QStringLiteral("Quantity"), 1.0);
    set(QStringLiteral("Price"), Sum);
    set(QStringLiteral("Department"), 1);
    set(QStringLiteral("BufferingMode"), true);
    // The receipt is registered as one line with an empty name, quantity 1, price Sum and
    // department 1, so items of 50 and 30 with Sum 80 register one line of 80; the printed item
    // lines carry the detail.
    if (const int code = call(QStringLiteral("Registration")))
        return cancelAfter(code);
    for (const QString &line : Footer)
        PrintLine(line, 0, false);
    setTypeClose(PayType);
    // Paid and Sum are compared as kopecks rather than as doubles to decide between Delivery and
    // CloseCheck.
    return finish(money::toKopecks(Paid) != money::toKopecks(Sum), Paid);
}

int TAtolFR::PrintReturnCheck(const QString &, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                              const QList<int> &Departments, double Sum, int PayType)
{
    if (!hasServer())
        return 0;
    beginReceipt();
    if (Names.isEmpty())
        return EmptyReceiptResult;
    // Unlike the sale, each item is registered by its own Return call with its own department, and
    // DeviceEnabled is not set here.
    if (const int code = SetMode(1))
        return receiptFailed(code);
    money::Kopecks total = 0;
    for (int i = 0; i < Names.size(); ++i) {
        set(QStringLiteral("Name"), Names[i]);
        set(QStringLiteral("Price"), Prices.value(i));
        set(QStringLiteral("Quantity"), Quantities.value(i));
        set(QStringLiteral("Department"), Departments.value(i));
        if (const int code = call(QStringLiteral("Return")))
            return cancelAfter(code);
        // The item amounts are totalled in kopecks; a total different from Sum closes through
        // Delivery with Sum as the paid amount.
        total += money::lineAmount(Prices.value(i), Quantities.value(i));
    }
    setTypeClose(PayType);
    return finish(total != money::toKopecks(Sum), Sum);
}

void TAtolFR::modeReport(int reportType)
{
    // The report runs only when switching to mode 2 succeeds, and the wait follows only a report
    // that started.
    if (!hasServer() || SetMode(2) != 0)
        return;
    set(QStringLiteral("ReportType"), reportType);
    if (call(QStringLiteral("Report")) == 0)
        WaitKKM();
}

void TAtolFR::XOtchet() { modeReport(2); }

void TAtolFR::SectionOtchet() { modeReport(7); }

void TAtolFR::ZOtchet()
{
    if (!hasServer() || FTestMode)
        return;
    call(QStringLiteral("GetStatus"));
    // An open receipt is cancelled first; if that cancel fails, or no session is open, no Z report
    // is made.
    if (get(QStringLiteral("CheckState")).toInt() != 0 && call(QStringLiteral("CancelCheck")) != 0)
        return;
    if (!get(QStringLiteral("SessionOpened")).toBool())
        return;
    // The closing report uses mode 3 with ReportType 1.
    if (SetMode(3) != 0)
        return;
    set(QStringLiteral("ReportType"), 1);
    if (call(QStringLiteral("Report")) == 0)
        WaitKKM();
}

bool TAtolFR::moveCash(const QString &method, double Sum)
{
    // Cash moves need mode 1; the amount goes in Summ, and success is a zero answer from the named
    // method.
    if (!hasServer() || SetMode(1) != 0)
        return false;
    set(QStringLiteral("Summ"), Sum);
    return call(method) == 0;
}

bool TAtolFR::CachIncome(double Sum) { return moveCash(QStringLiteral("CashIncome"), Sum); }

bool TAtolFR::CachOutcome(double Sum) { return moveCash(QStringLiteral("CashOutcome"), Sum); }

void TAtolFR::OpenDrawer()
{
    if (hasServer())
        call(QStringLiteral("OPenDrawer"));
}

void TAtolFR::ShowProperties()
{
    if (hasServer())
        call(QStringLiteral("ShowProperties"));
}
