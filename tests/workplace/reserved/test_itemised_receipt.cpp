// The itemised receipt of the open receipt, rendered to PDF and read back.
#include "tests/workplace/receipt/ReceiptFixture.h"
#include "data/receipt/ItemisedReceipt.h"
#include "tests/common/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace receipttest;

namespace {

// Runs `pdftotext` in layout mode to stdout and waits up to 30 seconds. If the tool cannot start
// or produces nothing, the result is an empty string and the content checks fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ItemisedReceipt : public ReceiptScreen
{
protected:
    // Points the screen at the workplace fixture template with preview on, and sets the
    // organisation fields the template prints. Stock is priced 12.5 and 100.1, 10 units each.
    void SetUp() override
    {
        ReceiptScreen::SetUp();
        settings.dirForms = testenv::fixture(QStringLiteral("workplace"));
        settings.formTorgCheck = QStringLiteral("itemised_receipt.fr3");
        settings.previewTovCheck = true;
        settings.nameOrg = QStringLiteral("Аптека Здоровье");
        settings.pointAddress = QStringLiteral("ул. Лесная, 5");
        settings.phoneOrg = QStringLiteral("22-33-44");
        settings.inn = QStringLiteral("7701234567");
        addStock({1001, "Анальгин", 12.5, 10});
        addStock({1002, "Но-шпа", 100.1, 10});
    }
    // Clicks print and exports the report as that click built it, so the text reflects the receipt
    // at the moment of the call.
    QString printed()
    {
        check->btnPrintCheck->click();
        const QString pdf = QDir(db.folder()).filePath(QStringLiteral("receipt.pdf"));
        EXPECT_TRUE(check->frxCheck->exportTo(report::ExportFormat::Pdf, pdf)) << check->frxCheck->lastError().toStdString();
        return pdfText(pdf);
    }
};

TEST_F(ItemisedReceipt, PrintsTheLinesSumsAndVariables)
{
    check->AddStockLine(1001, 2);
    check->AddStockLine(1002, 1);
    check->edtNal->setText(QStringLiteral("200"));
    const QString text = printed();
    // Preview is on, so the one recorded dialog is the preview.
    EXPECT_EQ(dialogs.dialogs.size(), 1); // the preview
    for (const QString &part : {QStringLiteral("Аптека Здоровье, ИНН 7701234567"), QStringLiteral("ул. Лесная, 5, тел. 22-33-44"),
                                QStringLiteral("Товарный чек № %1").arg(check->Tag), QStringLiteral("Анальгин"), QStringLiteral("Но-шпа"),
                                QStringLiteral("25,00"), QStringLiteral("100,10"), QStringLiteral("Итого: 125,10"),
                                QStringLiteral("Наличными: 200 сдача: 74,90"), QStringLiteral("Скидка 0.00 %"), QStringLiteral("Фармацевт: Иванова")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
}

TEST_F(ItemisedReceipt, PrintsTheReceiptAsItStandsNow)
{
    check->AddStockLine(1001, 1);
    // Each `printed()` call rebuilds the report, so the second one includes the line added in
    // between.
    EXPECT_FALSE(printed().contains(QStringLiteral("Но-шпа")));
    check->AddStockLine(1002, 1);
    EXPECT_TRUE(printed().contains(QStringLiteral("Но-шпа")));
}

TEST_F(ItemisedReceipt, MissingTemplateGivesAnEmptyReport)
{
    settings.formTorgCheck = QStringLiteral("missing.fr3");
    check->AddStockLine(1001, 1);
    // `printed()` clicks once more; with the template missing the export still succeeds but holds
    // no lines.
    check->btnPrintCheck->click();
    EXPECT_FALSE(printed().contains(QStringLiteral("Анальгин")));
}

// A template that is there but broken is refused with its file; neither the
// preview nor the printer gets an empty receipt.
TEST_F(ItemisedReceipt, BrokenTemplateIsRefusedAndNothingIsPrinted)
{
    settings.dirForms = testenv::fixture(QStringLiteral("reports"));
    settings.formTorgCheck = QStringLiteral("broken.fr3");
    check->AddStockLine(1001, 1);
    // Both paths must refuse with a single error that names the file, and open no dialog.
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        settings.previewTovCheck = preview;
        messages.shown.clear();
        dialogs.dialogs.clear();
        check->btnPrintCheck->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.first().caption, QStringLiteral("Ошибка"));
        EXPECT_TRUE(messages.shown.first().text.startsWith(QStringLiteral("Товарный чек не напечатан. Ошибка в файле отчета ")
                                                           + QDir(settings.dirForms).filePath(QStringLiteral("broken.fr3"))))
            << messages.shown.first().text.toStdString();
        EXPECT_TRUE(dialogs.dialogs.isEmpty()) << dialogs.dialogs.join(',').toStdString();
    }
}

TEST(ItemisedReceiptVariables, AnswersItsNamesOnly)
{
    // Only the two fields the lookup reads are set.
    ItemisedReceiptValues values;
    values.discountPercent = 7.5;
    values.checkId = 42;
    QVariant value;
    ASSERT_TRUE(itemisedReceiptVariable(values, QStringLiteral("Процент скидки"), value));
    // The discount comes back with two decimals, so 7.5 reads "7.50".
    EXPECT_EQ(value.toString(), QStringLiteral("7.50"));
    ASSERT_TRUE(itemisedReceiptVariable(values, QStringLiteral("Номер товарного чека"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("42"));
    value = QStringLiteral("unset");
    // An unknown name returns false and leaves the caller's value as it was.
    EXPECT_FALSE(itemisedReceiptVariable(values, QStringLiteral("Чужая переменная"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("unset"));
}

// The designer opens at the fourth right-click in a row, each within a second.
TEST_F(ItemisedReceipt, DesignerOpensAtTheFourthRightClick)
{
    // Calls the mouse-up handler directly, with no print and no real timer involved.
    const auto rightClick = [this] { check->btnPrintCheckMouseUp(Qt::RightButton); };
    for (int i = 0; i < 3; ++i)
        rightClick();
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    rightClick();
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmDesigner")});
    // After the designer opens, the count is back at its starting value.
    EXPECT_EQ(check->TimerEditCheck->property("Tag").toInt(), 3);

    // A pause: the timer sets the count back.
    rightClick();
    rightClick();
    // Calling the timer handler stands in for a pause and resets the count. The left-button
    // mouse-up that follows adds no dialog and does not reset the count, so two more right clicks
    // complete four.
    check->TimerEditCheckTimer();
    rightClick();
    rightClick();
    check->btnPrintCheckMouseUp(Qt::LeftButton);
    EXPECT_EQ(dialogs.dialogs.size(), 1);
    rightClick();
    rightClick();
    EXPECT_EQ(dialogs.dialogs.size(), 2);
}

// The same counter driven by the mouse: right-button clicks on the button itself,
// with the real one-second timer between them.
TEST_F(ItemisedReceipt, FourRightClicksOnTheButtonOpenTheDesigner)
{
    check->show();
    check->AddStockLine(1001, 1);
    // A left click prints (the preview) and does not count.
    QTest::mouseClick(check->btnPrintCheck, Qt::LeftButton);
    ASSERT_EQ(dialogs.dialogs.size(), 1);
    EXPECT_NE(dialogs.dialogs.front(), QStringLiteral("frmDesigner"));
    EXPECT_EQ(check->TimerEditCheck->property("Tag").toInt(), 3);
    dialogs.dialogs.clear();

    const auto rightClick = [this] { QTest::mouseClick(check->btnPrintCheck, Qt::RightButton); };
    for (int i = 0; i < 3; ++i)
        rightClick();
    EXPECT_TRUE(dialogs.dialogs.isEmpty()) << "no preview either";
    rightClick();
    EXPECT_EQ(dialogs.dialogs, QStringList{QStringLiteral("frmDesigner")});

    // More than a second between clicks: the count starts again.
    rightClick();
    rightClick();
    rightClick();
    // 1.3 seconds is longer than the one-second timer, so the three clicks before it are dropped
    // and the next single click opens nothing.
    QTest::qWait(1300);
    EXPECT_EQ(check->TimerEditCheck->property("Tag").toInt(), 3);
    rightClick();
    EXPECT_EQ(dialogs.dialogs.size(), 1);
}

}
