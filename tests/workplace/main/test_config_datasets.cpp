/*
 * Tests the settings tab through the real main window: its datasets opening at login and closing
 * at logout, hot keys captured in a dialog, the view-only right and the backup button.
 * selectAction finds an action's row in the hot-keys dataset and makes the matching grid row
 * current, so the edit button acts on it. storedKey reads the key on a transaction of its own, so
 * an edit still held in the settings form's transaction is not seen there until btnSave commits
 * it.
 */
#include "tests/workplace/main/DeskStart.h"

#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"
#include "workplace/hotkeys/USelectHotKeys.h"
#include "workplace/config/UsersEditor.h"
#include "workplace/hotkeys/HotKeyEdit.h"

#include "data/db/UData.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {

using R = Right;

class SettingsTab : public DeskStart
{
protected:
    // Row of an action in the hot-keys grid, made current.
    int selectAction(const QString &action)
    {
        // find gives the dataset's row; the grid may show rows in another order, so rowOfSourceRow
        // maps it to the grid's row.
        const int row = frmConfig->SQLHotKeys()->find("NAME_ACTION", action);
        frmConfig->DBGridEh3->setCurrentRow(frmConfig->DBGridEh3->gridModel()->rowOfSourceRow(row));
        return row;
    }
    // Stored key of an action, as another connection sees it.
    QString storedKey(const QString &action)
    {
        fb::Transaction reader(mdData->DB);
        // coalesce keeps a missing name from making the whole result null; for code 123 and name
        // F12 the result is "123 F12".
        fb::Statement select(mdData->DB, reader, "select CODE_KEY || ' ' || coalesce(NAME_KEY, '') from TBL_SHORT_KEYS where NAME_ACTION = :A");
        select.setParam("A", action);
        return select.executeScalar().toString();
    }
};

TEST_F(SettingsTab, DatasetsOpenAtLoginAndCloseAtLogout)
{
    start();
    EXPECT_FALSE(frmConfig->datasetsOpen());
    login("1");
    ASSERT_TRUE(frmConfig->datasetsOpen());
    // No user was added, so both rows come from the template.
    EXPECT_EQ(frmConfig->DBGridEh1->rowCount(), 2);
    EXPECT_EQ(frmConfig->DBGridEh1->column(2).title, QStringLiteral("Платежи|ККМ"));
    EXPECT_EQ(frmConfig->DBGridEh1->column(15).title, QStringLiteral("Права|Накладная|Изменять"));
    EXPECT_EQ(frmConfig->DBGridEh2->column(12).title, QStringLiteral("Временная скидка|Дни|Вск."));
    EXPECT_GT(frmConfig->DBGridEh3->rowCount(), 10);
    ASSERT_TRUE(frmConfig->SQLUsersPays()->isOpen());
    EXPECT_EQ(frmConfig->SQLUsersPays()->rowCount(), 4);
    // Making tab 0 current stands for the logout here: the grids' datasets and SQLUsersPays are
    // all closed again.
    window->sPageControl1->setCurrentIndex(0);
    EXPECT_FALSE(frmConfig->datasetsOpen());
    EXPECT_FALSE(frmConfig->SQLUsersPays()->isOpen());
}

TEST_F(SettingsTab, CapturedKeyIsStoredOnSave)
{
    start();
    login("1");
    selectAction("Провести чек");
    // The next dialog shows the current key, F12, and is accepted after Shift+F11 is pressed in
    // it.
    dialogs.accept([](QDialog &dialog) {
        auto *field = dialog.findChild<THotKeyEdit *>("HotKey1");
        EXPECT_EQ(field->text(), QStringLiteral("F12"));
        QTest::keyClick(field, Qt::Key_F11, Qt::ShiftModifier);
    });
    frmConfig->DBGridEh3Columns1EditButtons0Click();
    EXPECT_EQ(dialogs.dialogs, QStringList{"frmSelectHotKeys"});
    const int row = frmConfig->SQLHotKeys()->find("NAME_ACTION", "Провести чек");
    EXPECT_EQ(frmConfig->SQLHotKeys()->value(row, "NAME_KEY").toString(), QStringLiteral("F11"));
    // The dataset already holds F11, but the stored row keeps F12 until the save.
    EXPECT_EQ(storedKey("Провести чек"), QStringLiteral("123 F12")) << "kept in TrConfig until saved";
    frmConfig->btnSave->click();
    EXPECT_EQ(storedKey("Провести чек"), QStringLiteral("122 F11"));
}

TEST_F(SettingsTab, TooLongKeyTextKeepsThePreviousKey)
{
    start();
    login("1");
    selectAction("Провести чек");
    // Ctrl+Alt+F12 gives a key text too long to store: one message is shown and CODE_KEY stays
    // 123.
    dialogs.accept([](QDialog &dialog) { QTest::keyClick(dialog.findChild<THotKeyEdit *>("HotKey1"), Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier); });
    frmConfig->DBGridEh3Columns1EditButtons0Click();
    ASSERT_EQ(messages.shown.size(), 1);
    const int row = frmConfig->SQLHotKeys()->find("NAME_ACTION", "Провести чек");
    EXPECT_EQ(frmConfig->SQLHotKeys()->value(row, "CODE_KEY").toInt(), 123);
}

TEST_F(SettingsTab, WithoutEditRightNothingCanBeChanged)
{
    // This user has only the view right, not the edit right.
    addUser(10, "Заведующая", "4711", rightsOf({R::EN_CONFIG_VIEW}));
    start();
    login("4711");
    ASSERT_TRUE(frmConfig->datasetsOpen());
    EXPECT_FALSE(frmConfig->btnSave->isEnabled());
    EXPECT_FALSE(frmConfig->btnAddUser->isEnabled());
    EXPECT_TRUE(frmConfig->DBGridEh1->column(0).readOnly);
    selectAction("Провести чек");
    frmConfig->DBGridEh3Columns1EditButtons0Click();
    // No dialog opens without the edit right, yet the backup button stays enabled.
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    EXPECT_TRUE(frmConfig->btnBackupNow->isEnabled());
}

TEST_F(SettingsTab, BackupButtonWritesABackupBesideTheDatabase)
{
    start();
    login("1");
    frmConfig->btnBackupNow->click();
    // Exactly one "backup*.fbk" file is expected in the program folder.
    const QStringList backups = QDir(folder.path()).entryList({"backup*.fbk"}, QDir::Files);
    EXPECT_EQ(backups.size(), 1) << messages.texts().join("\n").toStdString();
}

}
