#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The fourteen rights columns of TBL_USERS, in this order.
inline constexpr std::array<const char *, 14> kUserRightColumns = {
    "EN_CHECK_VIEW",    "EN_CHECK_EDIT",  "EN_PRIHOD_VIEW", "EN_PRIHOD_EDIT", "EN_CONFIG_VIEW",
    "EN_CONFIG_EDIT",   "EN_RASHOD_VIEW", "EN_RASHOD_EDIT", "EN_INVENTAR_VIEW", "EN_INVENTAR_EDIT",
    "EN_NAKLAD_VIEW",   "EN_NAKLAD_EDIT", "WITH_KKM_PAY",   "WITHOUT_KKM_PAY"};

using UserRights = std::array<bool, 14>;

// The row the login lookup found.
struct FoundUser {
    int id = 0;
    QString name;                 // NAME_USER
    std::array<int, 14> columns{}; // the rights columns as stored; 1 = granted
};

// One TBL_TYPES_PAY row.
struct PayType {
    int id = 0;
    QString name;
};

// The settings form's fields for the logged-in user (written only by the copy below).
class ICurrentUserHolder {
public:
    virtual ~ICurrentUserHolder() = default;
    virtual void setCurrentUser(int id, const QString &name, const UserRights &rights) = 0;
    virtual void setPayTypeIds(const QStringList &lines) = 0;
};

// After the login lookup: a found user sets id, name and rights, and the
// payment types become "NAME_PAY=ID" lines in id order; nobody found sets id
// 0, an empty name and no rights, and leaves the payment types as they were.
// listPayTypes runs SQLListPayTypes (rows by ascending ID).
template <typename ListPayTypes>
void SQLGetUserParamsAfterExecute(const std::optional<FoundUser> &found, ICurrentUserHolder &form,
                                  ListPayTypes &&listPayTypes)
{
    if (!found) {
        form.setCurrentUser(0, QString(), UserRights{});
        return;
    }
    UserRights rights{};
    for (std::size_t i = 0; i < rights.size(); ++i)
        rights[i] = found->columns[i] == 1;
    form.setCurrentUser(found->id, found->name, rights);
    QStringList lines;
    for (const PayType &type : listPayTypes())
        lines.append(type.name + QLatin1Char('=') + QString::number(type.id));
    form.setPayTypeIds(lines);
}
