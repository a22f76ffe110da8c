#include "drivers/UKKMDriverFactory.h"

#include <gtest/gtest.h>

TEST(KKMFactory, TypesOutsideTheTableGiveNoDriver)
{
    for (int type : {-1, 9, 100})
        EXPECT_EQ(CreateKKMDriver(type, "30"), nullptr) << type;
}
