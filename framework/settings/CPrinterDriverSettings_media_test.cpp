// The settings store over the real media: a value of every storage class of the sample model
// is saved, every object dropped, and the value read back by a fresh settings store (and by a
// second process for the printer's data and the user's key), with the bytes checked where the
// value lives.
#include "framework/settings/CPrinterDriverSettings.h"

#include "framework/foundation/scramble.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/stored_package.h"
#include "framework/settings/testhelpers/document_files.h"
#include "framework/settings/testhelpers/media_probe.h"
#include "framework/settings/testhelpers/sample_printer.h"

#include "platform/fileapi.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Zqpf::CPrinterDriverSettings;
using Zqpf::Utf8ToWString;
using Zqpf::WStringToHex;

constexpr DWORD kStamp = 0x4530;

// What a check of the medium needs to know.
struct CPlace
{
    HANDLE printer;
    WORD offset;                   // the item's offset in its store's buffer
    DWORD storeSize;               // the store's buffer size
    const std::vector<BYTE>* part; // the private part the first store wrote into
    std::u16string documentFile;
};

std::vector<BYTE> Slice(const std::vector<BYTE>& bytes, size_t offset, size_t count)
{
    if (offset > bytes.size() || count > bytes.size() - offset) return {};
    return {bytes.begin() + std::ptrdiff_t(offset), bytes.begin() + std::ptrdiff_t(offset + count)};
}

std::vector<BYTE> Dword(DWORD value)
{
    return {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
}

// A stored special-pages list: three bytes, then zeros to its 8283.
const std::string kSummaryValue = "0102ff" + std::string(2 * 8283 - 6, '0');

struct CRow
{
    const char* name;
    int store;
    const char* feature;
    const char* value;
    int kind; // saved with this kind and read back with it
    // Values that both the saving and the reading store are given first (of the private DEVMODE,
    // and the favourite's name); "<file>" stands for the document settings file's path.
    std::vector<std::pair<std::string, std::string>> given;
    std::function<void(const CPlace&)> check;
    bool secondProcess;
};

class CPrinterDriverSettingsMediaTest : public ::testing::Test
{
protected:
    void SetUp() override { m_d = plvtest::SampleDescription(kStamp); }

    std::unique_ptr<CPrinterDriverSettings> Make(std::vector<BYTE>& part, const CRow& row,
                                                 const std::u16string& documentFile)
    {
        auto settings = std::make_unique<CPrinterDriverSettings>(m_d.get(), m_printer.get(), part.data());
        EXPECT_TRUE(settings->IsInitialized());
        for (const auto& [name, value] : row.given) {
            const std::string text = value == "<file>" ? Zqpf::WStringToUtf8(documentFile) : value;
            EXPECT_EQ(settings->SetValue(nullptr, 0, name.c_str(), text.c_str()), S_OK) << name;
        }
        return settings;
    }

    plvtest::CSamplePrinter m_printer;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_d;
};

TEST_F(CPrinterDriverSettingsMediaTest,
       EveryStorageClassKeepsItsValueWhereItsDescriptionSaysAcrossObjectsAndProcesses)
{
    const auto packageAt = [](const std::u16string& subKey, const std::u16string& name,
                              std::vector<BYTE> expected) {
        return [=](const CPlace& at) {
            const std::vector<BYTE> package = plvtest::StoredPackage(at.printer, subKey, name);
            ASSERT_EQ(package.size(), at.storeSize) << "the whole buffer is the package";
            EXPECT_TRUE(plvtest::BytesEqual(Slice(package, at.offset, expected.size()), expected));
        };
    };
    const std::vector<CRow> rows = {
        {"private DEVMODE: the value area of the part",
         0,
         "Copies",
         "3",
         0,
         {},
         [](const CPlace& at) {
             EXPECT_TRUE(plvtest::BytesEqual(Slice(*at.part, 32 + at.offset, 2), std::vector<BYTE>{3, 0}));
         },
         false},
        {"private DEVMODE in a favourite: the user's key",
         0,
         "OutputColor",
         "Gray",
         5,
         {{"SettingName", "Office"}},
         [](const CPlace& at) {
             EXPECT_EQ(plvtest::UserString(at.printer, Zqpf::GetFavoriteSubKey(u"Office"), u"OutputColor"),
                       "Gray");
         },
         false},
        {"printer-wide settings: the package",
         1,
         "SleepModeTimer",
         "42",
         0,
         {},
         packageAt(u"DriverSettings", u"PackageData_DriverSettings_Ex", Dword(42)),
         true},
        {"user's document properties: the user's key",
         2,
         "UserCode",
         "U-77",
         2,
         {},
         [](const CPlace& at) {
             EXPECT_EQ(plvtest::UserString(at.printer, u"UserInfo", u"UserCode"), "U-77");
         },
         true},
        {"document properties for every user: the printer's data",
         2,
         "JobOwnerName",
         "Jo Doe",
         1,
         {},
         [](const CPlace& at) {
             EXPECT_EQ(plvtest::PrinterString(at.printer, u"UserInfo", u"JobOwnerName"), "Jo Doe");
         },
         true},
        {"user's printer settings: the user's key",
         3,
         "NotificationEmail",
         "jo@example.invalid",
         0,
         {},
         [](const CPlace& at) {
             EXPECT_EQ(plvtest::UserString(at.printer, u"UserInfo", u"NotificationEmail"),
                       "jo@example.invalid");
         },
         true},
        {"print-time pop-up: the user's key",
         4,
         "PopupUserName",
         "Jo",
         4,
         {},
         [](const CPlace& at) {
             EXPECT_EQ(plvtest::UserString(at.printer, u"UserInfo", u"PopupUserName"), "Jo");
         },
         true},
        {"document values, printing preferences: the user's key",
         5,
         "WatermarkName",
         "DRAFT",
         2,
         {{"PrinterPreference", "True"}},
         [](const CPlace& at) {
             EXPECT_EQ(plvtest::UserString(at.printer, u"NonDev", u"WatermarkName"), "DRAFT");
         },
         true},
        {"document values, printing defaults: the printer's data",
         5,
         "TonerSave",
         "On",
         1,
         {},
         [](const CPlace& at) {
             EXPECT_EQ(plvtest::PrinterString(at.printer, u"NonDev", u"TonerSave"), "On");
         },
         true},
        {"document values, a document: the document settings file",
         5,
         "WatermarkName",
         "Copy 2",
         3,
         {{"DocPropFileName", "<file>"}},
         [](const CPlace& at) {
             const std::string text = plvtest::ReadHostFile(PlvMapPath(at.documentFile));
             const std::string line =
                 Zqpf::WStringToUtf8(WStringToHex(u"WatermarkName") + u"=" + WStringToHex(u"Copy 2"));
             EXPECT_EQ(text.rfind("[NonDev]\r\n", 0), 0u) << text;
             EXPECT_NE(text.find("\r\n" + line + "\r\n"), std::string::npos) << text;
             // Every value of the store goes to the file; a byte string as its hexadecimal text.
             const std::string summary = Zqpf::WStringToUtf8(WStringToHex(u"SpecialPagesSummary")) + "=" +
                                         std::string(2 * 8283, '0') + "\r\n";
             EXPECT_NE(text.find(summary), std::string::npos) << text;
         },
         true},
        {"special pages summary: its binary printer data",
         5,
         "SpecialPagesSummary",
         kSummaryValue.c_str(),
         1,
         {},
         [](const CPlace& at) {
             std::vector<BYTE> bytes;
             ASSERT_TRUE(Zqpf::GetPrinterDataBinary(at.printer, u"NonDev", u"SpecialPagesSummary_Ex", bytes));
             ASSERT_EQ(bytes.size(), 8283u);
             EXPECT_TRUE(plvtest::BytesEqual(Slice(bytes, 0, 4), std::vector<BYTE>{1, 2, 0xFF, 0}));
             EXPECT_EQ(plvtest::PrinterString(at.printer, u"NonDev", u"SpecialPagesSummary"), "<missing>")
                 << "never as text";
         },
         true},
        {"installed options: the package and the user's copy",
         7,
         "InstalledMemory",
         "4096",
         0,
         {},
         [&](const CPlace& at) {
             packageAt(u"DriverSettings\\DeviceOptions", u"PackageData_DeviceOptions_Ex", Dword(4096))(at);
             const std::vector<BYTE> copy = plvtest::UserPackage(at.printer, u"DriverSettings\\DeviceOptions",
                                                                 u"PackageData_DeviceOptions_Ex");
             EXPECT_TRUE(plvtest::BytesEqual(Slice(copy, at.offset, 4), Dword(4096)));
             std::vector<BYTE> printerTime, userTime;
             ASSERT_TRUE(Zqpf::GetPrinterDataBinary(at.printer, u"DriverSettings\\DeviceOptions",
                                                    u"UpdateTime", printerTime));
             ASSERT_TRUE(Zqpf::GetPrinterUserBinary(at.printer, u"DriverSettings\\DeviceOptions",
                                                    u"UpdateTime", userTime));
             EXPECT_EQ(printerTime.size(), 16u);
             EXPECT_EQ(printerTime, userTime) << "both copies stamped alike";
         },
         true},
        {"device communication: the package",
         8,
         "DeviceAddress",
         "10.0.0.9",
         0,
         {},
         packageAt(u"DriverSettings\\DeviceCommunication", u"PackageData_DeviceCommunication_Ex",
                   plvtest::WideBytes(u"10.0.0.9")),
         true},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::u16string documentFile = plvtest::CreateDocumentFile(m_printer.get());
        std::vector<BYTE> part = plvtest::MakePrivatePart(4096);
        CPlace place{m_printer.get(), 0, 0, &part, documentFile};
        {
            auto settings = Make(part, row, documentFile);
            ASSERT_TRUE(settings->LoadSettings(m_printer.get(), row.kind));
            ASSERT_EQ(settings->SetValue(nullptr, 0, row.feature, row.value), S_OK);
            ASSERT_TRUE(settings->SaveSettings(m_printer.get(), row.kind));
            const Zqpf::CPreservation& store = *settings->GetStore(row.store);
            place.offset = store.GetItems().at(row.feature)->GetOffset();
            place.storeSize = store.GetRequiredSize();
        }
        row.check(place);

        // A fresh store, with a fresh private part unless the value lives in the part itself.
        std::vector<BYTE> freshPart = plvtest::MakePrivatePart(4096);
        std::vector<BYTE>& readPart = row.store == 0 && row.kind != 5 ? part : freshPart;
        auto fresh = Make(readPart, row, documentFile);
        ASSERT_TRUE(fresh->LoadSettings(m_printer.get(), row.kind));
        EXPECT_EQ(plvtest::GetValue(*fresh, row.feature), row.value);
        fresh.reset();

        if (!row.secondProcess) continue;
        std::vector<std::string> arguments;
        for (const auto& [name, value] : row.given) {
            arguments.push_back("--devmode");
            arguments.push_back(name + "=" + (value == "<file>" ? Zqpf::WStringToUtf8(documentFile) : value));
        }
        arguments.push_back(row.feature);
        EXPECT_EQ(plvtest::ProbeValues(kStamp, row.kind, arguments),
                  std::string(row.feature) + "=" + row.value + "\n");
    }
}

// Two settings stores of one printer, as two processes or two sheets hold them: both read every
// value, each changes another feature, both save. The later save writes back only what it
// changed over what is stored by then, so a fresh store reads both changes, whichever store
// they live in.
// A store saved for one changed value writes the values it never read as they were: the
// packages are written whole, and a value this store did not read must not reach its package as
// the zeros of a fresh buffer. Each row changes a value of another store and checks every value
// of every store outside the private DEVMODE.
TEST_F(CPrinterDriverSettingsMediaTest, ASaveKeepsTheValuesItNeverRead)
{
    struct Row
    {
        const char* name;
        const char* feature;
        const char* value;
    };
    const Row rows[] = {
        {"a printer-wide value", "SleepModeTimer", "42"},
        {"an installed option", "InstalledMemory", "4096"},
        {"a device-communication value", "DeviceAddress", "10.0.0.9"},
        {"a value of the user's key", "NotificationEmail", "jo@example.invalid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HANDLE printer = m_printer.get();
        auto read = [&](std::map<std::string, std::string>* values) {
            std::vector<BYTE> part = plvtest::MakePrivatePart(4096);
            auto settings = std::make_unique<CPrinterDriverSettings>(m_d.get(), printer, part.data());
            ASSERT_TRUE(settings->LoadSettings(printer, 0));
            for (int i = 1; i < CPrinterDriverSettings::kStoreCount; ++i)
                for (const auto& item : settings->GetStore(i)->GetItems())
                    (*values)[item.first] = plvtest::GetValue(*settings, item.first.c_str());
        };
        std::map<std::string, std::string> before, after;
        ASSERT_NO_FATAL_FAILURE(read(&before));

        std::vector<BYTE> part = plvtest::MakePrivatePart(4096);
        auto settings = std::make_unique<CPrinterDriverSettings>(m_d.get(), printer, part.data());
        ASSERT_TRUE(settings->LoadSettings(printer, 0));
        ASSERT_EQ(settings->SetValue(nullptr, 0, row.feature, row.value), S_OK);
        ASSERT_TRUE(settings->SaveSettings(printer, 0));
        settings.reset();

        ASSERT_NO_FATAL_FAILURE(read(&after));
        before[row.feature] = row.value;
        for (const auto& [feature, value] : before) EXPECT_EQ(after[feature], value) << feature;
    }
}

TEST_F(CPrinterDriverSettingsMediaTest, StoresSavedOneAfterTheOtherKeepEachOthersChanges)
{
    struct Row
    {
        const char* name;
        int kind;
        const char *firstFeature, *firstValue, *secondFeature, *secondValue;
        std::vector<std::pair<std::string, std::string>> given;
    };
    const std::vector<Row> rows = {
        {"printer-wide package", 0, "SleepModeTimer", "42", "JobOwnerNamePassword_Admin", "Pw-2", {}},
        {"printer-wide package and the account values",
         0,
         "AccountID_Admin",
         "acct-7",
         "AccountMode",
         "Administrator",
         {}},
        {"installed options, package and user's copy",
         0,
         "InstalledMemory",
         "4096",
         "Finisher",
         "BookletFinisher",
         {}},
        {"device communication", 0, "DeviceAddress", "10.0.0.9", "CommunityName", "c0mm", {}},
        {"the user's key, one value each",
         0,
         "NotificationEmail",
         "jo@example.invalid",
         "JobEndNotify",
         "On",
         {}},
        {"the printer's data, one value each", 1, "JobOwnerName", "Jo Doe", "UserCode", "U-1", {}},
        {"document values in the user's key",
         2,
         "WatermarkName",
         "DRAFT",
         "TonerSave",
         "On",
         {{"PrinterPreference", "True"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CRow given{row.name, 0, row.firstFeature, row.firstValue, row.kind, row.given, {}, false};
        std::vector<BYTE> firstPart = plvtest::MakePrivatePart(4096),
                          secondPart = plvtest::MakePrivatePart(4096);
        auto first = Make(firstPart, given, {});
        auto second = Make(secondPart, given, {});
        for (CPrinterDriverSettings* settings : {first.get(), second.get()}) {
            ASSERT_TRUE(settings->LoadSettings(m_printer.get(), row.kind));
            for (int i = 0; i < CPrinterDriverSettings::kStoreCount; ++i)
                for (const auto& item : settings->GetStore(i)->GetItems())
                    (void)plvtest::GetValue(*settings, item.first.c_str());
        }
        ASSERT_EQ(first->SetValue(nullptr, 0, row.firstFeature, row.firstValue), S_OK);
        ASSERT_EQ(second->SetValue(nullptr, 0, row.secondFeature, row.secondValue), S_OK);
        ASSERT_TRUE(first->SaveSettings(m_printer.get(), row.kind));
        ASSERT_TRUE(second->SaveSettings(m_printer.get(), row.kind));

        std::vector<BYTE> freshPart = plvtest::MakePrivatePart(4096);
        auto fresh = Make(freshPart, given, {});
        ASSERT_TRUE(fresh->LoadSettings(m_printer.get(), row.kind));
        EXPECT_EQ(plvtest::GetValue(*fresh, row.firstFeature), row.firstValue);
        EXPECT_EQ(plvtest::GetValue(*fresh, row.secondFeature), row.secondValue);
    }
    // The account values reached the portal's printer data together, not only the package.
    DWORD mode = 1;
    ASSERT_TRUE(Zqpf::GetPrinterDataDword(m_printer.get(), u"", u"OEMJobAccountMode", mode));
    EXPECT_EQ(mode, 0u) << "Administrator";
    std::vector<std::u16string> lines;
    ASSERT_TRUE(Zqpf::GetPrinterDataMultiSz(m_printer.get(), u"", u"OEMJobAccountInfo", lines));
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"AccountId=acct-7"), lines.end());
}

// Many processes that each set another feature of the same printer at the same moment, with
// their settings open for a while (every value read, then the set, then the save), lose none of
// the values: those of one package (the printer-wide settings with the account values, the
// installed options, the device communication) and the user's own values alike.
TEST_F(CPrinterDriverSettingsMediaTest, ProcessesSettingDifferentFeaturesAtOnceLoseNothing)
{
    struct CFeature
    {
        const char* name;
        std::vector<const char*> values; // one per round, each unlike the one before
    };
    const std::vector<CFeature> features = {
        {"SleepModeTimer", {"31", "32", "33"}},
        {"AccountID_Admin", {"acct-1", "acct-2", "acct-3"}},
        {"JobOwnerNamePassword_Admin", {"pw-1", "pw-2", "pw-3"}},
        {"AccountMode", {"Administrator", "User", "Administrator"}},
        {"TrayComposition", {"4Tray", "1Tray", "4TrayHC"}},
        {"Finisher", {"BookletFinisher", "None", "BookletFinisher"}},
        {"PunchUnit", {"2Hole", "4Hole", "2Hole"}},
        {"InstalledMemory", {"1025", "1026", "1027"}},
        {"DeviceAddress", {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {"CommunityName", {"comm-1", "comm-2", "comm-3"}},
        {"AutoConfiguration", {"Off", "On", "Off"}},
        {"NotificationEmail", {"n1@example.invalid", "n2@example.invalid", "n3@example.invalid"}},
        {"JobEndNotify", {"On", "Off", "On"}},
    };
    const std::string probe = plvtest::BuiltProgram("framework/settings/settings_value_probe");
    const std::string root = plvtest::Root();
    std::vector<std::string> names;
    for (const CFeature& feature : features) names.push_back(feature.name);
    for (size_t round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string folder = root + "/round" + std::to_string(round);
        ASSERT_TRUE(PlvCreateHostFolders(folder));
        std::string script = "cd '" + folder + "' || exit 9; pids=''; ";
        for (size_t i = 0; i < features.size(); ++i) {
            const std::string n = std::to_string(i);
            script += "PLV_ROOT='" + root + "' '" + probe + "' '" + plvtest::SampleModelPath() + "' " +
                      std::to_string(kStamp) + " 0 --ready ready." + n + " --start start --hold 30 --set '" +
                      features[i].name + "=" + features[i].values[round] + "' > out." + n +
                      " 2>&1 & pids=\"$pids $!\"; ";
        }
        script += "tries=0; while [ $(ls ready.* 2>/dev/null | wc -l) -lt " +
                  std::to_string(features.size()) +
                  " ] && [ $tries -lt 6000 ]; do sleep 0.01; tries=$((tries+1)); done; : > start; "
                  "failed=0; for p in $pids; do wait $p || failed=1; done; exit $failed";
        plvtest::WriteHostFile(folder + "/run.sh", script);
        const std::string command = "sh '" + folder + "/run.sh'";
        ASSERT_EQ(std::system(command.c_str()), 0) << plvtest::ReadHostFile(folder + "/out.0");

        std::string expected;
        for (const CFeature& feature : features)
            expected += std::string(feature.name) + "=" + feature.values[round] + "\n";
        EXPECT_EQ(plvtest::ProbeValues(kStamp, 0, names), expected);
    }
}

// A temporary value lives only while its settings store does: nothing is written anywhere, and
// the next store starts again from the default.
TEST_F(CPrinterDriverSettingsMediaTest, TemporaryValuesAreNeverStored)
{
    std::vector<BYTE> part = plvtest::MakePrivatePart(4096);
    {
        CPrinterDriverSettings settings(m_d.get(), m_printer.get(), part.data());
        for (int kind = 0; kind <= 9; ++kind) {
            ASSERT_EQ(settings.SetValue(nullptr, 0, "SettingName", "Kept in memory"), S_OK);
            ASSERT_TRUE(settings.SaveSettings(m_printer.get(), kind));
        }
        EXPECT_EQ(plvtest::GetValue(settings, "SettingName"), "Kept in memory");
    }
    CPrinterDriverSettings fresh(m_d.get(), m_printer.get(), part.data());
    for (int kind = 0; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(fresh.LoadSettings(m_printer.get(), kind));
        EXPECT_EQ(plvtest::GetValue(fresh, "SettingName"), "");
    }
    // No file of the machine holds the text.
    for (const auto& file : std::filesystem::recursive_directory_iterator(plvtest::Root())) {
        if (!file.is_regular_file()) continue;
        const std::string bytes = plvtest::ReadHostFile(file.path().string());
        const std::u16string wide = u"Kept in memory";
        const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        EXPECT_EQ(bytes.find("Kept in memory"), std::string::npos) << file.path();
        EXPECT_EQ(bytes.find(utf16), std::string::npos) << file.path();
    }
}

// Secrets reach every medium only scrambled: after saving the sample model's passwords and PINs
// of every store, no file of the machine (registry and spooler database, document settings file)
// holds them in the clear, not even behind the packages' mask, and a fresh store reads them back.
TEST_F(CPrinterDriverSettingsMediaTest, SecretsAreStoredOnlyScrambled)
{
    const std::u16string documentFile = plvtest::CreateDocumentFile(m_printer.get());
    struct Secret
    {
        const char* feature;
        const char* value;
        int kind;
    };
    const std::vector<Secret> secrets = {
        {"JobOwnerNamePassword_Admin", "Adm1n-Secret", 0},
        {"UserCodePassword", "User-Secret1", 2},
        {"SecurePrintPIN", "7364", 2},
        {"CommunityName", "Comm-Secret9", 0},
    };
    std::vector<BYTE> part = plvtest::MakePrivatePart(4096);
    {
        CPrinterDriverSettings settings(m_d.get(), m_printer.get(), part.data());
        ASSERT_EQ(settings.SetValue(nullptr, 0, "DocPropFileName", Zqpf::WStringToUtf8(documentFile).c_str()),
                  S_OK);
        for (const Secret& secret : secrets) {
            ASSERT_TRUE(settings.LoadSettings(m_printer.get(), secret.kind));
            ASSERT_EQ(settings.SetValue(nullptr, 0, secret.feature, secret.value), S_OK) << secret.feature;
            ASSERT_TRUE(settings.SaveSettings(m_printer.get(), secret.kind));
        }
        ASSERT_TRUE(settings.SaveSettings(m_printer.get(), 1));
        ASSERT_TRUE(settings.SaveSettings(m_printer.get(), 3));
    }
    // Each secret as UTF-8 and as UTF-16, plain and as it would stand in a package whose mask is
    // removed (every byte combined with the mask).
    const BYTE mask = Zqpf::GetPrinterDataMask();
    std::vector<std::pair<std::string, std::string>> patterns;
    for (const Secret& secret : secrets) {
        const std::u16string wide = Utf8ToWString(secret.value);
        const std::string utf8 = secret.value;
        const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        for (const auto& [form, text] : {std::pair{"UTF-8", utf8}, std::pair{"UTF-16", utf16}}) {
            std::string masked = text;
            for (char& c : masked) c = char(BYTE(c) ^ mask);
            patterns.emplace_back(std::string(secret.feature) + " in " + form, text);
            patterns.emplace_back(std::string(secret.feature) + " in " + form + " behind the mask", masked);
        }
    }
    size_t files = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(plvtest::Root())) {
        if (!file.is_regular_file()) continue;
        ++files;
        const std::string bytes = plvtest::ReadHostFile(file.path().string());
        for (const auto& [what, pattern] : patterns)
            EXPECT_EQ(bytes.find(pattern), std::string::npos) << what << ": " << file.path();
    }
    EXPECT_GT(files, 1u);
    std::vector<BYTE> freshPart = plvtest::MakePrivatePart(4096);
    CPrinterDriverSettings fresh(m_d.get(), m_printer.get(), freshPart.data());
    for (const Secret& secret : secrets) {
        ASSERT_TRUE(fresh.LoadSettings(m_printer.get(), secret.kind));
        EXPECT_EQ(plvtest::GetValue(fresh, secret.feature), secret.value) << secret.feature;
    }
}

} // namespace
