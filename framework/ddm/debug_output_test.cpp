/*
 * Checks DebugOutput from the outside, by capturing standard error and comparing it with the
 * expected message. One test covers the formatting rules, the other the limit and the null format.
 * Capturing has to start before each call and is read once after it.
 */
#include "framework/ddm/debug_output.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The message as the debugger gets it (the platform hands it to standard error while the
// setting "DebugOutput" is 1).
class DebugOutputTest : public ::testing::Test
{
protected:
    void SetUp() override { PlvSetSetting("DebugOutput", "1"); }
    void TearDown() override { PlvClearSetting("DebugOutput"); }
};

TEST_F(DebugOutputTest, FormatsWithTheWidePrintfRules)
{
    ::testing::internal::CaptureStderr();
    // The value 2.25 lies exactly between 2.2 and 2.3 and rounds to the even digit; the width of 5
    // then puts two blanks before it.
    EXPECT_TRUE(Zqpf::DebugOutput(u"%s: id %u = %d (0x%04X), %hs, '%c', %5.1f|%-4s|%%", u"Tray 2", 264u, -3, 0xABu,
                                  "narrow", int(u'x'), 2.25, u"ab"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Tray 2: id 264 = -3 (0x00AB), narrow, 'x',   2.2|ab  |%");
}

TEST_F(DebugOutputTest, CutsAtTheLimitAndSaysSo)
{
    const std::u16string fits(Zqpf::kDebugOutputLimit, u'a');
    // Three characters over the limit, so "bcd" must be missing from the output.
    const std::u16string longer = fits + u"bcd";
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Zqpf::DebugOutput(u"%s", fits.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(Zqpf::kDebugOutputLimit, 'a'));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Zqpf::DebugOutput(u"%s", longer.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(Zqpf::kDebugOutputLimit, 'a'));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Zqpf::DebugOutput(nullptr));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

} // namespace
