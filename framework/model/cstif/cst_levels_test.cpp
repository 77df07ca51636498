/*
 * Checks the two action predicates against literal ranges over every value of the table and a few
 * outside it, so renumbering a level shows up here.
 */
#include "framework/model/cstif/cst_levels.h"

#include <gtest/gtest.h>

namespace Zqpf {
namespace {

TEST(CstLevelsTest, ChangeActionsAndRefusals)
{
    // The loop overshoots both ends: -2, -1, 11 and 12 must refuse.
    for (INT action = -2; action <= 12; ++action) {
        SCOPED_TRACE(action);
        EXPECT_EQ(IsCstChangeAction(action), action >= 1 && action <= 4);
        const bool known = action >= 0 && action <= 10;
        EXPECT_EQ(IsCstChangeAllowed(action), known && action != 6 && action != 9 && action != 10)
            << "an action outside the table refuses";
    }
    EXPECT_FALSE(IsCstChangeAllowed(kCstUnknownAction));
}

} // namespace
} // namespace Zqpf
