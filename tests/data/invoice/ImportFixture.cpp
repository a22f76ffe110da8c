/*
 * Helpers for the invoice import tests: they fill the fixture's temporary import folder, list it,
 * run the importer with the desk policy, and build invoice files in Windows-1251.
 */
#include "tests/data/invoice/ImportFixture.h"
#include "platform/sys/CodePage.h"
#include "tests/common/TestEnv.h"

#include <QDir>
#include <QFile>

namespace invoicetest {

void ImportFixture::copyFixtures(const QStringList &names)
{
    // QFile::copy does not overwrite an existing file, so copying the same name twice fails the
    // assertion.
    for (const QString &name : names)
        ASSERT_TRUE(QFile::copy(testenv::fixture(QStringLiteral("invoices/") + name), folder.filePath(name))) << name.toStdString();
}

void ImportFixture::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Lists only files, sorted by name.
QStringList ImportFixture::folderFiles() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

invoice::RunResult ImportFixture::runDesk(const QString &pointCode, const QDate &closed)
{
    // Runs the importer over the whole folder with the desk policy for the given point code and
    // closing date.
    return importer.run(folder.path(), invoice::ImportPolicy::desk(pointCode, closed));
}

QByteArray invoiceFile(const QString &pointId, const QString &header, const QStringList &lines)
{
    // pointId and header go in unescaped in a single arg call, so header may hold markup. The
    // declared encoding matches the bytes toWindows1251 produces.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Накладная PointID=\"%1\">"
                                  "<Заголовок>%2</Заголовок><Строки>")
                       .arg(pointId, header);
    for (const QString &line : lines)
        text += QStringLiteral("<Строка>") + line + QStringLiteral("</Строка>");
    text += QStringLiteral("</Строки></Накладная>\r\n");
    return sys::toWindows1251(text);
}

}
