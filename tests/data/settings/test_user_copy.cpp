/*
 * Checks SQLGetUserParamsAfterExecute, which copies an optional found user into an
 * ICurrentUserHolder. With a user it sets id, name and rights, and replaces the pay-type lines
 * with those built from the list callback. With no user it resets id, name and rights, never calls
 * the callback, and leaves the pay-type lines as they were. The second test feeds it the real
 * login lookup and pay-type listing over a schema copy.
 */
#include "data/settings/LoggedInUser.h"
#include "platform/db/Transaction.h"
#include "data/db/UserPasswords.h"
#include "tests/support/schema/SchemaDatabase.h"
#include <gtest/gtest.h>

namespace {
// Records what the copy hands over; the starting values show which fields a call overwrote.
struct FormFields : ICurrentUserHolder
{
    int id = -1;
    QString name = "before";
    UserRights rights{};
    QStringList payTypeIds{"kept=9"};
    void setCurrentUser(int i, const QString &n, const UserRights &r) override { id = i, name = n, rights = r; }
    void setPayTypeIds(const QStringList &lines) override { payTypeIds = lines; }
};

// The shape of the login lookup's row.
struct FoundUser
{
    int id = 0;
    QString name;
    UserRights rights{};
};
}

TEST(LoggedInUserCopy, FoundUserAndNobody)
{
    FormFields form;
    const UserRights granted{true, false, true, true, false, false, true, false, false, false, true, false, true, false};
    SQLGetUserParamsAfterExecute(std::optional<FoundUser>({7, QStringLiteral("Иванова"), granted}), form, [] {
        return QList<PayType>{{1, QStringLiteral("Наличные")}, {3, QStringLiteral("Карта")}};
    });
    EXPECT_EQ(form.id, 7);
    EXPECT_EQ(form.name, QStringLiteral("Иванова"));
    EXPECT_EQ(form.rights, granted);
    // Each pay type becomes one line, its name then '=' then its id, in the order the callback
    // listed them; the earlier line is gone.
    EXPECT_EQ(form.payTypeIds, QStringList({QStringLiteral("Наличные=1"), QStringLiteral("Карта=3")}));

    bool listed = false;
    // An empty optional means no user was found; the flag proves the pay types are then not
    // listed.
    SQLGetUserParamsAfterExecute(std::optional<FoundUser>(), form, [&] {
        listed = true;
        return QList<PayType>{};
    });
    EXPECT_EQ(form.id, 0);
    EXPECT_EQ(form.name, "");
    EXPECT_EQ(form.rights, UserRights{});
    EXPECT_FALSE(listed);
    EXPECT_EQ(form.payTypeIds, QStringList({QStringLiteral("Наличные=1"), QStringLiteral("Карта=3")}));
}

// The login lookup of the data module feeding the copy, on the real schema.
TEST(LoggedInUserCopy, AfterTheLoginLookup)
{
    dbtest::TestDatabase db = schematest::templateCopy();
    db.execute("insert into TBL_TYPES_PAY (ID, NAME_PAY, USE_KKM) values (0, 'Первый', 1)");
    fb::Transaction tr(db.attachment());
    FormFields form;
    const auto cashier = userpasswords::findByPassword(db.attachment(), tr, "2");
    ASSERT_TRUE(cashier.has_value());
    SQLGetUserParamsAfterExecute(cashier, form, [&] { return SQLListPayTypes(db.attachment(), tr); });
    EXPECT_EQ(form.id, 2);
    EXPECT_EQ(form.name, QStringLiteral("Кассир"));
    const QVariantList row = db.rows("select EN_CHECK_VIEW, EN_CHECK_EDIT, EN_PRIHOD_VIEW, EN_PRIHOD_EDIT, EN_CONFIG_VIEW,"
                                     " EN_CONFIG_EDIT, EN_RASHOD_VIEW, EN_RASHOD_EDIT, EN_INVENTAR_VIEW, EN_INVENTAR_EDIT,"
                                     " EN_NAKLAD_VIEW, EN_NAKLAD_EDIT, WITH_KKM_PAY, WITHOUT_KKM_PAY from TBL_USERS where ID = 2")
                                 .first();
    UserRights expected{};
    // The fourteen rights columns map in select order onto the UserRights indices, and a column
    // equal to 1 means granted.
    for (int i = 0; i < 14; ++i)
        expected[i] = row[i].toInt() == 1;
    // Ensures the cashier has both granted and refused rights, so a copy that set every right
    // alike would not match.
    EXPECT_TRUE(expected[0] && !expected[2]);
    EXPECT_EQ(form.rights, expected);
    // The row inserted with ID 0 comes first, ahead of the schema's four pay types.
    EXPECT_EQ(form.payTypeIds, QStringList({QStringLiteral("Первый=0"), QStringLiteral("Наличными=1"), QStringLiteral("Безналом=2"),
                                            QStringLiteral("Списание=3"), QStringLiteral("Отгрузка=4")}));

    SQLGetUserParamsAfterExecute(userpasswords::findByPassword(db.attachment(), tr, "wrong"), form, [&] { return SQLListPayTypes(db.attachment(), tr); });
    EXPECT_EQ(form.id, 0);
    EXPECT_EQ(form.rights, UserRights{});
    // The five lines from the earlier call stay, because the failed lookup does not list pay
    // types.
    EXPECT_EQ(form.payTypeIds.size(), 5);
}
