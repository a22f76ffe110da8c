#include "data/settings/LoggedInUser.h"
#include "platform/db/Transaction.h"
#include "tests/support/dbtest/TempDatabase.h"
#include <gtest/gtest.h>

namespace {
struct FormFields : ICurrentUserHolder {
    int id = -1;
    QString name = "before";
    UserRights rights{};
    QStringList payTypeIds{"kept=9"};
    void setCurrentUser(int i, const QString &n, const UserRights &r) override { id = i, name = n, rights = r; }
    void setPayTypeIds(const QStringList &lines) override { payTypeIds = lines; }
};

// The shape of the login lookup's row.
struct FoundUser {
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
    EXPECT_EQ(form.payTypeIds, QStringList({QStringLiteral("Наличные=1"), QStringLiteral("Карта=3")}));

    bool listed = false;
    SQLGetUserParamsAfterExecute(std::optional<FoundUser>(), form, [&] { listed = true; return QList<PayType>{}; });
    EXPECT_EQ(form.id, 0);
    EXPECT_EQ(form.name, "");
    EXPECT_EQ(form.rights, UserRights{});
    EXPECT_FALSE(listed);
    EXPECT_EQ(form.payTypeIds, QStringList({QStringLiteral("Наличные=1"), QStringLiteral("Карта=3")}));
}

TEST(LoggedInUserCopy, PayTypesInIdOrder)
{
    dbtest::TempDatabase db;
    db.execute({"create table TBL_TYPES_PAY (ID integer not null primary key, NAME_PAY varchar(50), USE_KKM integer)",
                "insert into TBL_TYPES_PAY values (3, 'Карта', 1)",
                "insert into TBL_TYPES_PAY values (1, 'Наличные', 1)",
                "insert into TBL_TYPES_PAY values (2, 'Списание', 0)"});
    fb::Transaction tr(db.attachment());
    const QList<PayType> types = SQLListPayTypes(db.attachment(), tr);
    ASSERT_EQ(types.size(), 3);
    EXPECT_EQ(types[0].id, 1);
    EXPECT_EQ(types[0].name, QStringLiteral("Наличные"));
    EXPECT_EQ(types[2].name, QStringLiteral("Карта"));
}
