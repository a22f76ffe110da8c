/*
 * Checks the users editor against a fresh copy of the schema template database, opened once per
 * test in SetUp. Edits go either through the editor's Qt model or through its own methods
 * (setPassword, addUser, deleteUser). The test then commits the shared config transaction with
 * commitRetaining and reads TBL_USERS directly, so it sees the stored hash that the model hides.
 * Every message the editor shows is caught by the message fake and compared with the editor's
 * static text functions.
 */
#include "workplace/config/UsersEditor.h"

#include "data/db/PasswordHash.h"
#include "platform/db/Transaction.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <gtest/gtest.h>

namespace {

// The seeded users: "Администратор" (password 1, may change settings) and
// "Кассир" (password 2); ordered by name.
class UsersEditor : public ::testing::Test
{
protected:
    void SetUp() override { editor.open(); }

    int rowOf(const QString &name) { return editor.dataset().find("NAME_USER", name); }
    QString storedPassword(const QString &name)
    {
        // Reads the column straight from the table, not through the model that blanks it. The name
        // is pasted into the SQL literal, and only the two seeded names, which contain no quote,
        // are passed.
        return db.scalar(QStringLiteral("select PASSWORD_USER from TBL_USERS where NAME_USER = '%1'").arg(name)).toString();
    }
    QAbstractItemModel *model() { return editor.model(); }
    int passwordColumn() { return editor.dataset().fieldIndex("PASSWORD_USER"); }

    // Members are built in declaration order: the database first, then the transaction and the
    // editor that take its attachment. They are destroyed in reverse, so the editor goes before
    // the transaction and the database it uses.
    dbtest::TestDatabase db = schematest::templateCopy();
    fb::Transaction trConfig{db.attachment()};
    TUsersEditor editor{db.attachment(), trConfig};
    // The fake exists before SetUp runs, so it also records anything shown while the editor opens.
    ui::ScopedMessageFake messages;
};

TEST_F(UsersEditor, PasswordsNeverShow)
{
    ASSERT_EQ(model()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // Both the display role and the edit role come back empty, so an edit never starts from
        // the stored hash.
        EXPECT_EQ(model()->index(row, passwordColumn()).data(Qt::DisplayRole).toString(), QString());
        EXPECT_EQ(model()->index(row, passwordColumn()).data(Qt::EditRole).toString(), QString());
    }
}

TEST_F(UsersEditor, TypedPasswordIsStoredAsHash)
{
    const int cashier = rowOf("Кассир");
    // "5511" matches neither seeded password (1 or 2), so the change is accepted and no message
    // appears.
    ASSERT_TRUE(model()->setData(model()->index(cashier, passwordColumn()), "5511"));
    trConfig.commitRetaining();
    const QString stored = storedPassword("Кассир");
    EXPECT_TRUE(passwordhash::isHash(stored));
    EXPECT_TRUE(passwordhash::verify(stored, "5511"));
    EXPECT_EQ(model()->index(cashier, passwordColumn()).data().toString(), QString());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(UsersEditor, PasswordOfAnotherUserIsRefused)
{
    const QString before = storedPassword("Кассир");
    // "1" is the administrator's password, so setData returns false and exactly one
    // passwordTakenText message is shown.
    EXPECT_FALSE(model()->setData(model()->index(rowOf("Кассир"), passwordColumn()), "1"));
    ASSERT_EQ(messages.texts(), QStringList{TUsersEditor::passwordTakenText()});
    trConfig.commitRetaining();
    EXPECT_EQ(storedPassword("Кассир"), before);
    // The user's own password is not "another user's".
    EXPECT_TRUE(editor.setPassword(rowOf("Кассир"), "2"));
}

TEST_F(UsersEditor, NewUserNeedsAFreePassword)
{
    // Each refusal returns -1 and adds one message: an empty password gives noPasswordText, and
    // "2", the cashier's password, gives passwordTakenText, in that order.
    EXPECT_EQ(editor.addUser("Провизор", ""), -1);
    EXPECT_EQ(editor.addUser("Провизор", "2"), -1);
    EXPECT_EQ(messages.texts(), (QStringList{TUsersEditor::noPasswordText(), TUsersEditor::passwordTakenText()}));
    const int row = editor.addUser("Провизор", "77");
    ASSERT_GE(row, 0);
    trConfig.commitRetaining();
    EXPECT_TRUE(passwordhash::verify(storedPassword("Провизор"), "77"));
    // Two seeded users plus the one just added make 3.
    EXPECT_EQ(db.scalar("select count(*) from TBL_USERS").toInt(), 3);
    // Not shown either.
    EXPECT_EQ(model()->index(row, passwordColumn()).data().toString(), QString());
}

TEST_F(UsersEditor, LoggedInUserAndLastSettingsEditorStay)
{
    // With 2 as the logged-in user the cashier's row is refused as the current user. The
    // administrator's row is refused as the last user who may change settings.
    EXPECT_FALSE(editor.deleteUser(rowOf("Кассир"), 2));
    EXPECT_FALSE(editor.deleteUser(rowOf("Администратор"), 2));
    EXPECT_EQ(messages.texts(), (QStringList{TUsersEditor::currentUserText(), TUsersEditor::lastEditorText()}));
    // With 1 as the logged-in user the cashier is deleted, leaving the administrator as the single
    // row.
    EXPECT_TRUE(editor.deleteUser(rowOf("Кассир"), 1));
    trConfig.commitRetaining();
    EXPECT_EQ(db.scalar("select count(*) from TBL_USERS").toInt(), 1);
}

}
