/*
 * Runs the "OEMDM" store over a sample printer's data, the user's key and document settings files,
 * and checks what a read falls back to and what a write leaves behind. The fixture binds one store
 * to a parsed description and a buffer; a test then makes settings, calls Prepare to bind a medium
 * and reads through GetValue, in that order. The summary conversion happens inside Initialize, so
 * its test builds a new store for each row. Media and settings stay as the last step left them, so
 * the order of steps within a test matters.
 */
#include "framework/settings/CPreservation_NonDev.h"

#include "framework/description/CFeatureDataCache.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/settings/testhelpers/descriptions.h"
#include "framework/settings/testhelpers/document_files.h"
#include "framework/settings/testhelpers/media_probe.h"
#include "framework/settings/testhelpers/sample_printer.h"
#include "framework/settings/user_registry.h"

#include "platform/fileapi.h"
#include "platform/ini.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Zqpf::CPreservation;
using Zqpf::WStringToHex;

// STR(8) takes the seven characters "ABCDEFG" but refuses the ten of "ABCDEFGHIJ". BYTE(4) reads
// as eight hexadecimal digits, so a stored "0a0b" comes back filled up as "0a0b0000".
constexpr const char* kDescription =
    "*Feature: Note {\n  *OEMDataType: OEMDM\n  *DataType: STR(8)\n  *InputType: Text\n"
    "  *DefaultOption: none\n}\n"
    "*Feature: Pattern {\n  *OEMDataType: OEMDM\n  *DataType: BYTE(4)\n  *DefaultOption: 00000000\n}\n"
    "*Feature: SpecialPagesSummary {\n  *OEMDataType: OEMDM\n  *DataType: BYTE(4)\n"
    "  *DefaultOption: 00000000\n}\n";

std::string Utf8(std::u16string_view text)
{
    return Zqpf::WStringToUtf8(text);
}

// One non-DEVMODE store over the real media of the sample printer.
class CPreservationNonDevTest : public ::testing::Test
{
protected:
    // The stamp stored in the printer's data equals the description's 0x51, so Initialize finds
    // nothing to convert. The buffer can be sized only after Initialize, and it must not be
    // resized later because the store works in it.
    void SetUp() override
    {
        m_d = plvtest::DescriptionFromText(kDescription, 0x51);
        ASSERT_TRUE(Zqpf::SetPrinterDataDword(m_printer.get(), u"", Zqpf::CFeatureDataCache::kIdValue, 0x51));
        ASSERT_TRUE(m_store.Initialize(m_d.get(), m_printer.get(), "OEMDM", nullptr, nullptr, true));
        m_buffer.assign(m_store.GetRequiredSize(), 0);
        ASSERT_TRUE(m_store.AttachBuffer(m_buffer.data(), DWORD(m_buffer.size())));
    }
    // Empty text is a proper result in these tests, so a failing GetValue gets a text of its own.
    std::string Get(const char* keyword)
    {
        const char* text = nullptr;
        return m_store.GetValue(nullptr, keyword, &text) == S_OK ? text : "<failed>";
    }
    // Reads `keyword` afresh from the document settings file named `path`.
    std::string ReadFromFile(const std::u16string& path, const char* keyword)
    {
        // The name must be set before Prepare. Kind 6 resets every item, so Get goes back to the
        // file even when the path is the same and only its content has changed.
        m_store.SetSetting(u"DocPropFileName", path);
        m_store.Prepare(m_printer.get(), CPreservation::kModeDocumentFile,
                        Zqpf::CPreservation_NonDev::kKindDocumentFile);
        return Get(keyword);
    }

    // Members are destroyed in reverse order, so the printer and the description outlive the store
    // that is bound to them.
    plvtest::CSamplePrinter m_printer;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_d;
    Zqpf::CPreservation_NonDev m_store;
    std::vector<BYTE> m_buffer;
};

// The document settings file as the store sees it through the platform's INI calls: sections and
// keys compare without regard to case, "NoData" is no value, text values travel as hexadecimal
// UTF-16 and are refused (not cut) when their item cannot hold them, byte strings stand as they
// are.
TEST_F(CPreservationNonDevTest, TheDocumentFileFollowsTheIniRules)
{
    const std::u16string path = plvtest::CreateDocumentFile(m_printer.get());
    // Gives the other spelling of a hexadecimal key. In "Note", N is 4e and o is 6f, so at least
    // those letters change.
    auto upper = [](std::u16string text) {
        for (char16_t& c : text)
            if (c >= u'a' && c <= u'f') c = char16_t(c - u'a' + u'A');
        return text;
    };
    // The section name is in another case, a comment line precedes it and one key has blanks
    // around its "="; the lookup has to cope with all three.
    const std::string file = "; written by hand\r\n[NONDEV]\r\n" + Utf8(upper(WStringToHex(u"Note"))) +
                             " = " + Utf8(WStringToHex(u"ABCDEFGHIJ")) + "\r\n" +
                             Utf8(WStringToHex(u"Pattern")) + "=0a0b0c0d\r\n";
    plvtest::WriteHostFile(PlvMapPath(path), file);
    // The result is the empty text and not "ABCDEFG", which shows that a text too long for its
    // item is not cut to fit.
    EXPECT_EQ(ReadFromFile(path, "Note"), "") << "found in another case, and too long for STR(8)";
    plvtest::WriteHostFile(PlvMapPath(path), "[NONDEV]\r\n" + Utf8(upper(WStringToHex(u"Note"))) + " = " +
                                                 Utf8(WStringToHex(u"ABCDEFG")) + "\r\n" +
                                                 Utf8(WStringToHex(u"Pattern")) + "=0a0b0c0d\r\n");
    EXPECT_EQ(ReadFromFile(path, "Note"), "ABCDEFG") << "found in another case";
    // No new Prepare is needed here: the item has not been read since the last one, so it still
    // comes from the file.
    EXPECT_EQ(Get("Pattern"), "0a0b0c0d") << "a byte string as it stands";
    EXPECT_EQ(Get("SpecialPagesSummary"), "00000000") << "no key: the printer's data, then the default";

    // "NoData" means no value: the user's key (with the preference), then the printer's data.
    plvtest::WriteHostFile(PlvMapPath(path), "[NonDev]\r\n" + Utf8(WStringToHex(u"Note")) + "=NoData\r\n");
    // Both fallbacks now hold a different text, so the result names the medium it came from.
    ASSERT_TRUE(Zqpf::SetPrinterDataString(m_printer.get(), u"NonDev", u"Note", u"printer"));
    ASSERT_TRUE(Zqpf::SetPrinterUserString(m_printer.get(), u"NonDev", u"Note", u"user"));
    EXPECT_EQ(ReadFromFile(path, "Note"), "printer");
    // This setting stays on for the rest of the test.
    m_store.SetSetting(u"PrinterPreference", u"True");
    EXPECT_EQ(ReadFromFile(path, "Note"), "user");

    // Text that is not hexadecimal reads as the empty text.
    plvtest::WriteHostFile(PlvMapPath(path), "[nondev]\r\n" + Utf8(WStringToHex(u"Note")) + "=xyz\r\n");
    // The key is present, so nothing falls back: "user" is not returned although the preference is
    // still "True".
    EXPECT_EQ(ReadFromFile(path, "Note"), "");

    // Saving replaces the key in place, keeps the section's first spelling, and adds the others.
    plvtest::WriteHostFile(PlvMapPath(path), file);
    // The file holds the long text again and the store is still bound to it. Only Note is changed,
    // yet the save also writes SpecialPagesSummary, which the file did not have.
    ASSERT_EQ(m_store.SetValue(nullptr, "Note", "Hi"), S_OK);
    m_store.Save(m_printer.get(), CPreservation::kModeDocumentFile);
    // Filled with a value other than NUL, so that the terminators checked below must have been
    // written by the calls.
    std::vector<WCHAR> list(512, u'\xFFFF');
    // The count includes the NUL after each name but not the one that closes the list: "NONDEV"
    // and its NUL make 7, and list[7] is the closing NUL.
    const DWORD sections = GetPrivateProfileSectionNamesW(list.data(), DWORD(list.size()), path.c_str());
    EXPECT_EQ(std::u16string(list.data(), sections), std::u16string(u"NONDEV\0", 7)) << "a double-NUL list";
    EXPECT_EQ(list[sections], u'\0');
    // A null key name asks for the names of all keys in the section.
    const DWORD keys =
        GetPrivateProfileStringW(u"NonDev", nullptr, u"", list.data(), DWORD(list.size()), path.c_str());
    // Note keeps its upper-case spelling and its place, Pattern follows as in the file, and the
    // added key comes last.
    const std::u16string expected = upper(WStringToHex(u"Note")) + u'\0' + WStringToHex(u"Pattern") + u'\0' +
                                    WStringToHex(u"SpecialPagesSummary") + u'\0';
    EXPECT_EQ(std::u16string(list.data(), keys), expected);
    EXPECT_EQ(list[keys], u'\0');
    // A list that does not fit is cut inside its last string and still ends with two NULs.
    const DWORD cut = GetPrivateProfileStringW(u"nondev", nullptr, u"", list.data(), 10, path.c_str());
    // A list that is cut returns the buffer size less two: 10 gives 8. The first key alone has 16
    // digits, four for each letter of "Note", so the cut falls inside it.
    EXPECT_EQ(cut, 8u);
    EXPECT_EQ(std::u16string(list.data(), 10), upper(WStringToHex(u"Note")).substr(0, 8) + u'\0' + u'\0');
    EXPECT_EQ(ReadFromFile(path, "Note"), "Hi");
}

// "DocPropFileName" comes from a DEVMODE that any application hands in: only a file the driver
// made and recorded is opened. Every other name reads as no file and is never written.
TEST_F(CPreservationNonDevTest, ADocumentFileNameFromOutsideIsNeverOpened)
{
    const std::u16string temp = plvtest::TempFolder();
    // The folder has to exist, or the files outside the temporary folder could not be created and
    // their rows would pass for want of a file.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Users\\Public\\Documents\\")));
    struct Row
    {
        const char* name;
        std::u16string path;
        // True when the test itself must record the name. CreateDocumentFile has already recorded
        // its files.
        bool record;
        // Expected for reading and for writing alike.
        bool opened;
    };
    // All refused rows but one are recorded, which shows that a record alone does not open a file.
    // The exception, zq7F00.tmp, has the right folder and shape and lacks only the record.
    const std::vector<Row> rows = {
        {"a recorded file of the sheet", plvtest::CreateDocumentFile(m_printer.get(), u"zq"), false, true},
        {"a recorded file of a settings session", plvtest::CreateDocumentFile(m_printer.get(), u"ddm"), false,
         true},
        {"the same name in another case",
         [&] {
             // Upper-casing the whole path leaves it naming the same file, so the comparison with
             // the record has to ignore case.
             std::u16string p = plvtest::CreateDocumentFile(m_printer.get(), u"zq");
             for (char16_t& c : p)
                 if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
             return p;
         }(),
         false, true},
        {"a file elsewhere", u"C:\\Users\\Public\\Documents\\settings.ini", true, false},
        {"a driver-shaped name elsewhere", u"C:\\Users\\Public\\Documents\\zq1A2B.tmp", true, false},
        {"up out of the temporary folder", temp + u"..\\zq1A2C.tmp", true, false},
        {"through a driver-shaped folder", temp + u"zq1A2D.tmp\\..\\..\\zq1A2E.tmp", true, false},
        {"another name in the temporary folder", temp + u"settings.ini", true, false},
        {"a wildcard", temp + u"zq*.tmp", true, false},
        {"a name that is not recorded", temp + u"zq7F00.tmp", false, false},
        {"a forward slash", temp + u"x/zq7F01.tmp", true, false},
    };
    const std::string stored =
        "[NonDev]\r\n" + Utf8(WStringToHex(u"Note")) + "=" + Utf8(WStringToHex(u"stolen")) + "\r\n";
    // The fallback differs from the file's "stolen", so each row shows whether the file was read.
    // No preference is set, so the user's key plays no part.
    ASSERT_TRUE(Zqpf::SetPrinterDataString(m_printer.get(), u"NonDev", u"Note", u"printer"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.record) plvtest::RecordDocumentFile(m_printer.get(), row.path);
        const std::string host = PlvMapPath(row.path);
        // Names with "*" or "/" are not created on the host. For them only the results of reading
        // and writing are checked.
        const bool writable =
            row.path.find(u'*') == std::u16string::npos && row.path.find(u'/') == std::u16string::npos;
        if (writable) {
            ASSERT_TRUE(PlvCreateHostFolders(std::filesystem::path(host).parent_path().string()));
            plvtest::WriteHostFile(host, stored);
        }
        EXPECT_EQ(ReadFromFile(row.path, "Note"), row.opened ? "stolen" : "printer");
        // Gives Save a changed value to write. The next row is not affected, since its Prepare
        // with kind 6 resets the item.
        ASSERT_EQ(m_store.SetValue(nullptr, "Note", "written"), S_OK);
        // Checks the single write by its result; the Save after it takes the whole path, and the
        // file is then compared for both.
        EXPECT_EQ(m_store.WriteDocumentFile(u"NonDev", u"Note", u"written"), row.opened);
        m_store.Save(m_printer.get(), CPreservation::kModeDocumentFile);
        if (!writable) continue;
        const std::string after = plvtest::ReadHostFile(host);
        if (row.opened) {
            // Note now holds the hexadecimal of "written", so the content must differ.
            EXPECT_NE(after, stored);
        } else {
            EXPECT_EQ(after, stored) << "the file is left alone";
        }
    }
}

// The user's key counts only after printing preferences were confirmed ("PrinterPreference"
// exactly "True"); its values are read once per binding.
TEST_F(CPreservationNonDevTest, TheUsersKeyCountsOnlyWithThePreference)
{
    ASSERT_TRUE(Zqpf::SetPrinterDataString(m_printer.get(), u"NonDev", u"Note", u"printer"));
    ASSERT_TRUE(Zqpf::SetPrinterUserString(m_printer.get(), u"NonDev", u"Note", u"user"));
    struct Row
    {
        const char* name;
        const char16_t* preference;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"no preference", nullptr, "printer"},
        {"False", u"False", "printer"},
        {"another case", u"true", "printer"},
        {"True", u"True", "user"},
    };
    // A new store for each row keeps a setting or a loaded user value from reaching the next one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Zqpf::CPreservation_NonDev store;
        ASSERT_TRUE(store.Initialize(m_d.get(), m_printer.get(), "OEMDM", nullptr, nullptr, true));
        std::vector<BYTE> buffer(store.GetRequiredSize());
        ASSERT_TRUE(store.AttachBuffer(buffer.data(), DWORD(buffer.size())));
        // Null leaves the setting unset, which is a different case from the text "False".
        if (row.preference) store.SetSetting(u"PrinterPreference", row.preference);
        store.Prepare(m_printer.get(), CPreservation::kModeUser, 2);
        const char* text = nullptr;
        ASSERT_EQ(store.GetValue(nullptr, "Note", &text), S_OK);
        EXPECT_STREQ(text, row.expected);
    }

    m_store.SetSetting(u"PrinterPreference", u"True");
    m_store.Prepare(m_printer.get(), CPreservation::kModeUser, 2);
    EXPECT_EQ(Get("Note"), "user");
    // Reading Note has loaded the whole user key, so a value added now is not seen. The printer's
    // data has no Pattern either, which leaves the default.
    ASSERT_TRUE(Zqpf::SetPrinterUserString(m_printer.get(), u"NonDev", u"Pattern", u"01020304"));
    EXPECT_EQ(Get("Pattern"), "00000000") << "the user's values were read with the first value";
    m_store.Prepare(m_printer.get(), CPreservation::kModeUser, 2);
    // This change is never saved. If the Prepare with kind 6 did not reset the item, "ffffffff"
    // would come back instead of the user's "01020304".
    ASSERT_EQ(m_store.SetValue(nullptr, "Pattern", "ffffffff"), S_OK);
    m_store.Prepare(m_printer.get(), CPreservation::kModeUser, Zqpf::CPreservation_NonDev::kKindDocumentFile);
    EXPECT_EQ(Get("Pattern"), "01020304") << "read again after the next binding";
}

// An old text "SpecialPagesSummary" becomes the binary "SpecialPagesSummary_Ex" once, at the
// first initialisation for a new description; the text is deleted only once the binary value
// holds the summary.
TEST(CPreservationNonDevSummaryTest, AnOldTextSummaryIsConvertedOnceAndOnlyThenDeleted)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::DescriptionFromText(kDescription, 0x52);
    struct Row
    {
        const char* name;
        bool admin;
        const char16_t* binaryBefore; // hexadecimal; null: none
        bool stampMatches;
        const char* binaryAfter; // "<missing>" when none
        bool textKept;
        const char* read; // the value read back: the binary value, else the old text
    };
    // In the first row the text "0a0b" becomes two bytes and reads as "0a0b0000". In the second
    // the binary value wins and the text still goes. In the last two nothing is converted, so the
    // read falls back to the old text.
    const std::vector<Row> rows = {
        {"a new description", true, nullptr, false, "0a0b", false, "0a0b0000"},
        {"the binary value already there", true, u"0c0d0e0f", false, "0c0d0e0f", false, "0c0d0e0f"},
        {"the same description", true, nullptr, true, "<missing>", true, "0a0b0000"},
        {"without the right to change the printer", false, nullptr, false, "<missing>", true, "0a0b0000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one printer, so each first restores the old text and removes the binary
        // value left by the row before.
        ASSERT_TRUE(Zqpf::SetPrinterDataString(printer.get(), u"NonDev", u"SpecialPagesSummary", u"0a0b"));
        (void)Zqpf::DeletePrinterDataValue(printer.get(), u"NonDev", u"SpecialPagesSummary_Ex");
        if (row.binaryBefore) {
            // The bytes are spelled out here and not taken from the row, so a row with another
            // binaryBefore needs a change here too.
            const std::vector<BYTE> bytes = {0x0c, 0x0d, 0x0e, 0x0f};
            ASSERT_TRUE(
                Zqpf::SetPrinterDataBinary(printer.get(), u"NonDev", u"SpecialPagesSummary_Ex", bytes));
        }
        // 0x50 differs from the description's 0x52 and stands for a new description. It is set for
        // each row because the third row leaves 0x52 behind.
        ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", Zqpf::CFeatureDataCache::kIdValue,
                                              row.stampMatches ? 0x52 : 0x50));
        // The store works through this second handle, whose rights depend on the row, while the
        // checks use the first one.
        plvtest::CSamplePrinter handle(row.admin);
        Zqpf::CPreservation_NonDev store;
        ASSERT_TRUE(store.Initialize(d.get(), handle.get(), "OEMDM", nullptr, nullptr, true));
        std::vector<BYTE> binary;
        const std::string after =
            Zqpf::GetPrinterDataBinary(printer.get(), u"NonDev", u"SpecialPagesSummary_Ex", binary)
                ? Zqpf::BytesToHex(binary.data(), binary.size())
                : "<missing>";
        EXPECT_EQ(after, row.binaryAfter);
        EXPECT_EQ(plvtest::PrinterString(printer.get(), u"NonDev", u"SpecialPagesSummary") != "<missing>",
                  row.textKept);
        std::vector<BYTE> buffer(store.GetRequiredSize());
        ASSERT_TRUE(store.AttachBuffer(buffer.data(), DWORD(buffer.size())));
        store.Prepare(handle.get(), CPreservation::kModePrinterData, 0);
        const char* text = nullptr;
        ASSERT_EQ(store.GetValue(nullptr, "SpecialPagesSummary", &text), S_OK);
        EXPECT_STREQ(text, row.read);
    }
    // Writing keeps the binary form; text that is not hexadecimal is refused.
    Zqpf::CPreservation_NonDev store;
    ASSERT_TRUE(store.Initialize(d.get(), printer.get(), "OEMDM", nullptr, nullptr, true));
    EXPECT_TRUE(store.WritePrinterDataValue(u"NonDev", u"SpecialPagesSummary", u"a1b2"));
    std::vector<BYTE> binary;
    ASSERT_TRUE(Zqpf::GetPrinterDataBinary(printer.get(), u"NonDev", u"SpecialPagesSummary_Ex", binary));
    // Two bytes are stored as two: filling up to BYTE(4) belongs to reading the item, not to the
    // stored value.
    EXPECT_EQ(binary, (std::vector<BYTE>{0xa1, 0xb2}));
    EXPECT_FALSE(store.WritePrinterDataValue(u"NonDev", u"SpecialPagesSummary", u"a1 b2"));
    EXPECT_FALSE(store.WritePrinterDataValue(u"NonDev", u"SpecialPagesSummary", u""));
}

} // namespace
