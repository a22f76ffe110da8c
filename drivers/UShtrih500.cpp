/*
 * Drives a non-fiscal printer through an automation server, passing text lines, feeds and beeps as
 * property sets and method calls. Every receipt request is refused with a warning instead. Each
 * device method first checks that the server exists and otherwise returns without calling it.
 */
#include "drivers/UShtrih500.h"
#include "drivers/UVendorLines.h"
#include "platform/ui/MessageService.h"

TShtrih500::TShtrih500(int Password, const QString &Name, int Reserved, bool TestMode)
    : TVendorDriver(Password, Name, Reserved, TestMode, QStringLiteral("ResultCodeDescription"))
{
    createServer(QStringLiteral("AddIn.S500Drv"), QStringLiteral("Не удалось создать объект для работы с принтером!"));
}

bool TShtrih500::DriverConnect(const QString &Port, int BaudRate, int Timeout)
{
    if (!hasServer())
        return false;
    storeConnection(Port, BaudRate, Timeout);
    // A failed port connect stops here; otherwise the device's own result code decides.
    if (!connectShtrihPort())
        return false;
    return ResultCode() == 0;
}

bool TShtrih500::DriverDisconnect()
{
    if (!hasServer())
        return false;
    cleanupCall(QStringLiteral("Disconnect"));
    return true;
}

int TShtrih500::PrintLine(const QString &Text, qint16 Align, bool Wide)
{
    if (!hasServer())
        return 0;
    // Text is split into chunks of 16 characters for wide print or 26 for normal, and each chunk
    // is sent as its own call.
    for (const QString &chunk : kkm::deviceLines(Text, Wide ? 16 : 26, Align, true)) {
        set(QStringLiteral("StringForPrinting"), chunk);
        call(Wide ? QStringLiteral("PrintWideString") : QStringLiteral("PrintString"));
    }
    // Only the error state after the last chunk is reported.
    return ErrorCode();
}

void TShtrih500::FeedLines(int Count)
{
    if (!hasServer())
        return;
    set(QStringLiteral("StringQuantity"), Count);
    call(QStringLiteral("FeedDocument"));
}

void TShtrih500::Beep()
{
    if (hasServer())
        call(QStringLiteral("Beep"));
}

void TShtrih500::EndWork()
{
    FeedLines(7);
    for (int i = 0; i < 4; ++i)
        Beep();
}

void TShtrih500::ShowProperties()
{
    if (hasServer())
        call(QStringLiteral("ShowProperties"));
}

int TShtrih500::refuseReceipt()
{
    ui::showUnderTitle(QStringLiteral("Принтер Штрих-500 не печатает кассовые чеки. Чек не напечатан."), ui::Icon::Warning);
    // Nothing is sent to the device; the caller gets NotPrinted so the sale is not taken as
    // printed.
    return NotPrinted;
}

int TShtrih500::PrintCheck(const QString &, const QStringList &, const QList<double> &, const QList<double> &, const QList<int> &, const QStringList &, double,
                           double, int)
{
    return refuseReceipt();
}

int TShtrih500::PrintReturnCheck(const QString &, const QStringList &, const QList<double> &, const QList<double> &, const QList<int> &, double, int)
{
    return refuseReceipt();
}
