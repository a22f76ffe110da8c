#include "drivers/UShtrihFR.h"
#include "drivers/UDeviceWait.h"
#include "drivers/UVendorLines.h"
#include "platform/sys/Money.h"
#include "platform/ui/MessageService.h"


namespace {
const int ShiftExpiredMode = 3;
const int DocumentOpenMode = 8;
const int WaitStepMs = 150;

bool isBusy(int mode, int subMode)
{
    return mode == 1 || mode == 8 || (mode >= 10 && mode <= 15) || subMode != 0;
}

QString summ(int payType) { return QStringLiteral("Summ%1").arg(payType >= 1 && payType <= 4 ? payType : 1); }
}

TShtrihFR::TShtrihFR(int Password, const QString &Name, int Reserved, bool TestMode)
    : TVendorDriver(Password, Name, Reserved, TestMode, QStringLiteral("ResultCodeDescription"))
{
    FPassword = Password;
    CreateServer(QStringLiteral("Addin.DrvFR"), QStringLiteral("Не удалось создать объект общего драйвера ККМ!"));
}

void TShtrihFR::SetPassword() { Set(QStringLiteral("Password"), FPassword); }

bool TShtrihFR::DriverConnect(const QString &Port, int BaudRate, int Timeout)
{
    if (!HasServer())
        return false;
    StoreConnection(Port, BaudRate, Timeout);
    SetPassword();
    if (!ConnectShtrihPort())
        return false;
    if (ResultCode() != 0)
        return false;
    switch (GetStatus()) {
    case ShiftExpiredMode:
        ui::showMessage(QStringLiteral("Ошибка"),
                        QStringLiteral("Ошибка ККМ - 24-часа кончились. Снимите отчет с гашением."));
        break;
    case 5:
    case 6:
        return false;
    case DocumentOpenMode:
        Call(QStringLiteral("CancelCheck"));
        break;
    }
    return !ServerFailed();
}

bool TShtrihFR::DriverDisconnect()
{
    if (!HasServer())
        return false;
    CleanupCall(QStringLiteral("Disconnect"));
    return true;
}

int TShtrihFR::ReadStatus()
{
    SetPassword();
    return Call(QStringLiteral("GetECRStatus"));
}

int TShtrihFR::GetStatus()
{
    if (!HasServer())
        return 0;
    ReadStatus();
    return Get(QStringLiteral("ECRMode")).toInt();
}

QString TShtrihFR::GetStatusStr()
{
    if (!HasServer())
        return {};
    ReadStatus();
    return Get(QStringLiteral("ECRModeDescription")).toString();
}

int TShtrihFR::GetLastDoc()
{
    if (!HasServer())
        return 0;
    if (ReadStatus() != 0)
        return -1;
    return Get(QStringLiteral("OPenDocumentNumber")).toInt();
}

int TShtrihFR::GetLastCheck() { return GetLastDoc(); }

QString TShtrihFR::GetKKMNumber()
{
    if (!HasServer() || ReadStatus() != 0)
        return {};
    return Get(QStringLiteral("SerialNumber")).toString();
}

double TShtrihFR::GetNalInKKM()
{
    if (!HasServer())
        return 0.0;
    SetPassword();
    Set(QStringLiteral("RegisterNumber"), 241);
    if (Call(QStringLiteral("GetCashReg")) != 0)
        return -1;
    return Get(QStringLiteral("ContentsOfCashRegister")).toDouble();
}

double TShtrihFR::GetSumRegistration()
{
    if (!HasServer())
        return 0.0;
    static const int signs[4] = {1, -1, -1, 1};
    qint64 kopecks = 0;
    for (int reg = 193; reg <= 208; ++reg) {
        SetPassword();
        Set(QStringLiteral("RegisterNumber"), reg);
        if (Call(QStringLiteral("GetCashReg")) != 0)
            return -1; // a sum with a part missing would be wrong
        const double contents = Get(QStringLiteral("ContentsOfCashRegister")).toDouble();
        kopecks += signs[(reg - 193) % 4] * money::toKopecks(contents);
    }
    return double(kopecks) / 100.0;
}

bool TShtrihFR::CheckEKLZ()
{
    if (!HasServer())
        return false;
    SetPassword();
    Call(QStringLiteral("GetShortECRStatus"));
    return Get(QStringLiteral("ECRMode")).toInt() == 3;
}

bool TShtrihFR::CancelCheck() { return HasServer() && Call(QStringLiteral("CancelCheck")) == 0; }

bool TShtrihFR::MoveCash(const QString &method, double Sum)
{
    if (!HasServer())
        return false;
    SetPassword();
    Set(QStringLiteral("Summ1"), Sum);
    const int code = Call(method);
    WaitKKM();
    return code == 0;
}

bool TShtrihFR::CachIncome(double Sum) { return MoveCash(QStringLiteral("CashIncome"), Sum); }

bool TShtrihFR::CachOutcome(double Sum) { return MoveCash(QStringLiteral("CashOutcome"), Sum); }

void TShtrihFR::Beep()
{
    if (HasServer())
        Call(QStringLiteral("Beep"));
}

void TShtrihFR::FeedLines(int Count)
{
    if (!HasServer())
        return;
    Set(QStringLiteral("StringQuantity"), Count);
    SetPassword();
    Call(QStringLiteral("FeedDocument"));
}

void TShtrihFR::PrintTitle(const QString &DocName, const QString &DocNumber)
{
    if (!HasServer())
        return;
    SetPassword();
    Set(QStringLiteral("DocumentName"), DocName);
    Set(QStringLiteral("DocumentNumber"), DocNumber);
    Call(QStringLiteral("PrintDocumentTitle"));
    WaitKKM();
}

int TShtrihFR::PrintLine(const QString &Text, qint16 Align, bool Wide)
{
    if (!HasServer())
        return 0;
    int code = 0;
    for (const QString &chunk : kkm::deviceLines(Text, Wide ? 18 : 36, Align, false)) {
        SetPassword();
        Set(QStringLiteral("UseReceiptRibbon"), true);
        Set(QStringLiteral("UseJournalRibbon"), false);
        Set(QStringLiteral("StringForPrinting"), chunk);
        code = Call(Wide ? QStringLiteral("PrintWideString") : QStringLiteral("PrintString"));
    }
    return code;
}

int TShtrihFR::PrintCheck(const QString &, const QStringList &Names, const QList<double> &Prices,
                          const QList<double> &Quantities, const QList<int> &, const QStringList &Footer,
                          double Sum, double Paid, int PayType)
{
    if (!HasServer())
        return 0;
    BeginReceipt();
    if (Names.isEmpty())
        return EmptyReceiptResult; // nothing opened: an empty sale is never registered
    if (const int code = Call(QStringLiteral("OpenCheck")))
        return ReceiptFailed(code);
    for (int i = 0; i < Names.size(); ++i) {
        if (const int code = PrintLine(Names[i], 0, false))
            return CancelAfter(code);
        if (const int code = PrintLine(kkm::amountLine(Quantities.value(i), Prices.value(i)), 1, false))
            return CancelAfter(code);
    }
    SetPassword();
    Set(QStringLiteral("Quantity"), 1.0);
    Set(QStringLiteral("Price"), Sum);
    Set(QStringLiteral("Department"), 1);
    for (int t = 1; t <= 4; ++t)
        Set(QStringLiteral("Tax%1").arg(t), 0);
    Set(QStringLiteral("StringForPrinting"), QString());
    if (const int code = Call(QStringLiteral("Sale")))
        return CancelAfter(code);
    for (const QString &line : Footer)
        if (const int code = PrintLine(line, 0, false))
            return CancelAfter(code);
    SetPassword();
    for (int s = 1; s <= 4; ++s)
        Set(QStringLiteral("Summ%1").arg(s), 0.0);
    Set(summ(PayType), Paid);
    Set(QStringLiteral("DiscountOnCheck"), 0.0);
    for (int t = 1; t <= 4; ++t)
        Set(QStringLiteral("Tax%1").arg(t), 0);
    Set(QStringLiteral("StringForPrinting"), QString());
    if (FTestMode) {
        Call(QStringLiteral("CancelCheck"));
    } else if (const int code = Call(QStringLiteral("CloseCheck"))) {
        return CancelAfter(code);
    }
    kkm::devicePause(FTimeout);
    WaitKKM();
    // A closed receipt is registered: it is done whatever the status reads answer now.
    return FTestMode ? ResultCode() : 0;
}

int TShtrihFR::PrintReturnCheck(const QString &, const QStringList &Names, const QList<double> &Prices,
                                const QList<double> &Quantities, const QList<int> &Departments,
                                double Sum, int PayType)
{
    if (!HasServer())
        return 0;
    BeginReceipt();
    if (Names.isEmpty())
        return EmptyReceiptResult;
    for (int i = 0; i < Names.size(); ++i) {
        SetPassword();
        Set(QStringLiteral("Quantity"), Quantities.value(i));
        Set(QStringLiteral("Price"), Prices.value(i));
        Set(QStringLiteral("Department"), Departments.value(i));
        for (int t = 1; t <= 4; ++t)
            Set(QStringLiteral("Tax%1").arg(t), 0);
        Set(QStringLiteral("StringForPrinting"), Names[i]);
        if (Call(QStringLiteral("ReturnSale")) != 0)
            return CancelAfter(ResultCode());
    }
    SetPassword();
    Set(summ(PayType), Sum);
    Set(QStringLiteral("DiscountOnCheck"), 0.0);
    for (int t = 1; t <= 4; ++t)
        Set(QStringLiteral("Tax%1").arg(t), 0);
    Set(QStringLiteral("StringForPrinting"), QString());
    if (FTestMode)
        Call(QStringLiteral("CancelCheck"));
    else if (Call(QStringLiteral("CloseCheck")) != 0)
        return CancelAfter(ResultCode());
    WaitKKM();
    return 0;
}

void TShtrihFR::Report(const QString &method)
{
    SetPassword();
    Call(method);
    WaitKKM();
}

void TShtrihFR::XOtchet()
{
    if (!HasServer())
        return;
    Report(QStringLiteral("PrintReportWithoutCleaning"));
    CutCheck(1);
}

void TShtrihFR::ZOtchet()
{
    if (!HasServer() || FTestMode)
        return;
    Report(QStringLiteral("PrintReportWithCleaning"));
    CutCheck(1);
}

void TShtrihFR::SectionOtchet()
{
    if (HasServer())
        Report(QStringLiteral("PrintDepartmentReport"));
}

void TShtrihFR::ShowProperties()
{
    if (HasServer())
        Call(QStringLiteral("ShowProperties"));
}

void TShtrihFR::EndWork() { Beep(); }

void TShtrihFR::ReadShortStatus(int &mode, int &subMode)
{
    Call(QStringLiteral("GetShortECRStatus"));
    mode = Get(QStringLiteral("ECRMode")).toInt();
    subMode = Get(QStringLiteral("ECRAdvancedMode")).toInt();
}

bool TShtrihFR::WaitReady()
{
    DeviceWait wait;
    int mode = 0;
    int subMode = 0;
    ReadShortStatus(mode, subMode);
    while (isBusy(mode, subMode)) {
        if (!wait.step(WaitStepMs))
            return false;
        ReadShortStatus(mode, subMode);
        while (mode == 14) {
            if (!wait.step(WaitStepMs))
                return false;
            ReadShortStatus(mode, subMode);
        }
        if (subMode == 3) {
            SetPassword();
            Call(QStringLiteral("ContinuePrint"));
        }
        if (mode == 15) {
            ui::showMessage(QStringLiteral("Указание"), QStringLiteral("Вставьте подкладной документ в кассу!"));
            SetPassword();
            Set(QStringLiteral("IsClearUnfiscalInfo"), false);
            Set(QStringLiteral("InfoType"), 2);
            Call(QStringLiteral("PrintSlipDocument"));
        }
    }
    kkm::devicePause(FTimeout);
    return true;
}

void TShtrihFR::WaitKKM()
{
    if (HasServer() && !WaitReady())
        ReportWaitLimit();
}
