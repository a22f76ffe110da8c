/*
 * Drives a fiscal register through an automation server by setting named properties and invoking
 * named methods, mostly after setPassword. A sale opens a receipt, prints item lines as text,
 * registers the whole sum as one sale and closes with the payment. A return instead registers each
 * item separately. Failures after opening go through cancelAfter. Commands that busy the device
 * are followed by WaitKKM, which polls the short status until the device is idle or the wait limit
 * runs out.
 */
#include "drivers/UShtrihFR.h"
#include "drivers/UDeviceWait.h"
#include "drivers/UVendorLines.h"
#include "platform/sys/Money.h"
#include "platform/ui/MessageService.h"


namespace {
// Modes the connect step reacts to: the first only warns, the second makes it cancel the open
// document.
const int ShiftExpiredMode = 3;
const int DocumentOpenMode = 8;
// Pause between status polls in waitReady, in milliseconds.
const int WaitStepMs = 150;

// Busy when the mode is 1, 8 or 10 to 15, or when any sub-mode is set; e.g. mode 2 with sub-mode 0
// counts as idle.
bool isBusy(int mode, int subMode) { return mode == 1 || mode == 8 || (mode >= 10 && mode <= 15) || subMode != 0; }

// Payment property for a pay type; types outside 1 to 4 fall back to Summ1, e.g. 3 gives Summ3 and
// 7 gives Summ1.
QString summ(int payType) { return QStringLiteral("Summ%1").arg(payType >= 1 && payType <= 4 ? payType : 1); }
}

TShtrihFR::TShtrihFR(int Password, const QString &Name, int Reserved, bool TestMode)
    : TVendorDriver(Password, Name, Reserved, TestMode, QStringLiteral("ResultCodeDescription"))
{
    // Kept so setPassword can resend it before each command.
    FPassword = Password;
    createServer(QStringLiteral("Addin.DrvFR"), QStringLiteral("Не удалось создать объект общего драйвера ККМ!"));
}

void TShtrihFR::setPassword() { set(QStringLiteral("Password"), FPassword); }

bool TShtrihFR::DriverConnect(const QString &Port, int BaudRate, int Timeout)
{
    if (!hasServer())
        return false;
    storeConnection(Port, BaudRate, Timeout);
    setPassword();
    if (!connectShtrihPort())
        return false;
    if (ResultCode() != 0)
        return false;
    // Mode 5 or 6 refuses the connection; an open document is cancelled so a new receipt can be
    // opened.
    switch (GetStatus()) {
    case ShiftExpiredMode: ui::showMessage(QStringLiteral("Ошибка"), QStringLiteral("Ошибка ККМ - 24-часа кончились. Снимите отчет с гашением.")); break;
    case 5:
    case 6: return false;
    case DocumentOpenMode: call(QStringLiteral("CancelCheck")); break;
    }
    return !serverFailed();
}

bool TShtrihFR::DriverDisconnect()
{
    if (!hasServer())
        return false;
    cleanupCall(QStringLiteral("Disconnect"));
    return true;
}

int TShtrihFR::readStatus()
{
    setPassword();
    return call(QStringLiteral("GetECRStatus"));
}

int TShtrihFR::GetStatus()
{
    if (!hasServer())
        return 0;
    readStatus();
    return get(QStringLiteral("ECRMode")).toInt();
}

QString TShtrihFR::GetStatusStr()
{
    if (!hasServer())
        return {};
    readStatus();
    return get(QStringLiteral("ECRModeDescription")).toString();
}

int TShtrihFR::GetLastDoc()
{
    if (!hasServer())
        return 0;
    // -1 tells a failed status read apart from the 0 given without a server.
    if (readStatus() != 0)
        return -1;
    return get(QStringLiteral("OPenDocumentNumber")).toInt();
}

int TShtrihFR::GetLastCheck() { return GetLastDoc(); }

QString TShtrihFR::GetKKMNumber()
{
    if (!hasServer() || readStatus() != 0)
        return {};
    return get(QStringLiteral("SerialNumber")).toString();
}

double TShtrihFR::GetNalInKKM()
{
    if (!hasServer())
        return 0.0;
    setPassword();
    set(QStringLiteral("RegisterNumber"), 241);
    if (call(QStringLiteral("GetCashReg")) != 0)
        return -1;
    return get(QStringLiteral("ContentsOfCashRegister")).toDouble();
}

double TShtrihFR::GetSumRegistration()
{
    if (!hasServer())
        return 0.0;
    // Signs repeat every four registers: plus, minus, minus, plus.
    static const int signs[4] = {1, -1, -1, 1};
    qint64 kopecks = 0;
    // Sixteen registers, each converted to kopecks and summed as integers; e.g. 100.00, 10.00,
    // 5.00 and 2.00 in 193 to 196 with the rest zero give 10000 - 1000 - 500 + 200 = 8700 kopecks,
    // returned as 87.0.
    for (int reg = 193; reg <= 208; ++reg) {
        setPassword();
        set(QStringLiteral("RegisterNumber"), reg);
        if (call(QStringLiteral("GetCashReg")) != 0)
            return -1; // a sum with a part missing would be wrong
        const double contents = get(QStringLiteral("ContentsOfCashRegister")).toDouble();
        kopecks += signs[(reg - 193) % 4] * money::toKopecks(contents);
    }
    return double(kopecks) / 100.0;
}

bool TShtrihFR::CheckEKLZ()
{
    if (!hasServer())
        return false;
    setPassword();
    call(QStringLiteral("GetShortECRStatus"));
    return get(QStringLiteral("ECRMode")).toInt() == 3;
}

bool TShtrihFR::CancelCheck() { return hasServer() && call(QStringLiteral("CancelCheck")) == 0; }

bool TShtrihFR::moveCash(const QString &method, double Sum)
{
    if (!hasServer())
        return false;
    setPassword();
    set(QStringLiteral("Summ1"), Sum);
    const int code = call(method);
    // The wait runs even after a failed call, and the result is the call's code, not the wait's.
    WaitKKM();
    return code == 0;
}

bool TShtrihFR::CachIncome(double Sum) { return moveCash(QStringLiteral("CashIncome"), Sum); }

bool TShtrihFR::CachOutcome(double Sum) { return moveCash(QStringLiteral("CashOutcome"), Sum); }

void TShtrihFR::Beep()
{
    if (hasServer())
        call(QStringLiteral("Beep"));
}

void TShtrihFR::FeedLines(int Count)
{
    if (!hasServer())
        return;
    set(QStringLiteral("StringQuantity"), Count);
    setPassword();
    call(QStringLiteral("FeedDocument"));
}

void TShtrihFR::PrintTitle(const QString &DocName, const QString &DocNumber)
{
    if (!hasServer())
        return;
    setPassword();
    set(QStringLiteral("DocumentName"), DocName);
    set(QStringLiteral("DocumentNumber"), DocNumber);
    call(QStringLiteral("PrintDocumentTitle"));
    WaitKKM();
}

int TShtrihFR::PrintLine(const QString &Text, qint16 Align, bool Wide)
{
    if (!hasServer())
        return 0;
    int code = 0;
    // Chunks are 18 characters wide or 36 normal and go to the receipt ribbon only. The code
    // returned is that of the last chunk, or 0 when the text gives no chunks.
    for (const QString &chunk : kkm::deviceLines(Text, Wide ? 18 : 36, Align, false)) {
        setPassword();
        set(QStringLiteral("UseReceiptRibbon"), true);
        set(QStringLiteral("UseJournalRibbon"), false);
        set(QStringLiteral("StringForPrinting"), chunk);
        code = call(Wide ? QStringLiteral("PrintWideString") : QStringLiteral("PrintString"));
    }
    return code;
}

int TShtrihFR::PrintCheck(const QString &, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, const QList<int> &,
                          const QStringList &Footer, double Sum, double Paid, int PayType)
{
    if (!hasServer())
        return 0;
    beginReceipt();
    if (Names.isEmpty())
        return EmptyReceiptResult; // nothing opened: an empty sale is never registered
    if (const int code = call(QStringLiteral("OpenCheck")))
        return receiptFailed(code);
    // Items are printed only as text, a name line then an amount line; a missing price or quantity
    // reads as 0 through value().
    for (int i = 0; i < Names.size(); ++i) {
        if (const int code = PrintLine(Names[i], 0, false))
            return cancelAfter(code);
        if (const int code = PrintLine(kkm::amountLine(Quantities.value(i), Prices.value(i)), 1, false))
            return cancelAfter(code);
    }
    // The device registers a single sale of quantity 1 at the whole Sum in department 1 with no
    // taxes, whatever the item lines add up to.
    setPassword();
    set(QStringLiteral("Quantity"), 1.0);
    set(QStringLiteral("Price"), Sum);
    set(QStringLiteral("Department"), 1);
    for (int t = 1; t <= 4; ++t)
        set(QStringLiteral("Tax%1").arg(t), 0);
    set(QStringLiteral("StringForPrinting"), QString());
    if (const int code = call(QStringLiteral("Sale")))
        return cancelAfter(code);
    for (const QString &line : Footer)
        if (const int code = PrintLine(line, 0, false))
            return cancelAfter(code);
    // All four payment registers are zeroed first, so no value from an earlier receipt stays set;
    // only the one chosen by PayType then gets Paid.
    setPassword();
    for (int s = 1; s <= 4; ++s)
        set(QStringLiteral("Summ%1").arg(s), 0.0);
    set(summ(PayType), Paid);
    set(QStringLiteral("DiscountOnCheck"), 0.0);
    for (int t = 1; t <= 4; ++t)
        set(QStringLiteral("Tax%1").arg(t), 0);
    set(QStringLiteral("StringForPrinting"), QString());
    // Test mode cancels instead of closing, so nothing is registered and the device's result code
    // is passed back.
    if (FTestMode) {
        call(QStringLiteral("CancelCheck"));
    } else if (const int code = call(QStringLiteral("CloseCheck"))) {
        return cancelAfter(code);
    }
    kkm::devicePause(FTimeout);
    WaitKKM();
    // A closed receipt is registered: it is done whatever the status reads answer now.
    return FTestMode ? ResultCode() : 0;
}

int TShtrihFR::PrintReturnCheck(const QString &, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                                const QList<int> &Departments, double Sum, int PayType)
{
    if (!hasServer())
        return 0;
    beginReceipt();
    if (Names.isEmpty())
        return EmptyReceiptResult;
    // Unlike a sale, each returned item is registered on its own with its quantity, price,
    // department and name; missing list entries read as 0.
    for (int i = 0; i < Names.size(); ++i) {
        setPassword();
        set(QStringLiteral("Quantity"), Quantities.value(i));
        set(QStringLiteral("Price"), Prices.value(i));
        set(QStringLiteral("Department"), Departments.value(i));
        for (int t = 1; t <= 4; ++t)
            set(QStringLiteral("Tax%1").arg(t), 0);
        set(QStringLiteral("StringForPrinting"), Names[i]);
        if (call(QStringLiteral("ReturnSale")) != 0)
            return cancelAfter(ResultCode());
    }
    setPassword();
    set(summ(PayType), Sum);
    set(QStringLiteral("DiscountOnCheck"), 0.0);
    for (int t = 1; t <= 4; ++t)
        set(QStringLiteral("Tax%1").arg(t), 0);
    set(QStringLiteral("StringForPrinting"), QString());
    // In test mode the return is cancelled and 0 is still answered.
    if (FTestMode)
        call(QStringLiteral("CancelCheck"));
    else if (call(QStringLiteral("CloseCheck")) != 0)
        return cancelAfter(ResultCode());
    WaitKKM();
    return 0;
}

void TShtrihFR::Report(const QString &method)
{
    setPassword();
    call(method);
    WaitKKM();
}

void TShtrihFR::XOtchet()
{
    if (!hasServer())
        return;
    Report(QStringLiteral("PrintReportWithoutCleaning"));
    CutCheck(1);
}

void TShtrihFR::ZOtchet()
{
    // A report with cleaning is never run in test mode, while the report without cleaning is.
    if (!hasServer() || FTestMode)
        return;
    Report(QStringLiteral("PrintReportWithCleaning"));
    CutCheck(1);
}

void TShtrihFR::SectionOtchet()
{
    if (hasServer())
        Report(QStringLiteral("PrintDepartmentReport"));
}

void TShtrihFR::ShowProperties()
{
    if (hasServer())
        call(QStringLiteral("ShowProperties"));
}

void TShtrihFR::EndWork() { Beep(); }

void TShtrihFR::readShortStatus(int &mode, int &subMode)
{
    call(QStringLiteral("GetShortECRStatus"));
    mode = get(QStringLiteral("ECRMode")).toInt();
    subMode = get(QStringLiteral("ECRAdvancedMode")).toInt();
}

bool TShtrihFR::waitReady()
{
    DeviceWait wait;
    int mode = 0;
    int subMode = 0;
    readShortStatus(mode, subMode);
    while (isBusy(mode, subMode)) {
        if (!wait.step(WaitStepMs))
            return false;
        readShortStatus(mode, subMode);
        // Mode 14 is waited out in an inner loop before the sub-mode and mode 15 are acted on;
        // each poll spends one 150 ms step of the wait budget.
        while (mode == 14) {
            if (!wait.step(WaitStepMs))
                return false;
            readShortStatus(mode, subMode);
        }
        // Sub-mode 3 is answered by ContinuePrint, after which the outer loop polls again.
        if (subMode == 3) {
            setPassword();
            call(QStringLiteral("ContinuePrint"));
        }
        // Mode 15 asks the operator for a slip document and then prints it.
        if (mode == 15) {
            ui::showMessage(QStringLiteral("Указание"), QStringLiteral("Вставьте подкладной документ в кассу!"));
            setPassword();
            set(QStringLiteral("IsClearUnfiscalInfo"), false);
            set(QStringLiteral("InfoType"), 2);
            call(QStringLiteral("PrintSlipDocument"));
        }
    }
    kkm::devicePause(FTimeout);
    return true;
}

void TShtrihFR::WaitKKM()
{
    // Without a server there is nothing to wait for; a wait that reached its limit is reported.
    if (hasServer() && !waitReady())
        reportWaitLimit();
}
