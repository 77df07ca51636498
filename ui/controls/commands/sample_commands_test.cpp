// The UI commands and the session preparation over the sample printer's own settings model, its
// rules and its layout.

#include "ui/controls/commands/CUICmd_Default.h"
#include "ui/controls/commands/CUICommand.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "framework/constraints/testhelpers/sample_manager.h"
#include "framework/description/CResourceHandler.h"

#include "platform/compstui.h"
#include "platform/controls/commctrl.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The facade over the sample model and its resource libraries, counting its settings transfers.
class CSampleFacade final : public CDataMgr
{
public:
    void TransferSettings(HANDLE printer, INT kind, bool stateFlag, bool customizeFlag) override
    {
        ++transfers;
        CDataMgr::TransferSettings(printer, kind, stateFlag, customizeFlag);
    }
    // Counts calls, not successes: it goes up before the base class does the transfer.
    int transfers = 0;
};

// Builds a new sample model for each test. The facade is handed raw pointers to the handlers and
// resources, so it is declared after them: members are destroyed in reverse order, and it goes
// before what it points to.
class CSampleCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and gtest then skips the test body, so no test runs with
        // null handlers.
        ASSERT_TRUE(sample.Build());
        handler = CCstHandler::CreateInstance(sample.Description(), &sample.Manager());
        layout = std::make_unique<CLayoutHandler>();
        layout->Initialize(sample.Description(), &sample.Manager());
        data.SetDeviceModelMgr(&sample.Manager());
        data.SetCstHandler(handler.get());
        data.SetLayoutHandler(layout.get());
        // The tabs and dialogs open from the model's own layout library.
        resources = std::make_unique<CResourceHandler>(sample.Description()->GetDescriptionFolder());
        data.SetResourceHandler(resources.get());
        handler->RefreshFeatureConstraints();
    }
    // Also clears the hook when a test body ends early, because the hooks capture its locals by
    // reference.
    void TearDown() override { PlvSetDialogHook({}); }

    // The feature's first "DefaultOption".
    std::string Default(const std::string& feature)
    {
        std::list<std::string> values;
        EXPECT_EQ(data.GetFeatureAttributeString(feature, "DefaultOption", values), S_OK) << feature;
        // The check above is not fatal, so an empty list still has to give a value: the empty
        // string.
        return values.empty() ? std::string() : values.front();
    }

    plvtest::CSampleModel sample;
    std::unique_ptr<CCstHandler> handler;
    std::unique_ptr<CLayoutHandler> layout;
    std::unique_ptr<CResourceHandler> resources;
    CSampleFacade data;
    CSystemUIInfo m_info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

TEST_F(CSampleCommandsTest, TheSecurePrintDialogRestoresWhatItsRulesChangedOnCancel)
{
    plvtest::CControlHost host;
    const std::string duplex = sample.Option("Duplex");
    const std::string layoutOption = sample.Option("PageLayout");
    // Were Booklet already chosen, the Cancel pass could not tell a restored value from an
    // unchanged one.
    ASSERT_NE(layoutOption, "Booklet");
    // Cancel has to come first. The OK pass leaves Booklet and DuplexLongEdge in the model, and a
    // Cancel after it would go back to those instead of the values recorded above.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        // The tab's button opens the dialog; there the booklet layout is chosen, which the rules
        // follow with two-sided printing.
        CCtrlBase opener(&m_info, &data, host.window, "BTN_T020_SecurePrint", 0);
        // Runs while OpenDialog is still waiting: it makes the change, then clicks the button
        // whose id OpenDialog must answer.
        PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
            EXPECT_TRUE(data.ApplyOptionChangeWithOwner("PageLayout", "Booklet", handler.get(), window));
            EXPECT_EQ(sample.Option("Duplex"), "DuplexLongEdge");
            PlvUserClick(GetDlgItem(window, button));
        });
        EXPECT_EQ(opener.OpenDialog("DLG_D002_SecurePrint"), button);
        PlvSetDialogHook({});
        EXPECT_EQ(sample.Option("PageLayout"), button == IDOK ? "Booklet" : layoutOption);
        // Duplex was never set directly, so this shows that Cancel also takes back what the rules
        // changed.
        EXPECT_EQ(sample.Option("Duplex"), button == IDOK ? "DuplexLongEdge" : duplex);
    }
}

TEST_F(CSampleCommandsTest, DefaultsOfATabAndOfTheWholeSheet)
{
    // The finishing tab's staple choice and the basic tab's two-sided printing away from their
    // defaults, and the job-end notice, a printer property shown on the job tab.
    sample.Set("StapleInMenu", "Staple1");
    // Has to outlast the finishing tab's reset and fall only to the reset of the whole document
    // sheet.
    sample.Set("Duplex", "DuplexShortEdge");
    sample.Set("JobEndNotify", "On");
    handler->RefreshFeatureConstraints();

    CUICmd_Default(&data, CSystemUIInfo::kDocumentSheet, "TAB_T002_Finishing").Execute();
    EXPECT_EQ(sample.Option("StapleInMenu"), Default("StapleInMenu"));
    EXPECT_EQ(sample.Option("Duplex"), "DuplexShortEdge") << "another tab's feature";

    // Two resets run before the checks. Neither the job tab's nor the whole sheet's may touch
    // JobEndNotify, while the second brings Duplex back.
    CUICmd_Default(&data, CSystemUIInfo::kDocumentSheet, "TAB_T020_JobControl").Execute();
    CUICmd_DefaultAll(&data, CSystemUIInfo::kDocumentSheet).Execute();
    EXPECT_EQ(sample.Option("Duplex"), Default("Duplex"));
    EXPECT_EQ(sample.Option("JobEndNotify"), "On") << "a printer property stays on the document sheet";

    // Its value lies outside the driver ("EXTERNAL"): the whole sheet's reset leaves it, a tab's
    // reset on the printer properties does not.
    CUICmd_DefaultAll(&data, CSystemUIInfo::kDeviceSheet).Execute();
    // Still the value set at the top, so the change checked last comes from the tab's reset alone.
    EXPECT_EQ(sample.Option("JobEndNotify"), "On");
    // Differs from the earlier reset of this tab only in the sheet kind: kDocumentSheet left "On",
    // kDeviceSheet brings the default back.
    CUICmd_Default(&data, CSystemUIInfo::kDeviceSheet, "TAB_T020_JobControl").Execute();
    EXPECT_EQ(sample.Option("JobEndNotify"), Default("JobEndNotify"));
}

TEST_F(CSampleCommandsTest, TheFirstTabPreparesTheSessionOnce)
{
    // Takes the place of the host's page function. It stores each added page and answers the new
    // count, 1 and then 2, so an accepted page never yields 0.
    struct CCommonUI
    {
        static LONG_PTR Function(HANDLE, UINT function, LPARAM lParam1, LPARAM)
        {
            if (function != CPSFUNC_ADD_PROPSHEETPAGEW) return 0;
            // Copies the structure but not what its pointers refer to; both tabs stay alive until
            // PropertySheetW has returned.
            Pages().push_back(*reinterpret_cast<const PROPSHEETPAGEW*>(lParam1));
            return static_cast<LONG_PTR>(Pages().size());
        }
        // A local class cannot have static data members, so the list lives in a function. It
        // outlasts the test, hence the clear() before use.
        static std::vector<PROPSHEETPAGEW>& Pages()
        {
            static std::vector<PROPSHEETPAGEW> pages;
            return pages;
        }
    };
    CCommonUI::Pages().clear();
    m_info.hasBlock = true;
    // Must be set before Create, which adds the tab's page through this function.
    m_info.sheetFunction = &CCommonUI::Function;
    CDspTab basic(&m_info, &data, "TAB_T001_Basic", true);
    CDspTab finishing(&m_info, &data, "TAB_T002_Finishing", true);
    // The order of creation is the order of the pages: basic gets index 0 and opens first,
    // finishing gets index 1.
    ASSERT_NE(basic.Create(), 0);
    ASSERT_NE(finishing.Create(), 0);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // Makes the sheet read ppsp as an array of page structures. The numbers answered by Function
    // are not real page handles and could not be passed instead.
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.nPages = static_cast<UINT>(CCommonUI::Pages().size());
    // Taken once both pages are stored, since another push_back could move the array.
    header.ppsp = CCommonUI::Pages().data();
    PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
        EXPECT_EQ(data.transfers, 1);
        EXPECT_TRUE(data.GetStateFlag()) << "the transfer marks the model";
        EXPECT_EQ(m_info.sheetWindow, basic.GetHwnd()) << "the first page is the sheet's window";
        // Picks the tab at index 1. A property sheet normally creates a page's window when it is
        // first selected, so the checks after this see the second tab's start.
        PlvUserPickTab(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)), 1);
        EXPECT_TRUE(finishing.GetHwnd());
        EXPECT_EQ(data.transfers, 1) << "the second tab prepares nothing";
        EXPECT_EQ(m_info.sheetWindow, basic.GetHwnd());
        // PropertySheetW returns only once the sheet is closed, so the hook has to end with this
        // click.
        PlvUserClick(GetDlgItem(sheet, IDCANCEL));
    });
    PropertySheetW(&header);
    PlvSetDialogHook({});
}

} // namespace
} // namespace Zqpf
