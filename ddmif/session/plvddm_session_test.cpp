// The settings-interface library as another program uses it: plvddm.so loaded by name and its
// functions bound by name (never linked), sessions on the sample printer with no window, every
// request carried as escape 4608 to the UI plug-in's receiver, which runs in this process
// because the program has the print core here (host/driver_in_process.h). What a session changes
// is checked through the library and through the settings stores: the settings model over the
// DEVMODE the library hands out, and a fresh process of the main job after a save.
#include "ddmif/plvddm_binding.h"

#include "host/driver_in_process.h"
#include "host/sample_printer.h"
#include "host/sample_settings.h"

#include "framework/ddm/escape/ddm_escape.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "models/sample_model.h"

#include "platform/devmode.h"
#include "platform/gdi.h"
#include "platform/handles.h"
#include "platform/module.h"
#include "platform/mutex.h"
#include "platform/printer_dc.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace {

using plvddm::CDdmFunctions;

const std::string kPrinter = Zqpf::Utf8ToAnsi(Zqpf::WStringToUtf8(plvmodels::kSampleModelName));

// Interface ids of the sample model's settings used here.
constexpr WORD kImageQuality = 271; // integer: 4 is "HighResolution"
constexpr WORD kPaperName = 19;     // text of 32 bytes
constexpr WORD kPaperSize = 8;      // the DEVMODE's paper code
constexpr WORD kMailboxPassword = 552;

// Runs the main job with `arguments` in the test's machine root; its standard output, and its
// exit status in *status.
std::string RunMainJob(const std::string& arguments, int* status)
{
    return plvtest::RunCommand(plvtest::BuiltProgram("host/plvhost") + " " + arguments + " 2>/dev/null", status);
}

// The value of `feature` as the driver's settings stores keep it: in the plug-in's part of
// `devmode` for a setting that the DEVMODE carries, else as saved for the user or the printer.
std::string StoredValue(std::vector<BYTE>& devmode, const char* feature)
{
    plvhost::CSampleSettings sample;
    std::string error;
    EXPECT_TRUE(sample.Open(false, &error)) << error;
    if (!sample.Description()) return "(no description)";
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    BYTE* part = Zqpf::GetPluginPrivatePart(dm, DWORD(devmode.size()), Zqpf::kCoreDriverUnidrv);
    if (!part) return "(no plug-in part)";
    Zqpf::CPrinterDriverSettings settings(sample.Description(), sample.Printer(), part);
    int store = 0;
    Zqpf::CFeatureOnDevmode* item = nullptr;
    while (store < Zqpf::CPrinterDriverSettings::kStoreCount && !settings.GetStore(store)->FindItem(feature, &item))
        ++store;
    if (store == Zqpf::CPrinterDriverSettings::kStoreCount) return "(no store)";
    // The stores outside the DEVMODE load through the transfer kind the driver's sheets use.
    if (store == 2 || store == 5) settings.LoadSettings(sample.Printer(), 2);
    else if (store == 4) settings.LoadSettings(sample.Printer(), 4);
    else if (store != 0 && store != 6) settings.LoadSettings(sample.Printer(), 0);
    const char* text = nullptr;
    if (FAILED(settings.GetValue(nullptr, 0, feature, &text)) || !text) return "(no value)";
    return text;
}

// Every value the driver's settings stores keep for the sample printer, as "store:feature":
// the plug-in's part of the user's DEVMODE as the main job reads it, and each store outside the
// DEVMODE as saved. Secrets too: they are compared, never printed by the test. A font kept as
// zeros is the description's default font (its feature reads and writes the default for it) and
// is recorded as that.
std::map<std::string, std::string> StoredValues()
{
    std::map<std::string, std::string> values;
    plvhost::CSampleSettings sample;
    std::string error;
    if (!sample.Open(false, &error) || !sample.Description()) {
        ADD_FAILURE() << "the sample's settings do not open: " << error;
        return values;
    }
    BYTE* part = Zqpf::GetPluginPrivatePart(sample.Devmode(), sample.DevmodeSize(), Zqpf::kCoreDriverUnidrv);
    if (!part) {
        ADD_FAILURE() << "no plug-in part";
        return values;
    }
    for (int store = 0; store < Zqpf::CPrinterDriverSettings::kStoreCount; ++store) {
        Zqpf::CPrinterDriverSettings settings(sample.Description(), sample.Printer(), part);
        if (store == 2 || store == 5) settings.LoadSettings(sample.Printer(), 2);
        else if (store == 4) settings.LoadSettings(sample.Printer(), 4);
        else if (store != 0 && store != 6) settings.LoadSettings(sample.Printer(), 0);
        if (!settings.GetStore(store)) continue;
        for (const auto& [feature, item] : settings.GetStore(store)->GetItems()) {
            const char* text = nullptr;
            const bool read = SUCCEEDED(settings.GetValue(nullptr, 0, feature.c_str(), &text)) && text;
            std::string value = read ? text : "(no value)";
            std::list<std::string> fallback;
            if (read && !value.empty() && value.find_first_not_of('0') == std::string::npos &&
                sample.Manager().GetFeatureAttributeString(feature, "DefaultOption", fallback) == S_OK &&
                fallback.size() == 1 && fallback.front().size() == value.size())
                value = fallback.front();
            values[std::to_string(store) + ":" + feature] = value;
        }
    }
    return values;
}

// The value of `feature` in `values` (StoredValues), whichever store keeps it.
std::string ValueIn(const std::map<std::string, std::string>& values, const std::string& feature)
{
    for (const auto& [key, value] : values)
        if (key.substr(key.find(':') + 1) == feature) return value;
    return "(not stored)";
}

// Names of a NUL-separated list ended by an empty name.
std::vector<std::string> NamesOf(const std::vector<char>& data)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at < data.size() && data[at] != 0) {
        const std::string name(data.data() + at);
        names.push_back(name);
        at += name.size() + 1;
    }
    return names;
}

class DdmLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvhost::EnsureSamplePrinter());
        ASSERT_TRUE(m_driver.Start(plvmodels::kSampleModelName, plvhost::ECoreDriver::Unidrv));
        m_library = LoadLibraryA(plvddm::kLibraryName);
        ASSERT_NE(m_library, nullptr) << "plvddm.so is not found beside the program";
        const char* missing = m_ddm.Bind(m_library);
        ASSERT_EQ(missing, nullptr) << missing;
    }
    void TearDown() override
    {
        for (void* session : m_sessions) EXPECT_EQ(m_ddm.Termination(session), 1);
        if (m_library) FreeLibrary(m_library);
    }

    // A session on the sample printer (the user's defaults unless said), closed after the test.
    void* Open(DWORD mode = kDdmModeUser)
    {
        void* session = m_ddm.InitializeEx(kPrinter.c_str(), mode);
        EXPECT_NE(session, nullptr);
        if (session) m_sessions.push_back(session);
        return session;
    }

    // A block of the size-query family, the need asked first.
    template <typename T, typename Call> INT32 Fetch(Call call, std::vector<T>* data)
    {
        DWORD size = 0;
        const INT32 query = call(&size, nullptr);
        if (query != kDdmTooSmall) return query;
        data->assign(size / sizeof(T), T{});
        return call(&size, data->data());
    }
    std::vector<BYTE> Devmode(void* session)
    {
        std::vector<BYTE> devmode;
        EXPECT_EQ(Fetch([&](DWORD* size, void* buffer) { return m_ddm.ExtractDevmode(session, size, buffer); },
                        &devmode),
                  1);
        return devmode;
    }
    std::vector<std::string> Names(void* session, INT32 kind)
    {
        std::vector<char> data;
        EXPECT_EQ(Fetch([&](DWORD* size, char* buffer) { return m_ddm.GetSupportNameList(session, kind, size, buffer); },
                        &data),
                  1);
        return NamesOf(data);
    }
    DWORD Value(void* session, WORD id)
    {
        DWORD value = 0xDEAD;
        EXPECT_EQ(m_ddm.GetValue(session, id, &value), 1) << id;
        return value;
    }

    plvhost::CDriverInProcess m_driver;
    HMODULE m_library = nullptr;
    CDdmFunctions m_ddm;
    std::vector<void*> m_sessions;
};

// The answers of a session at its edges, as one table of calls: each row's call, its result,
// and what must hold after it.
TEST_F(DdmLibraryTest, AnswersAtTheEdgesOfASession)
{
    void* s = Open();
    ASSERT_NE(s, nullptr);
    void* other = Open();
    ASSERT_NE(other, nullptr);
    DWORD size = 0;
    DWORD value = 0;
    std::vector<char> text(64, 0);
    std::vector<BYTE> image(288, 0);
    std::vector<BYTE> otherImage(288, 0);
    DWORD devmodeSize = 0;
    ASSERT_EQ(m_ddm.ExtractDevmode(s, &devmodeSize, nullptr), -5);
    ASSERT_GT(devmodeSize, 220u);
    const std::string oneTooMany(33, 'x');
    const std::string address(512, '1');

    struct CRow
    {
        const char* name;
        std::function<INT32()> call;
        INT32 result;
        std::function<void()> check;
    };
    const auto none = [] {};
    const std::vector<CRow> rows = {
        {"the version for a null handle", [&] { return m_ddm.GetValue(nullptr, kDdmVersionId, &value); }, 1,
         [&] { EXPECT_EQ(value, 0x01020001u); }},
        {"a margin right after opening", [&] { return m_ddm.GetValue(s, 545, &value); }, 1,
         [&] { EXPECT_EQ(value, 46u); }},
        {"a margin keeps 16 bits", [&] { return m_ddm.SetValue(s, 546, 0x12345); }, 1,
         [&] { EXPECT_EQ(Value(s, 546), 0x2345u); }},
        {"a text asked as a number", [&] { return m_ddm.GetValue(s, kPaperName, &value); }, -2, none},
        {"a number asked as a text",
         [&] {
             size = DWORD(text.size());
             return m_ddm.GetStringData(s, kImageQuality, text.data(), &size);
         },
         -3, none},
        {"a margin asked as a LOGFONT",
         [&] {
             size = DWORD(text.size());
             return m_ddm.GetLogFontData(s, 547, text.data(), &size);
         },
         -7, none},
        {"an id the table does not have", [&] { return m_ddm.GetValue(s, 9999, &value); }, -1, none},
        {"a text one byte over its room",
         [&] { return m_ddm.SetStringData(s, kPaperName, oneTooMany.c_str(), DWORD(oneTooMany.size())); }, -6,
         [&] {
             size = DWORD(text.size());
             ASSERT_EQ(m_ddm.GetStringData(s, kPaperName, text.data(), &size), 1);
             EXPECT_STREQ(text.data(), "A4");
         }},
        {"a text's size asked",
         [&] {
             size = 0;
             return m_ddm.GetStringData(s, kPaperName, nullptr, &size);
         },
         -5, [&] { EXPECT_EQ(size, 32u); }},
        {"a null buffer with a size",
         [&] {
             size = 5;
             return m_ddm.GetStringData(s, kPaperName, nullptr, &size);
         },
         -10, none},
        {"the ANSI DEVMODE's size",
         [&] {
             size = 0;
             return m_ddm.ExtractDevmodeEx(s, &size, nullptr, kDdmDevmodeAnsi, nullptr);
         },
         -5, [&] { EXPECT_EQ(size, devmodeSize - 64); }},
        {"a DEVMODE one byte short",
         [&] {
             std::vector<BYTE> devmode(devmodeSize - 1, 0);
             return m_ddm.ReplaceDevmode(s, devmodeSize - 1, devmode.data());
         },
         -8, none},
        {"deleting every entry", [&] { return m_ddm.DeleteAllData(s, kDdmListWatermarks); }, -12, none},
        {"the names of list kind 3",
         [&] {
             size = 0;
             return m_ddm.GetSupportNameList(s, 3, &size, nullptr);
         },
         -19, none},
        {"the ids of list kind 2",
         [&] {
             WORD count = 0;
             size = 0;
             return m_ddm.GetSupportIDList(s, 2, &size, &count, nullptr);
         },
         -19, none},
        {"a 512-character address", [&] { return m_ddm.UpdateDeviceOptions(s, address.c_str(), "public"); }, -10,
         none},
        // The same call one character shorter reaches the receiver, whose configuration library
        // is not on this machine.
        {"a 511-character address",
         [&] { return m_ddm.UpdateDeviceOptions(s, address.substr(1).c_str(), "public"); }, -27, none},
        {"the image's size asked",
         [&] {
             size = 0;
             return m_ddm.ExtractData(s, &size, nullptr);
         },
         -5, [&] { EXPECT_EQ(size, 288u); }},
        {"the image into 287 bytes",
         [&] {
             size = 287;
             return m_ddm.ExtractData(s, &size, image.data());
         },
         -5, [&] { EXPECT_EQ(size, 287u); }},
        {"the image of another session",
         [&] {
             size = 288;
             EXPECT_EQ(m_ddm.ExtractData(other, &size, otherImage.data()), 1);
             return m_ddm.ReplaceData(s, 288, otherImage.data());
         },
         -9, none},
        {"an access-library image's size", [&] { return m_ddm.ReplaceData(s, 780, image.data()); }, -8, none},
        {"the session's own image with other margins",
         [&] {
             size = 288;
             EXPECT_EQ(m_ddm.ExtractData(s, &size, image.data()), 1);
             const SHORT left = 123;
             std::memcpy(image.data() + 280, &left, 2);
             return m_ddm.ReplaceData(s, 288, image.data());
         },
         1, [&] { EXPECT_EQ(Value(s, 545), 123u); }},
        {"an image whose device context is another",
         [&] {
             size = 288;
             EXPECT_EQ(m_ddm.ExtractData(s, &size, image.data()), 1);
             image[268] ^= 4;
             return m_ddm.ReplaceData(s, 288, image.data());
         },
         -9, none},
        {"mode 2", [&] { return m_ddm.InitializeEx(kPrinter.c_str(), 2) ? 1 : 0; }, 0, none},
        {"no printer of the name", [&] { return m_ddm.InitializeEx("No such printer", 0) ? 1 : 0; }, 0, none},
        {"a printer that is not PostScript",
         [&] {
             INT32 result = 0;
             EXPECT_EQ(m_ddm.InitializeExSpecialOne(kPrinter.c_str(), 0, &result), nullptr);
             return result;
         },
         -12, none},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(), row.result);
        row.check();
    }

    // The image: its fixed fields, and 32-bit values where the session's objects are named.
    size = 288;
    ASSERT_EQ(m_ddm.ExtractData(s, &size, image.data()), 1);
    WORD magic = 0;
    DWORD version = 0, devmodeField = 0, dc = 0, table = 0;
    std::memcpy(&magic, image.data(), 2);
    std::memcpy(&version, image.data() + 264, 4);
    std::memcpy(&dc, image.data() + 268, 4);
    std::memcpy(&devmodeField, image.data() + 272, 4);
    std::memcpy(&table, image.data() + 276, 4);
    EXPECT_EQ(magic, 7583);
    EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + 4), kPrinter.c_str());
    EXPECT_EQ(version, 0x01020001u);
    EXPECT_EQ(devmodeField, devmodeSize);
    EXPECT_TRUE(PlvIsPrinterDC(reinterpret_cast<HDC>(ULONG_PTR(dc))));
    EXPECT_NE(table, 0u);
}

// Every function but the version query and the scrambler answers -10 for a null handle, and for
// a handle that is no session of this library.
TEST_F(DdmLibraryTest, RefusesAHandleThatIsNoSession)
{
    std::vector<BYTE> notASession(780, 0);
    for (void* handle : {static_cast<void*>(nullptr), static_cast<void*>(notASession.data())}) {
        DWORD size = 0, value = 0;
        WORD count = 0;
        BYTE buffer[8] = {};
        const std::vector<std::pair<const char*, INT32>> answers = {
            {"Termination", m_ddm.Termination(handle)},
            {"GetValue", m_ddm.GetValue(handle, 271, &value)},
            {"SetValue", m_ddm.SetValue(handle, 271, 1)},
            {"GetStringData", m_ddm.GetStringData(handle, 19, nullptr, &size)},
            {"GetLogFontData", m_ddm.GetLogFontData(handle, 19, nullptr, &size)},
            {"SetStringData", m_ddm.SetStringData(handle, 19, "A4", 2)},
            {"SetLogFontData", m_ddm.SetLogFontData(handle, 19, buffer, 8)},
            {"ExtractDevmode", m_ddm.ExtractDevmode(handle, &size, nullptr)},
            {"ExtractDevmodeEx", m_ddm.ExtractDevmodeEx(handle, &size, nullptr, 0, nullptr)},
            {"ReplaceDevmode", m_ddm.ReplaceDevmode(handle, 8, buffer)},
            {"ReplaceDevmodeEx", m_ddm.ReplaceDevmodeEx(handle, 8, buffer, 0, nullptr)},
            {"ExtractData", m_ddm.ExtractData(handle, &size, nullptr)},
            {"ReplaceData", m_ddm.ReplaceData(handle, 288, buffer)},
            {"GetNQDData", m_ddm.GetNQDData(handle, &size, nullptr)},
            {"SetNQDData", m_ddm.SetNQDData(handle, 8, buffer)},
            {"GetFontTable", m_ddm.GetFontTable(handle, &size, nullptr)},
            {"SetFontTable", m_ddm.SetFontTable(handle, 1, buffer)},
            {"GetDDMSetting", m_ddm.GetDDMSetting(handle, &size, nullptr)},
            {"SetDDMSetting", m_ddm.SetDDMSetting(handle, 8, buffer)},
            {"GetSupportIDList", m_ddm.GetSupportIDList(handle, 1, &size, &count, nullptr)},
            {"GetSupportNameList", m_ddm.GetSupportNameList(handle, 2, &size, nullptr)},
            {"AccessibleData", m_ddm.AccessibleData(handle, 2, "DRAFT", nullptr)},
            {"ApplyData", m_ddm.ApplyData(handle, 2, "DRAFT", nullptr)},
            {"DeleteData", m_ddm.DeleteData(handle, 2, "DRAFT", nullptr)},
            {"DeleteAllData", m_ddm.DeleteAllData(handle, 5)},
            {"SaveData", m_ddm.SaveData(handle)},
            {"SaveDataForUser", m_ddm.SaveDataForUser(handle)},
            {"UpdateDeviceOptions", m_ddm.UpdateDeviceOptions(handle, "127.0.0.1", "public")},
        };
        for (const auto& [name, result] : answers) EXPECT_EQ(result, -10) << name << (handle ? " (no session)" : "");
        EXPECT_EQ(size, 0u);
    }
}

// A value set by id reaches the DEVMODE that the library hands out, and after the user's save
// what a fresh process of the main job reads.
TEST_F(DdmLibraryTest, CarriesAValueByIdIntoTheDevmodeAndTheUsersSettings)
{
    void* s = Open();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(m_ddm.SetValue(s, kImageQuality, 4), 1);
    ASSERT_EQ(m_ddm.SetValue(s, kPaperSize, DMPAPER_A5), 1);
    std::vector<BYTE> devmode = Devmode(s);
    ASSERT_GE(devmode.size(), sizeof(DEVMODEW));
    DEVMODEW publicPart;
    std::memcpy(&publicPart, devmode.data(), sizeof(publicPart));
    EXPECT_EQ(publicPart.dmPaperSize, DMPAPER_A5);

    int status = -1;
    EXPECT_EQ(RunMainJob("--get ImageQuality", &status), "ImageQuality=Standard\n");
    ASSERT_EQ(m_ddm.SaveDataForUser(s), 1);
    EXPECT_EQ(RunMainJob("--get ImageQuality", &status), "ImageQuality=HighResolution\n");
    EXPECT_EQ(status, 0);
    // A session on the printer's defaults has no user to save for; the printer's save is its own.
    void* printer = Open(kDdmModePrinter);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(m_ddm.SaveDataForUser(printer), -10);
    EXPECT_EQ(m_ddm.SaveData(printer), 1);
}

// A save of a session that changed nothing keeps every stored value of the sample as it was:
// the secrets that a session reads only as empty texts, a printer-wide value whose option no
// identifier's value names, the user's, the device's and the DEVMODE's values.
TEST_F(DdmLibraryTest, ASaveOfAnUnchangedSessionKeepsEveryStoredValue)
{
    int status = -1;
    (void)RunMainJob("--set HardDisk=True --set JobType=SecurePrint --set SecurePrintUserID=jo "
                     "--set SecurePrintPasscode=7391528 --set AccountingSystem=UseDevice --set SleepModeTimer=42 "
                     "--set InstalledMemory=4096 --set NotificationEmail=jo@example.invalid --set Copies=3",
                     &status);
    ASSERT_EQ(status, 0);
    const std::map<std::string, std::string> before = StoredValues();
    ASSERT_EQ(ValueIn(before, "SecurePrintPasscode"), "7391528");
    ASSERT_EQ(ValueIn(before, "AccountingSystem"), "UseDevice");

    struct CRow
    {
        const char* name;
        DWORD mode;
        bool forPrinter;
        INT32 result;
    };
    const CRow rows[] = {
        {"the user's session saved for the user", kDdmModeUser, false, 1},
        {"the user's session saved for the printer", kDdmModeUser, true, 1},
        {"the printer's session saved for the printer", kDdmModePrinter, true, 1},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        void* session = m_ddm.InitializeEx(kPrinter.c_str(), row.mode);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(row.forPrinter ? m_ddm.SaveData(session) : m_ddm.SaveDataForUser(session), row.result);
        EXPECT_EQ(m_ddm.Termination(session), 1);
        const std::map<std::string, std::string> after = StoredValues();
        for (const auto& [feature, value] : before) {
            const auto found = after.find(feature);
            ASSERT_NE(found, after.end()) << feature;
            EXPECT_TRUE(found->second == value) << feature << " changed";
        }
        EXPECT_EQ(after.size(), before.size());
    }
}

// A text of its full capacity reads back whole: through the library, in a later session's
// table, and in the stores after a save of another value.
TEST_F(DdmLibraryTest, KeepsATextOfItsFullCapacity)
{
    constexpr WORD kMailboxNumber = 435; // five characters
    void* s = Open();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(m_ddm.SetStringData(s, kMailboxNumber, "12345", 5), 1);
    EXPECT_EQ(m_ddm.SetStringData(s, kMailboxNumber, "123456", 6), kDdmTooLarge);
    ASSERT_EQ(m_ddm.SaveDataForUser(s), 1);
    int status = -1;
    EXPECT_EQ(RunMainJob("--get MailboxNumber", &status), "MailboxNumber=12345\n");

    void* later = Open();
    ASSERT_NE(later, nullptr);
    std::array<char, 5> text{};
    DWORD size = DWORD(text.size());
    ASSERT_EQ(m_ddm.GetStringData(later, kMailboxNumber, text.data(), &size), 1);
    EXPECT_EQ(std::string(text.data(), text.size()), "12345");
    ASSERT_EQ(m_ddm.SetValue(later, kImageQuality, 4), 1);
    ASSERT_EQ(m_ddm.SaveDataForUser(later), 1);
    EXPECT_EQ(RunMainJob("--get MailboxNumber --get ImageQuality", &status),
              "MailboxNumber=12345\nImageQuality=HighResolution\n");
}

// The whole setting table: handed out, taken back with other values, refused with other entries.
TEST_F(DdmLibraryTest, TakesBackOnlyTheSessionsOwnSettingTable)
{
    void* s = Open();
    ASSERT_NE(s, nullptr);
    std::vector<BYTE> table;
    ASSERT_EQ(Fetch([&](DWORD* size, void* buffer) { return m_ddm.GetDDMSetting(s, size, buffer); }, &table), 1);
    WORD count = 0;
    std::memcpy(&count, table.data(), 2);
    DWORD idBytes = 0;
    WORD listed = 0;
    ASSERT_EQ(m_ddm.GetSupportIDList(s, 1, &idBytes, &listed, nullptr), -5);
    EXPECT_EQ(idBytes, 2u * count);
    std::vector<WORD> ids(count);
    ASSERT_EQ(m_ddm.GetSupportIDList(s, 1, &idBytes, &listed, ids.data()), 1);
    EXPECT_EQ(listed, count);
    // The entry of the image quality, found by the id list's order.
    size_t index = 0;
    while (index < ids.size() && ids[index] != kImageQuality) ++index;
    ASSERT_LT(index, ids.size());
    WORD id = 0;
    DWORD offset = 0;
    std::memcpy(&id, table.data() + 8 + 12 * index, 2);
    EXPECT_EQ(id, kImageQuality);
    std::memcpy(&offset, table.data() + 8 + 12 * index + 8, 4);
    const size_t valueAt = 8 + 12 * size_t(count) + offset;

    std::vector<BYTE> changed = table;
    const DWORD four = 4;
    std::memcpy(changed.data() + valueAt, &four, 4);
    DWORD small = DWORD(table.size() - 1);
    EXPECT_EQ(m_ddm.GetDDMSetting(s, &small, changed.data() + 0), -10);
    EXPECT_EQ(m_ddm.SetDDMSetting(s, DWORD(changed.size() - 1), changed.data()), -10);
    ASSERT_EQ(m_ddm.SetDDMSetting(s, DWORD(changed.size()), changed.data()), 1);
    EXPECT_EQ(Value(s, kImageQuality), 4u);

    // An entry whose value would lie past the data area, and one moved within it.
    for (const DWORD badOffset : {DWORD(0xFFFFFFF0), offset + 4}) {
        std::vector<BYTE> bad = table;
        std::memcpy(bad.data() + 8 + 12 * index + 8, &badOffset, 4);
        EXPECT_EQ(m_ddm.SetDDMSetting(s, DWORD(bad.size()), bad.data()), -10) << badOffset;
    }
    EXPECT_EQ(Value(s, kImageQuality), 4u);
}

// The DEVMODE in its ANSI form: converted, replaced and read back wide, it is the wide one field
// for field; one whose private part does not fit the session's is refused.
TEST_F(DdmLibraryTest, ReplacesTheDevmodeInItsAnsiForm)
{
    void* s = Open();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(m_ddm.SetValue(s, kImageQuality, 4), 1);
    const std::vector<BYTE> wide = Devmode(s);
    ASSERT_GT(wide.size(), 220u);
    std::vector<BYTE> ansi(wide.size() - 64, 0);
    DWORD size = DWORD(ansi.size());
    ASSERT_EQ(m_ddm.ExtractDevmodeEx(s, &size, ansi.data(), kDdmDevmodeAnsi, nullptr), 1);
    DEVMODEA publicPart;
    std::memcpy(&publicPart, ansi.data(), sizeof(publicPart));
    EXPECT_EQ(publicPart.dmSize, 156);
    EXPECT_STREQ(reinterpret_cast<const char*>(publicPart.dmDeviceName), "PLV Aurora C4530 MFP");
    EXPECT_EQ(std::vector<BYTE>(ansi.begin() + 156, ansi.end()), std::vector<BYTE>(wide.begin() + 220, wide.end()));

    // Another value in the session, then the ANSI record put back: the record's values hold.
    ASSERT_EQ(m_ddm.SetValue(s, kImageQuality, 1), 1);
    ASSERT_EQ(m_ddm.ReplaceDevmodeEx(s, DWORD(ansi.size()), ansi.data(), kDdmDevmodeAnsi, nullptr), 1);
    EXPECT_EQ(Value(s, kImageQuality), 4u);
    const std::vector<BYTE> back = Devmode(s);
    EXPECT_TRUE(plvtest::BytesEqual(back, wide));

    std::vector<BYTE> lying = ansi;
    const WORD extra = WORD(publicPart.dmDriverExtra + 1);
    std::memcpy(lying.data() + offsetof(DEVMODEA, dmDriverExtra), &extra, 2);
    EXPECT_EQ(m_ddm.ReplaceDevmodeEx(s, DWORD(lying.size()), lying.data(), kDdmDevmodeAnsi, nullptr), -10);
    EXPECT_EQ(m_ddm.ReplaceDevmodeEx(s, DWORD(wide.size()), wide.data(), kDdmDevmodeAnsi, nullptr), -8);
    // The wide form through the Ex call.
    EXPECT_EQ(m_ddm.ReplaceDevmodeEx(s, DWORD(wide.size()), wide.data(), 0, nullptr), 1);
}

// Watermarks by name: stored, listed, made current and deleted.
TEST_F(DdmLibraryTest, KeepsAWatermarkUnderAName)
{
    void* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Names(s, kDdmListWatermarks), (std::vector<std::string>{"CONFIDENTIAL", "DRAFT"}));
    ASSERT_EQ(m_ddm.AccessibleData(s, kDdmListWatermarks, "DRAFT", nullptr), 1);
    ASSERT_EQ(m_ddm.ApplyData(s, kDdmListWatermarks, "MINE", nullptr), 1);
    EXPECT_EQ(Names(s, kDdmListWatermarks), (std::vector<std::string>{"CONFIDENTIAL", "DRAFT", "MINE"}));
    EXPECT_EQ(m_ddm.AccessibleData(s, kDdmListWatermarks, "MINE", nullptr), 1);
    EXPECT_EQ(m_ddm.DeleteData(s, kDdmListWatermarks, "MINE", nullptr), 1);
    EXPECT_EQ(Names(s, kDdmListWatermarks), (std::vector<std::string>{"CONFIDENTIAL", "DRAFT"}));
    EXPECT_EQ(m_ddm.AccessibleData(s, kDdmListWatermarks, "MINE", nullptr), -22);
    EXPECT_EQ(m_ddm.DeleteData(s, kDdmListWatermarks, "MINE", nullptr), -22);
    EXPECT_EQ(m_ddm.AccessibleData(s, 3, "MINE", nullptr), -19);
    EXPECT_EQ(m_ddm.AccessibleData(s, kDdmListWatermarks, nullptr, nullptr), -10);
}

// A paper-margin entry keeps the four margins of ids 545 to 548, in the session and in the
// printer's settings after a save.
TEST_F(DdmLibraryTest, KeepsThePaperMarginsOfAnEntry)
{
    void* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Names(s, kDdmListMargins), (std::vector<std::string>{"0"}));
    const std::pair<WORD, DWORD> margins[] = {{545, 10}, {547, 20}, {546, 30}, {548, 40}};
    for (const auto& [id, margin] : margins) ASSERT_EQ(m_ddm.SetValue(s, id, margin), 1);
    ASSERT_EQ(m_ddm.ApplyData(s, kDdmListMargins, "9", nullptr), 1);
    EXPECT_EQ(Names(s, kDdmListMargins), (std::vector<std::string>{"9", "0"}));
    for (const auto& [id, margin] : margins) ASSERT_EQ(m_ddm.SetValue(s, id, 1), 1);
    ASSERT_EQ(m_ddm.AccessibleData(s, kDdmListMargins, "9", nullptr), 1);
    for (const auto& [id, margin] : margins) EXPECT_EQ(Value(s, id), margin) << id;
    ASSERT_EQ(m_ddm.SaveDataForUser(s), 1);

    int status = -1;
    EXPECT_EQ(RunMainJob("--get MarginsEntry1_PaperSize --get MarginsEntry1_Left --get MarginsEntry1_Top "
                         "--get MarginsEntry1_Right --get MarginsEntry1_Bottom",
                         &status),
              "MarginsEntry1_PaperSize=9\nMarginsEntry1_Left=10\nMarginsEntry1_Top=20\nMarginsEntry1_Right=30\n"
              "MarginsEntry1_Bottom=40\n");
    EXPECT_EQ(m_ddm.DeleteData(s, kDdmListMargins, "9", nullptr), 1);
    EXPECT_EQ(Names(s, kDdmListMargins), (std::vector<std::string>{"0"}));
    EXPECT_EQ(m_ddm.ApplyData(s, kDdmListMargins, "NoSuchPaper", nullptr), -21);
}

// The font substitution table and the document-marking data travel as blocks.
TEST_F(DdmLibraryTest, CarriesTheFontTableAndTheMarkingData)
{
    void* s = Open(kDdmModePrinter);
    ASSERT_NE(s, nullptr);
    const char pairs[] = "Arial\0Courier\0Times New Roman\0Helvetica\0\0";
    ASSERT_EQ(m_ddm.SetFontTable(s, sizeof(pairs) - 1, pairs), 1);
    std::vector<char> table;
    ASSERT_EQ(Fetch([&](DWORD* size, void* buffer) { return m_ddm.GetFontTable(s, size, buffer); }, &table), 1);
    EXPECT_EQ(std::string(table.begin(), table.end()), std::string(pairs, sizeof(pairs) - 1));
    DWORD tiny = 3;
    std::vector<char> room(3, 0);
    EXPECT_EQ(m_ddm.GetFontTable(s, &tiny, room.data()), -5);
    // A pair without its end.
    EXPECT_EQ(m_ddm.SetFontTable(s, 5, "Arial"), -10);

    DWORD size = 0;
    EXPECT_EQ(m_ddm.GetNQDData(s, &size, nullptr), -11);
    EXPECT_EQ(m_ddm.SetNQDData(s, 0, "x"), -10);
    const std::vector<BYTE> marking = {'N', 'Q', 'D', 0, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(m_ddm.SetNQDData(s, DWORD(marking.size()), marking.data()), 1);
    size = 4;
    std::vector<BYTE> read(marking.size(), 0);
    EXPECT_EQ(m_ddm.GetNQDData(s, &size, read.data()), -5);
    EXPECT_EQ(size, marking.size());
    ASSERT_EQ(m_ddm.GetNQDData(s, &size, read.data()), 1);
    EXPECT_EQ(read, marking);
}

// Sessions side by side: processes that open at once all get theirs within the mutex's tries;
// a PostScript opening while another is inside its own answers -25; a device context made
// without the mutex keeps the escape away from the receiver.
TEST_F(DdmLibraryTest, OpensSessionsSideBySide)
{
    // Each main job opens its own session through the library, in parallel.
    constexpr int kProcesses = 4;
    std::vector<FILE*> jobs;
    const std::string command = plvtest::BuiltProgram("host/plvhost") + " --ddm-session devmode 2>&1";
    for (int i = 0; i < kProcesses; ++i) jobs.push_back(popen(command.c_str(), "r"));
    for (FILE* job : jobs) {
        ASSERT_NE(job, nullptr);
        std::string output;
        std::array<char, 512> chunk{};
        size_t read = 0;
        while ((read = std::fread(chunk.data(), 1, chunk.size(), job)) > 0) output.append(chunk.data(), read);
        const int raw = pclose(job);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << output;
        EXPECT_NE(output.find("(the user's defaults): open\nDEVMODE size: "), std::string::npos) << output;
    }

    std::u16string postScriptName;
    ASSERT_EQ(plvhost::InstallPostScriptSamplePrinter(&postScriptName), 0u);
    plvhost::CDriverInProcess postScript;
    ASSERT_TRUE(postScript.Start(postScriptName, plvhost::ECoreDriver::PostScript));
    const std::string postScriptPrinter = Zqpf::Utf8ToAnsi(Zqpf::WStringToUtf8(postScriptName));
    {
        // Another PostScript session inside its opening holds the mutex.
        HANDLE opening = CreateMutexA(nullptr, TRUE, Zqpf::kDdmMutexPostScript);
        ASSERT_NE(opening, nullptr);
        INT32 result = 0;
        EXPECT_EQ(m_ddm.InitializeExSpecialOne(postScriptPrinter.c_str(), 1, &result), nullptr);
        EXPECT_EQ(result, -25);
        CloseHandle(opening);
    }
    INT32 result = 0;
    void* session = m_ddm.InitializeExSpecialOne(postScriptPrinter.c_str(), 1, &result);
    ASSERT_NE(session, nullptr);
    m_sessions.push_back(session);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Value(session, 545), 46u);
    EXPECT_GT(Devmode(session).size(), 220u);
    // The PostScript variant serves only PostScript printers; the plain opening serves both.
    EXPECT_EQ(m_ddm.InitializeExSpecialOne(kPrinter.c_str(), 1, &result), nullptr);
    EXPECT_EQ(result, -12);

    // No mutex, no receiver: the packet comes back as it was sent.
    HDC dc = CreateDCA(nullptr, kPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const Zqpf::DDMESC_PACKET sent{-10, Zqpf::DDMESC_CLASS_SESSION, Zqpf::DDMESC_OPEN, 0, 0};
    Zqpf::DDMESC_PACKET packet = sent;
    (void)ExtEscape(dc, 4608, sizeof(packet), reinterpret_cast<LPCSTR>(&packet), 0, nullptr);
    EXPECT_EQ(std::memcmp(&packet, &sent, sizeof(packet)), 0);
    EXPECT_EQ(packet.Result, -10);
    EXPECT_TRUE(DeleteDC(dc));
}

// The scrambler answers what the driver's own scrambler makes, under the machine's key, and a
// password set with it reads back as the plain text through the settings model.
TEST_F(DdmLibraryTest, ScramblesAsTheDriverUnscrambles)
{
    const int marker = 1;
    const void* context = &marker;
    const std::vector<std::string> texts = {"", "a", "ab", "abc", "abcd", "abcde", "M\xFCller-\xE9t\xE9",
                                            "s3cret-Pw"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        WORD outputSize = 0;
        EXPECT_EQ(m_ddm.EncryptString(context, 0, nullptr, text.c_str(), WORD(text.size() + 1), nullptr, &outputSize),
                  -5);
        EXPECT_EQ(outputSize, 4 * ((text.size() + 2) / 3) + 1);
        std::vector<char> output(outputSize, '#');
        ASSERT_EQ(
            m_ddm.EncryptString(context, 0, nullptr, text.c_str(), WORD(text.size() + 1), output.data(), &outputSize),
            1);
        EXPECT_EQ(std::string(output.data()), Zqpf::EncryptString(text));
        EXPECT_EQ(Zqpf::DecryptString(output.data()), text);
    }

    struct CCase
    {
        const char* name;
        const void* context;
        WORD method;
        const char* source;
        WORD sourceSize;
        bool output;
        WORD outputSize;
        INT32 result;
    };
    const CCase cases[] = {
        {"method 1", context, 1, "abcde", 6, true, 9, -10},
        {"no room counted for the NUL", context, 0, "abcde", 5, true, 9, -10},
        {"no context", nullptr, 0, "abcde", 6, true, 9, -10},
        {"no source", context, 0, nullptr, 6, true, 9, -10},
        {"a null output with a size", context, 0, "abcde", 6, false, 9, -10},
        {"an output one short", context, 0, "abcde", 6, true, 8, -5},
    };
    for (const CCase& c : cases) {
        std::vector<char> output(16, 0);
        WORD size = c.outputSize;
        EXPECT_EQ(m_ddm.EncryptString(c.context, c.method, nullptr, c.source, c.sourceSize,
                                      c.output ? output.data() : nullptr, &size),
                  c.result)
            << c.name;
        EXPECT_EQ(size, c.outputSize) << c.name;
    }

    // Under another machine key the driver and the library still agree.
    const std::string underDefault = Zqpf::EncryptString("abcde");
    PlvSetSetting("ScrambleKey", "0123ABCD");
    WORD size = 9;
    std::vector<char> output(9, 0);
    ASSERT_EQ(m_ddm.EncryptString(context, 0, nullptr, "abcde", 6, output.data(), &size), 1);
    EXPECT_EQ(std::string(output.data()), Zqpf::EncryptString("abcde"));
    EXPECT_NE(std::string(output.data()), underDefault);
    PlvClearSetting("ScrambleKey");

    void* s = Open();
    ASSERT_NE(s, nullptr);
    const std::string password = "s3cret";
    WORD scrambledSize = 0;
    ASSERT_EQ(m_ddm.EncryptString(s, 0, nullptr, password.c_str(), WORD(password.size() + 1), nullptr, &scrambledSize),
              -5);
    std::vector<char> scrambled(scrambledSize, 0);
    ASSERT_EQ(m_ddm.EncryptString(s, 0, nullptr, password.c_str(), WORD(password.size() + 1), scrambled.data(),
                                  &scrambledSize),
              1);
    ASSERT_EQ(m_ddm.SetStringData(s, kMailboxPassword, scrambled.data(), DWORD(std::strlen(scrambled.data()))), 1);
    ASSERT_EQ(m_ddm.SaveDataForUser(s), 1);
    std::vector<BYTE> devmode = Devmode(s);
    EXPECT_EQ(StoredValue(devmode, "MailboxPassword"), password);
    // The session's table never carries the password back.
    std::vector<BYTE> table;
    ASSERT_EQ(Fetch([&](DWORD* size, void* buffer) { return m_ddm.GetDDMSetting(s, size, buffer); }, &table), 1);
    EXPECT_EQ(std::string(table.begin(), table.end()).find(password), std::string::npos);
}

} // namespace
