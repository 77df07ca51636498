/*
 * Clicks the fax tool button with and without a loadable test library and looks at what the
 * library was handed. The sheet supplies a fixed help file and the model a fixed folder key, so
 * both can be recognised in the texts the library recorded. The count of notices shows whether the
 * button's ordinary action still ran.
 */
#include "ui/featurectrls/fax/fax_controls.h"

#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/foundation/outside_library.h"
#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/dialogs/user_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Zqpf {
namespace {

constexpr char16_t kFolderKey[] = u"Software\\PLV\\FaxData";
constexpr char16_t kHelpFile[] = u"C:\\Drivers\\AURHELP.CHM";

const std::string kFaxLayout = plvtest::kFieldsLayout + R"(
*Tab: TAB_T012_Fax
{
    *PushButton: BTN_T012_FaxExeTool
    {
        *Resource: RESDLL.Layouts.123
        *Feature: Odd
    }
}
)";

// A sheet whose driver has a help file.
class CHelpfulSheet : public CSystemUIInfo
{
public:
    using CSystemUIInfo::CSystemUIInfo;
    bool GetHelpFile(std::u16string& path) override
    {
        path = kHelpFile;
        return true;
    }
};

class CFaxToolTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        model.data.strings[CDFaxHandlerProxy::kDataKeyString] = kFolderKey;
        model.Rules(kFaxLayout);
    }
    // The button as its tab opens it, handed its clicks.
    void OpenTool()
    {
        // Built by hand so that the button gets this fixture's sheet, whose help file the second
        // test expects to find in the library.
        auto tool = std::make_unique<CButton_FaxExeTool>(&sheet, &model.data, dialog, "BTN_T012_FaxExeTool",
                                                         "TAB_T012_Fax");
        ASSERT_TRUE(tool->InitControl(nullptr));
        CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
        tool->RefreshBeforeFocus(init);
        // Routing keeps a bare pointer while made takes the ownership; the pointer has to be taken
        // before the move, which empties tool.
        plvtest::Routed().push_back(tool.get());
        made.push_back(std::move(tool));
    }
    // Copies one recorded text out of the library; which selects it, with 0 for the help file and
    // 2 for the folder key. The string is built from the returned length, not up to a terminator.
    std::u16string LibraryText(plvtest::CTestLibrary& library, int which)
    {
        char16_t buffer[512] = {};
        const auto text = library.Proc<size_t (*)(int, char16_t*, size_t)>("PlvTestFaxText");
        return std::u16string(buffer, text(which, buffer, 512));
    }

    CHelpfulSheet sheet{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

TEST_F(CFaxToolTest, WithoutTheFaxLibraryOnlyTheButtonsOwnWorkRuns)
{
    OpenTool();
    PlvUserClick(Item(123));
    EXPECT_EQ(notices, 1) << "the button's own action announces";
}

TEST_F(CFaxToolTest, ThePhoneBookOpensWithTheFolderKeyOnceTheLibraryTakesTheHelpFile)
{
    t.globals["*DFaxDLL:"] = "PLVFAXT.DLL";
    plvtest::CTestLibrary library(PlugInFolder() + u"PLVFAXT.DLL");
    ASSERT_TRUE(library.Get());
    const auto answers = library.Proc<void (*)(int, int)>("PlvTestFaxSetAnswers");
    // The two rounds differ in the library's answer to the help file: 0 must stop before the phone
    // book, 1 must go on to it.
    for (const int setHelp : {0, 1}) {
        SCOPED_TRACE(setHelp);
        CloseControls();
        answers(setHelp, 1);
        OpenTool();
        // Reset after opening, so that only notices caused by the click are counted.
        notices = 0;
        PlvUserClick(Item(123));
        // The help file arrives in both rounds, since it is offered before the answer is known.
        EXPECT_EQ(LibraryText(library, 0), kHelpFile);
        EXPECT_EQ(LibraryText(library, 2), setHelp ? kFolderKey : u"")
            << "the phone book only after the help";
        EXPECT_EQ(notices, 1) << "and the button's own action in every case";
    }
}

} // namespace
} // namespace Zqpf
