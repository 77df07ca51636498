/*
 * The tests open the controls in a test dialog, replace the file dialog and message boxes with
 * prepared answers and records, and judge the outcome by the stored options. The first fixture
 * sets up the model and needs no printer. The second derives from it and adds a sample printer
 * whose port is a file, so that a registration can be checked byte by byte in what the port
 * received. Dialog and message records pile up across cases, so each test notes their number
 * before it acts and looks just at what came after.
 */
#include "ui/featurectrls/forms/form_controls.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/description/testhelpers/test_models.h"

#include "platform/combase.h"
#include "platform/commdlg.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The sequence that leaves the current printer language and returns to PJL. The hex escape ends at
// the percent sign, which is no hex digit.
const std::string kFormExit = "\x1B%-12345X";

// The shared layout plus one dialog that holds all the controls under test. The last part of each
// Resource is the item number that the tests use later: 105 in Retype for the overlay name, 122 in
// the focus check for the register button.
const std::string kFormLayout = plvtest::kFieldsLayout + R"(
*Dialog: DLG_D053_FormOverlay
{
    *PushButton: BTN_D053_Browse
    {
        *Resource: RESDLL.Layouts.121
        *Feature: BrowseForm
    }
    *EditBox: EDT_D053_FormOverlayName
    {
        *Resource: RESDLL.Layouts.105
        *Feature: FormOverlayName
    }
    *EditBox: EDT_D047_FormName
    {
        *Resource: RESDLL.Layouts.106
        *Feature: FormName
    }
    *PushButton: BTN_T014_RegisterForm
    {
        *Resource: RESDLL.Layouts.122
        *Feature: RegisterForm
    }
}
)";

// A host file under the test's machine root at the Windows path `path`.
void HostFile(const std::u16string& path, const std::string& bytes)
{
    // The folders are created first because a file cannot be written into a folder that does not
    // exist.
    const std::string host = PlvMapPath(path);
    PlvCreateHostFolders(std::filesystem::path(host).parent_path().string());
    plvtest::WriteHostFile(host, bytes);
}

// Fixture for the form controls without a printer: limits, captions and strings in the model, plus
// helpers that answer the file dialog and press a button.
class CFormControlsTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        CFieldsDialogTest::SetUp();
        // The rooms on which all the expected results rest: 10 characters for the folder, 8 for
        // each name.
        Text("FormFolder", 10);
        Text("FormOverlayName", 8);
        Text("FormName", 8);
        // The range is hexadecimal, from the space to the tilde. An e with acute accent is E9,
        // above 7E, and is therefore the character that the tests use for a refusal.
        for (const char* feature : {"FormOverlayName", "FormName"})
            t.featureAttributes[{feature, "*MinMaxSb:"}] = {"20,7E"};
        t.featureNames["FormOverlayName"] = u"&Overlay name";
        t.featureNames["FormBrowseFilter"] = u"*.prn";
        t.featureNames["FormBrowseTitle"] = u"Choose a form";
        // The placeholder in string 20413 takes the browse filter, which gives the "Forms (*.prn)"
        // that the browse test expects.
        model.data.strings = {{20413, u"Forms (%s)"}, {23083, u"Register"}};
        for (const char* button : {"BrowseForm", "RegisterForm"}) {
            t.options[button] = "";
            t.featureNames[button] = Utf8ToWString(button);
        }
        // Any language but KVL, so that an empty form name is accepted unless a test changes this.
        t.options["PDLKind"] = "PCL";
        model.Rules(kFormLayout);
        PlvSetFileDialogHook(nullptr);
        // The shell's item dialogs are COM objects.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override
    {
        // The hook is global and would otherwise go on answering dialogs of later tests.
        // CoUninitialize pairs with the successful CoInitializeEx of SetUp.
        PlvSetFileDialogHook(nullptr);
        CoUninitialize();
        CFieldsDialogTest::TearDown();
    }
    // The file dialog as the user answers it, choice by choice (then cancel).
    void Answer(std::vector<PlvFileDialogAnswer> answers)
    {
        // The queue is shared because the hook outlives this call and must keep its place between
        // dialogs. Once the answers are used up the hook cancels; without that, a browse loop that
        // asks again after each refusal would never end.
        auto queue = std::make_shared<std::vector<PlvFileDialogAnswer>>(std::move(answers));
        PlvSetFileDialogHook([queue](const PlvFileDialogRecord&) {
            if (queue->empty()) return PlvFileDialogAnswer{true, u"", 0};
            PlvFileDialogAnswer next = queue->front();
            queue->erase(queue->begin());
            return next;
        });
    }
    LRESULT Press(CCtrlBase* button)
    {
        // The same parameters as a real click: the control's number in the low word, a zero high
        // word (BN_CLICKED) and the button's window. OnCommand is called directly, so its return
        // value can be checked.
        CMsgInfo record(WM_COMMAND, static_cast<WPARAM>(button->GetControlId()),
                        reinterpret_cast<LPARAM>(button->GetControlWindow()), dialog);
        return button->OnCommand(record);
    }
};

TEST_F(CFormControlsTest, BrowseTakesAFolderWithinItsRoomAndAsksAgainAfterARefusal)
{
    // "C:\f123456\" is the folder's room (10) and its closing separator; "C:\f1234567\" one more.
    HostFile(u"C:\\f123456\\logo.frm.prn", "form");
    HostFile(u"C:\\f1234567\\logo.prn", "form");
    auto* browse = Open<CButton_BrowseForm>("BTN_D053_Browse", std::string("DLG_D053_FormOverlay"));

    struct CCase
    {
        const char* name;
        std::vector<PlvFileDialogAnswer> answers;
        size_t shown;       // dialogs shown
        size_t refusals;    // messages 48
        const char* folder; // stored; null: unchanged
        const char* overlay;
    };
    // In the first case the refusal brings up a second dialog, which finds the queue empty and is
    // cancelled: two dialogs, one message, nothing stored. In the accepted cases just the last
    // extension goes, and "logo.frm" fills the name's room of 8 exactly.
    const CCase cases[] = {
        {"two over: refused, then cancelled",
         {{false, u"C:\\f1234567\\logo.prn", 0}},
         2,
         1,
         nullptr,
         nullptr},
        {"cancelled at once", {}, 1, 0, nullptr, nullptr},
        {"one over: its separator",
         {{false, u"C:\\f123456\\logo.frm.prn", 0}},
         1,
         0,
         "C:\\f123456",
         "logo.frm"},
        {"a refusal, then a good one",
         {{false, u"C:\\f1234567\\logo.prn", 0}, {false, u"C:\\f123456\\logo.frm.prn", 0}},
         2,
         1,
         "C:\\f123456",
         "logo.frm"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one model, so both settings start from known values; this is how an
        // unchanged setting can be told from a stored one.
        t.options["FormFolder"] = "C:\\start";
        t.options["FormOverlayName"] = "old";
        const size_t dialogs = PlvFileDialogRecords().size();
        const size_t boxes = PlvMessageBoxRecords().size();
        Answer(c.answers);
        // The result is 1 for a chosen file and for a cancelled dialog alike.
        EXPECT_EQ(Press(browse), 1);
        const std::vector<PlvFileDialogRecord> shown = PlvFileDialogRecords();
        // Fatal on a mismatch, because the checks below take the last record to be this case's
        // dialog.
        ASSERT_EQ(shown.size() - dialogs, c.shown);
        EXPECT_EQ(shown.back().title, u"Choose a form");
        ASSERT_EQ(shown.back().filters.size(), 1u);
        EXPECT_EQ(shown.back().filters[0].first, u"Forms (*.prn)");
        // 0x1800 joins OFN_PATHMUSTEXIST (0x800) and OFN_FILEMUSTEXIST (0x1000). The mask leaves
        // other flags free.
        EXPECT_EQ(shown.back().flags & 0x1800u, 0x1800u) << "path and file must exist";
        // The vector holds the caption once per refusal, so with no refusal it is empty and any
        // message box fails the check.
        EXPECT_EQ(plvtest::Captions(boxes), std::vector<std::u16string>(c.refusals, u"Invalid Form File"));
        EXPECT_EQ(t.options["FormFolder"], c.folder ? c.folder : "C:\\start");
        EXPECT_EQ(t.options["FormOverlayName"], c.overlay ? c.overlay : "old");
    }
}

TEST_F(CFormControlsTest, ANameTheDeviceRefusesIsNoFormFile)
{
    auto* browse = Open<CButton_BrowseForm>("BTN_D053_Browse", std::string("DLG_D053_FormOverlay"));
    struct CCase
    {
        const char* name;
        std::u16string folder, file;
        bool accepted;
    };
    // Without its separator the folder has 4 characters, well within 10, so the name alone decides
    // each case that is not empty. The accented name has just 5 characters and fails for its last
    // one, not for its length.
    const CCase cases[] = {
        {"both empty", u"", u"", true},
        {"eight characters", u"C:\\f\\", u"abcdefgh", true},
        {"nine characters", u"C:\\f\\", u"abcdefghi", false},
        {"a character the device does not take", u"C:\\f\\", u"logo\u00e9", false},
        {"eleven characters", u"C:\\f\\", u"abcdefghijk", false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(browse->ValidateFormFile(c.folder, c.file), c.accepted);
    }
    // A setting without "*MaxLength:" sets no limit (nor reads one that is not there).
    t.featureAttributes.erase({"FormFolder", "*MaxLength:"});
    // Without its separator this folder has 32 characters and would fail the former room of 10.
    // The name keeps its own limit of 8, which "logo" meets.
    EXPECT_TRUE(browse->ValidateFormFile(u"C:\\a folder longer than any room\\", u"logo"));
}

TEST_F(CFormControlsTest, AnEmptyFormNameIsRefusedOnlyForKVL)
{
    auto* name = Open<CEditBox_FormName>("EDT_D047_FormName");
    // Just the empty name depends on the language; "logo" passes and the 11 characters of
    // "toolongname" fail under both.
    for (const char* pdl : {"PCL", "KVL"}) {
        SCOPED_TRACE(pdl);
        t.options["PDLKind"] = pdl;
        EXPECT_EQ(name->IsAcceptableText(u""), std::string(pdl) != "KVL");
        EXPECT_TRUE(name->IsAcceptableText(u"logo"));
        EXPECT_FALSE(name->IsAcceptableText(u"toolongname"));
    }
    // With the option gone the language cannot be read, and this must count as not KVL.
    t.options.erase("PDLKind");
    EXPECT_TRUE(name->IsAcceptableText(u"")) << "no language read";
}

TEST_F(CFormControlsTest, TheOverlayNameBoxRefusesWhatTheDeviceDoesNotTake)
{
    Open<CEditBox_FormOverlayName>("EDT_D053_FormOverlayName");
    t.options["FormOverlayName"] = "logo";
    const size_t boxes = PlvMessageBoxRecords().size();
    // Four characters fit the room of 8, so the refusal can come from the accented one alone.
    Retype(105, u"caf\u00e9");
    EXPECT_EQ(t.options["FormOverlayName"], "logo") << "refused, not set";
    EXPECT_EQ(plvtest::Captions(boxes), std::vector<std::u16string>{u"Invalid Text"});
    // Shows that a refusal does not stop the box from taking the next valid text.
    Retype(105, u"letter");
    EXPECT_EQ(t.options["FormOverlayName"], "letter");
}

// The file port the sample printer delivers its jobs to here.
constexpr char16_t kFormPort[] = u"C:\\ports\\form.prn";

// Adds an installed printer that prints to a host file. Its SetUp prepares the printer before the
// base SetUp, then gives the open handle to the model.
class CRegisterFormButtonTest : public CFormControlsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        // Full access is needed because SetPrinterW changes the printer's port below.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, &all));
        ASSERT_TRUE(
            PlvCreateHostFolders(std::filesystem::path(PlvMapPath(kFormPort)).parent_path().string()));
        HANDLE monitor = nullptr;
        PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        // This name opens the local port monitor itself and not a printer; adding a port through
        // it takes administer access to the server.
        ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Local Port", &monitor, &admin));
        DWORD status = 0, needed = 0;
        // The size is in bytes and includes the closing null, as AddPort expects.
        XcvDataW(monitor, u"AddPort", reinterpret_cast<const BYTE*>(kFormPort), sizeof kFormPort, nullptr, 0,
                 &needed, &status);
        ClosePrinter(monitor);
        // The first call has no buffer and serves to learn the needed size; the second fills the
        // buffer.
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
        auto* info2 = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        // A writable copy, since pPortName is not const. It must live until SetPrinterW has read
        // it. The rest of the structure goes back as it was read, apart from the attribute added
        // below.
        std::u16string port = kFormPort;
        info2->pPortName = port.data();
        info2->Attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
        ASSERT_TRUE(SetPrinterW(printer, 2, buffer.data(), 0));
        CFormControlsTest::SetUp();
        t.printer = printer;
    }
    void TearDown() override
    {
        // The base goes first because the model holds the same printer handle until then. The
        // handle is null if SetUp stopped before the printer was opened.
        CFormControlsTest::TearDown();
        if (printer) ClosePrinter(printer);
    }
    std::string Delivered()
    {
        // A missing file and an empty one both give an empty string, which the test reads as no
        // job delivered.
        bool ok = false;
        const std::string bytes = plvtest::ReadHostFile(PlvMapPath(kFormPort), &ok);
        return ok ? bytes : std::string();
    }
    HANDLE printer = nullptr;
};

TEST_F(CRegisterFormButtonTest, TheChosenFileIsRegisteredOnThePrinterAndNamedForOverlay)
{
    const std::string pages = "PAGE\x01\x00"
                              "DATA";
    // The comment line before the language line and the EOJ line after the exit show whether the
    // page data is cut out at the right places. The other valid files begin with the language line
    // at once.
    const std::string form = "@PJL COMMENT a form\n@PL>PCLXL\n" + pages + kFormExit + "@PJL EOJ\n";
    HostFile(u"C:\\forms\\logo.v2.prn", form);
    HostFile(u"C:\\forms\\letter", "@PL>PCLXL\n" + pages + kFormExit);
    HostFile(u"C:\\forms\\caf\u00e9.prn", "@PL>PCLXL\n" + pages + kFormExit);
    HostFile(u"C:\\forms\\muchtoolong.prn", "@PL>PCLXL\n" + pages + kFormExit);
    // Has neither a language line nor a closing exit, so there is no page data to find.
    HostFile(u"C:\\forms\\broken.prn", "no form at all");
    t.options["FormFolder"] = "C:\\forms";
    auto* button =
        Open<CButton_OpenRegisterForm>("BTN_T014_RegisterForm", std::string("DLG_D053_FormOverlay"));

    struct CCase
    {
        const char* name;
        std::u16string file;
        int completedAnswer; // 0: no completion message
        const char* overlay;
        bool refusal; // message 05
    };
    // The name is checked after the registration: with the cancelled completion and with both
    // refused names the job has still reached the port, and just "FormOverlayName" stays "old".
    // "muchtoolong" has 11 characters against a room of 8.
    const CCase cases[] = {
        {"two dots: all before the last", u"logo.v2.prn", IDOK, "logo.v2", false},
        {"no dot: whole", u"letter", IDOK, "letter", false},
        {"cancelled completion: the name stays", u"logo.v2.prn", IDCANCEL, "old", false},
        {"a character the device does not take", u"caf\u00e9.prn", IDOK, "old", true},
        {"longer than the room", u"muchtoolong.prn", IDOK, "old", true},
        {"a file that is no form: nothing sent", u"broken.prn", 0, "old", false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["FormOverlayName"] = "old";
        const size_t boxes = PlvMessageBoxRecords().size();
        const size_t dialogs = PlvFileDialogRecords().size();
        // Removes the previous case's job, so that Delivered cannot return old bytes.
        std::filesystem::remove(PlvMapPath(kFormPort));
        Answer({{false, u"C:\\forms\\" + c.file, 0}});
        // Queued just when a completion message is due, since an unused answer would be left for a
        // later message box. The refusal message comes second and gets no queued answer.
        if (c.completedAnswer) PlvQueueMessageBoxAnswer(c.completedAnswer);
        EXPECT_EQ(Press(button), 0);
        const std::vector<PlvFileDialogRecord> shown = PlvFileDialogRecords();
        // Exactly one dialog even for a refused name: unlike the browse button, this one does not
        // ask again.
        ASSERT_EQ(shown.size(), dialogs + 1);
        EXPECT_EQ(shown.back().folder, u"C:\\forms");
        EXPECT_EQ(t.options["FormOverlayName"], c.overlay);
        // The order counts: completion first, then the refusal of the name.
        std::vector<std::u16string> captions;
        if (c.completedAnswer) captions.push_back(u"Form Registered");
        if (c.refusal) captions.push_back(u"Invalid Text");
        EXPECT_EQ(plvtest::Captions(boxes), captions);
        if (!c.completedAnswer) {
            EXPECT_TRUE(Delivered().empty()) << "no job";
            continue;
        }
        // The form job as the printer's port received it: the maker's PJL header, the page data
        // between the file's language line and its closing exit, then a trailer.
        const std::string job = Delivered();
        const size_t enter = job.find("@PJL ENTER LANGUAGE=");
        ASSERT_NE(enter, std::string::npos) << job;
        EXPECT_TRUE(job.starts_with(kFormExit));
        EXPECT_NE(job.substr(0, enter).find("@PJL JOB"), std::string::npos);
        // The page data starts after the line break that ends the ENTER LANGUAGE line.
        const std::string after = job.substr(job.find('\n', enter) + 1);
        EXPECT_TRUE(after.starts_with(pages + kFormExit)) << after;
        EXPECT_NE(after.find("@PJL EOJ"), std::string::npos);
        EXPECT_EQ(GetFocus(), Item(122));
    }
}

} // namespace
} // namespace Zqpf
