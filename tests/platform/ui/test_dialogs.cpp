/*
 * Tests `ui::runModal`. A `ScopedDialogFake` plays queued scripts on each dialog instead of
 * showing it, and records every dialog's object name. Without a fake the dialog really runs
 * modally.
 */
#include "platform/ui/DialogRunner.h"
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A dialog that accepts only a filled field, as entry dialogs do.
class CodeDialog : public QDialog
{
public:
    CodeDialog()
    {
        setObjectName(QStringLiteral("frmCode"));
        edtCode = new QLineEdit(this);
        edtCode->setObjectName(QStringLiteral("edtCode"));
    }
    // Refuses an empty field, so a scripted accept alone cannot close the dialog.
    void accept() override
    {
        if (edtCode->text().isEmpty())
            return;
        saved = edtCode->text();
        QDialog::accept();
    }
    QLineEdit *edtCode;
    QString saved;
};

TEST(DialogFake, RecordsDialogsAndPlaysTheirScripts)
{
    ui::ScopedDialogFake fake;
    fake.accept([](QDialog &dialog) { dialog.findChild<QLineEdit *>("edtCode")->setText("4607"); });
    fake.reject();
    // The fill step ends the dialog itself with code 7, and `runModal` returns that code as it is.
    fake.script({[](QDialog &dialog) { dialog.done(7); }, std::nullopt});

    CodeDialog filled;
    EXPECT_EQ(ui::runModal(filled), QDialog::Accepted);
    EXPECT_EQ(filled.saved, QStringLiteral("4607"));

    CodeDialog cancelled;
    EXPECT_EQ(ui::runModal(cancelled), QDialog::Rejected);

    CodeDialog closedByFill;
    EXPECT_EQ(ui::runModal(closedByFill), 7);

    CodeDialog unscripted;
    // The script queue is used up, so this dialog is answered `Rejected`.
    EXPECT_EQ(ui::runModal(unscripted), QDialog::Rejected);

    // Every `runModal` call is recorded, scripted or not, by the dialog's object name.
    EXPECT_EQ(fake.dialogs, QStringList(4, QStringLiteral("frmCode")));
}

TEST(DialogFake, AcceptThatTheDialogRefusesAnswersRejected)
{
    ui::ScopedDialogFake fake;
    fake.accept();
    CodeDialog empty;
    // The fake's accept is refused by the dialog's own `accept`, so the dialog stays open and the
    // fake answers `Rejected`.
    EXPECT_EQ(ui::runModal(empty), QDialog::Rejected);
    EXPECT_TRUE(empty.saved.isEmpty());
}

TEST(ModalDialogRunner, RunsTheDialogModally)
{
    CodeDialog dialog;
    // The zero timer fires only once `runModal`'s modal loop is running, which is why the dialog
    // is already the active modal widget.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        dialog.edtCode->setText("1");
        dialog.accept();
    });
    EXPECT_EQ(ui::runModal(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.saved, QStringLiteral("1"));
}

}
