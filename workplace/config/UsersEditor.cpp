/*
 * Builds the SQL of the users dataset from kUserRightColumns and shows it to the grid through two
 * layers: the dataset's model, then a proxy that blanks the password column and sends typed
 * passwords to setPassword. addUser, setPassword and deleteUser check their rules first and show a
 * warning when one fails. Only then do they change the dataset, inside write, which turns an
 * exception into an error message and a false answer. The next user ID is read from a generator in
 * the same transaction as the dataset.
 */
#include "workplace/config/UsersEditor.h"

#include "data/db/PasswordHash.h"
#include "data/db/UserPasswords.h"
#include "platform/ui/MessageService.h"

namespace {

const QString kPassword = QStringLiteral("PASSWORD_USER");
const QString kConfigEdit = QStringLiteral("EN_CONFIG_EDIT");

// Joins every right column with a prefix: empty for plain column lists, ":" for parameters, so
// columns A and B give ":A, :B".
QString rightsList(const QString &prefix)
{
    QStringList parts;
    for (const QString &column : kUserRightColumns)
        parts << prefix + column;
    return parts.join(QStringLiteral(", "));
}

// Gives the update's set clause, e.g. "A = :A, B = :B".
QString rightsAssignments()
{
    QStringList parts;
    for (const QString &column : kUserRightColumns)
        parts << column + QStringLiteral(" = :") + column;
    return parts.join(QStringLiteral(", "));
}

}

TUsersEditor::TUsersEditor(fb::Attachment &db, fb::Transaction &tr, QObject *parent)
    : QObject(parent), db_(db), tr_(tr), users_(db, tr), source_(&users_), view_(*this),
      nextId_(db, tr, QStringLiteral("select gen_id(GEN_TBL_USERS_ID, 1) from RDB$DATABASE"))
{
    // Select, insert and update all take their rights from kUserRightColumns, so the rights follow
    // ID, NAME_USER and PASSWORD_USER in the same order in each statement.
    users_.setSelectSql(QStringLiteral("select ID, NAME_USER, PASSWORD_USER, %1 from TBL_USERS order by NAME_USER").arg(rightsList({})));
    users_.setInsertSql(QStringLiteral("insert into TBL_USERS (ID, NAME_USER, PASSWORD_USER, %1) values (:ID, :NAME_USER, :PASSWORD_USER, %2)")
                            .arg(rightsList({}), rightsList(QStringLiteral(":"))));
    users_.setUpdateSql(
        QStringLiteral("update TBL_USERS set NAME_USER = :NAME_USER, PASSWORD_USER = :PASSWORD_USER, %1 where ID = :OLD_ID").arg(rightsAssignments()));
    users_.setDeleteSql(QStringLiteral("delete from TBL_USERS where ID = :OLD_ID"));
    view_.setSourceModel(&source_);
    // Errors met while the model writes to the dataset are shown under the title.
    connect(&source_, &fb::DatasetModel::writeFailed, this, [](const QString &message) { ui::showUnderTitle(message, ui::Icon::Error); });
}

QString TUsersEditor::noPasswordText() { return QStringLiteral("Укажите пароль пользователя."); }

QString TUsersEditor::passwordTakenText() { return QStringLiteral("Такой пароль уже есть у другого пользователя. Укажите другой пароль."); }

QString TUsersEditor::currentUserText() { return QStringLiteral("Нельзя удалить пользователя, под которым выполнен вход."); }

QString TUsersEditor::lastEditorText() { return QStringLiteral("Нельзя удалить последнего пользователя с правом изменения настроек."); }

void TUsersEditor::open() { users_.open(); }

void TUsersEditor::close() { users_.close(); }

int TUsersEditor::passwordColumn() const { return users_.fieldIndex(kPassword); }

bool TUsersEditor::passwordTaken(const QString &password, int exceptUserId) { return userpasswords::isTaken(db_, tr_, password, exceptUserId); }

// Runs a change to the dataset. An exception becomes an error message and a false answer, so
// callers report failure instead of throwing into the grid.
bool TUsersEditor::write(const std::function<void()> &change)
{
    try {
        change();
        return true;
    } catch (const std::exception &error) {
        ui::showUnderTitle(QString::fromUtf8(error.what()), ui::Icon::Error);
        return false;
    }
}

int TUsersEditor::addUser(const QString &name, const QString &password)
{
    if (password.isEmpty()) {
        ui::showUnderTitle(noPasswordText(), ui::Icon::Warning);
        return -1;
    }
    // 0 is passed because the new user has no ID yet.
    if (passwordTaken(password, 0)) {
        ui::showUnderTitle(passwordTakenText(), ui::Icon::Warning);
        return -1;
    }
    int row = -1;
    write([&] {
        // The ID is read from GEN_TBL_USERS_ID, which goes up by one on each call, and the
        // statement is closed once its value is read.
        const int id = nextId_.executeScalar().toInt();
        nextId_.close();
        QVariantMap values{{QStringLiteral("ID"), id}, {QStringLiteral("NAME_USER"), name}, {kPassword, passwordhash::hash(password)}};
        // Every right starts at 0. WITH_KKM_PAY is set to 1 after the loop, so it is the one right
        // a new user gets.
        for (const QString &column : kUserRightColumns)
            values.insert(column, 0);
        values.insert(QStringLiteral("WITH_KKM_PAY"), 1);
        // row stays -1 when write catches an error, so addUser answers -1 then as well.
        row = users_.appendRow(values);
    });
    return row;
}

bool TUsersEditor::setPassword(int row, const QString &password)
{
    // No message here: a blanked password cell left empty keeps the stored hash.
    if (password.isEmpty())
        return false;
    // The row's own ID is excluded, so typing a user's current password again is not refused as
    // taken.
    if (passwordTaken(password, users_.value(row, QStringLiteral("ID")).toInt())) {
        ui::showUnderTitle(passwordTakenText(), ui::Icon::Warning);
        return false;
    }
    return write([&] { users_.updateRow(row, {{kPassword, passwordhash::hash(password)}}); });
}

bool TUsersEditor::deleteUser(int row, int currentUserId)
{
    if (row < 0 || row >= users_.rowCount())
        return false;
    if (users_.value(row, QStringLiteral("ID")).toInt() == currentUserId) {
        ui::showUnderTitle(currentUserText(), ui::Icon::Warning);
        return false;
    }
    // Editors are counted only when the row being deleted has the right, and only a value of
    // exactly 1 counts. With two such users, editors is 2 and the delete goes ahead; with one, it
    // is refused.
    if (users_.value(row, kConfigEdit).toInt() == 1) {
        int editors = 0;
        for (int r = 0; r < users_.rowCount(); ++r)
            editors += users_.value(r, kConfigEdit).toInt() == 1 ? 1 : 0;
        if (editors <= 1) {
            ui::showUnderTitle(lastEditorText(), ui::Icon::Warning);
            return false;
        }
    }
    return write([&] { users_.deleteRow(row); });
}

QVariant TUsersEditor::PasswordHidingModel::data(const QModelIndex &index, int role) const
{
    // Display and edit roles both read empty, so the grid's editor opens blank and the stored hash
    // never reaches the screen.
    if (index.column() == editor_.passwordColumn() && (role == Qt::DisplayRole || role == Qt::EditRole))
        return QString();
    return QIdentityProxyModel::data(index, role);
}

bool TUsersEditor::PasswordHidingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A typed password goes through setPassword's checks and hashing, not straight to the dataset;
    // a false answer leaves the cell as it was.
    if (index.column() == editor_.passwordColumn() && role == Qt::EditRole)
        return editor_.setPassword(index.row(), value.toString());
    return QIdentityProxyModel::setData(index, value, role);
}
