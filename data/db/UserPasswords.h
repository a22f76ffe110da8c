#pragma once
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
}

// The fourteen right flags of a user, in the order the settings form keeps them.
inline const QStringList kUserRightColumns = {
    QStringLiteral("EN_CHECK_VIEW"),    QStringLiteral("EN_CHECK_EDIT"),    QStringLiteral("EN_PRIHOD_VIEW"), QStringLiteral("EN_PRIHOD_EDIT"),
    QStringLiteral("EN_CONFIG_VIEW"),   QStringLiteral("EN_CONFIG_EDIT"),   QStringLiteral("EN_RASHOD_VIEW"), QStringLiteral("EN_RASHOD_EDIT"),
    QStringLiteral("EN_INVENTAR_VIEW"), QStringLiteral("EN_INVENTAR_EDIT"), QStringLiteral("EN_NAKLAD_VIEW"), QStringLiteral("EN_NAKLAD_EDIT"),
    QStringLiteral("WITH_KKM_PAY"),     QStringLiteral("WITHOUT_KKM_PAY"),
};

// What the login lookup yields for the user whose password matched.
struct UserParams
{
    int id = 0;
    QString name;
    std::array<bool, 14> rights{}; // kUserRightColumns order; on when the column holds 1
};

namespace userpasswords {

// The first user (by ID) whose stored hash matches the typed password, or none.
// The hashes are checked a few at a time on their own threads.
std::optional<UserParams> findByPassword(fb::Attachment &db, fb::Transaction &tr, const QString &password);

// The login: findByPassword, and a stored hash of older costs replaced by one of
// today's (only while the row still holds the old one; a failed write is left for
// the next login).
std::optional<UserParams> logIn(fb::Attachment &db, fb::Transaction &tr, const QString &password);

// True when another user than `exceptUserId` already has this password.
bool isTaken(fb::Attachment &db, fb::Transaction &tr, const QString &password, int exceptUserId);

// The conversion after the last upgrade step: widens PASSWORD_USER to hold a hash
// (re-creating its unique constraint around the change) and replaces every plain
// password by its hash in one transaction. Each step first looks whether it is still
// needed, so a run cut short at any step is completed by the next; hashes stay.
// Works in its own transactions; throws fb::Error (std::runtime_error when no hash
// can be made).
void convertPlainPasswords(fb::Attachment &db);

// The unique constraint on PASSWORD_USER.
inline constexpr const char *kUniquePassword = "UNQ1_TBL_USERS";

// Width of PASSWORD_USER that holds a hash string.
inline constexpr int kHashColumnLength = 128;

}
