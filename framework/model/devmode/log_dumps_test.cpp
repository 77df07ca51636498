/*
 * Checks the text of the private DEVMODE dump and the order of the public DEVMODE refresh, both
 * without a real settings model. The dump reads a table manager and writes through a real CLog to
 * a host file, which is read back and compared. The refresh runs against a recorder that notes
 * each step and can be told to fail some.
 */
#include "framework/model/devmode/log_dumps.h"

#include "framework/foundation/CLog.h"
#include "framework/model/devmode/public_devmode_refresh.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"
#include "framework/settings/core_driver_kind.h"

#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A manager of table settings: options, a "PDLKind" default and the encrypted features.
class CTableManager : public Zqpf::CDeviceModelMgrStub
{
public:
    HRESULT GetOption(const char* keyword, const char** option) override
    {
        const auto found = options.find(keyword);
        // A keyword missing from the table fails, which is how a test provokes the "Failed to get"
        // line. The pointer handed out on success belongs to the table and holds only until that
        // entry changes.
        if (found == options.end()) return E_FAIL;
        *option = found->second.c_str();
        return S_OK;
    }
    HRESULT GetFeatureAttribute(const char* keyword, const char* attribute, DWORD* type, PBYTE* data,
                                DWORD* size) override
    {
        // Only the default of "PDLKind" is answered. The size counts the closing zero, so "PCL" is
        // reported as 4 bytes.
        if (std::string(keyword) != "PDLKind" || std::string(attribute) != "DefaultOption") return E_FAIL;
        *type = 5;
        *data = reinterpret_cast<PBYTE>(pdl.data());
        *size = static_cast<DWORD>(pdl.size() + 1);
        return S_OK;
    }
    HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                      std::list<std::string>& values) override
    {
        if (attribute != "*Security:" || !encrypted.count(keyword)) return E_FAIL;
        values.push_back("Encrypt");
        return S_OK;
    }
    std::map<std::string, std::string> options;
    std::set<std::string> encrypted;
    std::string pdl = "PCL";
};

// The trace switched on by an accepted enabler, as a DEVMODE handler would find it.
void SwitchTraceOn()
{
    const std::u16string enabler = u"C:\\Temp\\enabler.cfg";
    PlvCreateHostFolders(PlvMapPath(u"C:\\Temp"));
    // The folder has to exist before the file is written. The file repeats the folder, flag and
    // expiry passed to SetConfig below: 2147483647 is 0x7FFFFFFF.
    plvtest::WriteHostFile(PlvMapPath(enabler),
                           "[LOG_ENABLER]\nDEST_DIR=D:\\logs\nFLAG=4\nEXPIRE_DATE=2147483647\n");
    Zqpf::CLog::SetConfig(u"D:\\logs", 4, 0x7FFFFFFF, enabler);
}

std::string Dump(Zqpf::IDeviceModelMgr* manager)
{
    {
        // The inner scope destroys the log object before its file is read.
        Zqpf::CLog log;
        Zqpf::DumpPrivateDevmode(log, manager);
    }
    const std::string path = plvtest::Root() + "/log/DEBUG_LOG/DEBUG_LOG.txt";
    std::string text = plvtest::ReadHostFile(path);
    // Removing the file lets the next call see only its own output, which the exact comparisons
    // need.
    std::remove(path.c_str());
    return text;
}

TEST(LogDumpsTest, ThePrivateDevmodeDumpShowsFourSettingsAndNoSecret)
{
    SwitchTraceOn();
    CTableManager manager;
    // "OutputMethod" is left out on purpose to get the failure line in the middle, which shows
    // that the dump goes on after it.
    manager.options = {
        {"OutputBin", "FinisherTray"}, {"OutputColor", "4711-secret"}, {"BypassPaperType", "Thick"}};
    EXPECT_EQ(Dump(&manager), "<PrivateDevmode>\n"
                              "OutputBin                =  FinisherTray\n"
                              "Failed to get the setting of OutputMethod\n"
                              "OutputColor              =  4711-secret\n"
                              "BypassPaperType          =  Thick\n");
    manager.encrypted = {"OutputColor"};
    const std::string hidden = Dump(&manager);
    EXPECT_EQ(hidden.find("4711-secret"), std::string::npos);
    // The line must still be there with its value replaced; the check before it would also pass if
    // the whole line were missing.
    EXPECT_NE(hidden.find("OutputColor              =  (hidden)\n"), std::string::npos);
    // A PostScript model has no bypass paper type line.
    manager.pdl = "PS";
    EXPECT_EQ(Dump(&manager).find("BypassPaperType"), std::string::npos);
    EXPECT_EQ(Dump(nullptr), "<PrivateDevmode>\n");
    // The portal's passwords are secrets whatever the description says.
    EXPECT_TRUE(Zqpf::IsSecretFeature(nullptr, "JobOwnerNamePassword_Admin"));
    // Without a manager only the portal's names count, so an ordinary feature is no secret.
    EXPECT_FALSE(Zqpf::IsSecretFeature(nullptr, "OutputColor"));
}

// Records the steps in the order they run and fails those it is told to.
class CSteps : public Zqpf::IPublicDevmodeSteps
{
public:
    bool SyncTrueTypeOption(const char* target) override { return Step(std::string("TrueType ") + target); }
    bool SyncInputBin(const char* target) override { return Step(std::string("InputBin ") + target); }
    bool UpdateICMFields() override { return Step("ICM"); }
    bool UpdateColorFields() override { return Step("Color"); }
    bool UpdateZoomFields() override { return Step("Zoom"); }
    bool UpdateCollateFields(IPrintCoreHelperPS* helper, HANDLE printer) override
    {
        // A helper or printer passed by mistake changes the recorded name, so the PostScript row
        // would fail.
        return Step(helper || printer ? "Collate with helper" : "Collate");
    }
    bool UpdatePaperSizeFields() override { return Step("PaperSize"); }
    bool UpdatePaperSizeFieldsPS() override { return Step("PaperSizePS"); }

    bool Step(const std::string& name)
    {
        // Recorded before the result is decided, so a failing step still appears in the order.
        steps.push_back(name);
        return !failing.count(name);
    }
    std::vector<std::string> steps;
    std::set<std::string> failing;
};

TEST(PublicDevmodeRefreshTest, EachCoreRunsItsStepsInOrderAndAllOfThem)
{
    struct Row
    {
        const char* name;
        LONG core;
        std::set<std::string> failing;
        std::vector<std::string> steps;
        bool answer;
    };
    const std::vector<std::string> unidrv = {
        "TrueType TTOption", "InputBin DefaultSource", "ICM", "Color", "Zoom", "PaperSize"};
    const std::vector<std::string> postScript = {"Collate", "PaperSizePS"};
    // A failing first step shows that later successes do not turn the answer back to true, and a
    // failing last step that its result is not lost. Both expect the full list of steps. An
    // unknown core must run nothing and still answer false.
    const Row rows[] = {
        {"Unidrv", Zqpf::kCoreDriverUnidrv, {}, unidrv, true},
        {"Unidrv, the first step fails", Zqpf::kCoreDriverUnidrv, {"TrueType TTOption"}, unidrv, false},
        {"Unidrv, the last step fails", Zqpf::kCoreDriverUnidrv, {"PaperSize"}, unidrv, false},
        {"PostScript", Zqpf::kCoreDriverPostScript, {}, postScript, true},
        {"PostScript, collate fails", Zqpf::kCoreDriverPostScript, {"Collate"}, postScript, false},
        {"no core known", Zqpf::kCoreDriverUnknown, {}, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row, so no steps carry over.
        CSteps steps;
        steps.failing = row.failing;
        EXPECT_EQ(Zqpf::RefreshPublicDevmode(steps, row.core), row.answer);
        EXPECT_EQ(steps.steps, row.steps);
    }
}

} // namespace
