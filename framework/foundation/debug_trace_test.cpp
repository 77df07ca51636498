#include "framework/foundation/debug_trace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Zqpf::DebugTrace;

TEST(DebugTraceTest, AnswersWhetherTheLineFitsItsBuffer)
{
    const std::u16string fits(260, u'a');
    const std::u16string over(261, u'a');
    EXPECT_TRUE(DebugTrace(u"UICommand:CUICmd_OpenDialog::Execute entry.\n"));
    EXPECT_TRUE(DebugTrace(fits.c_str()));
    EXPECT_FALSE(DebugTrace(over.c_str())) << "cut at the buffer";
    // The arguments count: 250 characters and a ten-digit number just fit, one digit more not.
    const std::u16string body(250, u'b');
    EXPECT_TRUE(DebugTrace(u"%s%d", body.c_str(), 12345));
    EXPECT_TRUE(DebugTrace(u"%s%u", body.c_str(), 4000000000u));
    EXPECT_FALSE(DebugTrace(u"%s%llu", body.c_str(), 40000000000ULL));
    EXPECT_FALSE(DebugTrace(u"%s%ld", body.c_str(), -4000000000L));
    EXPECT_FALSE(DebugTrace(u"%s%S", body.c_str(), "a narrow text"));
    EXPECT_TRUE(DebugTrace(u"%s%%%c%llx", body.c_str(), u'z', 0xABCDULL));
    // Unknown conversions take no argument and stay as written; a trailing '%' stays too.
    EXPECT_TRUE(DebugTrace(u"%q%l%"));
    EXPECT_TRUE(DebugTrace(u"%s", static_cast<const WCHAR*>(nullptr)));
}

} // namespace
