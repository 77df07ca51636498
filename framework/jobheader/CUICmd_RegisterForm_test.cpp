/*
 * Checks the form job from the scan of the file's bytes up to what the printer's port receives.
 * The first two tests work on CZqFormFile and ScanFormData alone, and the last on the accounting
 * and capability answers. The tests between them run whole commands: the fixture installs a sample
 * printer, puts it on a file port and sets a table model in the facade, so that a job sent by
 * Execute can be read back with PortFile and looked up in the queue. Printed jobs are kept there,
 * which is why a job can still be inspected after delivery.
 */
#include "framework/jobheader/CUICmd_RegisterForm.h"

#include "framework/constraints/testhelpers/sample_manager.h"
#include "framework/jobheader/CPjlMaker.h"
#include "framework/jobheader/CZqFormFile.h"
#include "framework/jobheader/accounting_checks.h"
#include "framework/jobheader/testhelpers/pjl_grammar.h"
#include "framework/jobheader/testhelpers/table_model.h"
#include "framework/model/manager/CDataMgr.h"

#include "models/sample_model.h"

#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Zqpf::CFormScan;
using Zqpf::CUICmd_RegisterForm;
using Zqpf::CZqFormFile;

// The universal exit language sequence, nine bytes long: the escape byte and the eight characters
// after it.
const std::string kExit = "\x1B%-12345X";

// The span only borrows the text, so the string must outlive it.
std::span<const BYTE> Span(const std::string& text)
{
    return std::span(reinterpret_cast<const BYTE*>(text.data()), text.size());
}

// A Windows path under the test's machine root holding `bytes`.
std::u16string FormFile(const std::string& name, const std::string& bytes)
{
    const std::u16string path = u"C:\\forms\\" + Zqpf::Utf8ToWString(name);
    // The folders must exist on the host before the file can be written. The caller gets the
    // Windows path back, since that is what the command opens.
    PlvCreateHostFolders(std::filesystem::path(PlvMapPath(path)).parent_path().string());
    plvtest::WriteHostFile(PlvMapPath(path), bytes);
    return path;
}

TEST(ScanFormDataTest, FindsTheBodyBetweenTheLanguageLineAndTheLastExit)
{
    // The longest line the scan takes, not counting its line end. With one more character, or with
    // a lone CR after it, the row is refused.
    const std::string line2048(2048, 'c');
    struct Row
    {
        const char* name;
        std::string file;
        bool ok;
        int kind;
        std::string body; // the bytes the job carries
    };
    // The kind follows the file's form: "@PL>" gives 1, "@PJL ENTER LANGUAGE=" gives 2, and a
    // ZQJOBINFO END comment after the last exit gives 3, whose body then runs to the end of the
    // file. The same comment before the last exit is plain page data. The exit must lie near the
    // end: 9 bytes and 2039 after it make 2048 and pass, while 2041 after it make 2050 and fail.
    // Strings holding a zero byte are given a length, since they would otherwise stop at it.
    const std::vector<Row> rows = {
        {"PCL language line", kExit + "@PJL JOB\n@PL>PCLXL\nPAGES" + kExit + "@PJL EOJ\n", true, 1, "PAGES"},
        {"comments first",
         "@PJL COMMENT a\r\n@PJL COMMENT b\n@PJL ENTER LANGUAGE=PCLXL\r\n" + std::string("XL\0\1", 4) + kExit,
         true, 2, std::string("XL\0\1", 4)},
        {"its own job trailer",
         "@PJL ENTER LANGUAGE=PCLXL\nDATA" + kExit + "@PJL EOJ\n@PJL COMMENT ZQJOBINFO END\n", true, 3,
         "DATA" + kExit + "@PJL EOJ\n@PJL COMMENT ZQJOBINFO END\n"},
        {"a trailer comment before the last exit", "@PL>X\nD\n@PJL COMMENT ZQJOBINFO END\n" + kExit, true, 1,
         "D\n@PJL COMMENT ZQJOBINFO END\n"},
        {"a full line and CR LF", line2048 + "\r\n@PL>X\nBODY" + kExit, true, 1, "BODY"},
        {"a full line and LF", line2048 + "\n@PL>X\nBODY" + kExit, true, 1, "BODY"},
        {"a full language line and CR LF", "@PL>" + std::string(2044, 'x') + "\r\nB" + kExit, true, 1, "B"},
        {"a line too long", line2048 + "x\n@PL>X\nBODY" + kExit, false, 0, ""},
        {"a full line and a lone CR", line2048 + "\rx\n@PL>X\nBODY" + kExit, false, 0, ""},
        {"no language line", "@PJL COMMENT\nBODY" + kExit, false, 0, ""},
        {"a language line without its line end", "@PL>X", false, 0, ""},
        {"no exit", "@PL>X\nBODY", false, 0, ""},
        {"the exit too far from the end", "@PL>X\nB" + kExit + std::string(2041, 'e'), false, 0, ""},
        {"the exit just within the window", "@PL>X\nB" + kExit + std::string(2039, 'e'), true, 1, "B"},
        {"a zero byte after the exit", "@PL>X\nB" + kExit + std::string("@PJL\0EOJ\n", 9), false, 0, ""},
        {"the exit before the language line", kExit + "@PL>X\n", false, 0, ""},
        {"an empty body", "@PL>X\n" + kExit, true, 1, ""},
        {"empty", "", false, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFormScan scan;
        ASSERT_EQ(Zqpf::ScanFormData(Span(row.file), scan), row.ok);
        // After a refusal the contents of `scan` are not checked, so the kind and body in those
        // rows are only fillers.
        if (!row.ok) continue;
        EXPECT_EQ(scan.kind, row.kind);
        EXPECT_EQ(scan.fileSize, row.file.size());
        // An empty body passes the scan; it is WriteBody that refuses it later.
        EXPECT_EQ(row.file.substr(scan.bodyStart, scan.BodyLength()), row.body);
    }
}

TEST(CZqFormFileTest, DocumentNameAndRefusedFiles)
{
    struct Row
    {
        const char* name;
        std::u16string path, extension, document;
    };
    // None of these files exists, so the rows also show that the document name comes from the path
    // alone, even after a failed Open. The extension is cut off only when it matches the expected
    // one and is longer than three characters with its dot: ".abc" goes, ".ab" stays.
    const std::vector<Row> rows = {
        {"its extension", u"C:\\any\\folder\\invoice.abc", u".abc", u"invoice"},
        {"another extension", u"C:\\f\\invoice.prn", u".abc", u"invoice.prn"},
        {"an extension of three", u"C:\\f\\invoice.ab", u".ab", u"invoice.ab"},
        {"no folder", u"invoice.abc", u".abc", u"invoice"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CZqFormFile file;
        EXPECT_FALSE(file.Open(row.path.c_str(), CZqFormFile::kRead, row.extension.c_str()));
        EXPECT_EQ(file.GetFailure(), CZqFormFile::EFailure::CannotOpen);
        EXPECT_EQ(file.GetDocumentName(), row.document);
    }

    CZqFormFile file;
    const std::u16string good = FormFile("good.prn", "@PL>X\nB" + kExit);
    ASSERT_TRUE(file.Open(good.c_str(), CZqFormFile::kRead, u".prn"));
    EXPECT_TRUE(file.Scan());
    // Seven bytes for "@PL>X\nB" and nine for the exit: GetData holds the whole file, not only the
    // body.
    EXPECT_EQ(file.GetData().size(), 7u + kExit.size());

    // The same object is used again on purpose: a failed Open must drop the bytes of the file
    // opened before it, and Scan must then fail too.
    EXPECT_FALSE(file.Open(u"C:\\forms", CZqFormFile::kRead, u".prn")) << "a folder";
    EXPECT_EQ(file.GetFailure(), CZqFormFile::EFailure::CannotOpen);
    EXPECT_TRUE(file.GetData().empty());
    EXPECT_FALSE(file.Scan());

    // The limit itself is allowed and one byte more is not. The contents are only 'x', so the last
    // Open also shows that a missing language line is left for Scan to find.
    const std::u16string large = FormFile("large.prn", std::string(Zqpf::kMaxFormFileSize + 1, 'x'));
    EXPECT_FALSE(file.Open(large.c_str(), CZqFormFile::kRead, u".prn"));
    EXPECT_EQ(file.GetFailure(), CZqFormFile::EFailure::TooLarge);
    const std::u16string largest = FormFile("large.prn", std::string(Zqpf::kMaxFormFileSize, 'x'));
    EXPECT_TRUE(file.Open(largest.c_str(), CZqFormFile::kRead, u".prn"));
}

// The settings of a form job: a table model on the installed sample printer, with a hook that
// deletes the printer's queued jobs at every option read (the job header reads options once the
// form job stands queued, so its first write then fails).
class CFormModel : public plvtest::CTableModel
{
public:
    explicit CFormModel(HANDLE printer) : m_printer(printer) {}
    // The command reads the printer's name and port through this handle, so its job lands on the
    // fixture's printer.
    HANDLE GetContext() override { return m_printer; }
    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        // Harmless while the queue is empty, as when CheckAccounting reads its option. Once
        // StartDocPrinterW has queued the job, the next read deletes it under the writer.
        if (deleteQueuedJobs) DeleteJobs();
        return CTableModel::GetOptionString(keyword, option);
    }
    bool GetFeatureDisplayNameW(const std::string& keyword, std::u16string& name) override
    {
        if (keyword != "FormBrowseFilter") return false;
        // Execute drops the first character and expects ".prn", so "invoice.prn" gets the document
        // name "invoice".
        name = u"*.prn";
        return true;
    }
    bool deleteQueuedJobs = false;

private:
    void DeleteJobs()
    {
        for (DWORD id : QueuedJobs(m_printer)) SetJobW(m_printer, id, 0, nullptr, JOB_CONTROL_DELETE);
    }
    HANDLE m_printer;

public:
    // Returns the ids of up to 100 jobs. The first call has no buffer and only asks for the size;
    // a size of 0 means an empty queue and gives an empty list.
    static std::vector<DWORD> QueuedJobs(HANDLE printer)
    {
        DWORD needed = 0, count = 0;
        EnumJobsW(printer, 0, 100, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed);
        std::vector<DWORD> ids;
        if (needed == 0 || !EnumJobsW(printer, 0, 100, 1, buffer.data(), needed, &needed, &count)) return ids;
        for (DWORD i = 0; i < count; ++i)
            ids.push_back(reinterpret_cast<JOB_INFO_1W*>(buffer.data())[i].JobId);
        return ids;
    }
};

// The file port the printer delivers its jobs to in these tests.
constexpr char16_t kFormPort[] = u"C:\\ports\\form.prn";

// What the file port last received.
std::string PortFile()
{
    bool ok = false;
    const std::string bytes = plvtest::ReadHostFile(PlvMapPath(kFormPort), &ok);
    // The marker tells a port that received nothing from one that received an empty job.
    return ok ? bytes : "<nothing delivered>";
}

// Adds the file port and puts the printer on it, keeping printed jobs so that the job can still
// be looked at once delivered.
void UseFilePort(HANDLE printer)
{
    ASSERT_TRUE(PlvCreateHostFolders(std::filesystem::path(PlvMapPath(kFormPort)).parent_path().string()));
    HANDLE monitor = nullptr;
    // Adding a port is an administrative request to the local port monitor, so its handle must be
    // opened with this right.
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Local Port", &monitor, &admin));
    DWORD status = 0, needed = 0;
    // The size is in bytes and includes the closing zero: 17 characters and the zero make 36
    // bytes. The call reports in two ways, its return value and `status`, and both are checked.
    EXPECT_TRUE(XcvDataW(monitor, u"AddPort", reinterpret_cast<const BYTE*>(kFormPort), sizeof kFormPort,
                         nullptr, 0, &needed, &status));
    // Closed before the fatal check below, which would return from the function with the handle
    // still open.
    ClosePrinter(monitor);
    ASSERT_EQ(status, ERROR_SUCCESS);
    // The current settings are read, two fields are changed in place and the whole structure is
    // written back, so that the printer's other settings keep their values.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    // The structure only points at this string, so it must live until SetPrinterW has returned.
    std::u16string port = kFormPort;
    info->pPortName = port.data();
    info->Attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
    ASSERT_TRUE(SetPrinterW(printer, 2, buffer.data(), 0));
}

// Gives each test the installed sample printer on the file port, with m_facade answering from
// m_model. The order in SetUp is needed: Build installs the printer that is then opened, and the
// model needs the open handle.
class CRegisterFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sample.Build());
        // Full access is needed because UseFilePort changes the printer's settings and CFormModel
        // deletes its jobs.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
        UseFilePort(m_printer);
        m_model = std::make_unique<CFormModel>(m_printer);
        m_model->options = {{"PDLKind", "PCL"}};
        m_facade.SetDeviceModelMgr(m_model.get());
    }
    void TearDown() override
    {
        // The facade was given a plain pointer, so it is detached while the model still exists.
        // TearDown also runs after a failed SetUp, hence the check of the handle.
        m_facade.SetDeviceModelMgr(nullptr);
        if (m_printer) ClosePrinter(m_printer);
    }

    plvtest::CSampleModel m_sample; // installs the printer
    HANDLE m_printer = nullptr;
    std::unique_ptr<CFormModel> m_model;
    Zqpf::CDataMgr m_facade;
};

// A registered form's job: the maker's PJL header, the page data, and the maker's trailer unless
// the file brings its own.
TEST_F(CRegisterFormTest, TheJobCarriesHeaderBodyAndTrailer)
{
    struct Row
    {
        const char* name;
        std::string file;
        std::string body;
        bool trailer;
    };
    // The data holds zero and non-text bytes, which must arrive unchanged, and at 1505 bytes it is
    // long enough to need three writes in WriteBody.
    const std::string pages = std::string("\xC0\x01\x00\x00\xF8", 5) + std::string(1500, '\x44');
    const std::vector<Row> rows = {
        {"maker's trailer", "@PJL COMMENT x\n@PJL ENTER LANGUAGE=PCLXL\n" + pages + kExit + "@PJL EOJ\n",
         pages, true},
        {"its own trailer", "@PL>PCLXL\n" + pages + kExit + "@PJL EOJ\n@PJL COMMENT ZQJOBINFO END\n",
         pages + kExit + "@PJL EOJ\n@PJL COMMENT ZQJOBINFO END\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CUICmd_RegisterForm command(&m_facade, nullptr, FormFile("invoice.prn", row.file));
        ASSERT_TRUE(command.Execute());
        ASSERT_NE(command.GetJobId(), 0u);
        EXPECT_EQ(command.GetJobInfo().GetItemString(Zqpf::CJobInfo::JobType), "Form");
        EXPECT_EQ(command.GetJobInfo().GetItemString(Zqpf::CJobInfo::DocumentName), "invoice");
        EXPECT_EQ(command.GetJobInfo().GetItemString(Zqpf::CJobInfo::PrinterName),
                  Zqpf::WStringToUtf8(plvmodels::kSampleModelName));

        const std::string job = PortFile();
        const size_t enter = job.find("@PJL ENTER LANGUAGE=");
        ASSERT_NE(enter, std::string::npos);
        // The header ends with the line that enters the language. Were its line end missing, npos
        // + 1 would wrap to 0, the header would be empty and the check for the leading exit would
        // fail.
        const size_t headerEnd = job.find('\n', enter) + 1;
        const std::string header = job.substr(0, headerEnd);
        EXPECT_TRUE(header.starts_with(kExit));
        EXPECT_TRUE(plvtest::IsPjlText(header, "\n"));
        EXPECT_NE(header.find("@PJL JOB"), std::string::npos) << header;
        // The first file's own "@PJL EOJ" is not part of its body, so the exact comparison below
        // also proves that the line arrives once, from the maker, and not twice.
        const std::string trailer = row.trailer ? kExit + "@PJL EOJ\n" : "";
        EXPECT_TRUE(plvtest::BytesEqual(job.substr(headerEnd), row.body + trailer));
        if (row.trailer) {
            EXPECT_TRUE(plvtest::IsPjlText(trailer, "\n"));
        }

        JOB_INFO_1W* info = nullptr;
        DWORD needed = 0;
        // Asks for the size first, then for the data. The job can still be found after delivery
        // because the printer keeps printed jobs.
        GetJobW(m_printer, command.GetJobId(), 1, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetJobW(m_printer, command.GetJobId(), 1, buffer.data(), needed, &needed));
        info = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
        EXPECT_EQ(std::u16string(info->pDocument), u"invoice");
        EXPECT_EQ(info->TotalPages, 1u) << "the page was ended";
        // Only these three bits are compared: the job must be printed, and no longer spooling or
        // in error.
        EXPECT_EQ(info->Status & (JOB_STATUS_SPOOLING | JOB_STATUS_ERROR | JOB_STATUS_PRINTED),
                  JOB_STATUS_PRINTED)
            << "the document was ended and delivered";
    }
}

// Whatever stops the job leaves no job in the queue and answers false.
TEST_F(CRegisterFormTest, AFailedJobIsAbortedAndReportedAsFailure)
{
    const std::string good = "@PL>X\nBODY" + kExit;
    struct Row
    {
        const char* name;
        std::string file; // empty: no file
        std::map<std::string, std::string> options;
        bool deleteWhileSending;
    };
    // The rows stop at different points. A missing file ends in Execute before any printer is
    // opened, and the account row ends in CheckAccounting, where the dialog's built-in answer is
    // cancel. The bad or empty files fail in WriteBody, with the document already started and the
    // header written, so they need the abort.
    const std::vector<Row> rows = {
        {"no file", "", {}, false},
        {"no language line", "BODY" + kExit, {}, false},
        {"no closing exit", "@PL>X\nBODY", {}, false},
        {"an empty body", "@PL>X\n" + kExit, {}, false},
        {"the job deleted while it is written", good, {}, true},
        {"account details required and not given",
         good,
         {{"AccountingSystem", "Standard"}, {"AccountMode", "User"}, {"AccountPopup_User", "On"}},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_model->options = row.options;
        // The assignment above replaces the whole map, so the language option has to be put back
        // for each row.
        m_model->options["PDLKind"] = "PCL";
        m_model->deleteQueuedJobs = row.deleteWhileSending;
        const std::u16string path =
            row.file.empty() ? u"C:\\forms\\missing.prn" : FormFile("form.prn", row.file);
        CUICmd_RegisterForm command(&m_facade, nullptr, path);
        EXPECT_FALSE(command.Execute());
        EXPECT_TRUE(CFormModel::QueuedJobs(m_printer).empty());
        // Every row must leave the port untouched, which is why the one job that does go is sent
        // after the loop.
        EXPECT_EQ(PortFile(), "<nothing delivered>");
    }
    // With the pop-up not required, the same settings let the job go.
    m_model->options = {{"PDLKind", "PCL"},
                        {"AccountingSystem", "Standard"},
                        {"AccountMode", "User"},
                        {"AccountPopup_User", "Off"}};
    m_model->deleteQueuedJobs = false;
    CUICmd_RegisterForm command(&m_facade, nullptr, FormFile("form.prn", good));
    EXPECT_TRUE(command.Execute());
    // Still queued although delivered, because the printer keeps printed jobs.
    EXPECT_EQ(CFormModel::QueuedJobs(m_printer).size(), 1u);
    EXPECT_NE(PortFile().find("BODY" + kExit), std::string::npos);
}

// The sample printer's own settings model writes the header, as the user interface does.
TEST_F(CRegisterFormTest, TheSamplePrintersHeaderPassesTheGrammar)
{
    Zqpf::CDataMgr facade;
    // The printer and port stay the fixture's; only the source of the settings changes, from the
    // table model to the sample's own manager.
    facade.SetDeviceModelMgr(&m_sample.Manager());
    CUICmd_RegisterForm command(&facade, nullptr, FormFile("logo.prn", "@PL>PCLXL\nPAGE" + kExit));
    ASSERT_TRUE(command.Execute());
    const std::string job = PortFile();
    const size_t enter = job.find("@PJL ENTER LANGUAGE=");
    ASSERT_NE(enter, std::string::npos);
    const size_t headerEnd = job.find('\n', enter) + 1;
    EXPECT_TRUE(plvtest::IsPjlText(job.substr(0, headerEnd), "\n")) << job.substr(0, headerEnd);
    // Compared up to the last byte, so anything extra between the header, the page data and the
    // trailer would fail.
    EXPECT_EQ(job.substr(headerEnd), "PAGE" + kExit + "@PJL EOJ\n");
    facade.SetDeviceModelMgr(nullptr);
}

TEST(AccountingChecksTest, PopupAndCapabilityAnswers)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> options;
        std::string jobType;
        bool required;
    };
    const std::map<std::string, std::string> user = {{"AccountMode", "User"}, {"AccountPopup_User", "On"}};
    const auto plus = [&](std::map<std::string, std::string> extra) {
        // insert does not replace keys that are already present, so the row's own values win over
        // those in `user`. The administrator row keeps AccountMode "Administrator" and gains only
        // AccountPopup_User "On", which that mode does not read.
        extra.insert(user.begin(), user.end());
        return extra;
    };
    // The fax rows show that the pop-up setting alone is not enough: with SelectAccountingID
    // "None" no pop-up is required, with "Dept" it is. Choosing the billing id rules it out even
    // with an accounting id selected.
    const std::vector<Row> rows = {
        {"user pop-up on", user, "Form", true},
        {"no account mode", {{"AccountPopup_User", "On"}}, "Form", false},
        {"administrator mode reads its own setting", plus({{"AccountMode", "Administrator"}}), "Form", false},
        {"administrator pop-up",
         {{"AccountMode", "Administrator"}, {"AccountPopup_Admin", "On"}},
         "Form",
         true},
        {"user and account id without accounting",
         plus({{"AccountIDSelection", "UserID_AccountID"}, {"SelectAccountingID", "None"}}), "Form", false},
        {"fax with billing id", plus({{"AccountIDSelection", "BillingID"}, {"SelectAccountingID", "On"}}),
         "Fax", false},
        {"fax without accounting id", plus({{"SelectAccountingID", "None"}}), "Fax", false},
        {"fax with accounting id", plus({{"SelectAccountingID", "Dept"}}), "Fax", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CTableModel model;
        model.options = row.options;
        EXPECT_EQ(Zqpf::IsAccountPopupRequired(&model, row.jobType), row.required);
    }
    plvtest::CTableModel model;
    // The keys carry the leading star and closing colon, which IsCapSupport's callers leave out.
    // Only the exact value "True" counts, so "TRUE" is refused.
    model.globals = {{"*CapSupport_DOCMON:", "True"}, {"*CapSupport_JBA:", "TRUE"}};
    EXPECT_TRUE(Zqpf::IsCapSupport(&model, "CapSupport_DOCMON"));
    EXPECT_FALSE(Zqpf::IsCapSupport(&model, "CapSupport_JBA")) << "compared exactly";
    EXPECT_FALSE(Zqpf::IsCapSupport(&model, "CapSupport_FAX"));
    // IsJobMonitorUsed relies on this answer before it uses its model pointer.
    EXPECT_FALSE(Zqpf::IsCapSupport(nullptr, "CapSupport_DOCMON"));
}

} // namespace
