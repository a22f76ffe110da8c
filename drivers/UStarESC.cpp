/*
 * Drives an ESC-command text printer over a serial port. Every control byte sequence comes from a
 * command file, loaded at construction and again when the properties dialog is accepted. PrintLine
 * splits text into chunks, prefixes each with the wide or normal mode bytes, encodes it in the
 * code page the file names and ends it with CR and LF. Receipts are refused with a warning.
 */
#include "drivers/UStarESC.h"

#include "drivers/UEscLayout.h"
#include "drivers/UFormConfigESC.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSerialPort>

namespace {

// Fall-back widths handed to esc::lineWidth for the wide and normal entries.
constexpr int defaultWideWidth = 10;
constexpr int defaultNormalWidth = 20;
constexpr char endOfJob = 30;
// The port's time-outs are 16-bit numbers.
constexpr int maxPortTimeout = 65535;

}

TStarESC::TStarESC(int Password, const QString &Name, int Reserved, bool TestMode)
    : TKPObject(Password, Name, Reserved, TestMode), FComm(std::make_unique<QSerialPort>())
{
    FName = Name;
    FTestMode = TestMode;
    FReserved = Reserved;
    LoadCommands();
}

TStarESC::~TStarESC() = default;

QString TStarESC::serialPortName(const QString &port)
{
    // COMn maps to /dev/ttyS(n-1) in any letter case: COM1 gives /dev/ttyS0 and com3 gives
    // /dev/ttyS2; COM0 does not match and ends up as /dev/COM0.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto match = com.match(port); match.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    if (port.startsWith(QLatin1Char('/')))
        return port;
    // A bare name of letters, digits, dot, dash or underscore is taken under /dev, but "." and
    // ".." are refused. Any other port gives an empty name, which DriverConnect treats as failure.
    static const QRegularExpression device(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return device.match(port).hasMatch() && port != QLatin1String(".") && port != QLatin1String("..") ? QStringLiteral("/dev/") + port : QString();
}

void TStarESC::LoadCommands()
{
    if (esc::loadCommandFile(esc::EscCommandFile(FName), FCommands) == esc::LoadResult::Unreadable)
        ui::showUnderTitle(QStringLiteral("Не удалось создать объект для работы с принтером!"), ui::Icon::Error);
}

QByteArray TStarESC::ParseByteCodes(const QString &key) const { return esc::ParseByteCodes(FCommands.value(key)); }

bool TStarESC::IsDosCodePage() const { return FCommands.value(esc::KeyCodePage) == esc::CodePageDos; }

int TStarESC::chunkWidth(bool wide) const
{
    // One column is kept free: a width of 20 gives 19-character chunks.
    return wide ? esc::lineWidth(FCommands.value(esc::KeyWideWidth), defaultWideWidth) - 1
                : esc::lineWidth(FCommands.value(esc::KeyNormalWidth), defaultNormalWidth) - 1;
}

bool TStarESC::DriverConnect(const QString &Port, int BaudRate, int Timeout)
{
    storeConnection(Port, BaudRate, Timeout);
    if (!FComm)
        return false;
    // Closing first lets a second connect reopen the port with new settings.
    FComm->close();
    const QString device = serialPortName(FPort);
    if (device.isEmpty())
        return false;
    FComm->setPortName(device);
    // A zero or negative rate leaves the port's current rate in place.
    if (FBaudRate > 0)
        FComm->setBaudRate(FBaudRate);
    FComm->setDataBits(QSerialPort::Data8);
    FComm->setParity(QSerialPort::NoParity);
    FComm->setStopBits(QSerialPort::OneStop);
    FComm->setFlowControl(QSerialPort::NoFlowControl);
    if (!FComm->open(QIODevice::ReadWrite))
        return false;
    // The init sequence is sent once the port is open.
    send(ParseByteCodes(esc::KeyInit));
    return true;
}

bool TStarESC::DriverDisconnect()
{
    if (FComm)
        FComm->close();
    return true;
}

int TStarESC::ErrorCode() { return -1; }

void TStarESC::send(const QByteArray &bytes)
{
    if (!FComm || !FComm->isOpen() || bytes.isEmpty())
        return;
    // Port time-outs are clamped to 0..65535 ms, so a negative time-out becomes 0.
    const int timeout = qBound(0, FTimeout, maxPortTimeout);
    FComm->write(bytes);
    // Keeps waiting while bytes remain and each wait succeeds; what is still queued after a failed
    // wait is discarded so it cannot go out with the next send.
    while (FComm->bytesToWrite() > 0 && FComm->waitForBytesWritten(timeout)) {}
    if (FComm->bytesToWrite() > 0)
        FComm->clear(QSerialPort::Output);
}

int TStarESC::PrintLine(const QString &Text, qint16 Align, bool Wide)
{
    const QByteArray mode = ParseByteCodes(Wide ? esc::KeyWideText : esc::KeyNormalText);
    const QByteArray lineEnd = ParseByteCodes(esc::KeyCarriageReturn) + ParseByteCodes(esc::KeyLineFeed);
    for (const QString &chunk : esc::lineChunks(Text, chunkWidth(Wide), Align)) {
        // The code page is chosen per chunk: CP866 when the file names the DOS page, otherwise
        // Windows-1251.
        send(mode + (IsDosCodePage() ? sys::toCp866(chunk) : sys::toWindows1251(chunk)) + lineEnd);
        pause(FTimeout);
    }
    return 0;
}

void TStarESC::FeedLines(int Count)
{
    const QByteArray lineEnd = ParseByteCodes(esc::KeyCarriageReturn) + ParseByteCodes(esc::KeyLineFeed);
    for (int i = 0; i < Count; ++i)
        send(lineEnd);
}

int TStarESC::refuseReceipt()
{
    ui::showUnderTitle(QStringLiteral("Принтер ESC не печатает кассовые чеки. Чек не напечатан."), ui::Icon::Warning);
    return NotPrinted;
}

int TStarESC::PrintCheck(const QString &, const QStringList &, const QList<double> &, const QList<double> &, const QList<int> &, const QStringList &, double,
                         double, int)
{
    return refuseReceipt();
}

int TStarESC::PrintReturnCheck(const QString &, const QStringList &, const QList<double> &, const QList<double> &, const QList<int> &, double, int)
{
    return refuseReceipt();
}

// The count is ignored: each call sends the cut sequence once.
void TStarESC::CutCheck(int) { send(ParseByteCodes(esc::KeyCut)); }

void TStarESC::EndWork() { send(QByteArray(1, endOfJob)); }

void TStarESC::ShowProperties()
{
    TfrmConfigESC dialog;
    dialog.lblNamePrinter->setText(FName);
    dialog.FormShow();
    // Commands are reloaded only when the dialog is accepted.
    if (ui::runModal(dialog) == QDialog::Accepted)
        LoadCommands();
}
