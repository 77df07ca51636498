/*
 * Runs several conversions in turn on the same output string and flag, so each step also shows
 * that the bytes of the step before are replaced.
 */
#include "framework/jobheader/job_texts.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

TEST(JobTextsTest, ConvertToCodePageReportsTheDefaultCharacter)
{
    std::string out;
    // Starts as true, so the first check proves that the call writes false and does not just leave
    // the flag alone.
    bool defaulted = true;
    ASSERT_TRUE(ConvertToCodePage(u"caf\u00E9", 1252, out, &defaulted));
    EXPECT_EQ(out, "caf\xE9");
    EXPECT_FALSE(defaulted);
    ASSERT_TRUE(ConvertToCodePage(u"\u65E5", 1252, out, &defaulted));
    EXPECT_EQ(out, "?");
    EXPECT_TRUE(defaulted);
    ASSERT_TRUE(ConvertToCodePage(u"\u65E5", CP_UTF8, out, &defaulted));
    EXPECT_EQ(out, "\xE6\x97\xA5");
    EXPECT_FALSE(defaulted);
    ASSERT_TRUE(ConvertToCodePage(u"", 1252, out, &defaulted));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(ConvertToCodePage(u"a", 12345, out, &defaulted)) << "no such code page";
}

} // namespace
} // namespace Zqpf
