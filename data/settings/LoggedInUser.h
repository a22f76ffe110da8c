#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
}

// The fourteen rights flags in the order of the settings form.
using UserRights = std::array<bool, 14>;

// One TBL_TYPES_PAY row.
struct PayType
{
    int id = 0;
    QString name;
};

// SQLListPayTypes: ID, NAME_PAY of every payment type by ascending ID. Throws fb::Error.
QList<PayType> SQLListPayTypes(fb::Attachment &db, fb::Transaction &tr);

// The settings form's fields for the logged-in user (written only by the copy below).
class ICurrentUserHolder
{
public:
    virtual ~ICurrentUserHolder() = default;
    virtual void setCurrentUser(int id, const QString &name, const UserRights &rights) = 0;
    virtual void setPayTypeIds(const QStringList &lines) = 0;
};

// After the login lookup (found: the user row with id, name and rights):
// a found user sets id, name and rights, and the payment types become
// "NAME_PAY=ID" lines in id order; nobody found sets id 0, an empty name and
// no rights, and leaves the payment types as they were.
template <typename User, typename ListPayTypes>
void SQLGetUserParamsAfterExecute(const std::optional<User> &found, ICurrentUserHolder &form, ListPayTypes &&listPayTypes)
{
    if (!found) {
        form.setCurrentUser(0, QString(), UserRights{});
        return;
    }
    form.setCurrentUser(found->id, found->name, found->rights);
    QStringList lines;
    for (const PayType &type : listPayTypes())
        lines.append(type.name + QLatin1Char('=') + QString::number(type.id));
    form.setPayTypeIds(lines);
}
