#pragma once
#include "data/invoice/ImportPolicy.h"
#include "data/invoice/InvoiceImporter.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace invoicetest {

// What a run told its progress sink.
class RecordingProgress final : public invoice::ImportProgress
{
public:
    void loading(const QString &text) override { loadings << text; }
    void loaded(const QString &text) override { loadeds << text; }
    void failed(const QList<invoice::ImportFailure> &failures) override { failureReports << failures; }

    QStringList loadings;
    QStringList loadeds;
    QList<QList<invoice::ImportFailure>> failureReports;
};

// An import folder and a copy of the program's database for the importer.
class ImportFixture : public ::testing::Test
{
protected:
    // Copies fixtures from tests/fixtures/invoices into the import folder.
    void copyFixtures(const QStringList &names);
    void writeFile(const QString &name, const QByteArray &bytes);
    QStringList folderFiles() const;
    invoice::RunResult runDesk(const QString &pointCode = QStringLiteral("101"), const QDate &closed = QDate(2001, 1, 1));

    dbtest::TestDatabase db = schematest::templateCopy();
    QTemporaryDir folder;
    RecordingProgress progress;
    int recounts = 0;
    invoice::InvoiceImporter importer{db.attachment(), progress, [this] { ++recounts; }};
};

// An invoice file in Windows-1251 with the given header and line elements.
QByteArray invoiceFile(const QString &pointId, const QString &header, const QStringList &lines);

}
