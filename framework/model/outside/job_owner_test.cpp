/*
 * Checks how the job owner text and the host address are fetched through a helper library, with a
 * stub model in place of the real settings. A test fills the model's maps, sets the library's next
 * answer with Answer, and calls the function under test on a JobOwnerLibrary that points at the
 * model. It then compares the returned text, the module handle and the call that the library
 * recorded. The fixture holds the same library open itself, so its test exports can be reached
 * before the code under test loads it and after it unloads it.
 */
#include "framework/model/outside/job_owner.h"

#include "framework/foundation/outside_library.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Zqpf {
namespace {

// Answers from plain maps, where a key that is not there gives E_FAIL. A test therefore makes a
// setting unreadable by leaving it out.
class COwnerModel : public CDeviceModelMgrStub
{
public:
    std::map<std::string, std::string> options;
    std::map<std::string, std::u16string> wide;
    // Names the library the fixture loads, so loading succeeds unless a test replaces or clears
    // this entry.
    std::map<std::string, std::string> globals{{"*DHDLL:", "PLVDHT.DLL"}};

    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        const auto it = options.find(keyword);
        if (it == options.end()) {
            // Only this getter empties its output on failure; the other two leave it as it was.
            option.clear();
            return E_FAIL;
        }
        option = it->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& keyword, std::u16string& option) override
    {
        const auto it = wide.find(keyword);
        if (it == wide.end()) return E_FAIL;
        option = it->second;
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        const auto it = globals.find(attribute);
        if (it == globals.end()) return E_FAIL;
        value = it->second;
        return S_OK;
    }
};

class JobOwnerTest : public ::testing::Test
{
protected:
    plvtest::CTestLibrary m_library{PlugInFolder() + u"PLVDHT.DLL"};
    std::string Call() { return m_library.Proc<const char* (*)()>("PlvTestDHCall")(); }
    void Answer(int result, const char* text, int unterminated = 0)
    {
        // A non-zero third argument asks for an answer that leaves no terminator in the caller's
        // buffer.
        m_library.Proc<void (*)(int, const char*, int)>("PlvTestDHSetAnswer")(result, text, unterminated);
    }
    COwnerModel m_model;
};

TEST_F(JobOwnerTest, TheOwnerFromTheLogonNameOrATypedName)
{
    struct Row
    {
        const char* name;
        const char* admin; // null: unreadable
        const char* user;
        // The last number in the text equals the size of the buffer passed in, here the 257 bytes
        // of out.
        std::string expectedCall;
    } rows[] = {
        {"administrator's logon name", "LoginName", "EnterName", "FromUserHostName 5 1 0 257"},
        {"administrator's typed name", "EnterName", "LoginName", "FromInputW 5 1 0 257"},
        {"user's choice when the administrator's is unreadable", nullptr, "EnterName",
         "FromInputW 5 1 0 257"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        COwnerModel model;
        // A null leaves the key out, so reading the administrator's choice fails and the user's
        // choice has to decide.
        if (row.admin) model.options["SpecifyJobOwnerName_Admin"] = row.admin;
        // In the first two rows this is the opposite of the administrator's choice, so the
        // expected call also proves which of the two wins.
        model.options["SpecifyJobOwnerName_User"] = row.user;
        model.wide["JobOwnerName_User"] = u"Typed Owner";
        JobOwnerLibrary library{&model};
        char out[257] = {};
        Answer(1, "OWNER-TEXT");
        EXPECT_TRUE(GetJobOwnerString(library, out, sizeof out));
        EXPECT_STREQ(out, "OWNER-TEXT");
        EXPECT_EQ(Call(), row.expectedCall);
        UnloadJobOwnerDll(library);
    }
    // The last row took the typed name, so the library still holds it. The export returns the
    // length, which is why the comparison needs no terminator.
    char16_t typed[64] = {};
    const size_t n = m_library.Proc<size_t (*)(char16_t*, size_t)>("PlvTestDHTyped")(typed, 64);
    EXPECT_EQ(std::u16string(typed, n), u"Typed Owner");
}

TEST_F(JobOwnerTest, AnotherSettingEmptiesTheTextWithoutLoading)
{
    m_model.options["SpecifyJobOwnerName_Admin"] = "None";
    JobOwnerLibrary library{&m_model};
    // The old content shows that a failing call empties the buffer rather than leaving it alone.
    char out[16] = "stale";
    EXPECT_FALSE(GetJobOwnerString(library, out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_EQ(library.module, nullptr);
    EXPECT_EQ(Call(), "") << "nothing asked";
}

// The map of wide options stays empty, so the typed name cannot be read. The null module shows
// that this is found out before the library is loaded.
TEST_F(JobOwnerTest, TypedNameUnreadable)
{
    m_model.options["SpecifyJobOwnerName_User"] = "EnterName";
    JobOwnerLibrary library{&m_model};
    char out[16] = "stale";
    EXPECT_FALSE(GetJobOwnerString(library, out, sizeof out));
    EXPECT_EQ(library.module, nullptr);
}

TEST_F(JobOwnerTest, TheLibrarysFailureAndAnUnterminatedAnswer)
{
    m_model.options["SpecifyJobOwnerName_Admin"] = "LoginName";
    JobOwnerLibrary library{&m_model};
    // Eight bytes hold the seven characters of "1234567" and the terminator, which is the longest
    // text that can succeed here.
    char out[8] = {};
    Answer(0, "x");
    EXPECT_FALSE(GetJobOwnerString(library, out, sizeof out));
    Answer(1, "", 1);
    EXPECT_FALSE(GetJobOwnerString(library, out, sizeof out)) << "no terminator in the buffer";
    EXPECT_EQ(out[0], '\0') << "emptied, so nobody reads past it";
    Answer(1, "1234567");
    EXPECT_TRUE(GetJobOwnerString(library, out, sizeof out)) << "a text that just fits";
    EXPECT_STREQ(out, "1234567");
    UnloadJobOwnerDll(library);
}

TEST_F(JobOwnerTest, LoadsOnceAndAsksForTheHostAddress)
{
    // No owner option is set: loading needs only the "*DHDLL:" entry.
    JobOwnerLibrary library{&m_model};
    ASSERT_TRUE(LoadJobOwnerDll(library));
    const HMODULE module = library.module;
    EXPECT_EQ(module, m_library.Get());
    EXPECT_NE(library.isValidJobOwner, nullptr);
    EXPECT_NE(library.nup, nullptr);
    EXPECT_TRUE(LoadJobOwnerDll(library));
    EXPECT_EQ(library.module, module) << "not loaded again";

    char address[161] = {};
    Answer(1, "192.0.2.7");
    EXPECT_TRUE(GetHostAddressString(library, address, sizeof address));
    EXPECT_STREQ(address, "192.0.2.7");
    EXPECT_EQ(Call(), "HostAddress 161");
    UnloadJobOwnerDll(library);
    EXPECT_EQ(library.module, nullptr);
    EXPECT_EQ(library.hostAddress, nullptr);
    // Unloading resets the module and the function pointer but keeps the model.
    EXPECT_EQ(library.model, &m_model);
}

TEST_F(JobOwnerTest, WithoutTheLibraryNoOwner)
{
    // The last two rows name the fixture's library with a backslash path or a slash path, and
    // loading must fail for both.
    struct Row
    {
        const char* name;
        const char* library; // null: no "*DHDLL:"
    } rows[] = {
        {"no keyword", nullptr},
        {"missing library", "NODH.DLL"},
        {"a path in the name", "..\\model\\PLVDHT.DLL"},
        {"a folder in the name", "x/PLVDHT.DLL"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        COwnerModel model;
        if (row.library)
            model.globals["*DHDLL:"] = row.library;
        else
            model.globals.clear();
        model.options["SpecifyJobOwnerName_Admin"] = "LoginName";
        JobOwnerLibrary library{&model};
        EXPECT_FALSE(LoadJobOwnerDll(library));
        char out[16] = {};
        EXPECT_FALSE(GetJobOwnerString(library, out, sizeof out));
        EXPECT_FALSE(GetHostAddressString(library, out, sizeof out));
        EXPECT_EQ(library.module, nullptr);
    }
    // Without a model, loading must fail, and unloading a record that was never loaded must be
    // accepted.
    JobOwnerLibrary none{};
    EXPECT_FALSE(LoadJobOwnerDll(none));
    UnloadJobOwnerDll(none);
}

} // namespace
} // namespace Zqpf
