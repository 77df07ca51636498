// The driver's side of the accounting tool against the tests' own in-process COM server with
// both tool classes, registered where the platform's COM looks: which class is asked, the rules
// and fields each tool gets, what of the answer is taken, and the apartment left once.
#include "ui/docevent/jobstart/accounting_tool.h"
#include "ui/docevent/testhelpers/direct_object.h"

#include "framework/foundation/strings.h"
#include "framework/jobheader/user_texts.h"
#include "framework/model/features/CFeature_Special.h"

#include "platform/combase.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testing/testing.h"

#include "framework/foundation/outside_library.h"
#include "framework/foundation/printer_plugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Zqpf::CAccountingQuery;
using Zqpf::CDocEventCredentials;

// The braced text of a GUID is 38 characters, and the answer of 39 counts its zero as well.
std::u16string ClassKey(REFCLSID clsid)
{
    WCHAR text[40] = {};
    EXPECT_EQ(StringFromGUID2(clsid, text, 40), 39);
    return u"Software\\Classes\\CLSID\\" + std::u16string(text) + u"\\InprocServer32";
}

// A narrow answer list: each entry and its zero, then one more zero.
std::string Answer(const std::vector<std::string>& entries)
{
    // {"UserID=jo"} becomes "UserID=jo" and two zeros: one ends the entry, the other is the empty
    // entry that ends the list. Without entries the result is a single zero.
    std::string list;
    for (const std::string& entry : entries) list += entry + '\0';
    return list + '\0';
}

// Loads the test DLL directly to reach its control functions and registers the same path as the
// COM server. Both ways lead to one loaded module, so what is configured here acts on the objects
// that COM makes, and their calls show up in the log read here.
class AccountingToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_module = PlvWindowsPath(
            std::filesystem::canonical(plvtest::BuiltProgram("modules/plvtestacct.dll")).string());
        m_library = LoadLibraryW(m_module.c_str());
        ASSERT_NE(m_library, nullptr);
        // The exports are found by name and cast to the types given here; the signatures must
        // agree with the DLL's, as nothing checks them.
        m_configure =
            Zqpf::GetProcAs<void (*)(int, const char*, int, int)>(m_library, "PlvTestToolConfigure");
        m_log = Zqpf::GetProcAs<size_t (*)(char*, size_t)>(m_library, "PlvTestToolLog");
        m_alive = Zqpf::GetProcAs<int (*)()>(m_library, "PlvTestToolAlive");
        ASSERT_TRUE(m_configure && m_log && m_alive);
    }
    // Runs also after a failed SetUp, when the library may not have been loaded.
    void TearDown() override
    {
        if (m_library) FreeLibrary(m_library);
    }
    void Register(REFCLSID clsid)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, ClassKey(clsid).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The key's unnamed value holds the DLL path that COM loads for the class. Its size is in
        // bytes and includes the ending zero.
        ASSERT_EQ(RegSetValueExW(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_module.c_str()),
                                 static_cast<DWORD>((m_module.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    std::string Log()
    {
        char text[8192] = {};
        return std::string(text, m_log(text, sizeof text));
    }
    // Asks the tool with the thread in an apartment entered once for the call; the apartment
    // must be left once whatever the path.
    bool Ask(CDocEventCredentials& credentials, bool& cancelled, bool scramble = true)
    {
        // S_OK and not S_FALSE: the thread must not be in an apartment yet, or the check after the
        // call would prove nothing.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CAccountingQuery query;
        query.scramble = scramble;
        query.credentials = &credentials;
        const bool answered = Zqpf::QueryAccountingToolCredentials(query, nullptr, cancelled);
        // Entering anew answers S_OK only if the call has left the apartment; S_FALSE would mean
        // that the first entry still stands.
        const HRESULT again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        EXPECT_EQ(again, S_OK) << "the apartment was left once";
        // Gives back the entry made for the check, which S_FALSE would need as well, so that the
        // next Ask starts outside.
        if (SUCCEEDED(again)) CoUninitialize();
        EXPECT_EQ(m_alive(), 0) << "the tool was released";
        return answered;
    }

    // The path that was loaded; Register writes the same one, so COM doesn't bring in a second
    // copy with a state of its own.
    std::u16string m_module;
    HMODULE m_library = nullptr;
    // Takes the result of ShowDialog, the answer's bytes with their count, and the index from 0 of
    // the field rule to refuse, -1 for none.
    void (*m_configure)(int, const char*, int, int) = nullptr;
    // Writes the log into the buffer and answers its length.
    size_t (*m_log)(char*, size_t) = nullptr;
    // The number of tool objects not yet released.
    int (*m_alive)() = nullptr;
};

TEST_F(AccountingToolTest, TheToolCountsAsInstalledOnlyWithTheSecondClass)
{
    EXPECT_FALSE(Zqpf::CFeature_AccountingSystem::IsAccountingToolInstalled());
    CDocEventCredentials credentials;
    // Starts as true, so the false seen afterwards shows that the call resets it even when no
    // class can be made.
    bool cancelled = true;
    EXPECT_FALSE(Ask(credentials, cancelled)) << "no class at all";
    EXPECT_FALSE(cancelled);
    // The first class alone doesn't count as installed, although the query would try it first.
    Register(Zqpf::CLSID_AccountingTool1);
    EXPECT_FALSE(Zqpf::CFeature_AccountingSystem::IsAccountingToolInstalled());
    Register(Zqpf::CLSID_AccountingTool2);
    EXPECT_TRUE(Zqpf::CFeature_AccountingSystem::IsAccountingToolInstalled());
}

TEST_F(AccountingToolTest, EachToolGetsItsRulesAndFieldsAndItsAnswerIsTaken)
{
    // One answer serves both rows. Its user name is longer than its room, and its domain may be
    // taken from the first tool only.
    const std::string answer =
        Answer({"UserID=" + std::string(40, 'u'), "Password=secret", "AccountID=Dept-7", "Domain=CORP"});
    struct Row
    {
        const char* what;
        bool first; // the first tool's class registered
        std::string log;
        std::u16string domain;
    };
    // The log joins the rules of a field with commas, and the range contains commas itself; the
    // text is compared whole and not split.
    const std::string userRules =
        "CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc,ValidLength=1-32,NullValid=False";
    const std::string accountRules = "CodeRange=0x20-0x7e,ValidLength=0-32,NullValid=True";
    const Row rows[] = {
        {"the first tool", true,
         "class 1;mode 0;rule UserID=" + userRules +
             ";rule Password=CodeRange=0x20-0x7e,ValidLength=0-128,NullValid=True;"
             "rule AccountID=" +
             accountRules +
             ";rule Domain=CodeRange=0x20-0x7e,ValidLength=0-64,NullValid=True;"
             "fields UserID,Password,AccountID,Domain;",
         u"CORP"},
        {"the second tool", false,
         "class 2;mode 0;rule UserID=" + userRules +
             ";rule Password=CodeRange=0x20-0x7e,ValidLength=4-12,NullValid=True;"
             "rule AccountID=" +
             accountRules + ";fields UserID,Password,AccountID;",
         u""},
    };
    for (const Row& row : rows) {
        // Drops the classes of the row before. The second class is then registered in both rows,
        // so the first row also shows that the first class is preferred when both are there.
        SCOPED_TRACE(row.what);
        (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Classes\\CLSID");
        Register(Zqpf::CLSID_AccountingTool2);
        if (row.first) Register(Zqpf::CLSID_AccountingTool1);
        m_configure(0, answer.data(), int(answer.size()), -1);
        CDocEventCredentials credentials;
        // Both are set beforehand to tell apart a value that is kept, one that is replaced and one
        // that is cleared: the second tool must empty "OLD", not leave it.
        credentials.userId = u"kept";
        credentials.domain = u"OLD";
        bool cancelled = false;
        ASSERT_TRUE(Ask(credentials, cancelled));
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(Log(), row.log);
        EXPECT_EQ(credentials.userId, u"kept") << "40 characters do not fit 33 units";
        EXPECT_EQ(credentials.accountId, u"Dept-7");
        EXPECT_EQ(credentials.domain, row.domain);
        // Comparing with a second scrambling works only as long as the same text scrambles to the
        // same result each time.
        std::string scrambled;
        ASSERT_TRUE(Zqpf::EncryptStringA("secret", scrambled));
        EXPECT_EQ(credentials.password, Zqpf::AnsiToWString(scrambled)) << "stored scrambled";
        EXPECT_EQ(credentials.password.find(u"secret"), std::u16string::npos);
    }
    // Without the scramble flag the password is kept as it came.
    m_configure(0, answer.data(), int(answer.size()), -1);
    CDocEventCredentials plain;
    bool cancelled = false;
    ASSERT_TRUE(Ask(plain, cancelled, false));
    EXPECT_EQ(plain.password, u"secret");
}

TEST_F(AccountingToolTest, ACancelARefusedRuleAndABrokenAnswerFail)
{
    Register(Zqpf::CLSID_AccountingTool2);
    const std::string good = Answer({"UserID=jo"});
    struct Row
    {
        const char* what;
        int show;
        std::string answer;
        int refuseRuleAt;
        bool cancelled;
    };
    // Fills the whole buffer without a single zero, so not even the first entry ends.
    std::string unended(1024, 'x');
    std::string endsAtTheEdge(1022, 'x');
    // 7 characters of name, 1015 of value and 2 zeros make 1024, so the empty entry falls on the
    // last byte. The value is far too long for the user's field, so the test asks just whether the
    // list is accepted.
    endsAtTheEdge = "UserID=" + endsAtTheEdge.substr(7) + std::string(2, '\0');
    // The refused rule is index 1, Password. The last row has its only zero at byte 1023, which
    // ends the entry but not the list.
    const Row rows[] = {
        {"cancelled", 1, good, -1, true},
        {"a failure", 7, good, -1, false},
        {"the second rule refused", 0, good, 1, false},
        {"an answer that does not end in its buffer", 0, unended, -1, false},
        {"one zero short of its end", 0, unended.substr(0, 1023) + std::string(1, '\0'), -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_configure(row.show, row.answer.data(), int(row.answer.size()), row.refuseRuleAt);
        CDocEventCredentials credentials;
        bool cancelled = false;
        EXPECT_FALSE(Ask(credentials, cancelled));
        EXPECT_EQ(cancelled, row.cancelled);
        // Nothing of the answer is taken on failure, not even in the rows where the answer itself
        // is good.
        EXPECT_EQ(credentials.userId, u"");
    }
    // An answer whose list ends on the buffer's last byte is read.
    ASSERT_EQ(endsAtTheEdge.size(), 1024u);
    m_configure(0, endsAtTheEdge.data(), int(endsAtTheEdge.size()), -1);
    CDocEventCredentials credentials;
    bool cancelled = false;
    // Succeeds although no value is stored: a value that doesn't fit is passed over and doesn't
    // make the answer fail.
    EXPECT_TRUE(Ask(credentials, cancelled));
}

// The mode number comes from string 8308 of the printer plug-in that the resource library's
// string 2 names.
TEST_F(AccountingToolTest, TheModeIsThePrinterPlugInsString)
{
    const std::u16string names = PlvWindowsPath(plvtest::BuiltProgram("resources/PLVTOOLNAMES.DLL"));
    // Loaded as data, since just its strings are needed and none of its code should run.
    Zqpf::CModulePtr module(LoadLibraryExW(names.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_NE(module, nullptr);
    // The setting is shared by the whole process, and the module must stay loaded while it is in
    // use.
    Zqps::SetPrinterPluginResourceModule(module.get());
    Register(Zqpf::CLSID_AccountingTool2);
    const std::string answer = Answer({"UserID=jo"});
    m_configure(0, answer.data(), int(answer.size()), -1);
    CDocEventCredentials credentials;
    bool cancelled = false;
    ASSERT_TRUE(Ask(credentials, cancelled));
    // A search back from position 0 can match only at the start, so this compares the beginning of
    // the log and leaves the rules after it open.
    EXPECT_EQ(Log().rfind("class 2;mode 7;", 0), 0u) << Log();
    // Taken back before `module` unloads the library, and so that other tests find mode 0 again,
    // which their logs expect.
    Zqps::SetPrinterPluginResourceModule(nullptr);
}

// The job start asks the tool only when it is installed, keeps what came, and fails a cancel
// with ERROR_PRINT_CANCELLED.
TEST_F(AccountingToolTest, TheJobStartAsksAnInstalledTool)
{
    plvtest::CDirectDocEvent direct;
    ASSERT_TRUE(direct.Start());
    Zqpf::CDocEvent& object = *direct.object;
    ASSERT_EQ(object.Model().SetOptionString("AccountingSystem", "UseTool"), S_OK);
    const std::string answer = Answer({"UserID=jo", "Password=pw12", "AccountID=7"});
    // One job start from a clean state. The last error is cleared first, so a code read afterwards
    // comes from this run.
    const auto start = [&] {
        SetLastError(0);
        object.JobInfo().Reset();
        object.JobInfo().SetDeviceModelMgr(&object.Model());
        (void)object.ResolveJobType();
        return object.RunJobStartDialogs();
    };

    Register(Zqpf::CLSID_AccountingTool1);
    // The tool is set to cancel, so a job start that asked it would fail; the answer of 1 and the
    // empty log show that it was not asked.
    m_configure(1, answer.data(), int(answer.size()), -1);
    EXPECT_EQ(start(), 1) << "not installed: the job goes on without asking";
    EXPECT_EQ(Log(), "");
    EXPECT_FALSE(object.ToolCredentials());

    Register(Zqpf::CLSID_AccountingTool2);
    m_configure(1, answer.data(), int(answer.size()), -1);
    // With the second class registered the same cancel ends the job start with -1, and no
    // credentials count as given by the tool.
    EXPECT_EQ(start(), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
    EXPECT_FALSE(object.ToolCredentials());

    m_configure(0, answer.data(), int(answer.size()), -1);
    EXPECT_EQ(start(), 1);
    EXPECT_TRUE(object.ToolCredentials());
    EXPECT_EQ(object.Credentials().userId, u"jo");
    EXPECT_EQ(object.Credentials().accountId, u"7");
    // Just the beginning is compared: the two classes made and the first call after them.
    EXPECT_EQ(Log().rfind("class 2;class 1;mode", 0), 0u)
        << "the check makes the second class, the query the first";
    const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(entered, S_OK) << "the job start left no apartment entered";
    if (SUCCEEDED(entered)) CoUninitialize();
}

// Needs neither COM nor the test DLL, so it runs without the fixture.
TEST(AccountingRulesTest, RulesAndAnswerValues)
{
    struct Row
    {
        DWORD flags;
        const char* range;
        const char* nullValid;
    };
    // 0x6 sets two range bits and shows that 0x4 wins over 0x2. 0x30 sets none, so its list has
    // two entries instead of three, without a gap where the range would be.
    for (const Row& row :
         {Row{0x31, "CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc", "NullValid=False"},
          Row{0x6, "CodeRange=0xa0-0xff", "NullValid=True"},
          Row{0x2, "CodeRange=0x20-0x7e", "NullValid=True"},
          Row{0x18, "CodeRange=0x30-0x39", "NullValid=True"}, Row{0x30, nullptr, "NullValid=False"}}) {
        SCOPED_TRACE(row.flags);
        const Zqps::CMultiSzA rules = Zqpf::BuildAccountingFieldRules(row.flags, 2, 9);
        std::vector<std::string> got;
        for (int i = 0; i < rules.GetCount(); ++i) got.push_back(rules.GetAt(i));
        std::vector<std::string> expected;
        // No range means no entry at all, since an empty one would end the list before the length
        // rule.
        if (row.range) expected.push_back(row.range);
        expected.push_back("ValidLength=2-9");
        expected.push_back(row.nullValid);
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(Zqpf::MakeValidLengthRule(0, 128), "ValidLength=0-128");

    Zqps::CMultiSzPairA answer('=');
    const std::string list = Answer({"A=xyz", "B=", "C=abcd"});
    ASSERT_TRUE(Zqpf::ReadAccountingAnswer(list.data(), list.size(), answer));
    // Four units are 8 bytes, just enough for "xyz" and its zero; one more character needs 10.
    WCHAR field[4] = {u'k', 0, 0, 0};
    EXPECT_TRUE(Zqpf::GetAccountingAnswerValue(answer, "A", field, 8));
    EXPECT_EQ(std::u16string(field), u"xyz");
    EXPECT_FALSE(Zqpf::GetAccountingAnswerValue(answer, "C", field, 8)) << "four characters need 10 bytes";
    EXPECT_EQ(std::u16string(field), u"xyz") << "kept";
    // An entry with nothing after the "=" is a value: it is taken and empties the field. A name
    // that isn't in the list answers false.
    EXPECT_TRUE(Zqpf::GetAccountingAnswerValue(answer, "B", field, 8));
    EXPECT_EQ(std::u16string(field), u"");
    EXPECT_FALSE(Zqpf::GetAccountingAnswerValue(answer, "D", field, 8));
    // The list is 6 + 3 + 7 bytes of entries and one closing zero, 17 in all. With 16 each entry
    // still ends, but the empty one is missing.
    EXPECT_FALSE(Zqpf::ReadAccountingAnswer(list.data(), list.size() - 1, answer))
        << "the list's end cut off";
    EXPECT_TRUE(Zqpf::ReadAccountingAnswer("\0", 1, answer)) << "an empty list";
}

} // namespace
