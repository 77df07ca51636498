// The document-marking checks against the test library of the marking library (built with every
// entry point; it records what it is handed and answers what a test chooses), over the sample
// printer's manager and over descriptions of the tests' own.
#include "framework/ddm/CNqdHandler.h"

#include "framework/ddm/adapters/builtin_adapters.h"
#include "framework/ddm/identifier_translation.h"
#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/model/outside/CNqdInfo.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace nqd_handler_test {
namespace {

constexpr char16_t kKey[] = u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic";
constexpr char16_t kPrinters[] = u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic\\PRINTERS";
constexpr char16_t kLibrary[] = u"C:\\Program Files\\Quenlia\\zqnqddrv.dll";

// The marking library installed for the sample printer's driver.
void InstallLibrary()
{
    // A fatal assertion leaves only this helper, not the SetUp that calls it; SetUp's own check of
    // the loaded library stops the test in that case.
    ASSERT_TRUE(plvtest::InstallBuiltFile("modules/nqd_full.dll", kLibrary));
    plvtest::SetMachineString(kKey, u"DRVIFInstallPath", kLibrary);
    // The quotation marks are part of the stored value, while the driver name it is matched with
    // has none.
    plvtest::SetMachineString(kPrinters, u"TYPE_1", u"\"PLV Aurora C4530 MFP\"");
}

// An identifier record as the library received it: (identifier, value).
using CRecord = std::pair<WORD, INT32>;

// Joins the sample printer's model with the installed marking library and keeps that library
// loaded beside the handler. Tests steer its answers through the setters it exports, run a
// handler, then read back what it was handed, even after the handler has released its own handle.
class CNqdHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_model.Build());
        InstallLibrary();
        // Loaded from the path just installed, so it has to follow InstallLibrary.
        m_library = std::make_unique<plvtest::CTestLibrary>(kLibrary);
        ASSERT_NE(m_library->Get(), nullptr);
        // The tests compare absolute numbers of creations and releases, so the library has to
        // start each one afresh.
        Call<void (*)()>("PlvTestNqdReset")();
    }
    // A test that stops at a fatal assertion would otherwise leave the debug output switched on
    // for the next one.
    void TearDown() override { PlvClearSetting("DebugOutput"); }

    template <class F> F Call(const char* name)
    {
        // The fatal assertions of GoogleTest work only in functions that return void, so a missing
        // entry is reported here by name and the null pointer is returned.
        F proc = m_library->Proc<F>(name);
        EXPECT_NE(proc, nullptr) << name;
        return proc;
    }
    // The identifiers the library asks for, and GetIDList's answer.
    void AskFor(const std::vector<WORD>& ids, int count, int answer = 1)
    {
        // The count goes separately from the list, so a test can have the library answer -1 with
        // no identifiers at all. An answer of 0 makes it refuse to fill the list.
        Call<void (*)(const WORD*, int, int)>("PlvTestNqdSetIds")(ids.data(), count, answer);
    }
    // The bytes a recorder of the library kept.
    std::vector<BYTE> Recorded(const char* name)
    {
        auto recorder = Call<int (*)(BYTE*, int)>(name);
        // The first call, without a buffer, gives the number of bytes; the second copies them.
        std::vector<BYTE> bytes(static_cast<size_t>(recorder(nullptr, 0)));
        recorder(bytes.data(), static_cast<int>(bytes.size()));
        return bytes;
    }
    // Records read back from their bytes: each 12 bytes of size, value and identifier.
    static std::vector<CRecord> Parse(const std::vector<BYTE>& bytes)
    {
        std::vector<CRecord> records;
        // The offsets 0, 4 and 8 are those the header asserts for CNqdIdRecord; the last two bytes
        // are its reserved field. An incomplete record at the end would be dropped, which is why
        // the tests also check the number of records.
        for (size_t at = 0; at + 12 <= bytes.size(); at += 12) {
            UINT32 size = 0;
            INT32 value = 0;
            WORD id = 0;
            // Copied byte by byte, since a position in a byte vector need not be aligned for a
            // wider type.
            std::memcpy(&size, &bytes[at], 4);
            std::memcpy(&value, &bytes[at + 4], 4);
            std::memcpy(&id, &bytes[at + 8], 2);
            EXPECT_EQ(size, 12u);
            records.emplace_back(id, value);
        }
        return records;
    }
    // Compared with Releases: equal numbers show that the early returns gave their handles back
    // too.
    int Creations() { return Call<int (*)()>("PlvTestNqdCreations")(); }
    int Releases() { return Call<int (*)()>("PlvTestNqdReleases")(); }
    Zqpf::CNqdInfo& Marking()
    {
        Zqpf::CNqdInfo* info = m_model.Manager().GetAuxObject();
        EXPECT_NE(info, nullptr);
        return *info;
    }

    plvtest::CSampleDdm m_model;
    std::unique_ptr<plvtest::CTestLibrary> m_library;
};

TEST_F(CNqdHandlerTest, TheLibraryLearnsTheSettingsThroughItsAdapterList)
{
    Zqpf::CNqdHandler handler(m_model.Printer(), &m_model.Manager());
    // Needed before the first check, because it stores the driver name that appears as the second
    // field of the creation string below.
    ASSERT_TRUE(handler.IsPrinterRegistered());
    const WORD untranslated = 0x0F00;
    // Confirms the premise of the third record: an identifier without a translation is passed
    // over, and the reading goes on.
    ASSERT_EQ(Zqpf::TranslateDdmId(untranslated), 0);
    // Each identifier as programs outside the driver name it.
    const auto outside = [](WORD setting) {
        // The handler translates in the other direction, so the library has to be told the outside
        // identifier. A 0 here would be skipped by the handler, and a row expecting the value 0
        // would then pass for the wrong reason.
        const WORD id = Zqpf::ReverseTranslateDdmId(setting);
        EXPECT_NE(id, 0) << setting;
        return id;
    };
    // 300 has no adapter on this printer; 301 fails (its setting 1855 is not served); 5137
    // would read 0x0C40 but comes after the failure.
    AskFor({outside(8), outside(262), untranslated, outside(300), outside(396), outside(301), outside(5137)}, 7);
    m_model.Set("FitToNewPage", "Off");
    // Switched on so that the failure line reaches the standard error output, where the capture
    // picks it up.
    PlvSetSetting("DebugOutput", "1");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(handler.CheckConflict(nullptr), 1) << "no marking settings: not asked";
    // 012d is 301 in hexadecimal, the translated identifier rather than the one the library named.
    // The exact comparison also shows that 300, which merely lacks an adapter, writes no line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Fail to access iZKV Devmode from NQD. a_wFuncID = 012d\n");
    EXPECT_TRUE(Recorded("PlvTestNqdConflictRecords").empty()) << "the check was not called";

    // The library's own paper sizes win 8 and 262 over the declared paper size and the output
    // paper adapter.
    ASSERT_NE(handler.FindAdapter(8), nullptr);
    // typeid of the dereferenced pointer names the adapter's actual class, which shows who won the
    // identifier.
    EXPECT_EQ(typeid(*handler.FindAdapter(8)), typeid(Zqpf::CDdmAdpt_PaperSizeForNQD));
    EXPECT_EQ(typeid(*handler.FindAdapter(262)), typeid(Zqpf::CDdmAdpt_OutputPaperSizeForNQD));
    EXPECT_EQ(typeid(*handler.FindAdapter(4357)), typeid(Zqpf::CDdmAdpt_TrayModuleSelect)) << "model 0x0C40";
    // The first number tells the reader which setting the row stands for; the loop compares just
    // the values. The zeros differ in cause: no translation, no adapter on this printer, a failed
    // read, and a record after the failure.
    const std::vector<std::pair<WORD, INT32>> expected = {
        {8, 9}, {262, 267}, {untranslated, 0}, {300, 0}, {396, 2048}, {301, 0}, {5137, 0}};
    ASSERT_EQ(handler.GetIdRecords().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(handler.GetIdRecords()[i].size, 12u);
        EXPECT_EQ(handler.GetIdRecords()[i].value, expected[i].second);
    }

    // With a block, the check gets the records and the block.
    ASSERT_TRUE(Marking().SetData(std::vector<BYTE>{1, 2, 3}));
    Call<void (*)(int)>("PlvTestNqdSetAnswer")(0);
    // The second check fails at 301 again, and without this its line would go to the uncaptured
    // error output.
    PlvClearSetting("DebugOutput");
    EXPECT_EQ(handler.CheckConflict(nullptr), 0) << "a conflict";
    const std::vector<CRecord> records = Parse(Recorded("PlvTestNqdConflictRecords"));
    ASSERT_EQ(records.size(), 7u);
    // The record carries the outside identifier, not 8: the handler translates for its lookup
    // without rewriting the record.
    EXPECT_EQ(records[0], CRecord(outside(8), 9));
    EXPECT_EQ(records[4], CRecord(outside(396), 2048));
    EXPECT_EQ(records[6], CRecord(outside(5137), 0));
    EXPECT_EQ(Recorded("PlvTestNqdConflictBlock"), (std::vector<BYTE>{1, 2, 3}));
    // Two checks make two handles; the first was opened and released although the conflict check
    // itself was not called.
    EXPECT_EQ(Creations(), 2);
    EXPECT_EQ(Releases(), 2);
    // The fields are the printer name, the driver name, the language and the model code, as
    // OpenMarkingLibrary passes them.
    EXPECT_EQ(std::string(Call<const char* (*)()>("PlvTestNqdCreated")()),
              "PLV Aurora C4530 MFP|PLV Aurora C4530 MFP|PCLXL|4530");
}

TEST_F(CNqdHandlerTest, TheDialogSetsMarkingAndReplacesTheBlock)
{
    Zqpf::CNqdHandler handler(m_model.Printer(), &m_model.Manager());
    (void)handler.IsPrinterRegistered();
    AskFor({Zqpf::ReverseTranslateDdmId(5137)}, 1);
    ASSERT_TRUE(Marking().SetData(std::vector<BYTE>{9, 8}));
    // Differs from the two bytes stored above, so the rows show that the dialog's buffer takes the
    // size the library gives and not that of the old block.
    Call<void (*)(int)>("PlvTestNqdSetSettingsSize")(5);

    struct Row
    {
        const char* name;
        int answer;
        BOOL on;
        int result;
        const char* quenlia;
        std::vector<BYTE> block;
    };
    // The rows run in order on one model, and each starts from what the last one left. The
    // cancelled row reports marking on and must still leave "Off" and {9, 8}; the last row has to
    // turn the "On" of the second back to "Off".
    const Row rows[] = {
        {"cancelled", 0, TRUE, 0, "Off", {9, 8}},
        {"confirmed with marking", 1, TRUE, 1, "On", {0xAB, 0xAB, 0xAB, 0xAB, 0xAB}},
        {"confirmed without", 1, FALSE, 1, "Off", {0xAB, 0xAB, 0xAB, 0xAB, 0xAB}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Call<void (*)(int)>("PlvTestNqdSetAnswer")(row.answer);
        Call<void (*)(BOOL)>("PlvTestNqdSetMarkingOn")(row.on);
        EXPECT_EQ(handler.DisplaySettingsUI(nullptr), row.result);
        std::string quenlia;
        EXPECT_EQ(m_model.Manager().GetOptionString("Quenlia", quenlia), S_OK);
        EXPECT_EQ(quenlia, row.quenlia);
        EXPECT_EQ(Marking().GetData(), row.block);
    }
    // The library got the driver's settings, then the printer's block with an empty second one.
    const std::vector<CRecord> records = Parse(Recorded("PlvTestNqdDriverSettings"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].second, 0x0C40);
    // These are the bytes handed over in the last row, so the block confirmed in the second row
    // was stored and then given back to the library.
    EXPECT_EQ(Recorded("PlvTestNqdSettings"), (std::vector<BYTE>{0xAB, 0xAB, 0xAB, 0xAB, 0xAB}));
    EXPECT_TRUE(Recorded("PlvTestNqdSettings2").empty());

    // Each refusal before the dialog answers 2 and still releases the library.
    Call<void (*)(int)>("PlvTestNqdSetAnswer")(1);
    Call<void (*)(int)>("PlvTestNqdSetDriverSettingsAnswer")(0);
    EXPECT_EQ(handler.DisplaySettingsUI(nullptr), 2);
    // Any answer but 0 counts as accepted, here 5, so the next refusal comes from the settings
    // call and not from this one.
    Call<void (*)(int)>("PlvTestNqdSetDriverSettingsAnswer")(5);
    Call<void (*)(int)>("PlvTestNqdSetSettingsAnswer")(0);
    EXPECT_EQ(handler.DisplaySettingsUI(nullptr), 2);
    Call<void (*)(int)>("PlvTestNqdSetSettingsAnswer")(1);
    // Both blocks are accepted again by now, so the -1 alone is what keeps the dialog from being
    // shown.
    Call<void (*)(int)>("PlvTestNqdSetSettingsSize")(-1);
    EXPECT_EQ(handler.DisplaySettingsUI(nullptr), 2);
    // One byte beyond the largest size DisplaySettingsUI accepts.
    Call<void (*)(int)>("PlvTestNqdSetSettingsSize")(int(Zqpf::kMaxNqdBlockSize) + 1);
    EXPECT_EQ(handler.DisplaySettingsUI(nullptr), 2) << "a block the printer could not keep";
    // Three rows and four refusals make seven handles.
    EXPECT_EQ(Creations(), 7);
    EXPECT_EQ(Releases(), 7);
}

TEST_F(CNqdHandlerTest, TheOutputCountAndTheLanguages)
{
    Zqpf::CNqdHandler handler(m_model.Printer(), &m_model.Manager());
    (void)handler.IsPrinterRegistered();
    // A value the library is not set to answer, so that an untouched count can be told from a
    // written one.
    int count = -5;
    EXPECT_TRUE(handler.GetOutputCount({1, 2}, {3}, &count));
    EXPECT_EQ(count, 2);
    // The printer's block and the job's data arrive as separate blocks, in this order.
    EXPECT_EQ(Recorded("PlvTestNqdSettings"), (std::vector<BYTE>{1, 2}));
    EXPECT_EQ(Recorded("PlvTestNqdSettings2"), (std::vector<BYTE>{3}));
    Call<void (*)(int)>("PlvTestNqdSetOutputs")(-1);
    count = -5;
    EXPECT_FALSE(handler.GetOutputCount({1}, {}, &count));
    EXPECT_EQ(count, -5);
    Call<void (*)(int)>("PlvTestNqdSetOutputs")(3);
    // The library would now answer 3 outputs, so the false result can come only from the refused
    // blocks.
    Call<void (*)(int)>("PlvTestNqdSetSettingsAnswer")(0);
    EXPECT_FALSE(handler.GetOutputCount({1}, {}, &count)) << "the blocks refused";
    // One handle for each of the three calls, the two failed ones included.
    EXPECT_EQ(Creations(), 3);
    EXPECT_EQ(Releases(), 3);

    // KVL speaks "VORLA"; a PostScript printer never opens the library.
    ASSERT_EQ(m_model.Manager().SetOptionString("PDLKind", "KVL"), S_OK);
    Call<void (*)(int)>("PlvTestNqdSetSettingsAnswer")(1);
    EXPECT_TRUE(handler.GetOutputCount({1}, {}, &count));
    EXPECT_EQ(std::string(Call<const char* (*)()>("PlvTestNqdCreated")()),
              "PLV Aurora C4530 MFP|PLV Aurora C4530 MFP|VORLA|4530");
    ASSERT_EQ(m_model.Manager().SetOptionString("PDLKind", "PS"), S_OK);
    EXPECT_EQ(handler.CheckConflict(nullptr), -1);
    EXPECT_EQ(handler.DisplaySettingsUI(nullptr), 2);
    EXPECT_FALSE(handler.GetOutputCount({1}, {}, &count));
    // The KVL call added the fourth handle; the three PS calls added none, because the language is
    // refused before a handle is made.
    EXPECT_EQ(Creations(), 4) << "not for PS";
    EXPECT_EQ(Releases(), 4);

    // A library that cannot say how many identifiers it wants gets no records.
    ASSERT_EQ(m_model.Manager().SetOptionString("PDLKind", "PCL"), S_OK);
    AskFor({}, -1);
    // Without a stored block CheckConflict would answer 1 by itself, and the library would not be
    // asked at all.
    ASSERT_TRUE(Marking().SetData(std::vector<BYTE>{4}));
    EXPECT_EQ(handler.CheckConflict(nullptr), 1);
    EXPECT_TRUE(handler.GetIdRecords().empty());
    // Identifiers the library does not name stay 0.
    AskFor({Zqpf::ReverseTranslateDdmId(5137), Zqpf::ReverseTranslateDdmId(8)}, 2, 0);
    EXPECT_EQ(handler.CheckConflict(nullptr), 1);
    // The count alone sizes the list, so two records exist although the library refused to name
    // their identifiers.
    ASSERT_EQ(handler.GetIdRecords().size(), 2u);
    EXPECT_EQ(handler.GetIdRecords()[0].value, 0) << "the list was refused: nothing read";
}

TEST(CNqdHandlerInteractionTest, NeedsTheAttributeTheLibraryAndThePrinter)
{
    struct Row
    {
        const char* name;
        const char* attribute; // "" none
        bool installed;
        bool listed;
        bool enabled;
    };
    // Each row after the first takes away one condition, so a false result points to that
    // condition.
    const Row rows[] = {
        {"all", "True", true, true, true},
        {"no attribute", "", true, true, false},
        {"the attribute False", "False", true, true, false},
        {"no library", "True", false, true, false},
        {"the printer not listed", "True", true, false, false},
    };
    DWORD stamp = 0x4F10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The keys outlive a row; without this the row with no library would still find the path
        // installed by an earlier one.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsa Ordell");
        plvtest::CFixtureDdm model;
        std::string text = plvtest::CatalogueBText({});
        // An empty attribute leaves the line out altogether, which is a different case from a line
        // that says "False".
        if (*row.attribute) text += std::string("*CapSupport_ENABLE_NQD_INTERACTION: ") + row.attribute + "\n";
        ASSERT_TRUE(model.Build(text, stamp++));
        if (row.installed) {
            ASSERT_TRUE(plvtest::InstallBuiltFile("modules/nqd_full.dll", kLibrary));
            plvtest::SetMachineString(kKey, u"DRVIFInstallPath", kLibrary);
        }
        // Written even when no library is installed, so that row fails for the missing library and
        // not for an unlisted printer.
        plvtest::SetMachineString(kPrinters, u"TYPE_1", row.listed ? u"\"PLV Aurora C4530 MFP\"" : u"\"Other\"");
        Zqpf::CNqdHandler handler(model.Printer(), &model.Manager());
        EXPECT_EQ(handler.IsInteractionEnabled(), row.enabled);
        // The kept name shows how far the chain of tests came: it is empty when the attribute or
        // the library stopped it, and filled for the unlisted printer, whose name is read before
        // the list is asked.
        EXPECT_EQ(handler.GetDriverName(), *row.attribute == 'T' && row.installed ? "PLV Aurora C4530 MFP" : "");
    }
}

TEST(CNqdHandlerListTest, TheAdapterListFollowsTheModelAndTheLanguage)
{
    struct Row
    {
        const char* name;
        const char* pdlKind;
        const char* modelId;
        const std::type_info* trayModule;
        WORD id;
        const std::type_info* adapter; // null: not in the list
    };
    // The model numbers choose the tray module by their group: 0x7C5 falls in 0x7C0, which has the
    // fixed set, and 0x7E0 does not. 0x107C5 loses its bit above the sixteenth and lands in 0x7C0
    // as well.
    const Row rows[] = {
        {"0x7C5 has the fixed tray set", "PCL", "0x7C5", &typeid(Zqpf::CDdmAdpt_TrayModuleSelect_Kisyu), 1313,
         &typeid(Zqpf::CDdmAdpt_SeparatorOptions)},
        {"0x7E0 counts options", "PCL", "0x7E0", &typeid(Zqpf::CDdmAdpt_TrayModuleSelect), 4355,
         &typeid(Zqpf::CDdmAdpt_MemorySelect)},
        {"a 16-bit cut", "KVL", "0x107C5", &typeid(Zqpf::CDdmAdpt_TrayModuleSelect_Kisyu), 293,
         &typeid(Zqpf::CDdmAdpt_ICMMode)},
        {"PS: its output paper loses to the library's", "PS", "0x7E0", &typeid(Zqpf::CDdmAdpt_TrayModuleSelect),
         262, &typeid(Zqpf::CDdmAdpt_OutputPaperSizeForNQD)},
        {"PS has no memory", "PS", "0x7E0", &typeid(Zqpf::CDdmAdpt_TrayModuleSelect), 4355, nullptr},
        {"the required settings", "PCL", "0x7E0", &typeid(Zqpf::CDdmAdpt_TrayModuleSelect), 271,
         &typeid(Zqpf::CDdmAdpt_RequisiteFeatures)},
    };
    DWORD stamp = 0x4F20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CCatalogueB with;
        with.pdlKind = row.pdlKind;
        with.modelId = row.modelId;
        plvtest::CFixtureDdm model;
        ASSERT_TRUE(model.Build(plvtest::CatalogueBText(with), stamp++));
        Zqpf::CNqdHandler handler(model.Printer(), &model.Manager());
        // Called directly, since the list depends on the model alone and no marking library has to
        // be installed.
        handler.BuildAdapterList();
        const size_t count = handler.GetAdapters().size();
        handler.BuildAdapterList();
        EXPECT_EQ(handler.GetAdapters().size(), count) << "made once";
        // Both tray modules serve 4357, so the class found there tells which of the two was added.
        ASSERT_NE(handler.FindAdapter(4357), nullptr);
        EXPECT_EQ(typeid(*handler.FindAdapter(4357)), *row.trayModule);
        Zqpf::CDdmAdapter* adapter = handler.FindAdapter(row.id);
        // The row expects that no adapter of the list serves the identifier, so there is no class
        // to compare.
        if (!row.adapter) {
            EXPECT_EQ(adapter, nullptr);
            continue;
        }
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(typeid(*adapter), *row.adapter);
        EXPECT_EQ(typeid(*handler.GetAdapters()[0]), typeid(Zqpf::CDdmAdpt_PaperSizeForNQD));
    }
}

} // namespace
} // namespace nqd_handler_test
