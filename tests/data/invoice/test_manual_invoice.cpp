/*
 * Tests the manual invoice path, where Windows-1251 text is parsed by parseManualInvoice into
 * goods lines and storeManualInvoice writes those lines as one receipt document. The fixture's
 * store helper chains both calls with a fixed document number and supplier name against a fresh
 * copy of the template schema. The free tests cover parsing alone: line numbering across every
 * kind of line end, skipped header and blank lines, and errors that name the bad line. The fixture
 * tests cover negative ids for documents and new names, matching of existing names, ids that step
 * past rows already taken, and rollback of the whole file when the database refuses a line.
 */
#include "data/invoice/ManualInvoice.h"
#include "platform/sys/CodePage.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <gtest/gtest.h>

namespace {

using invoice::ManualInvoiceError;

// Encodes test text the way the files arrive, so the parser works on Windows-1251 bytes rather
// than on a QString.
QByteArray cp1251(const QString &text) { return sys::toWindows1251(text); }

class ManualInvoice : public ::testing::Test
{
protected:
    // Parsing runs first, so a parse error is thrown before anything reaches the database; the
    // result is the id of the stored document.
    int store(const QString &text)
    {
        return invoice::storeManualInvoice(db.attachment(), QStringLiteral("Н-5"), QStringLiteral("ООО Поставщик"), invoice::parseManualInvoice(cp1251(text)));
    }
    // Each test gets its own copy of the template schema, so rows inserted by one test never reach
    // another.
    dbtest::TestDatabase db = schematest::templateCopy();
};

TEST(ManualInvoiceFile, LinesWithEveryLineEndAndBlankLines)
{
    const QList<invoice::ManualLine> lines =
        invoice::parseManualInvoice(cp1251(QStringLiteral("Наименование|Кол|Цена\r\nАнальгин|10|12,50\n\r\n  \rЙод|2|3.5|лишнее\rБинт|1")));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].lineNumber, 2);
    EXPECT_EQ(lines[0].tradeName, QStringLiteral("Анальгин"));
    // The price takes a decimal comma, so "12,50" reads as 12.5.
    EXPECT_EQ(lines[0].qnt, 10);
    EXPECT_DOUBLE_EQ(lines[0].price, 12.5);
    // Йод keeps its file line number, 5, and its fourth field is ignored.
    EXPECT_EQ(lines[1].lineNumber, 5);
    EXPECT_DOUBLE_EQ(lines[1].price, 3.5);
    EXPECT_EQ(lines[2].lineNumber, 6);
    // A line with no price field reads with price 0.0 instead of failing.
    EXPECT_DOUBLE_EQ(lines[2].price, 0.0);
}

TEST(ManualInvoiceFile, ALineThatDoesNotReadNamesItsNumber)
{
    // Each case follows a header and a valid Йод line, so the bad line is always number 3. The
    // quantity must be a whole number: a decimal comma, a unit suffix and an empty field all fail,
    // and the message quotes the raw field.
    const struct
    {
        const char *line;
        const char *message;
    } cases[] = {
        {"Анальгин|2,5|10", "Строка 3: количество \"2,5\" не является целым числом"},
        {"Анальгин|2 уп|10", "Строка 3: количество \"2 уп\" не является целым числом"},
        {"Анальгин||10", "Строка 3: количество \"\" не является целым числом"},
        {"Анальгин|2|десять", "Строка 3: цена \"десять\" не является числом"},
    };
    for (const auto &c : cases) {
        try {
            invoice::parseManualInvoice(cp1251(QStringLiteral("шапка\nЙод|1|1\n") + QString::fromUtf8(c.line)));
            // Reaching this point means the bad line was accepted, which no case allows.
            ADD_FAILURE() << c.line;
        } catch (const ManualInvoiceError &error) {
            EXPECT_EQ(error.lineNumber(), 3);
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST_F(ManualInvoice, DocumentLinesAndNames)
{
    // Names an existing trade name with server id 7001 so that the lower-case "йод р-р 5%" line
    // can match it instead of creating a new name.
    db.execute("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (7001, 'Йод р-р 5%')");
    const int id = store(QStringLiteral("шапка\r\nАнальгин|10|12,50\r\n\r\n  анальгин |2|3.5\r\nйод р-р 5%|1|7\r\n"));
    // A document stored from a manual file gets a negative id.
    EXPECT_LT(id, 0);
    // NUM_DOC is the id as text, the date is today, the supplier name and number fill the DISTRIB_
    // fields, and DISTRIB_DATA_DOC stays null.
    EXPECT_EQ(db.rows(QStringLiteral("select NUM_DOC, DATA_DOC, DISTRIB_NAME, DISTRIB_NUM_DOC, DISTRIB_DATA_DOC"
                                     " from TBL_PRIHOD_DOC where ID = %1")
                          .arg(id)),
              (QList<QVariantList>{{QString::number(id), QDate::currentDate(), "ООО Поставщик", "Н-5", QVariant()}}));
    const QList<QVariantList> names = db.rows("select ID, SERVER_ID from TBL_TRADE_NAME where TRADE_NAME = 'Анальгин'");
    ASSERT_EQ(names.size(), 1);
    // Only one new name exists for both spellings. Its SERVER_ID is the negation of its ID, and
    // the lines refer to names by SERVER_ID, as the 7001 line shows.
    const int localId = -names[0][0].toInt();
    EXPECT_EQ(names[0][1].toInt(), localId);
    // Ordering by ID descending gives file order, because every line id is negative. QNT_BALANCE
    // starts equal to QNT, FASOVKA is 1 and the maker is left null.
    EXPECT_EQ(db.rows(QStringLiteral("select TRADE_NAME_ID, cast(QNT as integer), cast(QNT_BALANCE as integer),"
                                     " cast(PRICE_DISTR as double precision), FASOVKA, FABR_NAME_ID, sign(ID)"
                                     " from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = %1 order by ID desc")
                          .arg(id)),
              (QList<QVariantList>{{localId, 10, 10, 12.5, 1, QVariant(), -1}, {localId, 2, 2, 3.5, 1, QVariant(), -1}, {7001, 1, 1, 7.0, 1, QVariant(), -1}}));
}

TEST_F(ManualInvoice, IdsStepPastTakenOnesAndNeverMeetTheSurplusDocument)
{
    // Takes ids -1 and -2 and restarts the generator, so its next values collide with those rows.
    db.execute({"insert into TBL_PRIHOD_DOC (ID, NUM_DOC) values (-1, 'старый')", "insert into TBL_PRIHOD_DOC (ID, NUM_DOC) values (-2, 'старый')",
                "alter sequence GEN_TBL_PRIHOD_DOC_ID restart with 0"});
    const int first = store(QStringLiteral("шапка\nАнальгин|1|1"));
    // The store steps past the two taken ids and lands on -3.
    EXPECT_EQ(first, -3);
    const int second = store(QStringLiteral("шапка\nАнальгин|1|1"));
    EXPECT_EQ(second, -4);
    // The inventory end creates a surplus document named Оприходование, which must take -5, the
    // next free id.
    db.execute("execute procedure END_INVENTARIZATION(0, 1)");
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC where DISTRIB_NAME = 'Оприходование' and ID = -5").toInt(), 1);
    // Zero means no ID appears twice among all documents.
    EXPECT_EQ(db.scalar("select count(distinct ID) - count(*) from TBL_PRIHOD_DOC").toInt(), 0);
}

TEST_F(ManualInvoice, ADatabaseErrorUndoesTheWholeFile)
{
    // Counted first, to show that nothing of the failed file remains.
    const int before = db.scalar("select count(*) from TBL_PRIHOD_DOC").toInt();
    // TRADE_NAME holds 250 characters.
    try {
        store(QStringLiteral("шапка\nНовое имя|1|1\n") + QString(251, QLatin1Char('x')) + QStringLiteral("|1|1"));
        ADD_FAILURE();
    } catch (const ManualInvoiceError &error) {
        EXPECT_EQ(error.lineNumber(), 3);
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Строка 3: "))) << error.message().toStdString();
    }
    EXPECT_EQ(db.scalar("select count(*) from TBL_PRIHOD_DOC").toInt(), before);
    EXPECT_EQ(db.scalar("select count(*) from TBL_TRADE_NAME where TRADE_NAME = 'Новое имя'").toInt(), 0);
}

}
