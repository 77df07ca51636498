/*
 * Runs the conflict messages against recorded message boxes, mainly the check box that stops a
 * warning from being shown again. The fixture gives two printers a fake data manager each, and Ask
 * sends the same confirmation through either. The tests then compare three traces: the boxes
 * recorded, the options written to the manager, and the answer returned. The user name and system
 * version are simulated settings, changed within a test where the result depends on them.
 */
#include "framework/constraints/CCstMessage_Conflict.h"

#include "framework/constraints/testing/CFakeDataMgr.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/testhelpers/test_printer.h"

#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zqpf;
using plvtest::CPrinterHandle;

constexpr char16_t kModules[] = u"AURSTR.DLL";

// A manager that fixes "WarningDisplaying" to "Show" by the customisation.
class CFixedWarnings : public CDeviceModelMgrStub
{
public:
    // Answers just the two attributes that together express a fixed option: the flag "NotChange"
    // and the default "Show". Any other feature or attribute fails, so nothing else appears
    // customised.
    HRESULT GetFeatureAttributeString(const std::string& feature, const std::string& attribute,
                                      std::list<std::string>& values) override
    {
        if (feature != "WarningDisplaying") return E_FAIL;
        if (attribute == "*CustomizeFlag:")
            values.push_back("NotChange");
        else if (attribute == "DefaultOption")
            values.push_back("Show");
        else
            return E_FAIL;
        return S_OK;
    }
};

// Two printers of one driver, opened with every right, each with a data manager whose
// context it is.
class CCstMessage_CheckBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallTestPrinter(u"Plv Messages", u"Plv Messages A", {}));
        ASSERT_TRUE(plvtest::InstallTestPrinter(u"Plv Messages", u"Plv Messages B", {}));
        ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Messages A", true, &m_a));
        ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Messages B", true, &m_b));
        for (CFakeDataMgr* d : {&a, &b}) {
            d->featureNames = {{"PaperSize", u"Paper Size"}, {"Staple", u"Staple"}};
            d->optionNames = {{{"PaperSize", "A3"}, u"A3"}, {{"Staple", "Off"}, u"Off"}};
            d->current = {{"WarningDisplaying", "Show"}};
        }
        // The handle is what leads ShowWithCheckBox to a printer identifier; without it the plain
        // box would be shown.
        a.printer = m_a.get();
        b.printer = m_b.get();
        plvtest::RegisterPlainClass(u"PlvTestSheet");
        m_owner = CreateWindowExW(0, u"PlvTestSheet", u"Sheet", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);
    }

    // The change concerns another feature than the heading, so it passes the filter and gets a
    // line of its own.
    bool Ask(CFakeDataMgr& data)
    {
        return CCstMessage_08_WithCheck(data, kModules, m_owner)
            .ShowMessage("PaperSize", "A3", {}, {{"Staple", "Off"}});
    }
    size_t Boxes() const { return PlvMessageBoxRecords().size(); }

    CPrinterHandle m_a, m_b;
    CFakeDataMgr a, b;
    HWND m_owner = nullptr;
};

TEST_F(CCstMessage_CheckBoxTest, ConfirmationsAnsweredThroughTheHook)
{
    struct Row
    {
        const char* name;
        int button;
        bool confirmed;
    } rows[] = {{"yes", IDYES, true}, {"no", IDNO, false}, {"a failed box", -1, false}, {"OK", IDOK, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The hook sees each box as it is shown, so the checks on owner and type run inside it,
        // and its return value plays the user's answer and tick.
        PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
            EXPECT_TRUE(box.withCheck);
            EXPECT_EQ(box.owner, m_owner);
            // 68 is 64 + 4, in Win32 terms MB_ICONINFORMATION with MB_YESNO.
            EXPECT_EQ(box.type, 68u);
            return PlvMessageBoxAnswer{row.button, false};
        });
        EXPECT_EQ(Ask(a), row.confirmed);
        // The rows other than OK do reach the registry lookup, but with no tick there is no value
        // under the printer's identifier and so no write.
        EXPECT_TRUE(a.writes.empty()) << "the box was not ticked";
    }
    // The plain confirmation the same way, and the refusal: whatever the answer, no consent
    // without IDOK or IDYES.
    PlvSetMessageBoxHook([](const PlvMessageBoxRecord&) { return PlvMessageBoxAnswer{IDNO, false}; });
    EXPECT_FALSE(CCstMessage_08(a, kModules, m_owner).ShowMessage("PaperSize", "A3", {}, {}));
    PlvSetMessageBoxHook([](const PlvMessageBoxRecord&) { return PlvMessageBoxAnswer{0, false}; });
    EXPECT_FALSE(CCstMessage_07(a, kModules, m_owner).ConfirmChange("PaperSize", "A3", {}))
        << "a failed box is a refusal";
}

TEST_F(CCstMessage_CheckBoxTest, DontShowAgainIsKeptPerPrinterAndUser)
{
    PlvSetSetting("UserName", "alice");
    std::u16string idA;
    ASSERT_TRUE(GetPrinterID(m_a.get(), &idA));

    // Ticking together with No shows that the tick is handled apart from the answer: the call is
    // refused, yet the choice is stored.
    PlvQueueMessageBoxAnswer(IDNO, true);
    EXPECT_FALSE(Ask(a)) << "ticked, and answered No";
    const auto first = PlvMessageBoxRecords();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].valueName, idA) << "the printer's identifier names the choice";
    EXPECT_EQ(a.writes, (std::vector<std::pair<std::string, std::string>>{{"WarningDisplaying", "NotShow"}}));

    // The count staying at 1 is the real proof, since a box answered with consent would also
    // return true. The suppressed box counts as consent although the ticked one was answered No.
    EXPECT_TRUE(Ask(a)) << "the next box of that printer answers IDOK at once";
    EXPECT_EQ(Boxes(), 1u);
    EXPECT_TRUE(CCstMessage_118(a, kModules, m_owner).ShowMessage("PaperSize", "A3", {}, {}))
        << "every check-box message of the printer shares the choice";
    EXPECT_EQ(Boxes(), 1u);

    EXPECT_TRUE(Ask(b)) << "another printer still asks";
    EXPECT_EQ(Boxes(), 2u);
    EXPECT_TRUE(b.writes.empty());

    // The choice is stored under the current user's registry key, so a new user name finds none
    // and printer A asks again. The earlier write is cleared first, so the last check sees only
    // what this call does.
    PlvSetSetting("UserName", "bob");
    a.writes.clear();
    EXPECT_TRUE(Ask(a)) << "another user still sees the box";
    EXPECT_EQ(Boxes(), 3u);
    EXPECT_TRUE(a.writes.empty());
}

TEST_F(CCstMessage_CheckBoxTest, WithoutAnIdentifierOrWithWarningsFixedTheBoxHasNoCheckBox)
{
    CFixedWarnings fixed;
    a.model = &fixed;
    for (int i = 0; i < 2; ++i) {
        // Both queued answers carry a tick. The second round would be suppressed if the first had
        // stored it, so two plain boxes show that the tick had no effect.
        PlvQueueMessageBoxAnswer(IDYES, true);
        EXPECT_TRUE(Ask(a));
    }
    CFakeDataMgr none = a;
    // Removing the model as well ensures that the missing printer, and not the fixed option, is
    // the reason for the plain box here.
    none.model = nullptr;
    none.printer = nullptr;
    EXPECT_TRUE(Ask(none));
    const auto boxes = PlvMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 3u) << "every time";
    for (const auto& box : boxes) EXPECT_FALSE(box.withCheck);
    EXPECT_TRUE(a.writes.empty());
}

TEST_F(CCstMessage_CheckBoxTest, BeforeVistaTheTextEndsInAnEmptyLine)
{
    PlvSetSetting("OsVersion", "5.1.2600");
    // Short texts with visible line ends let the whole box text be compared character by
    // character.
    a.texts = {{4014, u"%1: %2\n"}, {4015, u"Changes:\n"}, {4106, u"- %1: %2\n"}, {4171, u"Binding.\n"}};
    EXPECT_TRUE(CCstMessage_08(a, kModules, m_owner).ShowMessage("PaperSize", "A3", {}, {{"Staple", "Off"}}));
    PlvQueueMessageBoxAnswer(IDYES, false);
    EXPECT_TRUE(
        CCstMessage_118(a, kModules, m_owner).ShowMessage("PaperSize", "A3", {}, {{"Staple", "Off"}}));
    const auto boxes = PlvMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 2u);
    // The last 4106 line ends in one line break and AddLastLine adds two, which makes the three
    // after "Off". The next box has a fourth.
    EXPECT_EQ(boxes[0].text, u"Paper Size: A3\nChanges:\n- Staple: Off\n\n\n");
    EXPECT_EQ(boxes[1].text, u"Binding.\n- Staple: Off\n\n\n\n") << "and the check box's own line break";
}

} // namespace
