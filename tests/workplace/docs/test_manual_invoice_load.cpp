/*
 * Runs desk::loadManualInvoice against a copy of the schema database, with fake message and dialog
 * services primed before each call. The loader asks, in this order, for the invoice number, then
 * the supplier, then a file, and the fakes answer in that order. Files are written into a
 * temporary folder, and each test counts rows before and after to see what was written. A good
 * file becomes one document, a file with one bad line writes nothing, and a cancel at any step
 * writes nothing.
 */
#include "platform/sys/CodePage.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/docs/ManualInvoiceLoad.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own database copy, temporary folder and fakes, so counts taken inside one
// test are not disturbed by another.
class ManualInvoiceLoad : public ::testing::Test
{
protected:
    QString writeFile(const QString &name, const QString &text)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The text is stored in Windows-1251, so the Cyrillic names reach the file in that code
        // page rather than as UTF-8.
        file.write(sys::toWindows1251(text));
        return path;
    }
    // Queues the two text answers and then the file dialog's acceptance. The dialog callback also
    // checks the picker's title and default suffix before it selects `path`.
    void answer(const QString &number, const QString &supplier, const QString &path)
    {
        messages.answerText(number);
        messages.answerText(supplier);
        dialogs.accept([path](QDialog &dialog) {
            auto &picker = static_cast<QFileDialog &>(dialog);
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("Выберите файл с накладной"));
            EXPECT_EQ(picker.defaultSuffix(), QStringLiteral("csv"));
            picker.selectFile(path);
        });
    }

    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    dbtest::TestDatabase db = schematest::templateCopy();
    QTemporaryDir folder;
};

TEST_F(ManualInvoiceLoad, GoodFileBecomesADocumentThenABadOneIsRefusedWhole)
{
    // Header row, a line with a decimal comma, a blank line and a line with a decimal point: the
    // two expected lines mean the blank line is skipped and both separators are read.
    const QString good = writeFile("good.csv", "Наименование|Кол-во|Цена\r\nАнальгин|10|12,50\r\n\r\nЙод|3|7.25\r\n");
    answer("Н-17", "ООО Поставщик", good);
    const std::optional<int> id = desk::loadManualInvoice(db.attachment(), nullptr);
    ASSERT_TRUE(id.has_value()) << messages.texts().join("|").toStdString();
    // A manually loaded document gets a negative id.
    EXPECT_LT(*id, 0);
    EXPECT_EQ(dialogs.dialogs, QStringList{"LoadNaklad"});
    EXPECT_EQ(messages.textQuestions,
              (QList<ui::RecordingMessageService::TextQuestion>{{"Введите номер накладной", "Номер накладной", ""}, {"Введите поставщика", "Поставщик", ""}}));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = %1").arg(*id)).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("select DISTRIB_NUM_DOC from TBL_PRIHOD_DOC where ID = %1").arg(*id)).toString(), "Н-17");

    const int documents = db.scalar("select count(*) from TBL_PRIHOD_DOC").toInt();
    // Row 3, counting the header as row 1, has the quantity "2 шт". The whole invoice is refused:
    // no document, and not even the valid "Бинт" line leaves a trade name behind.
    const QString bad = writeFile("bad.csv", "шапка\nБинт|1|5\nВата|2 шт|3\n");
    answer("Н-18", "ООО Поставщик", bad);
    EXPECT_EQ(desk::loadManualInvoice(db.attachment(), nullptr), std::nullopt);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().caption, "Ошибка");
    EXPECT_EQ(messages.shown.last().text, "Накладная не загружена. Строка 3: количество \"2 шт\" не является целым числом");
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC").toInt(), documents);
    EXPECT_EQ(db.scalar("select count(*) from TBL_TRADE_NAME where TRADE_NAME = 'Бинт'").toInt(), 0);

    // A stock-count surplus made afterwards takes the next id down.
    db.execute("execute procedure END_INVENTARIZATION(0, 1)");
    EXPECT_EQ(db.scalar("select max(ID) from TBL_PRIHOD_DOC where DISTRIB_NAME = 'Оприходование'").toInt(), *id - 1);
}

// Three stops: the number prompt cancelled, an empty supplier, and the file dialog rejected. Only
// the last call gets as far as the dialog, so exactly one dialog is recorded.
TEST_F(ManualInvoiceLoad, CancelOrEmptyAnswerEndsWithoutWriting)
{
    const int documents = db.scalar("select count(*) from TBL_PRIHOD_DOC").toInt();
    messages.answerText(std::nullopt);
    EXPECT_EQ(desk::loadManualInvoice(db.attachment(), nullptr), std::nullopt);
    messages.answerText(QString("Н-1"));
    messages.answerText(QString());
    EXPECT_EQ(desk::loadManualInvoice(db.attachment(), nullptr), std::nullopt);
    messages.answerText(QString("Н-1"));
    messages.answerText(QString("Поставщик"));
    dialogs.reject();
    EXPECT_EQ(desk::loadManualInvoice(db.attachment(), nullptr), std::nullopt);
    EXPECT_EQ(dialogs.dialogs, QStringList{"LoadNaklad"});
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC").toInt(), documents);
}

}
