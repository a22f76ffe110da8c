#pragma once
#include "platform/report/Dataset.h"
#include "platform/report/Report.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <QString>
#include <memory>

namespace reporttest {

// Text of a PDF as pdftotext gives it (layout kept).
QString pdfText(const QString &pdfPath);
QString fixture(const QString &name);
// Receipt lines "Товары в чеке": three goods, total 146,55.
std::shared_ptr<report::MemoryDataset> receiptLines();
// Price-tag rows "Товары для печати".
std::shared_ptr<report::MemoryDataset> priceTags(int count);
// The variables of the itemised receipt plus a secret DBPassword = "s3cretPW".
void offerReceiptVariables(report::Report &report);
// Text of one zip entry, or empty.
QByteArray zipEntry(const QString &zipPath, const QString &entry);

// The all-objects template loaded with the receipt lines and variables.
struct ReceiptReportTest : ::testing::Test
{
    QTemporaryDir dir;
    report::Report report;
    void SetUp() override;
    // Exports into the test folder; the path written.
    QString exported(report::ExportFormat format, const QString &name);
};

} // namespace reporttest
