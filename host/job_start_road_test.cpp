// A job's start on the print road: the UI plug-in's document events resolve the job type, ask
// what they must and refuse what they must, and the renderer of the application's DC writes the
// job as the job start decided it: the job header holds the job (or does not), and the trailer's
// job information names the job type the job was printed as, also when the user's answer changed
// it from the settings' one.
#include "host/sample_road_test.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CPreservation.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/test_printers.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using CSettings = std::vector<std::pair<std::string, std::string>>;

// The stored settings a case starts from: no installed options, a normal print.
const CSettings kPlain = {{"HardDisk", "False"},       {"FaxModule", "False"},     {"FaxKit2", "False"},
                          {"MinDigitPasscode", "0"},   {"JobType", "NormalPrint"}, {"SecurePrintUserID", ""},
                          {"SecurePrintPasscode", ""}, {"FileNameOneTime", ""}};

// The print-time messages of the sample's string library, by number.
const std::map<int, std::u16string> kTexts = {
    {78, u"The pass code is too short for a secure print. Print the job as a normal print?"},
    {79, u"The pass code is too short for a secure print: the job is not printed."},
    {107, u"Enter a user ID for secure and sample print."},
    // A job to keep on the printer, printed at once for want of the disk (its text number).
    {4175, u"The job type keeps the job on the printer's hard disk (or RAM disk), and the printer has none "
           u"installed: the job is printed as a normal print."},
    // A fax printed at once for want of a fax unit.
    {4176, u"The job type sends the job as a fax, and the printer has no fax unit installed: the job is printed as "
           u"a normal print."},
};

class JobStartRoadTest : public plvhosttest::CSampleRoadTest
{
protected:
    void SetUp() override
    {
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        StartRoad(&all);
        if (HasFatalFailure()) return;
        m_description = Zqpf::CDXDSingleton::GetInstance()->Get(m_printer);
        ASSERT_NE(m_description, nullptr);
        // The user's temporary folder, where a one-time fax file is taken from.
        WCHAR temp[MAX_PATH] = {};
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        ASSERT_GT(length, 0u);
        m_temp.assign(temp, length);
        if (m_temp.back() != u'\\') m_temp += u'\\';
        PlvSetMessageBoxHook([this](const PlvMessageBoxRecord& record) {
            m_shown.push_back(record);
            return PlvMessageBoxAnswer{m_answer, false};
        });
    }
    void TearDown() override
    {
        PlvSetMessageBoxHook(nullptr);
        if (m_printer) Keep(kPlain);
        EndRoad();
    }

    // Keeps each value in its feature's store, as the printer's properties and the user's
    // preferences keep them: one transfer of each kind, for the values not kept already.
    void Keep(const CSettings& values)
    {
        std::map<int, CSettings> byKind;
        {
            Zqpf::CPrinterDriverSettings settings(m_description, m_printer, nullptr);
            for (const auto& [feature, value] : values) {
                const auto kept = m_kept.find(feature);
                if (kept != m_kept.end() && kept->second == value) continue;
                m_kept[feature] = value;
                int store = -1;
                Zqpf::CFeatureOnDevmode* item = nullptr;
                for (int i = 0; i < Zqpf::CPrinterDriverSettings::kStoreCount && store < 0; ++i)
                    if (settings.GetStore(i)->FindItem(feature.c_str(), &item)) store = i;
                ASSERT_GT(store, 0) << feature << " is kept outside the DEVMODE";
                byKind[store == 2 || store == 5 ? 2 : store == 4 ? 4 : 0].emplace_back(feature, value);
            }
        }
        for (const auto& [kind, kept] : byKind) {
            Zqpf::CPrinterDriverSettings settings(m_description, m_printer, nullptr);
            settings.LoadSettings(m_printer, kind);
            for (const auto& [feature, value] : kept)
                ASSERT_EQ(settings.SetValue(nullptr, 0, feature.c_str(), value.c_str()), S_OK)
                    << feature << "=" << value;
            settings.SaveSettings(m_printer, kind);
        }
    }

    // The messages shown, by number (0 for another text).
    std::vector<int> Shown() const
    {
        std::vector<int> numbers;
        for (const PlvMessageBoxRecord& record : m_shown) {
            int number = 0;
            for (const auto& [n, text] : kTexts)
                if (record.text == text) number = n;
            numbers.push_back(number);
        }
        return numbers;
    }

    Zqpf::CDeviceDescription_PlugIn* m_description = nullptr;
    std::u16string m_temp;
    std::vector<PlvMessageBoxRecord> m_shown;
    int m_answer = IDOK;
    std::map<std::string, std::string> m_kept;
};

// The job type through the whole road, as a table of stored settings and the user's answers:
// StartDoc's answer, the boxes shown, what the job header holds and the job type the trailer
// names. A job refused at its start writes no job.
TEST_F(JobStartRoadTest, TheJobIsWrittenAsItsStartDecided)
{
    const std::u16string faxFile = m_temp + u"destinations.txt";
    const std::string faxText = "@PJL SET FAXNUMBER=\"0311\"\n";
    struct CCase
    {
        const char* name;
        CSettings settings;
        int faxFile; // 0 none; a one-time destination file 1 taken and deleted, 2 left alone
        int answer;
        bool started;
        std::vector<int> shown;
        std::vector<const char*> inHeader;
        std::vector<const char*> notInHeader;
        const char* storedJobType; // the trailer's STOREDJOBTYPE
        const char* jobType;       // and JOBTYPE
    };
    const CSettings secure = {{"HardDisk", "True"},
                              {"JobType", "SecurePrint"},
                              {"SecurePrintUserID", "jo"},
                              {"MinDigitPasscode", "4"}};
    const auto with = [](CSettings settings, const CSettings& more) {
        settings.insert(settings.end(), more.begin(), more.end());
        return settings;
    };
    const CSettings shortCode = with(secure, {{"SecurePrintPasscode", "123"}});
    // clang-format off
    const CCase cases[] = {
        {"a normal print", {}, 0, IDOK, true, {}, {"@PJL JOB MODE=PRINTER"}, {"HOLD="}, "IMMEDIATE", "PRINT"},
        {"a secure print", with(secure, {{"SecurePrintPasscode", "1234"}}), 0, IDOK, true, {},
         {"@PJL SET HOLD=STORE"}, {}, "SECURITY", "PRINT"},
        {"a short pass code printed as a normal print", shortCode, 0, IDOK, true, {78},
         {"@PJL JOB MODE=PRINTER"}, {"HOLD="}, "IMMEDIATE", "PRINT"},
        {"a short pass code not printed", shortCode, 0, IDCANCEL, false, {78}, {}, {}, nullptr, nullptr},
        {"a secure print on a printer without a disk",
         {{"JobType", "SecurePrint"}, {"SecurePrintUserID", "jo"}, {"SecurePrintPasscode", "1"}}, 0, IDOK, true, {4175},
         {}, {"HOLD="}, "IMMEDIATE", "PRINT"},
        {"a sample print", {{"HardDisk", "True"}, {"JobType", "SamplePrint"}, {"SecurePrintUserID", "jo"}}, 0, IDOK,
         true, {}, {"@PJL SET HOLD=PROOF"}, {}, "PROOF", "PRINT"},
        {"a sample print without a user", {{"HardDisk", "True"}, {"JobType", "SamplePrint"}}, 0, IDOK, false, {107},
         {}, {}, nullptr, nullptr},
        {"a fax job with its one-time destinations", {{"FaxModule", "True"}, {"JobType", "Fax"}}, 1, IDOK, true, {},
         {"@PJL JOB MODE=DIRECTFAX"}, {}, "IMMEDIATE", "DIRECTFAX"},
        {"a fax job on a printer without a fax module", {{"JobType", "Fax"}}, 2, IDOK, true, {4176},
         {"@PJL JOB MODE=PRINTER"}, {"DIRECTFAX"}, "IMMEDIATE", "PRINT"},
    };
    // clang-format on
    const std::string file = plvtest::Root() + "/job-start.prn";
    const std::u16string windowsFile = PlvWindowsPath(file);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's values over the plain ones.
        CSettings values = kPlain;
        for (const auto& [feature, value] : c.settings)
            for (auto& [plainFeature, plainValue] : values)
                if (plainFeature == feature) plainValue = value;
        if (c.faxFile != 0) {
            plvtest::WriteHostFile(PlvMapPath(faxFile), faxText);
            for (auto& [feature, value] : values)
                if (feature == "FileNameOneTime") value = Zqpf::WStringToUtf8(faxFile);
        }
        Keep(values);
        std::vector<BYTE> bytes = m_job;
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        std::filesystem::remove(file);
        m_shown.clear();
        m_answer = c.answer;
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, dm);
        ASSERT_NE(dc, nullptr);
        DOCINFOW info{sizeof(DOCINFOW), u"Job start", windowsFile.c_str(), nullptr, 0};
        SetLastError(0);
        const int job = StartDocW(dc, &info);
        EXPECT_EQ(job > 0, c.started);
        EXPECT_NE(GetLastError(), DWORD(ERROR_PRINT_CANCELLED)) << "nobody cancelled a job";
        EXPECT_EQ(Shown(), c.shown);
        if (job > 0) {
            ASSERT_GT(StartPage(dc), 0);
            ASSERT_GT(EndPage(dc), 0);
            ASSERT_GT(EndDoc(dc), 0);
        }
        EXPECT_TRUE(DeleteDC(dc));
        if (c.faxFile != 0) {
            EXPECT_EQ(std::filesystem::exists(PlvMapPath(faxFile)), c.faxFile == 2)
                << "taken and deleted by a fax job";
        }
        if (!c.started) {
            EXPECT_FALSE(std::filesystem::exists(file)) << "a refused job writes nothing";
            continue;
        }
        const std::string written = plvtest::ReadHostFile(file);
        const size_t enter = written.find("@PJL ENTER LANGUAGE");
        ASSERT_NE(enter, std::string::npos) << "no job header";
        const std::string header = written.substr(0, enter);
        for (const char* text : c.inHeader)
            EXPECT_NE(header.find(text), std::string::npos) << text << "\n" << header;
        for (const char* text : c.notInHeader)
            EXPECT_EQ(header.find(text), std::string::npos) << text << "\n" << header;
        EXPECT_NE(written.find(std::string("@PJL COMMENT ZQJOBINFO STOREDJOBTYPE=") + c.storedJobType + "\n",
                               enter),
                  std::string::npos)
            << written.substr(written.find("@PJL COMMENT ZQJOBINFO", enter));
        EXPECT_NE(written.find(std::string("@PJL COMMENT ZQJOBINFO JOBTYPE=") + c.jobType + "\n", enter),
                  std::string::npos);
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(file, 20);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        EXPECT_TRUE(rendering.pages[0].blank) << "the job's one page, with nothing drawn";
    }
}

} // namespace
