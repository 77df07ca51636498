/*
 * Tests the items of single settings by comparing their exact header lines, with most expected
 * texts written out in full so that quoting and line ends are covered too. RunItem runs an item
 * and also checks its text against the PJL grammar. Tests that change one setting after another
 * build on the fixture's model, so the order of their steps matters; the tests driven by tables of
 * unrelated options use a new model per row. The ANSI code page is a platform setting outside
 * both, and the tests that depend on it set it for each row.
 */
#include "framework/jobheader/CPjlCommand_NameAccount.h"

#include "framework/jobheader/testhelpers/pjl_grammar.h"
#include "framework/jobheader/testhelpers/table_model.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Zqpf {
namespace {

// The line end follows the page language: carriage return and line feed for PostScript, a line
// feed for the others. The grammar check runs on empty text too, so an item that writes nothing
// must also pass it.
template <typename Item> std::string RunItem(plvtest::CTableModel& model, CJobInfo& info, INT kind = kPdlKvl)
{
    const std::string written = Item(&model, &info).Run(kind);
    EXPECT_TRUE(plvtest::IsPjlText(written, kind == kPdlPostScript ? "\r\n" : "\n", model.IsPjlUtf8()))
        << written;
    return written;
}

// The test framework builds a new fixture for each test, so m_model and m_info start without the
// options of the test before.
class CNameAccountItemsTest : public ::testing::Test
{
protected:
    plvtest::CTableModel m_model;
    CJobInfo m_info;
};

TEST_F(CNameAccountItemsTest, NameTextsNeedBothSwitchAndEgsiName)
{
    // Both limits are there from the start, so an empty result in the first steps must come from
    // the switch or from "EGSIName" and not from a missing limit.
    m_model.featureAttributes[{"CHHYName", "*MaxLength:"}] = {"8"};
    m_model.featureAttributes[{"EGSIName", "*MaxLength:"}] = {"8"};
    m_model.options["CHHYName"] = "chhy";
    // Not switched on, or EGSIName empty: none of the three items writes.
    EXPECT_EQ(RunItem<CPjlCommand_SFNA>(m_model, m_info), "");
    // The switch is now on and "CHHYName" has a text, which leaves the empty "EGSIName" as the
    // reason why SFNA writes nothing.
    m_model.options["pfsst_RQ4520"] = "On";
    m_model.options["EGSIName"] = "";
    EXPECT_EQ(RunItem<CPjlCommand_SFNA>(m_model, m_info), "");
    EXPECT_EQ(RunItem<CPjlCommand_SSNA>(m_model, m_info), "");
    EXPECT_EQ(RunItem<CPjlCommand_MSCF>(m_model, m_info), "");

    m_model.options["EGSIName"] = "egsi";
    EXPECT_EQ(RunItem<CPjlCommand_SFNA>(m_model, m_info), "@PJL SET JOBATTR=\"@SFNA=chhy\"\n");
    EXPECT_EQ(RunItem<CPjlCommand_SSNA>(m_model, m_info), "@PJL SET JOBATTR=\"@SSNA=egsi\"\n");
    EXPECT_EQ(RunItem<CPjlCommand_MSCF>(m_model, m_info), "@PJL SET JOBATTR=\"@MSCF=ON\"\n");
    // SFNA looks for the limit under its own feature: the one of "EGSIName" is still there and
    // does not help.
    m_model.featureAttributes.erase({"CHHYName", "*MaxLength:"});
    EXPECT_EQ(RunItem<CPjlCommand_SFNA>(m_model, m_info), "") << "no limit, no line";

    // Limit, switch and name are still in place for SSNA, so the job type alone silences it here,
    // and MSCF likewise.
    CJobInfo form;
    ASSERT_TRUE(form.SetItemString(CJobInfo::JobType, "Form"));
    EXPECT_EQ(RunItem<CPjlCommand_SSNA>(m_model, form), "");
    EXPECT_EQ(RunItem<CPjlCommand_MSCF>(m_model, form), "");
}

// The same limit is counted in bytes for ANSI and in UTF-16 units for UTF-8. The rows put a
// character of two bytes or two units across the limit, where it must go as a whole.
TEST_F(CNameAccountItemsTest, NameTextsAreCutByWholeCharacters)
{
    m_model.options["pfsst_RQ4520"] = "On";
    struct Row
    {
        const char* name;
        bool utf8;
        const char* ansiCodePage;
        // For ANSI, seven letters and a two-byte character make 9 bytes, so a limit of 8 leaves
        // the seven letters. For UTF-8, three letters and a surrogate pair make 5 units, so 4
        // leaves three. The Japanese row keeps two characters, 6 bytes of UTF-8, with a limit of
        // 2, which shows that bytes are not counted there.
        const char* maximum;
        std::string egsi; // UTF-8
        std::string expected;
    } rows[] = {
        {"ANSI, 10 single-byte characters, maximum 8", false, "1252", "8", "abcdefghij",
         "@PJL SET JOBATTR=\"@SSNA=abcdefgh\"\n"},
        {"ANSI, a double-byte character across byte 8", false, "932", "8", "abcdefg\xE6\x97\xA5",
         "@PJL SET JOBATTR=\"@SSNA=abcdefg\"\n"},
        {"ANSI, fits: the wide value", false, "932", "8", "ab\xE6\x97\xA5",
         "@PJL SET JOBATTR=\"@SSNA=ab\x93\xFA\"\n"},
        {"UTF-8, a surrogate pair at units 4 and 5", true, "1252", "4", "abc\xF0\x9F\x98\x80",
         "@PJL SET JOBATTR=\"@SSNA=abc\"\n"},
        {"UTF-8, Japanese", true, "1252", "2", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
         "@PJL SET JOBATTR=\"@SSNA=\xE6\x97\xA5\xE6\x9C\xAC\"\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set for every row, since the setting would otherwise carry over from the row before and
        // change how many bytes a character takes.
        PlvSetSetting("AnsiCodePage", row.ansiCodePage);
        m_model.options["pfsst_PJLUTF8"] = row.utf8 ? "On" : "Off";
        m_model.options["EGSIName"] = row.egsi;
        m_model.featureAttributes[{"EGSIName", "*MaxLength:"}] = {row.maximum};
        EXPECT_EQ(RunItem<CPjlCommand_SSNA>(m_model, m_info), row.expected);
    }
}

// Steps from no line, through a line with an empty value, to the two domain ids. No line means
// that accounting is off or unreadable; with accounting on, a missing domain id still gives the
// line.
TEST_F(CNameAccountItemsTest, DomainId)
{
    EXPECT_EQ(RunItem<CPjlCommand_JOAD>(m_model, m_info), "") << "accounting unreadable";
    m_model.options["AccountingSystem"] = "None";
    EXPECT_EQ(RunItem<CPjlCommand_JOAD>(m_model, m_info), "");
    m_model.options["AccountingSystem"] = "UseDevice";
    EXPECT_EQ(RunItem<CPjlCommand_JOAD>(m_model, m_info), "@PJL SET JOBATTR=\"@JOAD=\"\n")
        << "an empty record";

    // Both ids are filled with different texts, so the result shows which one the item chose.
    accounting::Record record{};
    ASSERT_TRUE(accounting::WriteText(record, accounting::kSettingsDomainId, u"CORP"));
    ASSERT_TRUE(accounting::WriteText(record, accounting::kPopupDomainId, u"POP"));
    ASSERT_TRUE(m_info.SetItemData(CJobInfo::AccountingRecord, record.data(), record.size()));
    EXPECT_EQ(RunItem<CPjlCommand_JOAD>(m_model, m_info), "@PJL SET JOBATTR=\"@JOAD=CORP\"\n");
    // The first element of the record selects the set of values. Marking it as the popup's turns
    // the result from CORP to POP, though both texts are unchanged.
    record[0] = accounting::kPopupValues;
    ASSERT_TRUE(m_info.SetItemData(CJobInfo::AccountingRecord, record.data(), record.size()));
    EXPECT_EQ(RunItem<CPjlCommand_JOAD>(m_model, m_info), "@PJL SET JOBATTR=\"@JOAD=POP\"\n");
    // The record still holds both ids, so the empty value comes from the billing ID alone.
    m_model.options["AccountIDSelection"] = "BillingID";
    EXPECT_EQ(RunItem<CPjlCommand_JOAD>(m_model, m_info), "@PJL SET JOBATTR=\"@JOAD=\"\n");

    // A domain id that cannot stand in a PJL line gives the line of an unreadable one.
    m_model.options.erase("AccountIDSelection");
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "ANSI");
        m_model.options["pfsst_PJLUTF8"] = utf8 ? "On" : "Off";
        // A quote would end the quoted JOBATTR value early, U+0085 is a control character, and the
        // line break would begin a second PJL command. Each is tried in both encodings, because
        // the text is converted differently for them.
        for (const std::u16string& domain : {std::u16string(u"CO\"RP"), std::u16string(u"CORP\u0085"),
                                             std::u16string(u"CORP\r\n@PJL SET HOLD=OFF")}) {
            // The popup's id is the one to overwrite, as the record has been marked for the
            // popup's values since the step above.
            ASSERT_TRUE(accounting::WriteText(record, accounting::kPopupDomainId, domain));
            ASSERT_TRUE(m_info.SetItemData(CJobInfo::AccountingRecord, record.data(), record.size()));
            EXPECT_EQ(RunItem<CPjlCommand_JOAD>(m_model, m_info), "@PJL SET JOBATTR=\"@JOAD=\"\n");
        }
    }
}

// Both items turn one option into one word, but they part ways on an unknown option: "Other" gives
// no TPIC line, while "3" gives an LWAD line with an empty value. A fax job is tried for LWAD and
// a form job for TPIC.
TEST_F(CNameAccountItemsTest, PreviewAndLineWeight)
{
    struct Row
    {
        const char* name;
        const char* feature;
        const char* option;
        const char* jobType; // null: normal
        std::string expected;
    } rows[] = {
        {"preview on the device", "DeviceSidePreview", "Device", nullptr,
         "@PJL SET JOBATTR=\"@TPIC=DEVICE\"\n"},
        {"preview off", "DeviceSidePreview", "Off", nullptr, "@PJL SET JOBATTR=\"@TPIC=OFF\"\n"},
        {"preview on", "DeviceSidePreview", "On", nullptr, "@PJL SET JOBATTR=\"@TPIC=ON\"\n"},
        {"preview other", "DeviceSidePreview", "Other", nullptr, ""},
        {"preview of a form", "DeviceSidePreview", "On", "Form", ""},
        {"line weight 2", "LineWeightAdjustment", "2", nullptr, "@PJL SET JOBATTR=\"@LWAD=-2\"\n"},
        {"line weight Zero", "LineWeightAdjustment", "Zero", nullptr, "@PJL SET JOBATTR=\"@LWAD=0\"\n"},
        {"line weight -2", "LineWeightAdjustment", "-2", nullptr, "@PJL SET JOBATTR=\"@LWAD=2\"\n"},
        {"line weight unknown: empty value", "LineWeightAdjustment", "3", nullptr,
         "@PJL SET JOBATTR=\"@LWAD=\"\n"},
        {"line weight of a fax", "LineWeightAdjustment", "Zero", "Fax", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CTableModel model;
        model.options[row.feature] = row.option;
        CJobInfo info;
        if (row.jobType) {
            ASSERT_TRUE(info.SetItemString(CJobInfo::JobType, row.jobType));
        }
        // The feature a row sets also decides which item is run.
        const std::string written = std::string(row.feature) == "DeviceSidePreview"
                                        ? RunItem<CPjlCommand_TPIC>(model, info)
                                        : RunItem<CPjlCommand_LWAD>(model, info);
        EXPECT_EQ(written, row.expected);
    }
    // The loop used its own models, so m_model has no options here and both reads fail.
    EXPECT_EQ(RunItem<CPjlCommand_TPIC>(m_model, m_info), "") << "unreadable";
    EXPECT_EQ(RunItem<CPjlCommand_LWAD>(m_model, m_info), "") << "unreadable";
}

// Covers the OFF lines of a job that is no booklet, the source of the direction for each page
// language, and a booklet with some options missing.
TEST_F(CNameAccountItemsTest, BookletDirections)
{
    // Where both orientation options are given they disagree, "Auto" against "Landscape", so that
    // the line shows which was read: AUTO for PCL, LANDSCAPE for PostScript. The last row has
    // neither orientation nor binding edge; those two lines are left out and the DIBK line still
    // comes.
    struct Row
    {
        const char* name;
        INT kind;
        std::map<std::string, std::string> options;
        std::string expected;
    } rows[] = {
        {"not a booklet",
         kPdlPcl,
         {{"PageLayout", "Standard"}},
         "@PJL SET JOBATTR=\"@DIND=OFF\"\n@PJL SET JOBATTR=\"@DIBB=OFF\"\n@PJL SET JOBATTR=\"@DIBK=OFF\"\n"},
        {"layout unreadable", kPdlPcl, {}, ""},
        {"PCL booklet",
         kPdlPcl,
         {{"PageLayout", "Booklet"},
          {"NupOrientation", "Auto"},
          {"Orientation", "Landscape"},
          {"BindEdge", "RightBottom"},
          {"Divide", "CustomSubsets"}},
         "@PJL SET JOBATTR=\"@DIND=AUTO\"\n@PJL SET JOBATTR=\"@DIBB=RIGHT\"\n@PJL SET "
         "JOBATTR=\"@DIBK=MANUALDIVIDE\"\n"},
        {"PostScript booklet reads the orientation",
         kPdlPostScript,
         {{"PageLayout", "Booklet"},
          {"NupOrientation", "Auto"},
          {"Orientation", "Landscape"},
          {"BindEdge", "LeftTop"},
          {"Divide", "NoSubsets"}},
         "@PJL SET JOBATTR=\"@DIND=LANDSCAPE\"\r\n@PJL SET JOBATTR=\"@DIBB=LEFT\"\r\n"
         "@PJL SET JOBATTR=\"@DIBK=NONEDIVIDE\"\r\n"},
        {"booklet with unreadable parts",
         kPdlKvl,
         {{"PageLayout", "Booklet"}, {"Divide", "AutoSubsets"}},
         "@PJL SET JOBATTR=\"@DIBK=AUTODIVIDE\"\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CTableModel model;
        model.options = row.options;
        EXPECT_EQ(RunItem<CPjlCommand_DIND>(model, m_info, row.kind), row.expected);
    }
}

// The character set is decided in a fixed order: UTF-8 first, then the device's code page, then
// the ANSI page. The ANSI page steps in when the device's page is missing or no number, but not
// when it is a number without a name, as with 1253.
TEST_F(CNameAccountItemsTest, StringCodeSet)
{
    struct Row
    {
        const char* name;
        const char* ansiCodePage;
        const char* deviceCodePage; // null: no device code page
        bool utf8;
        std::string expected;
    } rows[] = {
        {"UTF-8 whatever the code page", "932", "1253", true, "@PJL SET STRINGCODESET=UTF8\n"},
        {"the ANSI code page", "1252", nullptr, false, "@PJL SET STRINGCODESET=CP1252\n"},
        {"Japanese ANSI code page", "932", nullptr, false, "@PJL SET STRINGCODESET=CP932\n"},
        {"the device's code page", "1252", "28592", false, "@PJL SET STRINGCODESET=ISO88592\n"},
        {"JIS", "1252", "50222", false, "@PJL SET STRINGCODESET=JISX02011976\n"},
        {"a device page without a name", "1252", "1253", false, ""},
        {"a device page that is no number: the ANSI page", "1251", "greek", false,
         "@PJL SET STRINGCODESET=CP1251\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows give an ANSI page that differs from the device's, so the name written tells
        // which of the two was used.
        PlvSetSetting("AnsiCodePage", row.ansiCodePage);
        plvtest::CTableModel model;
        if (row.utf8) model.options["pfsst_PJLUTF8"] = "On";
        if (row.deviceCodePage) {
            // The device's code page is an attribute of the selected "pfsst_FeatureSet" option, so
            // both the option and an attribute under the same name are needed.
            model.options["pfsst_FeatureSet"] = "ZQ";
            model.optionAttributes[{"pfsst_FeatureSet", "ZQ", "*CodePage:"}] = {row.deviceCodePage};
        }
        EXPECT_EQ(RunItem<CPjlCommand_STRINGCODESET>(model, m_info), row.expected);
    }
}

} // namespace
} // namespace Zqpf
