// The accounting web page of the job-start actions, on a document-event object of the sample
// printer: what the shell is asked to open, and what is never handed to it.
#include "ui/docevent/object/CDocEvent.h"
#include "ui/docevent/testhelpers/direct_object.h"

#include "framework/jobheader/CJobInfo.h"

#include "platform/shell_execute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zqpf::CJobInfo;

// Runs every row on one object and compares both the answer and the recorded shell calls, so a
// refusal that still opened something would show.
TEST(CDocEventJobStartTest, OpensTheAccountingPageOnlyForAWebAddressAndAKnownUser)
{
    // LaunchAccountingWebPage answers false once m_started is set, so the rows that open a page
    // also rely on this object not having it set.
    plvtest::CDirectDocEvent direct;
    ASSERT_TRUE(direct.Start());
    Zqpf::CDocEvent& object = *direct.object;
    struct CRow
    {
        const char* name;
        const char* launch;
        const char* system;
        const char* selection;
        std::u16string url;
        std::u16string user;
        std::u16string opened; // empty: nothing opened
    };
    const std::u16string page = u"http://acct.example/page";
    // Each refusing row differs in a single field from a set that would open the page, so a
    // failure points at one check. The "HTTPS" row shows that the scheme matches in any case and
    // reaches the shell unchanged.
    const CRow rows[] = {
        {"a user with a blank and a letter beyond ASCII", "On", "Standard", "JobOwner", page, u"Jo M\u00FCller",
         u"http://acct.example/page?zqid=Jo+M%C3%BCller"},
        {"https", "On", "UseDevice", "UseAll", u"HTTPS://acct.example/", u"jo", u"HTTPS://acct.example/?zqid=jo"},
        {"the unknown user", "On", "Standard", "JobOwner", page, u"UnknownUser", u""},
        {"no user", "On", "Standard", "JobOwner", page, u"", u""},
        {"a local file", "On", "Standard", "JobOwner", u"file:///etc/passwd", u"jo", u""},
        {"a program", "On", "Standard", "JobOwner", u"calc.exe", u"jo", u""},
        {"an address without a host", "On", "Standard", "JobOwner", u"http:///x", u"jo", u""},
        {"an address with a blank", "On", "Standard", "JobOwner", u"http://a.example/ x", u"jo", u""},
        {"the browser off", "Off", "Standard", "JobOwner", page, u"jo", u""},
        {"no accounting", "On", "None", "JobOwner", page, u"jo", u""},
        {"by billing id", "On", "Standard", "BillingID", page, u"jo", u""},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        // All four settings and the user are written anew for each row; otherwise a value such as
        // "Off" would carry over and hide the next row's result.
        ASSERT_EQ(object.Model().SetOptionString("LaunchWebBrowser", row.launch), S_OK);
        ASSERT_EQ(object.Model().SetOptionString("AccountingSystem", row.system), S_OK);
        ASSERT_EQ(object.Model().SetOptionString("AccountIDSelection", row.selection), S_OK);
        ASSERT_EQ(object.Model().SetOptionW("SpecifyURL", row.url), S_OK);
        object.JobInfo().SetUtf8(true);
        ASSERT_TRUE(object.JobInfo().SetItemW(CJobInfo::UserName, row.user));
        // Records pile up over the rows, so the count is taken before each call: after the two
        // opening rows it is 2 and has to stay 2 for the refusals.
        const size_t before = PlvShellExecuteRecords().size();
        EXPECT_EQ(object.LaunchAccountingWebPage(), !row.opened.empty());
        const std::vector<PlvShellExecuteRecord> records = PlvShellExecuteRecords();
        // Has to be an ASSERT: going on with no record would call back() on an empty vector.
        ASSERT_EQ(records.size(), before + (row.opened.empty() ? 0 : 1));
        if (!row.opened.empty()) {
            EXPECT_EQ(records.back().file, row.opened);
            EXPECT_EQ(records.back().verb, u"open");
            EXPECT_EQ(records.back().show, SW_SHOW);
        }
    }
}

} // namespace
