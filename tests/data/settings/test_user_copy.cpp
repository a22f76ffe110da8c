#include "data/settings/LoggedInUser.h"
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
}

TEST(LoggedInUserCopy, FoundUserAndNobody)
{
    FormFields form;
    FoundUser user{7, QStringLiteral("Иванова"), {1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 2, 1, 0}};
    SQLGetUserParamsAfterExecute(user, form, [] {
        return QList<PayType>{{1, QStringLiteral("Наличные")}, {3, QStringLiteral("Карта")}};
    });
    EXPECT_EQ(form.id, 7);
    EXPECT_EQ(form.name, QStringLiteral("Иванова"));
    const UserRights expected{true, false, true, true, false, false, true, false, false, false, true, false, true, false};
    EXPECT_EQ(form.rights, expected);
    EXPECT_EQ(form.payTypeIds, QStringList({QStringLiteral("Наличные=1"), QStringLiteral("Карта=3")}));

    bool listed = false;
    SQLGetUserParamsAfterExecute(std::nullopt, form, [&] { listed = true; return QList<PayType>{}; });
    EXPECT_EQ(form.id, 0);
    EXPECT_EQ(form.name, "");
    EXPECT_EQ(form.rights, UserRights{});
    EXPECT_FALSE(listed);
    EXPECT_EQ(form.payTypeIds, QStringList({QStringLiteral("Наличные=1"), QStringLiteral("Карта=3")}));
}
