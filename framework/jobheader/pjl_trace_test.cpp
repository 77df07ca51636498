/*
 * Feeds a header of mixed lines through the hiding function and compares the whole result, so a
 * byte changed outside the secret values fails the test as surely as a secret that shows.
 */
#include "framework/jobheader/pjl_trace.h"

#include <gtest/gtest.h>

namespace Zqpf {
namespace {

TEST(HidePjlSecretsTest, HidesPasswordsAndKeysOnly)
{
    // The mix covers a line behind the exit language, both CR LF and bare LF ends, an empty ACEP
    // value that stays as it is, a key without its closing quote, which is hidden up to the line
    // feed, and a last line with no line end.
    const std::string header = "\x1B%-12345X@PJL SET JOBATTR=\"@JOEP=cHc=\"\r\n"
                               "@PJL SET JOBATTR=\"@JOAU=jo\"\r\n"
                               "@PJL SET JOBATTR=\"@ACEP=YnB3\"\r\n"
                               "@PJL SET JOBATTR=\"@ACEP=\"\r\n"
                               "@PJL SET HOLDENCRYPTKEY=\"a2V5\"\r\n"
                               "@PJL SET BOXENCRYPTKEY=\"Ym94\"\n"
                               "@PJL SET HOLDENCRYPTKEY=\"open\n"
                               "@PJL SET USERNAME=\"jo\"";
    EXPECT_EQ(HidePjlSecrets(header), "\x1B%-12345X@PJL SET JOBATTR=\"@JOEP=(hidden)\"\r\n"
                                      "@PJL SET JOBATTR=\"@JOAU=jo\"\r\n"
                                      "@PJL SET JOBATTR=\"@ACEP=(hidden)\"\r\n"
                                      "@PJL SET JOBATTR=\"@ACEP=\"\r\n"
                                      "@PJL SET HOLDENCRYPTKEY=\"(hidden)\"\r\n"
                                      "@PJL SET BOXENCRYPTKEY=\"(hidden)\"\n"
                                      "@PJL SET HOLDENCRYPTKEY=\"(hidden)\n"
                                      "@PJL SET USERNAME=\"jo\"");
    EXPECT_EQ(HidePjlSecrets(""), "");
}

} // namespace
} // namespace Zqpf
