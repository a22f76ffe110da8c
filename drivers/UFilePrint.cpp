/*
 * Writes sale receipts and X and Z reports as files in a folder. Each printer copies the shared
 * folder setting when it is constructed, and prepareFolder checks that folder before each write.
 * The prn helpers build the lines and names, and the kkm helpers encode them as Windows-1251 and
 * write them atomically. Failures are shown as messages, and receipts then answer NotPrinted.
 */
#include "drivers/UFilePrint.h"

#include "drivers/UDiskRegisterNumber.h"
#include "drivers/UDriverFiles.h"
#include "drivers/UPrnReceiptFile.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageService.h"

#include <QDir>

namespace {

QString &configuredFolder()
{
    // One value shared by all printers; since the constructor copies it, a change reaches only
    // printers constructed afterwards.
    static QString folder;
    return folder;
}

QString defaultFolder() { return sys::programFile(QStringLiteral("prn")); }

// Keeps every folder ending in "/", so file names are simply appended to it.
QString withSeparator(const QString &folder) { return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'); }

void reportFileError(const QString &path, const QString &reason)
{
    ui::showUnderTitle(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, reason), ui::Icon::Error);
}

}

void TFilePrint::setOutputFolder(const QString &folder) { configuredFolder() = folder; }

QString TFilePrint::outputFolder() { return withSeparator(configuredFolder().isEmpty() ? defaultFolder() : configuredFolder()); }

TFilePrint::TFilePrint(int Password, const QString &Name, int Reserved, bool TestMode) : TKPObject(Password, Name, Reserved, TestMode), FFolder(outputFolder())
{
    FName = QStringLiteral("FilePrinter");
}

// Nothing is opened, so connecting and disconnecting always succeed.
bool TFilePrint::DriverConnect(const QString &, int, int) { return true; }
bool TFilePrint::DriverDisconnect() { return true; }
QString TFilePrint::GetKKMNumber() { return kkm::diskRegisterNumber(); }

// The default folder is made on first use; a configured one must exist (an
// unmounted share must not turn into a local folder).
bool TFilePrint::prepareFolder()
{
    if (QDir(FFolder).exists())
        return true;
    // Both sides carry the separator here; only the default folder is created.
    if (withSeparator(defaultFolder()) == FFolder && QDir().mkpath(FFolder))
        return true;
    reportFileError(FFolder, QStringLiteral("папка недоступна"));
    return false;
}

int TFilePrint::PrintCheck(const QString &, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, const QList<int> &,
                           const QStringList &Footer, double, double, int)
{
    if (!prepareFolder())
        return NotPrinted;
    const QDateTime now = ui::clock().now();
    const QStringList lines = prn::receiptLines({OrgName, INN, PointAddress, CheckNumber}, Names, Prices, Quantities, Footer, now);
    const QString baseName = prn::receiptBaseName(now);
    QString error;
    // An existing receipt is never overwritten; a taken name gets "_1", "_2" and so on, though the
    // error message shows the plain name.
    if (kkm::writeNewFileAtomically(FFolder, baseName, QStringLiteral(".prn"), kkm::windows1251Lines(lines), &error).isEmpty()) {
        reportFileError(FFolder + baseName + QStringLiteral(".prn"), error);
        return NotPrinted;
    }
    return 0;
}

int TFilePrint::PrintReturnCheck(const QString &, const QStringList &, const QList<double> &, const QList<double> &, const QList<int> &, double, int)
{
    ui::showUnderTitle(QStringLiteral("Файловая печать не печатает чеки возврата. Возврат не выполнен."), ui::Icon::Warning);
    return NotPrinted;
}

void TFilePrint::writeReport(char kind)
{
    if (!prepareFolder())
        return;
    const QDateTime now = ui::clock().now();
    // The name depends only on kind and date, so a second report of a kind on the same date
    // replaces the first.
    const QString path = FFolder + prn::reportFileName(kind, now.date());
    QString error;
    if (!kkm::replaceFileAtomically(path, kkm::windows1251Lines(prn::reportLines(kind, now)), &error))
        reportFileError(path, error);
}

void TFilePrint::XOtchet() { writeReport('X'); }
void TFilePrint::ZOtchet() { writeReport('Z'); }

// Does nothing while FTimeout is 0 or less.
void TFilePrint::WaitKKM() { pause(FTimeout); }
