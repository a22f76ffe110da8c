#pragma once
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Statement.h"

#include <QIdentityProxyModel>

// The users and their rights as the settings form edits them (TBL_USERS in the
// form's transaction). Passwords are never shown and are stored only as hashes;
// since the password alone identifies a user, one that another user already has
// is refused.
class TUsersEditor final : public QObject
{
    Q_OBJECT
public:
    TUsersEditor(fb::Attachment &db, fb::Transaction &tr, QObject *parent = nullptr);

    void open();
    void close();
    bool isOpen() const { return users_.isOpen(); }

    // The model for the users grid: the password column reads empty, and a typed
    // password is checked and stored as its hash.
    QAbstractItemModel *model() { return &view_; }
    fb::Dataset &dataset() { return users_; }

    // A new user; refused (with a message) without a password or with one that
    // another user has. Answers the new row, -1 when refused.
    int addUser(const QString &name, const QString &password);
    // A new password for a row; refused like addUser. An empty text changes nothing.
    bool setPassword(int row, const QString &password);
    // Refused for the logged-in user and for the last user who may change settings.
    bool deleteUser(int row, int currentUserId);

    // Messages of the refusals.
    static QString noPasswordText();
    static QString passwordTakenText();
    static QString currentUserText();
    static QString lastEditorText();

private:
    class PasswordHidingModel final : public QIdentityProxyModel
    {
    public:
        explicit PasswordHidingModel(TUsersEditor &editor) : editor_(editor) {}
        QVariant data(const QModelIndex &index, int role) const override;
        bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    private:
        TUsersEditor &editor_;
    };

    bool passwordTaken(const QString &password, int exceptUserId);
    bool write(const std::function<void()> &change);
    int passwordColumn() const;

    fb::Attachment &db_;
    fb::Transaction &tr_;
    fb::Dataset users_;
    fb::DatasetModel source_;
    PasswordHidingModel view_;
    fb::Statement nextId_;
};
