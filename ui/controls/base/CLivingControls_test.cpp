#include "ui/controls/base/CLivingControls.h"

#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Zqpf::CLivingControls;

HFONT TitleFont()
{
    LOGFONTW font{};
    font.lfHeight = -11;
    font.lfWeight = FW_NORMAL;
    const char16_t face[] = u"MS Shell Dlg";
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    return CreateFontIndirectW(&font);
}

LONG WeightOf(HFONT font)
{
    LOGFONTW f{};
    return GetObjectW(font, sizeof f, &f) == sizeof f ? f.lfWeight : -1;
}

TEST(ControlsLivingControlsTest, TheLastControlDeletesTheSharedFont)
{
    const HFONT title = TitleFont();
    ASSERT_TRUE(title);
    ASSERT_EQ(CLivingControls::Count(), 0);
    CLivingControls::Enter();
    CLivingControls::Enter();
    EXPECT_EQ(CLivingControls::Count(), 2);
    const HFONT bold = CLivingControls::BoldFont(title);
    ASSERT_TRUE(bold);
    EXPECT_EQ(WeightOf(bold), FW_BOLD);
    EXPECT_EQ(CLivingControls::BoldFont(nullptr), bold) << "made once, shared";

    CLivingControls::Leave();
    EXPECT_EQ(WeightOf(bold), FW_BOLD) << "a control still lives";
    CLivingControls::Leave();
    EXPECT_EQ(CLivingControls::Count(), 0);
    EXPECT_EQ(WeightOf(bold), -1) << "deleted with the last control";

    // The next control makes a new one; without a font to copy there is none.
    CLivingControls::Enter();
    EXPECT_EQ(CLivingControls::BoldFont(nullptr), nullptr);
    const HFONT again = CLivingControls::BoldFont(title);
    EXPECT_EQ(WeightOf(again), FW_BOLD);
    CLivingControls::Leave();
    CLivingControls::Leave(); // one too many changes nothing
    EXPECT_EQ(CLivingControls::Count(), 0);
    DeleteObject(title);
}

// Sheets of two printers on two UI threads: each thread's controls come and go while the other's
// do; a thread holding a living control always gets a font that is still there.
TEST(ControlsLivingControlsTest, TwoUIThreadsNeverSeeADeletedFont)
{
    const HFONT title = TitleFont();
    ASSERT_TRUE(title);
    std::atomic<int> bad{0};
    const auto sheet = [&] {
        for (int i = 0; i < 2000; ++i) {
            CLivingControls::Enter();
            const HFONT bold = CLivingControls::BoldFont(title);
            if (WeightOf(bold) != FW_BOLD) ++bad;
            CLivingControls::Leave();
        }
    };
    std::thread a(sheet), b(sheet);
    a.join();
    b.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(CLivingControls::Count(), 0);
    DeleteObject(title);
}

} // namespace
