/*
 * Tests the status button without a printer or a window, using a settings model filled from layout
 * text. The first test makes the button twice over, by its own factory and by name through the
 * table that RegisterSheets fills. The second runs DevicePageAddress over texts that must open a
 * page and texts that must not.
 */
#include "ui/sheets/status/CButton_PrinterStatus.h"

#include "ui/sheets/sheets.h"

#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace Zqpf {
namespace {

// The Basic tab's button is bound to "InvokeBidi" and the other two to "InvokeEWS", so the model
// holds both kinds.
const std::string kStatusLayout = R"(
*Tab: TAB_T003_PaperOutput
{
    *PushButton: BTN_T003_InvokeEWS
    {
        *Feature: InvokeEWS
    }
}
*Tab: TAB_T013_Basic
{
    *PushButton: BTN_T013_InvokeEWS
    {
        *Feature: InvokeBidi
    }
}
*Tab: TAB_T016_TrayOutput
{
    *PushButton: BTN_T016_InvokeEWS
    {
        *Feature: InvokeEWS
    }
}
)";

TEST(PrinterStatusButtonTest, TheStatusButtonsOfTheTabsAreButtonsOfTheirTab)
{
    plvtest::CControlsModel model;
    model.Rules(kStatusLayout);
    CSystemUIInfo owner(nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet);
    const std::unique_ptr<CButton_PrinterStatus> button =
        CreatePrinterStatusButton(&owner, &model.data, nullptr, "BTN_T013_InvokeEWS", "TAB_T013_Basic");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetTag(), 0);
    EXPECT_EQ(button->GetName(), "BTN_T013_InvokeEWS");
    EXPECT_EQ(button->GetDisplayName(), "TAB_T013_Basic");

    // Must come before the lookups by name, because it adds the rows that CreateNamedControl
    // searches.
    RegisterSheets();
    const CCtrCreator creator(&owner, &model.data);
    for (const char* name : {"BTN_T003_InvokeEWS", "BTN_T013_InvokeEWS", "BTN_T016_InvokeEWS"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<CCtrlBase> made =
            CreateNamedControl(creator, name, nullptr, "TAB_T016_TrayOutput", nullptr);
        ASSERT_NE(made, nullptr);
        const CCtrlBase& control = *made;
        // typeid on a reference gives the object's real class, so a plain CButton from the table
        // would fail here.
        EXPECT_EQ(typeid(control), typeid(CButton_PrinterStatus));
        EXPECT_EQ(static_cast<CButton&>(*made).GetDisplayName(), "TAB_T016_TrayOutput");
    }
    // Names match by exact case: "Ews" in place of "EWS" finds no row and gives null.
    EXPECT_EQ(CreateNamedControl(creator, "BTN_T013_InvokeEws", nullptr, "TAB_T013_Basic", nullptr), nullptr);
}

// The device's page opens only at an address: the text comes from the network.
TEST(PrinterStatusButtonTest, TheDevicesPageOpensOnlyAtAnAddress)
{
    // An empty page stands for a refusal. "file:" fails with its one colon, "-x" by its first
    // character, and the others by a space, "@", "/" or "?", or by being empty.
    const std::pair<const char*, const char16_t*> cases[] = {
        {"10.0.0.5", u"http://10.0.0.5/"},
        {"fe80::1", u"http://[fe80::1]/"},
        {"printer-7.example", u"http://printer-7.example/"},
        {"a b", u""},
        {"x@y", u""},
        {"h/p?q", u""},
        {"file:", u""},
        {"evil.example/x?", u""},
        {"", u""},
        {"-x", u""},
    };
    for (const auto& [address, page] : cases) EXPECT_EQ(DevicePageAddress(address), page) << address;
}

} // namespace
} // namespace Zqpf
