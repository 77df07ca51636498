#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/ddm/watermarks/CWatermarkInfo.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/CDataMgr.h"

#include "platform/crt_time.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

using Zqpf::CWatermarkInfo;
using Zqpf::WATERMARK_RECORD;

class WatermarkInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_model.Build(
            plvtest::DdmFixtureFile("watermarks.dxd", {{"PDLKIND", "PCL"}, {"WMOPTIONS", ""}}), 0x574D4B31));
        m_data.SetDeviceModelMgr(&m_model.Manager());
        ASSERT_EQ(m_data.SetOptionString("wmType", "Text"), S_OK);
        ASSERT_EQ(m_data.SetOptionW("wmText", u"DRAFT"), S_OK);
    }
    std::string Text(const char* setting)
    {
        std::string text;
        return m_data.GetOptionString(setting, text) == S_OK ? text : "(none)";
    }
    Zqpf::IDeviceModelMgr* Model() { return &m_model.Manager(); }

    plvtest::CFixtureDdm m_model;
    Zqpf::CDataMgr m_data;
};

// "True" reads as a repeated mark and is written back as "On"; a text mark keeps its time
// format through a load and a save.
TEST_F(WatermarkInfoTest, SavesWhatItLoadedInTheSettingsOwnWords)
{
    ASSERT_EQ(m_data.SetOptionString("wmRepeatOnWholePage", "True"), S_OK);
    ASSERT_EQ(m_data.SetOptionString("wmTimeFormat", "Time"), S_OK);
    CWatermarkInfo info(Model());
    WATERMARK_RECORD record{};
    ASSERT_TRUE(info.GetWatermark(&record));
    EXPECT_EQ(record.repeat, 1);
    EXPECT_EQ(std::u16string(record.text), u"DRAFT");
    EXPECT_EQ(record.timeFormat, 2);
    ASSERT_TRUE(info.Save());
    EXPECT_EQ(Text("wmRepeatOnWholePage"), "On");
    EXPECT_EQ(Text("wmTimeFormat"), "Time");
    EXPECT_EQ(Text("wmText"), "DRAFT");
}

// A border that is none of the three keywords fails the load and leaves the caller's record.
TEST_F(WatermarkInfoTest, ABorderOutsideItsTableFailsTheLoad)
{
    ASSERT_EQ(m_data.SetOptionString("wmBorder", "Oval"), S_OK);
    CWatermarkInfo info(Model());
    WATERMARK_RECORD record{};
    record.kind = 77;
    EXPECT_FALSE(info.GetWatermark(&record));
    EXPECT_EQ(record.kind, 77);
}

// A time stamp's text is the clock's time in its format, as the user's locale writes it, and a
// save writes that text into "wmText".
TEST_F(WatermarkInfoTest, ATimeStampTakesItsTextFromTheClock)
{
    plvtest::FixWallClock(2025, 2, 3, 14, 5, 9);
    ASSERT_EQ(m_data.SetOptionString("wmType", "TimeStamp"), S_OK);
    struct CRow
    {
        const char* locale;
        const char* format;
        std::u16string text;
    };
    const CRow rows[] = {
        {"en-US", "DateAndTime", u"2/3/2025 2:05:09 PM"}, {"de-DE", "Date", u"03.02.2025"},
        {"ja-JP", "DateAndTime", u"2025/02/03 14:05:09"}, {"en-GB", "Time", u"14:05:09"},
        {"fr-FR", "WeekdayAndDate", u"lun. 03/02/2025"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + row.format);
        PlvSetSetting("UserLocale", row.locale);
        ASSERT_EQ(m_data.SetOptionString("wmTimeFormat", row.format), S_OK);
        CWatermarkInfo info(Model());
        WATERMARK_RECORD record{};
        ASSERT_TRUE(info.GetWatermark(&record));
        EXPECT_EQ(std::u16string(record.text), row.text);
        ASSERT_TRUE(info.Save());
        EXPECT_EQ(Zqpf::Utf8ToWString(Text("wmText")), row.text);
    }
    (void)_wsetlocale(LC_ALL_CRT, u"C");
    PlvClearSetting("WallClock");
    PlvClearSetting("UserLocale");
}

} // namespace
