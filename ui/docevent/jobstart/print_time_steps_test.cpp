// The print-time steps of a job's start on a document-event object of the sample printer: the
// job type, the one-time fax file, secure print, the user-details pop-up and the checks of the
// settings, with the message boxes they show and the answers the user gives.
#include "ui/docevent/jobstart/user_details_dialog.h"
#include "ui/docevent/object/CDocEvent.h"
#include "ui/docevent/testhelpers/direct_object.h"

#include "ui/controls/display/setting_rules.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/outside_library.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/jobheader/CJobInfo.h"
#include "framework/model/manager/CDataMgr.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Zqpf::CJobInfo;

// The texts of the print-time messages in the sample's string library, by message.
const std::map<int, std::u16string> kTexts = {
    {75, u"Enter the account details to print."},
    {76, u"Enter your user details before printing."},
    {78, u"The pass code is too short for a secure print. Print the job as a normal print?"},
    {79, u"The pass code is too short for a secure print: the job is not printed."},
    {107, u"Enter a user ID for secure and sample print."},
    {108, u"Mailbox 0 cannot keep a job: choose another mailbox."},
    {109, u"Enter the document name for a job taken from the mailbox by hand."},
    {110, u"Enter a form name for the form job."},
};

// Shared set-up for the print-time tests: a started document-event object, a hook that records
// every message box and answers it with m_answer, and StartDoc, which runs the start steps in
// order. A test fills in settings with Set and SetW, calls StartDoc, then compares its result with
// Shown, JobType and the last error.
class PrintTimeStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed start is fatal here, so gtest skips the test body and Object() is not used on
        // an object that never came up.
        ASSERT_TRUE(m_direct.Start());
        // The hook reads m_answer when a box is shown, not when it is installed, so a test can
        // change the user's answer from row to row without setting the hook again.
        PlvSetMessageBoxHook([this](const PlvMessageBoxRecord& record) {
            m_shown.push_back(record);
            return PlvMessageBoxAnswer{m_answer, false};
        });
    }
    void TearDown() override
    {
        // Both hooks must go before the fixture does: this one holds `this`, and the user-details
        // hook holds references to locals of the test that set it.
        PlvSetMessageBoxHook(nullptr);
        Zqpf::SetUserDetailsDialogHook(nullptr);
    }

    // Looked up through m_direct on each call, because several tests call m_direct.Start() again
    // between rows; a reference kept across such a call should not be relied on.
    Zqpf::CDocEvent& Object() { return *m_direct.object; }
    // The ASSERT leaves only this helper, not the calling test. A setting that is refused is
    // recorded as a failure with its name and value, and the test then runs on with the old value.
    void Set(const char* setting, const std::string& value)
    {
        ASSERT_EQ(Object().Model().SetOptionString(setting, value), S_OK) << setting << "=" << value;
    }
    void SetW(const char* setting, const std::u16string& value)
    {
        if (value.empty())
            ASSERT_EQ(Object().Model().SetOptionString(setting, ""), S_OK) << setting;
        else
            ASSERT_EQ(Object().Model().SetOptionW(setting, value), S_OK) << setting;
    }
    std::u16string Wide(const char* setting)
    {
        // A read that fails gives "(none)", so that a comparison can tell it from a setting that
        // is present but empty.
        std::u16string value;
        return Object().Model().GetOptionW(setting, value) == S_OK ? value : u"(none)";
    }
    // The steps of STARTDOCPRE for an application's job, in their order; the answer.
    INT StartDoc()
    {
        // The boxes and the last error of an earlier run are cleared first, so what a test reads
        // afterwards belongs to this run alone. Without the SetLastError(0), a row that cancelled
        // would leave ERROR_PRINT_CANCELLED behind for the next one.
        m_shown.clear();
        SetLastError(0);
        Object().JobInfo().Reset();
        Object().JobInfo().SetDeviceModelMgr(&Object().Model());
        (void)Object().ResolveJobType();
        // The answer 1 means go on and -1 means the job is refused. The settings are checked only
        // after the dialogs let the job go on, so a refused dialog is not followed by the messages
        // of the checks.
        INT result = Object().RunJobStartDialogs();
        if (result == 1) result = Object().CheckPrintTimeSettings();
        return result;
    }
    // Reads the job's own record rather than the "JobType" setting, so it shows the outcome of the
    // steps: a fax job without its options reads "NormalPrint" here.
    std::string JobType() { return Object().JobInfo().GetItemString(CJobInfo::JobType); }
    // The messages shown, by number (0 for a text that is none of them).
    std::vector<int> Shown() const
    {
        std::vector<int> numbers;
        for (const PlvMessageBoxRecord& record : m_shown) {
            // The pass code message contains the minimum number of digits, so its text varies and
            // is not in kTexts; it is recognised by its caption and counted as 55. A text found in
            // kTexts takes precedence over the caption.
            int number = record.caption == u"Pass Code" ? 55 : 0;
            for (const auto& [n, text] : kTexts)
                if (record.text == text) number = n;
            numbers.push_back(number);
        }
        return numbers;
    }
    // A file in the user's temporary folder with `size` bytes; its Windows path.
    std::u16string TempFile(const std::u16string& name, size_t size)
    {
        // Creates the file as well as returning its path. The content is `size` times the letter
        // x, so a test can predict what the driver reads; a size of 0 leaves an empty file, and an
        // existing file of that name is overwritten.
        WCHAR temp[MAX_PATH] = {};
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        std::u16string path(temp, length);
        // The separator is added only when the folder does not already end in one, so the name is
        // joined with exactly one backslash.
        if (!path.empty() && path.back() != u'\\') path += u'\\';
        path += name;
        WriteHostFile(PlvMapPath(path), std::string(size, 'x'));
        return path;
    }
    static void WriteHostFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so it is closed and its bytes are written out by the end of
        // this statement, before any caller hands the path to the driver.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static bool Exists(const std::u16string& path) { return std::filesystem::exists(PlvMapPath(path)); }
    // The administrator enforces secure print in the printer's configuration file.
    void EnforceSecurePrint()
    {
        // Changes the printer's configuration file on disk and does not put it back, so the
        // setting stays enforced for the rest of the test that calls this. Rows that need an
        // unenforced job type must come before it.
        const std::string path =
            PlvMapPath(Zqpf::GetDependentFileByExt(m_direct.Sample().Printer(), u".cfg"));
        bool ok = false;
        std::string text = plvtest::ReadHostFile(path, &ok);
        ASSERT_TRUE(ok) << path;
        const std::string line = "JobType.display=hide";
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos);
        // The new line goes directly after the first "JobType.display=hide". The leading line
        // break ends that line, and the break that followed it in the file now ends the inserted
        // one.
        text.insert(at + line.size(), "\r\nJobType.enforced=secure_print");
        WriteHostFile(path, text);
    }

    plvtest::CDirectDocEvent m_direct;
    std::vector<PlvMessageBoxRecord> m_shown;
    // The button the simulated user presses in every box until a test changes it.
    int m_answer = IDOK;
};

// Runs each job type against sets of installed options. A type whose options are absent falls back
// to "NormalPrint": a fax with only "HardDisk" does so, and with "FaxKit2" it stays a fax.
// "DelayedPrint" is content with "RamDisk", while "SaveToMailBox" with the same option falls back.
TEST_F(PrintTimeStepsTest, TheJobTypeNeedsItsInstalledOptions)
{
    struct Row
    {
        const char* jobType;
        std::vector<const char*> installed; // set "True"
        const char* resolved;
    };
    const Row rows[] = {
        {"NormalPrint", {}, "NormalPrint"},
        {"Fax", {}, "NormalPrint"},
        {"Fax", {"FaxKit2"}, "Fax"},
        {"Fax", {"HardDisk"}, "NormalPrint"},
        {"SaveToMailBox", {"RamDisk"}, "NormalPrint"},
        {"SaveToMailBox", {"HardDisk"}, "SaveToMailBox"},
        {"DelayedPrint", {"RamDisk"}, "DelayedPrint"},
        {"SamplePrint", {}, "NormalPrint"},
        {"SecurePrint", {"HardDisk"}, "SecurePrint"},
        {"Form", {}, "Form"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.jobType) + " " + std::to_string(row.installed.size()));
        // All four options are switched off before the row's own are switched on, because the
        // object is not restarted between rows and an option left from the row before would change
        // the result.
        for (const char* option : {"HardDisk", "RamDisk", "FaxModule", "FaxKit2"}) Set(option, "False");
        for (const char* option : row.installed) Set(option, "True");
        Set("JobType", row.jobType);
        std::string jobType;
        ASSERT_TRUE(Object().GetJobType(jobType));
        EXPECT_EQ(jobType, row.resolved);
        // No row enforces a job type, so even a type that fell back to "NormalPrint" must not be
        // reported as fixed.
        EXPECT_FALSE(Object().JobTypeFixed());
    }
    // A fax job on a printer without a fax module asks no destinations: it goes on.
    Set("FaxModule", "False");
    Set("FaxKit2", "False");
    Set("JobType", "Fax");
    const std::u16string file = TempFile(u"fax.txt", 100);
    SetW("FileNameOneTime", file);
    EXPECT_EQ(StartDoc(), 1);
    EXPECT_EQ(JobType(), "NormalPrint");
    // The job became a normal print, so the one-time file must be neither read nor deleted,
    // although its size and folder would be acceptable for a real fax.
    EXPECT_TRUE(Exists(file)) << "not read";
}

TEST_F(PrintTimeStepsTest, TheOneTimeFaxFileIsTakenOnlyFromTheTemporaryFolder)
{
    // The fax library beside the test fails every job it is asked for.
    plvtest::CTestLibrary library(Zqpf::PlugInFolder() + u"AURFAX.DLL");
    const auto answers = library.Proc<void (*)(int, int)>("PlvTestFaxSetAnswers");
    ASSERT_TRUE(answers) << "the fax library beside the test";
    // The second number is the library's answer to the start of a fax, and 2 makes it fail.
    // Destinations can then come only from the one-time file, and a file that is turned down shows
    // up as a refused job.
    answers(1, 2);
    Set("FaxModule", "True");
    Set("JobType", "Fax");
    struct Row
    {
        const char* what;
        size_t size;
        bool outside; // in a folder other than the temporary one
        bool used;
        bool othersWrite = false; // others may write it: someone else may have put its lines there
    };
    // The size must lie from 1 to 25711 bytes: both ends are accepted, while 0 and 25712 are
    // refused. The last two rows have an acceptable size of 10, so only the folder or the
    // permissions can be the reason for the refusal.
    const Row rows[] = {
        {"the largest", 25711, false, true},
        {"one byte", 1, false, true},
        {"one byte too many", 25712, false, false},
        {"empty", 0, false, false},
        {"outside the temporary folder", 10, true, false},
        {"one that others may write", 10, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::u16string path;
        if (row.outside) {
            path = u"C:\\Users\\Public\\Documents\\fax.txt";
            WriteHostFile(PlvMapPath(path), std::string(row.size, 'x'));
        } else {
            path = TempFile(u"fax.txt", row.size);
        }
        if (row.othersWrite)
            std::filesystem::permissions(PlvMapPath(path), std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::add);
        SetW("FileNameOneTime", path);
        const INT result = StartDoc();
        const std::string destinations = Object().JobInfo().GetItemString(CJobInfo::FaxCommands);
        if (row.used) {
            EXPECT_EQ(result, 1);
            // Comparing the whole content, not just its presence, shows that even the largest file
            // arrives uncut.
            EXPECT_EQ(destinations, std::string(row.size, 'x'));
            EXPECT_FALSE(Exists(path)) << "deleted once read";
        } else {
            // The fax library is asked instead; it fails, so the job cannot go.
            EXPECT_EQ(result, -1);
            EXPECT_NE(GetLastError(), DWORD(ERROR_PRINT_CANCELLED)) << "nobody cancelled";
            EXPECT_EQ(destinations, "");
            EXPECT_TRUE(Exists(path)) << "kept";
            // A refused file is kept by the driver, so the test removes it. Otherwise the next
            // TempFile would write into the same file and inherit its permissions, such as the
            // write access for others.
            std::filesystem::remove(PlvMapPath(path));
        }
    }
    // A link in the temporary folder to a file elsewhere is not followed.
    const std::u16string target = u"C:\\Users\\Public\\Documents\\secret.txt";
    // The six bytes of the target are within the accepted size, so a refusal comes from the link
    // and not from the length.
    WriteHostFile(PlvMapPath(target), "secret");
    const std::u16string link = TempFile(u"link.txt", 0);
    // TempFile is used here only to get the path in the temporary folder. The empty file it made
    // has to go, since create_symlink fails when the name is already taken.
    std::filesystem::remove(PlvMapPath(link));
    std::filesystem::create_symlink(PlvMapPath(target), PlvMapPath(link));
    SetW("FileNameOneTime", link);
    EXPECT_EQ(StartDoc(), -1);
    EXPECT_TRUE(Exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(PlvMapPath(link)));
    // Nor a path that climbs out of it.
    SetW("FileNameOneTime", TempFile(u"..\\climb.txt", 5));
    // TempFile wrote five bytes to this path, an acceptable size; the path starts with the
    // temporary folder's name, so comparing only its beginning would let it through.
    EXPECT_EQ(StartDoc(), -1);
    answers(1, 1);
}

// The driver's files as the spooler lists them for the sample printer, below the machine's key.
std::u16string DriverKey(HANDLE printer)
{
    return u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\" +
           Zqpf::GetDriverName(printer);
}

// Returns the raw bytes of a value below the machine's key, or an empty vector when the key or the
// value cannot be read. The caller therefore has to check the size before it cuts anything off the
// end.
std::vector<BYTE> MachineBytes(const std::u16string& key, const std::u16string& name)
{
    HKEY handle = nullptr;
    std::vector<BYTE> bytes;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return bytes;
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only asks for the size; the second fills a buffer of
    // that size.
    if (RegQueryValueExW(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        bytes.resize(size);
        if (RegQueryValueExW(handle, name.c_str(), nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
            bytes.clear();
    }
    RegCloseKey(handle);
    return bytes;
}

// The fax library the sample's description names, built from the project's stand-in beside the
// test program (where the driver looks for it), reached once the driver has a help file: a job
// of the fax type takes its destinations and the device monitor's two lines from the library's
// answer, and a cancel in the library refuses the job as the user's decision.
TEST_F(PrintTimeStepsTest, AFaxJobTakesItsDestinationsFromTheFaxLibrary)
{
    plvtest::CTestLibrary library(Zqpf::PlugInFolder() + u"AURFAX.DLL");
    ASSERT_NE(library.Get(), nullptr) << "the fax library beside the test";
    const auto answers = library.Proc<void (*)(int, int)>("PlvTestFaxSetAnswers");
    const auto reply = library.Proc<void (*)(const char*, int)>("PlvTestFaxSetReply");
    const auto starts = library.Proc<int (*)()>("PlvTestFaxStarts");
    const auto text = library.Proc<size_t (*)(int, char16_t*, size_t)>("PlvTestFaxText");
    ASSERT_TRUE(answers && reply && starts && text);
    // The driver's help file among its files, as an installed driver lists it.
    const std::u16string key = DriverKey(m_direct.Sample().Printer());
    const std::vector<BYTE> files = MachineBytes(key, u"Dependent Files");
    // Guards the `end() - 2` below: an empty result from MachineBytes would make that iterator
    // invalid.
    ASSERT_GE(files.size(), 4u);
    // A REG_MULTI_SZ value is a row of zero-terminated strings closed by one more zero character.
    // The closing two bytes are cut off, the help file's 12 characters and their terminator (26
    // bytes) are added, and two zero bytes close the list again. Appended after the old end, the
    // name would lie behind the end of the list.
    std::vector<BYTE> withHelp(files.begin(), files.end() - 2);
    const std::u16string help = u"AURC4530.CHM";
    const BYTE* helpBytes = reinterpret_cast<const BYTE*>(help.c_str());
    withHelp.insert(withHelp.end(), helpBytes, helpBytes + (help.size() + 1) * sizeof(char16_t));
    withHelp.push_back(0);
    withHelp.push_back(0);
    plvtest::SetMachineBytes(key, u"Dependent Files", REG_MULTI_SZ, withHelp.data(), DWORD(withHelp.size()));

    Set("FaxModule", "True");
    Set("JobType", "Fax");
    // With a one-time file set, the library would not be asked at all, so the setting is emptied
    // for the rows below.
    SetW("FileNameOneTime", u"");
    struct Row
    {
        const char* what;
        int answer; // the library's to "StartDocFax"
        const char* reply;
        INT result;
        bool cancelled;
        std::string destinations, line1, line2;
    };
    // The reply is split by lines: the first two become the monitor's lines and the third the
    // destinations. A reply of "0311" alone therefore ends up in the first monitor line with no
    // destinations, and the job still goes on.
    const Row rows[] = {
        {"destinations after the monitor's lines", 1, "To Jo\nFrom the office\n0311,0322", 1, false,
         "0311,0322", "To Jo", "From the office"},
        {"a reply of one line", 1, "0311", 1, false, "", "0311", ""},
        {"the user cancels in the library", 0, "", -1, true, "", "", ""},
        {"the library fails", 2, "", -1, false, "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        answers(1, row.answer);
        reply(row.reply, 0);
        // The library's counter runs on from row to row, so the test compares it with its value
        // just before the run instead of with a fixed number.
        const int before = starts();
        EXPECT_EQ(StartDoc(), row.result);
        EXPECT_EQ(starts(), before + 1) << "the library asked once";
        // A cancel and a failure both return -1; only the last error tells them apart, so it must
        // be ERROR_PRINT_CANCELLED for the cancel and something else for the failure.
        EXPECT_EQ(GetLastError() == ERROR_PRINT_CANCELLED, row.cancelled);
        EXPECT_EQ(Object().JobInfo().GetItemString(CJobInfo::FaxCommands), row.destinations);
        EXPECT_EQ(Object().JobInfo().GetItemString(CJobInfo::FaxMonitorLine1), row.line1);
        EXPECT_EQ(Object().JobInfo().GetItemString(CJobInfo::FaxMonitorLine2), row.line2);
        EXPECT_TRUE(m_shown.empty());
    }
    char16_t given[MAX_PATH] = {};
    // The returned length is capped at the buffer's size, so the string is never built from
    // characters beyond `given`.
    const std::u16string helpGiven(given, std::min<size_t>(text(0, given, MAX_PATH), MAX_PATH));
    // The library must have been given the help file with a folder in front of it, not the bare
    // name that stands in the driver's list.
    EXPECT_TRUE(helpGiven.size() > help.size() && helpGiven.ends_with(u"\\" + help))
        << Zqpf::WStringToUtf8(helpGiven);
    // A one-time destination file is taken instead of the library's.
    answers(1, 1);
    // The library would now answer with success, so an unchanged count shows that the file alone
    // kept it from being asked.
    const std::u16string file = TempFile(u"fax.txt", 10);
    SetW("FileNameOneTime", file);
    const int before = starts();
    EXPECT_EQ(StartDoc(), 1);
    EXPECT_EQ(starts(), before) << "not asked";
    EXPECT_EQ(Object().JobInfo().GetItemString(CJobInfo::FaxCommands), std::string(10, 'x'));
    // Puts the driver's original file list back, since it lives in the registry and not in the
    // fixture.
    plvtest::SetMachineBytes(key, u"Dependent Files", REG_MULTI_SZ, files.data(), DWORD(files.size()));
}

// With a minimum of 4, "1234" passes and "123" is short. For a short code the user may accept a
// normal print, which changes the job type and lets the job go, or cancel, which refuses the job
// and leaves its type. When the administrator enforces secure print there is no such choice:
// message 79 is shown and the job is refused even though the answer is IDOK.
TEST_F(PrintTimeStepsTest, ASecurePrintPassCodeShorterThanTheMinimumAsksOrRefuses)
{
    Set("HardDisk", "True");
    Set("MinDigitPasscode", "4");
    struct Row
    {
        const char* what;
        const char* jobType;
        std::u16string user;
        std::u16string passcode;
        bool enforced;
        int answer;
        INT result;
        std::vector<int> shown;
        const char* jobTypeAfter;
    };
    const Row rows[] = {
        {"long enough", "SecurePrint", u"jo", u"1234", false, IDOK, 1, {}, "SecurePrint"},
        {"short, OK", "SecurePrint", u"jo", u"123", false, IDOK, 1, {78}, "NormalPrint"},
        {"short, Cancel", "SecurePrint", u"jo", u"123", false, IDCANCEL, -1, {78}, "SecurePrint"},
        {"no user", "SecurePrint", u"", u"1234", false, IDOK, -1, {107}, "SecurePrint"},
        {"a sample print needs a user", "SamplePrint", u"", u"", false, IDOK, -1, {107}, "SamplePrint"},
        {"a sample print needs no pass code", "SamplePrint", u"jo", u"", false, IDOK, 1, {}, "SamplePrint"},
        {"short, enforced", "SecurePrint", u"jo", u"123", true, IDOK, -1, {79}, "SecurePrint"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The enforced row stands last in the table because the change to the configuration file
        // is not undone for later rows.
        if (row.enforced) EnforceSecurePrint();
        Set("JobType", row.jobType);
        SetW("SecurePrintUserID", row.user);
        SetW("SecurePrintPasscode", row.passcode);
        m_answer = row.answer;
        EXPECT_EQ(StartDoc(), row.result);
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ(JobType(), row.jobTypeAfter);
        EXPECT_EQ(Object().JobTypeFixed(), row.enforced);
        EXPECT_NE(GetLastError(), DWORD(ERROR_PRINT_CANCELLED)) << "the checks do not set it";
        if (!m_shown.empty()) {
            // The low byte holds the buttons and the icon of the box. Only message 78 asks a
            // question and has OK and Cancel; the others are warnings with a single OK button,
            // which is the value 0 and so does not appear in the expression.
            EXPECT_EQ(m_shown[0].type & 0xFF,
                      row.shown[0] == 78 ? UINT(MB_OKCANCEL | MB_ICONINFORMATION) : UINT(MB_ICONWARNING));
        }
    }
}

TEST_F(PrintTimeStepsTest, TheCheckedSettingsRefuseWithTheirMessages)
{
    struct Row
    {
        const char* what;
        std::vector<std::pair<const char*, std::string>> settings;
        std::vector<std::pair<const char*, std::u16string>> texts;
        INT result;
        std::vector<int> shown;
    };
    // Each refusal stands beside a near twin that passes, so that one setting decides. With a
    // minimum of 6, the billing password "12345" is refused and "123456" goes; without a billing
    // ID, or with "UserID_AccountID" selected, even "1" goes. A missing owner name is excused by
    // the pop-up of the mode in force: in the administrator's mode the user's pop-up does not
    // count.
    const Row rows[] = {
        {"the defaults", {}, {}, 1, {}},
        {"mailbox 0",
         {{"HardDisk", "True"}, {"JobType", "SaveToMailBox"}},
         {{"MailboxNumber", u"0"}},
         -1,
         {108}},
        {"mailbox 0 with the pop-up on",
         {{"HardDisk", "True"}, {"JobType", "SaveToMailBox"}, {"AccountPopup_User", "On"}},
         {{"MailboxNumber", u"0"}},
         -1,
         {108}},
        {"manual retrieval without a name",
         {{"HardDisk", "True"}, {"JobType", "SaveToMailBox"}, {"RetrieveDocType", "Manual"}},
         {{"MailboxNumber", u"3"}},
         -1,
         {109}},
        {"manual retrieval with a name",
         {{"HardDisk", "True"}, {"JobType", "SaveToMailBox"}, {"RetrieveDocType", "Manual"}},
         {{"MailboxNumber", u"3"}, {"RetrieveDocName", u"report"}},
         1,
         {}},
        {"no owner name", {{"SelectAccountingID", "BillingID"}}, {}, -1, {75}},
        {"no owner name, the pop-up on",
         {{"SelectAccountingID", "BillingID"}, {"AccountPopup_User", "On"}},
         {},
         1,
         {}},
        {"no owner name, by billing id",
         {{"SelectAccountingID", "BillingID"}, {"AccountIDSelection", "BillingID"}},
         {},
         1,
         {}},
        {"an owner name entered",
         {{"SelectAccountingID", "BillingID"}, {"SpecifyJobOwnerName_User", "EnterName"}},
         {{"JobOwnerName_User", u"jo"}},
         1,
         {}},
        {"the administrator's mode does not ask the user's pop-up",
         {{"SelectAccountingID", "BillingID"}, {"AccountMode", "Administrator"}, {"AccountPopup_User", "On"}},
         {},
         -1,
         {75}},
        {"the administrator's pop-up",
         {{"SelectAccountingID", "BillingID"},
          {"AccountMode", "Administrator"},
          {"AccountPopup_Admin", "On"}},
         {},
         1,
         {}},
        {"a short billing password",
         {{"MinDigitPasscode", "6"}},
         {{"BillingID_User", u"B1"}, {"BillingIDPassword_User", u"12345"}},
         -1,
         {55}},
        {"a billing password long enough",
         {{"MinDigitPasscode", "6"}},
         {{"BillingID_User", u"B1"}, {"BillingIDPassword_User", u"123456"}},
         1,
         {}},
        {"no billing id", {{"MinDigitPasscode", "6"}}, {{"BillingIDPassword_User", u"1"}}, 1, {}},
        {"user id and account id",
         {{"MinDigitPasscode", "6"}, {"AccountIDSelection", "UserID_AccountID"}},
         {{"BillingID_User", u"B1"}, {"BillingIDPassword_User", u"1"}},
         1,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row lists only the settings it needs and expects defaults for the rest, so the
        // object is started afresh. "no owner name", for example, expects message 75 although an
        // earlier row switched the user's pop-up on.
        ASSERT_TRUE(m_direct.Start());
        for (const auto& [setting, value] : row.settings) Set(setting, value);
        for (const auto& [setting, value] : row.texts) SetW(setting, value);
        EXPECT_EQ(StartDoc(), row.result);
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_NE(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
    }
    // The password message names the setting and the minimum.
    ASSERT_TRUE(m_direct.Start());
    Set("MinDigitPasscode", "6");
    SetW("BillingID_User", u"B1");
    SetW("BillingIDPassword_User", u"12");
    EXPECT_EQ(StartDoc(), -1);
    ASSERT_EQ(m_shown.size(), 1u);
    // Shown relies on this caption to recognise the message, so a change of caption has to be made
    // in both places.
    EXPECT_EQ(m_shown[0].caption, u"Pass Code");
    EXPECT_NE(m_shown[0].text.find(u"6 digits"), std::u16string::npos)
        << Zqpf::WStringToUtf8(m_shown[0].text);
}

// Follows the owner name through the pop-up: a confirmed entry is kept, and a cancel leaves the
// name as it was before. Without a hook nobody can answer, which counts as a cancel with message
// 76. When the pop-up is not needed, the job goes on without asking.
TEST_F(PrintTimeStepsTest, TheUserDetailsPopUpKeepsWhatTheUserConfirmed)
{
    struct Row
    {
        const char* what;
        const char* selection;
        const char* accounting;
        bool hook;
        int answer;
        INT result;
        bool asked;
        bool cancelled; // the last error ERROR_PRINT_CANCELLED
        std::vector<int> shown;
        std::u16string owner; // "JobOwnerName_User" afterwards
    };
    const Row rows[] = {
        {"confirmed", "JobOwner", "AccountID", true, IDOK, 1, true, false, {}, u"entered"},
        {"cancelled", "JobOwner", "AccountID", true, IDCANCEL, -1, true, true, {76}, u"before"},
        {"nobody at the screen", "JobOwner", "AccountID", false, IDOK, -1, false, true, {76}, u"before"},
        {"user id with no account", "UserID_AccountID", "None", true, IDOK, 1, false, false, {}, u"before"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(m_direct.Start());
        Set("AccountingSystem", "Standard");
        Set("AccountPopup_User", "On");
        Set("AccountIDSelection", row.selection);
        Set("SelectAccountingID", row.accounting);
        // A known value from before the pop-up, so that a kept, restored or untouched name can be
        // told apart from the "entered" that the hook writes.
        SetW("JobOwnerName_User", u"before");
        bool asked = false;
        if (row.hook)
            Zqpf::SetUserDetailsDialogHook([&](Zqpf::IDataMgr& data) {
                asked = true;
                // The hook writes the name before it gives its answer, even in the row that
                // cancels. That row therefore checks that a change already made in the dialog's
                // data does not reach the object's settings.
                EXPECT_EQ(data.SetOptionW("JobOwnerName_User", u"entered"), S_OK);
                return static_cast<INT_PTR>(row.answer);
            });
        else
            Zqpf::SetUserDetailsDialogHook(nullptr);
        EXPECT_EQ(StartDoc(), row.result);
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(GetLastError() == ERROR_PRINT_CANCELLED, row.cancelled);
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ(Wide("JobOwnerName_User"), row.owner);
    }
}

// Asks the rule directly, without running a job. The mode chooses which of the two pop-up switches
// counts. "UserID_AccountID" also needs an accounting other than "None", and a fax is stricter
// than a form: with "JobOwner" and "None" the form still requires the pop-up and the fax does not.
TEST_F(PrintTimeStepsTest, TheAccountPopUpRules)
{
    struct Row
    {
        const char* mode;
        const char* userPopup;
        const char* adminPopup;
        const char* selection;
        const char* accounting;
        const char* jobType;
        bool required;
    };
    const Row rows[] = {
        {"User", "On", "Off", "JobOwner", "AccountID", "NormalPrint", true},
        {"User", "Off", "On", "JobOwner", "AccountID", "NormalPrint", false},
        {"Administrator", "Off", "On", "JobOwner", "AccountID", "NormalPrint", true},
        {"User", "On", "Off", "UserID_AccountID", "None", "NormalPrint", false},
        {"User", "On", "Off", "UserID_AccountID", "AccountID", "NormalPrint", true},
        {"User", "On", "Off", "BillingID", "AccountID", "Fax", false},
        {"User", "On", "Off", "JobOwner", "None", "Fax", false},
        {"User", "On", "Off", "JobOwner", "AccountID", "Fax", true},
        {"User", "On", "Off", "JobOwner", "None", "Form", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " " + row.selection + " " + row.accounting + " " + row.jobType);
        // Every setting the table varies is written in each row, so the rows do not depend on one
        // another and the object needs no restart.
        Set("AccountMode", row.mode);
        Set("AccountPopup_User", row.userPopup);
        Set("AccountPopup_Admin", row.adminPopup);
        Set("AccountIDSelection", row.selection);
        Set("SelectAccountingID", row.accounting);
        EXPECT_EQ(Zqpf::IsAccountPopupRequired(Object().Model(), row.jobType), row.required);
    }
}

TEST(PrintTimeHelpersTest, MinimumPassCodeDigits)
{
    plvtest::CDirectDocEvent direct;
    ASSERT_TRUE(direct.Start());
    Zqpf::CDataMgr data;
    // The data manager reads through the object's model, so the values set on the model below are
    // the ones the helper sees.
    data.SetDeviceModelMgr(&direct.object->Model());
    for (const auto& [value, digits] :
         std::vector<std::pair<std::string, int>>{{"0", 0}, {"1", 1}, {"12", 12}, {"4", 4}}) {
        ASSERT_EQ(direct.object->Model().SetOptionString("MinDigitPasscode", value), S_OK);
        EXPECT_EQ(Zqpf::GetMinPasscodeDigits(&data), digits) << value;
    }
    // The same helper called through the interface type; it still finds 4, the last value the loop
    // set, so the order of that list matters here.
    EXPECT_EQ(Zqpf::GetMinPasscodeDigits(static_cast<Zqpf::IDataMgr*>(&data)), 4);
    Zqpf::CDataMgr none;
    // This manager was given no device model, so the setting cannot be read and the minimum comes
    // out as 0, the same as for the value "0".
    EXPECT_EQ(Zqpf::GetMinPasscodeDigits(&none), 0) << "a setting that cannot be read";
}

} // namespace
