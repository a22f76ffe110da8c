/*
 * Checks writeOffTypes on "name=id" strings. It drops the names given as pay-button types and any
 * entry with an empty name, and an id that is not a number becomes 0.
 */
#include "data/naklad/NakladSql.h"

#include <gtest/gtest.h>

namespace {

QStringList names(const QList<WriteOffType> &types)
{
    QStringList out;
    for (const WriteOffType &type : types)
        out << QStringLiteral("%1=%2").arg(type.name).arg(type.id);
    return out;
}

// The four pay-button types never, every other named type (register types too).
TEST(WriteOffTypes, AllButThePayButtonTypes)
{
    const QStringList ids{"Наличными=1", "Безналом=2", "Списание=3", "Отгрузка=4", "=5", "Кредит=x", "Бонусы=6"};
    EXPECT_EQ(names(writeOffTypes(ids, {"Наличными", "Отгрузка", "", ""})), (QStringList{"Безналом=2", "Списание=3", "Кредит=0", "Бонусы=6"}));
    // With no pay-button names, only the empty-named "=5" is dropped, so six of the seven entries
    // remain.
    EXPECT_EQ(names(writeOffTypes(ids, {"", "", "", ""})).size(), 6);
}

}
