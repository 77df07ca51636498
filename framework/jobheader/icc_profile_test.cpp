/*
 * Runs CheckICCProfile on files written to a mapped host folder, with a table model that supplies
 * the path limit. The test rewrites one file with different headers, then tries a missing file and
 * paths that are too long, empty or without a limit of their own.
 */
#include "framework/jobheader/icc_profile.h"

#include "framework/jobheader/testhelpers/table_model.h"

#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

// A 132-byte profile header with the given class, colour space, connection space and signature.
std::string Header(const char* deviceClass, const char* colourSpace, const char* connection,
                   const char* signature)
{
    // Each replace puts its whole argument in place of four zero bytes, so the header stays 132
    // bytes long only with four-character strings.
    std::string header(132, '\0');
    header.replace(12, 4, deviceClass);
    header.replace(16, 4, colourSpace);
    header.replace(20, 4, connection);
    header.replace(36, 4, signature);
    return header;
}

TEST(CheckICCProfileTest, AcceptsRgbMonitorAndScannerProfiles)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\profiles")));
    plvtest::CTableModel model;
    // 40 bytes hold the 17-byte path of p.icm and the 20-byte path of none.icm, so those cases get
    // past the length check.
    model.featureAttributes[{"ColorProfile", "*MaxLength:"}] = {"40"};
    // Each failing row spoils one thing in an otherwise valid profile, so its code comes from one
    // check alone. The "tail" row shows that bytes after the header do not matter.
    struct Row
    {
        const char* name;
        std::string bytes;
        bool ok;
        INT result;
    } rows[] = {
        {"monitor, XYZ", Header("mntr", "RGB ", "XYZ ", "acsp"), true, kProfileSignatureAcsp},
        {"scanner, Lab, nicc", Header("scnr", "RGB ", "Lab ", "nicc") + "tail", true, kProfileSignatureNicc},
        {"printer class", Header("prtr", "RGB ", "XYZ ", "acsp"), false, kProfileWrongKind},
        {"CMYK", Header("mntr", "CMYK", "XYZ ", "acsp"), false, kProfileWrongKind},
        {"connection space", Header("mntr", "RGB ", "RGB ", "acsp"), false, kProfileBadConnectionSpace},
        {"signature", Header("mntr", "RGB ", "XYZ ", "none"), false, kProfileBadSignature},
        {"131 bytes", Header("mntr", "RGB ", "XYZ ", "acsp").substr(0, 131), false, kProfileTooShort},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::WriteHostFile(PlvMapPath(u"C:\\profiles\\p.icm"), row.bytes);
        // 99 is none of the result codes, so a path through the check that left the result unset
        // would show.
        CheckICCProfileContext context{"ColorProfile", u"C:\\profiles\\p.icm", &model, 99};
        EXPECT_EQ(CheckICCProfile(context), row.ok);
        EXPECT_EQ(context.result, row.result);
    }

    CheckICCProfileContext missing{"ColorProfile", u"C:\\profiles\\none.icm", &model, 99};
    EXPECT_FALSE(CheckICCProfile(missing));
    EXPECT_EQ(missing.result, kProfileCannotOpen);

    // 12 bytes of folder and 40 letters make 52, over the limit of 40. The file does not exist
    // either, but the length is checked before opening.
    CheckICCProfileContext longPath{"ColorProfile", u"C:\\profiles\\" + std::u16string(40, u'a'), &model, 99};
    EXPECT_FALSE(CheckICCProfile(longPath));
    EXPECT_EQ(longPath.result, kProfileBadPathLength);
    CheckICCProfileContext empty{"ColorProfile", u"", &model, 99};
    EXPECT_FALSE(CheckICCProfile(empty));
    EXPECT_EQ(empty.result, kProfileBadPathLength);

    // Without a limit of its feature a path is held to the system's longest path.
    plvtest::WriteHostFile(PlvMapPath(u"C:\\profiles\\p.icm"), Header("mntr", "RGB ", "XYZ ", "acsp"));
    // The model holds no attribute for "Other", so the default applies. The file had to be written
    // again because the loop left the 131-byte one behind.
    CheckICCProfileContext unlimited{"Other", u"C:\\profiles\\p.icm", &model, 99};
    EXPECT_TRUE(CheckICCProfile(unlimited));
    // 3 + 258 makes 261 bytes, one more than the default limit.
    CheckICCProfileContext tooLong{"Other", u"C:\\" + std::u16string(258, u'a'), &model, 99};
    EXPECT_FALSE(CheckICCProfile(tooLong));
    EXPECT_EQ(tooLong.result, kProfileBadPathLength);
}

} // namespace
} // namespace Zqpf
