#include "drivers/UShtrih500.h"
#include "drivers/UVendorLines.h"
#include "platform/ui/MessageService.h"

TShtrih500::TShtrih500(int Password, const QString &Name, int Reserved, bool TestMode)
    : TVendorDriver(Password, Name, Reserved, TestMode, QStringLiteral("ResultCodeDescription"))
{
    CreateServer(QStringLiteral("AddIn.S500Drv"), QStringLiteral("Не удалось создать объект для работы с принтером!"));
}

bool TShtrih500::DriverConnect(const QString &Port, int BaudRate, int Timeout)
{
    if (!HasServer())
        return false;
    StoreConnection(Port, BaudRate, Timeout);
    if (!ConnectShtrihPort())
        return false;
    return ResultCode() == 0;
}

bool TShtrih500::DriverDisconnect()
{
    if (!HasServer())
        return false;
    CleanupCall(QStringLiteral("Disconnect"));
    return true;
}

int TShtrih500::PrintLine(const QString &Text, qint16 Align, bool Wide)
{
    if (!HasServer())
        return 0;
    for (const QString &chunk : kkm::deviceLines(Text, Wide ? 16 : 26, Align, true)) {
        Set(QStringLiteral("StringForPrinting"), chunk);
        Call(Wide ? QStringLiteral("PrintWideString") : QStringLiteral("PrintString"));
    }
    return ErrorCode();
}

void TShtrih500::FeedLines(int Count)
{
    if (!HasServer())
        return;
    Set(QStringLiteral("StringQuantity"), Count);
    Call(QStringLiteral("FeedDocument"));
}

void TShtrih500::Beep()
{
    if (HasServer())
        Call(QStringLiteral("Beep"));
}

void TShtrih500::EndWork()
{
    FeedLines(7);
    for (int i = 0; i < 4; ++i)
        Beep();
}

void TShtrih500::ShowProperties()
{
    if (HasServer())
        Call(QStringLiteral("ShowProperties"));
}

int TShtrih500::RefuseReceipt()
{
    ui::showUnderTitle(QStringLiteral("Принтер Штрих-500 не печатает кассовые чеки. Чек не напечатан."),
                       ui::Icon::Warning);
    return NotPrinted;
}

int TShtrih500::PrintCheck(const QString &, const QStringList &, const QList<double> &, const QList<double> &,
                           const QList<int> &, const QStringList &, double, double, int)
{
    return RefuseReceipt();
}

int TShtrih500::PrintReturnCheck(const QString &, const QStringList &, const QList<double> &,
                                 const QList<double> &, const QList<int> &, double, int)
{
    return RefuseReceipt();
}
