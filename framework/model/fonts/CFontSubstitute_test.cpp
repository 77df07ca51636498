/*
 * Exercises font substitution at three levels: whole tables kept in a printer's data, the stored
 * byte layout on its own, and the system font calls that enumeration rests on. The fixture builds
 * a device model from a description text and a known set of registered fonts; a table passes from
 * one substitution object to the next only through the printer's data. The kind that leaves its
 * table to the core runs against a facade that records what it is told. Fonts are enumerated when
 * an object is created, so a test has to arrange the registered fonts before that.
 */
#include "framework/model/fonts/CFontSubstitute.h"

#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/model/manager/CDataMgr.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"
#include "framework/model/testing/text_manager.h"

#include "platform/gdi.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zqpf::CFontSubstitute;
using Zqpf::FontSubstitutionTable;
using Zqpf::StoredFontEntry;

constexpr char16_t kFonts[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
// Has to equal string 100 of PLVFONTT.DLL, which the description names for DontSubstiture; the
// core facade further down returns this constant directly.
constexpr char16_t kNone[] = u"Do not substitute";

// Removes the faces every machine starts with (the DejaVu ones).
void RemoveInstalledFonts()
{
    // The result is ignored because a key that is already missing leaves the same state.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kFonts);
}

// Installs TrueType faces on the machine, as the system's font folder registers them, instead of
// the ones it had.
void InstallFonts(const std::vector<std::u16string>& valueNames)
{
    // Without this the machine's own faces would turn up in the font lists, which the tests
    // compare whole.
    RemoveInstalledFonts();
    // The faces share one file name; the tests tell them apart by the value name alone.
    for (const std::u16string& name : valueNames) plvtest::SetMachineString(kFonts, name, u"font.ttf");
}

// Device fonts: Helvetica substitutes Arial, Times Times New Roman, Courier nothing, Helvetica
// Narrow Arial again, Symbol a face that is not installed.
const char* const kDescription = R"(
*ModelName: "Font Test"
*DXDSpecVersion: 1.2
*DefaultStringDLL: StringRes
*Feature: RESDLL
{
    *Option: StringRes
    {
        *Name: "PLVFONTT.DLL"
    }
}
*Feature: DontSubstiture
{
    *rcNameID: RESDLL.StringRes.100
}
*DeviceFont: Helvetica
{
    *rcNameID: RESDLL.StringRes.210
    *QDZName: HELV
    *SubstFont:
    {
        *rcNameID: RESDLL.StringRes.200
    }
}
*DeviceFont: Times
{
    *Name: "Times"
    *QDZName: TIMES
    *SubstFont:
    {
        *rcNameID: RESDLL.StringRes.202
    }
}
*DeviceFont: Courier
{
    *Name: "Courier"
    *QDZName: COUR
}
*DeviceFont: HelveticaNarrow
{
    *Name: "Helvetica Narrow"
    *QDZName: HELVN
    *SubstFont:
    {
        *rcNameID: RESDLL.StringRes.200
    }
}
*DeviceFont: Symbol
{
    *Name: "Symbol"
    *QDZName: SYMB
    *SubstFont:
    {
        *rcNameID: RESDLL.StringRes.203
    }
}
)";

// Reads the two stored values directly from the printer's data, so a test sees the raw bytes and
// not the object's view of them. A size that cannot be read becomes 0, which differs from the
// length of any non-empty table.
std::vector<BYTE> Stored(HANDLE printer, DWORD* size)
{
    std::vector<BYTE> bytes;
    Zqpf::GetPrinterDataBinary(printer, u"", u"FontSubTable", bytes);
    if (!Zqpf::GetPrinterDataDword(printer, u"", u"FontSubTableSize", *size)) *size = 0;
    return bytes;
}

class CFontSubstituteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The description takes the no-substitution text and several font names from this DLL, so
        // it is installed before the model is built.
        ASSERT_TRUE(plvtest::InstallBuiltFile("resources/PLVFONTT.DLL", u"C:\\m\\PLVFONTT.DLL"));
        // Arial has two faces, to show that faces and not families are listed. "Old Raster" lacks
        // the "(TrueType)" suffix and must stay out of the TrueType list.
        InstallFonts({u"Arial (TrueType)", u"Arial Bold (TrueType)", u"Times New Roman (TrueType)",
                      u"Courier New (TrueType)", u"Old Raster"});
        ASSERT_TRUE(m_model.Build(kDescription));
        m_facade.SetDeviceModelMgr(m_model.manager.get());
    }
    // The facade holds a raw pointer to a manager owned by m_model, so it is detached before the
    // members are destroyed. GoogleTest calls this even after a failed assertion in SetUp.
    void TearDown() override { m_facade.SetDeviceModelMgr(nullptr); }
    // The object borrows the facade and the printer handle, so it must not outlive the test body
    // that asked for it.
    std::unique_ptr<CFontSubstitute> Make() { return CFontSubstitute::Create(&m_facade, m_model.printer); }

    plvtest::CTextManager m_model;
    Zqpf::CDataMgr m_facade;
};

TEST_F(CFontSubstituteTest, ListsTheScreensTrueTypeFacesAndTheDescriptionsDeviceFonts)
{
    const auto fonts = Make();
    ASSERT_TRUE(fonts);
    EXPECT_NE(dynamic_cast<Zqpf::CFontSubstituteUni*>(fonts.get()), nullptr) << "no PluginType: Unidrv";
    // The two lists start with an entry to pin down opposite contracts: the TrueType call appends
    // to the caller's list, the device font call replaces it.
    std::vector<std::u16string> trueType = {u"kept"};
    ASSERT_EQ(fonts->GetTrueTypeFontList(trueType), S_OK);
    // "kept" stays in front although it sorts after the others: the order applies to the store's
    // own list, not to what the caller already had.
    EXPECT_EQ(trueType, (std::vector<std::u16string>{u"kept", u"Arial", u"Arial Bold", u"Courier New",
                                                     u"Times New Roman"}))
        << "appended, every face of every family, sorted";
    std::vector<std::u16string> device = {u"replaced"};
    ASSERT_EQ(fonts->GetDeviceFontList(device), S_OK);
    // Device fonts keep the order of the description, after the no-substitution text; sorting them
    // would put Courier first.
    EXPECT_EQ(device, (std::vector<std::u16string>{kNone, u"Helvetica", u"Times", u"Courier",
                                                   u"Helvetica Narrow", u"Symbol"}));
    EXPECT_EQ(fonts->GetNoSubstitutionText(), kNone);
}

// The defaults come from the description for the installed faces, a later device font taking
// the entry of an earlier one; they are saved in the binding stored layout.
TEST_F(CFontSubstituteTest, DefaultsSaveAndLoad)
{
    const auto fonts = Make();
    // No Save follows: the reset stores the table itself when it found at least one default.
    fonts->ResetToDefaults();
    FontSubstitutionTable table;
    fonts->GetTable(table);
    // Arial is first given Helvetica and then Helvetica Narrow, which stands later in the
    // description. Arial Bold and Courier New are installed as well but get no entry, as no device
    // font names them.
    EXPECT_EQ(table,
              (FontSubstitutionTable{{u"Arial", u"Helvetica Narrow"}, {u"Times New Roman", u"Times"}}));
    DWORD size = 0;
    const std::vector<BYTE> stored = Stored(m_model.printer, &size);
    // The stored form holds internal names, so "Helvetica Narrow" appears as HELVN. The bytes are
    // 12 + 12 for the first entry, 32 + 12 for the second and 2 for the end, 70 in all.
    EXPECT_EQ(stored, Zqpf::BuildFontSubTable({{u"Arial", u"HELVN"}, {u"Times New Roman", u"TIMES"}}));
    EXPECT_EQ(size, stored.size());

    // An edit: one entry removed through the no-substitution text, one changed, two added.
    ASSERT_EQ(fonts->SetSubstitute(u"Arial", kNone), S_OK);
    ASSERT_EQ(fonts->SetSubstitute(u"Arial Bold", u"Helvetica"), S_OK);
    ASSERT_EQ(fonts->SetSubstitute(u"Times New Roman", u"Courier"), S_OK);
    ASSERT_EQ(fonts->SetSubstitute(u"Courier New", u"Courier"), S_OK);
    std::u16string device = u"x";
    // The result is 1 and not S_OK, yet the text is filled in: "x" gives way to the
    // no-substitution text. A caller that tests only for failure would take this for a substitute.
    EXPECT_EQ(fonts->GetSubstitute(u"Arial", device), 1);
    EXPECT_EQ(device, kNone);
    fonts->Save();

    // A second object starts without the first one's table, so whatever it holds after Load came
    // from the printer's data.
    const auto again = Make();
    again->Load();
    FontSubstitutionTable loaded;
    again->GetTable(loaded);
    // Arial is gone here too, so saving replaces the stored table as a whole and does not merge
    // into the old one.
    EXPECT_EQ(loaded, (FontSubstitutionTable{{u"Arial Bold", u"Helvetica"},
                                             {u"Courier New", u"Courier"},
                                             {u"Times New Roman", u"Courier"}}));
    EXPECT_EQ(again->GetSubstitute(u"Courier New", device), S_OK);
    EXPECT_EQ(device, u"Courier");
}

TEST_F(CFontSubstituteTest, LoadKeepsHeldEntriesAndUnknownInternalNamesLoadEmpty)
{
    std::vector<BYTE> bytes = Zqpf::BuildFontSubTable({{u"Arial", u"HELV"}, {u"Wingdings", u"GONE"}});
    // Only the binary value is written; the test sets no FontSubTableSize.
    ASSERT_TRUE(Zqpf::SetPrinterDataBinary(m_model.printer, u"", u"FontSubTable", bytes));
    const auto fonts = Make();
    // Must come before Load, because SetTable replaces the whole table and would discard the
    // loaded entries.
    fonts->SetTable({{u"Arial", u"Times"}});
    fonts->Load();
    FontSubstitutionTable table;
    fonts->GetTable(table);
    // Arial keeps Times although HELV is stored for it. Wingdings stays in the table with an empty
    // device name instead of being dropped, and it does not have to be installed.
    EXPECT_EQ(table, (FontSubstitutionTable{{u"Arial", u"Times"}, {u"Wingdings", u""}}));
}

// No device font lists an installed face: the table stays empty and the stored one as it was.
TEST_F(CFontSubstituteTest, DefaultsWithoutAnyMatchSaveNothing)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFonts, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Courier New remains as the one TrueType face, and no device font names it as its substitute.
    // The values go before Make, since the object reads the fonts when it is created.
    for (const char16_t* name :
         {u"Arial (TrueType)", u"Arial Bold (TrueType)", u"Times New Roman (TrueType)"})
        RegDeleteValueW(key, name);
    RegCloseKey(key);
    // Arbitrary bytes serve as a marker: saving even an empty table would replace them with two
    // zero bytes.
    ASSERT_TRUE(Zqpf::SetPrinterDataBinary(m_model.printer, u"", u"FontSubTable", {1, 2, 3, 4}));
    const auto fonts = Make();
    fonts->ResetToDefaults();
    DWORD size = 0;
    EXPECT_EQ(Stored(m_model.printer, &size), (std::vector<BYTE>{1, 2, 3, 4}));
}

TEST(FontSubTableTest, StoredLayout)
{
    // 5 and 4 characters, then 15 and 6: 12 + 10, 32 + 14 and the final 2.
    const std::vector<BYTE> two =
        Zqpf::BuildFontSubTable({{u"Arial", u"HELV"}, {u"Times New Roman", u"TIMESN"}});
    EXPECT_EQ(two.size(), 70u);
    // An empty table still has its closing 16-bit zero, so it is two bytes long and not absent.
    EXPECT_EQ(Zqpf::BuildFontSubTable({}), (std::vector<BYTE>{0, 0}));
    EXPECT_EQ(Zqpf::ParseFontSubTable(two),
              (std::vector<StoredFontEntry>{{u"Arial", u"HELV"}, {u"Times New Roman", u"TIMESN"}}));

    struct Row
    {
        const char* name;
        std::vector<BYTE> bytes;
        size_t entries;
    };
    // The first entry ends at byte 22 and the second face name would run to byte 54, so a cut at
    // 40 falls inside that name and only the first entry survives.
    std::vector<BYTE> cut(two.begin(), two.begin() + 40);
    std::vector<BYTE> odd = two;
    // Swaps the closing zero for a single byte, half a character: 69 bytes whose two entries are
    // still complete.
    odd.pop_back();
    odd.pop_back();
    odd.push_back(0x41);
    // An entry counts only when both of its strings are closed: {0x41, 0, 0, 0} is the finished
    // name "A" with nothing behind it and gives none.
    const std::vector<Row> rows = {
        {"empty", {}, 0},
        {"an empty table", {0, 0}, 0},
        {"no final zero", std::vector<BYTE>(two.begin(), two.end() - 2), 2},
        {"the second entry cut", cut, 1},
        {"an odd last byte", odd, 2},
        {"a name without its device name", {0x41, 0, 0, 0}, 0},
        {"data after the final zero",
         [&] {
             auto b = two;
             // These bytes form a valid entry from "A" to "B"; a parser that read on past the
             // empty name would count three.
             b.insert(b.end(), {0x41, 0, 0, 0, 0x42, 0, 0, 0});
             return b;
         }(),
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Zqpf::ParseFontSubTable(row.bytes).size(), row.entries);
    }
}

// The kind follows "PluginType"; the PostScript kind asks the core for the table.
class CCoreFacade : public Zqpf::CDataMgrStub
{
public:
    std::string pluginType;
    // The calls in the order they arrive; a null device font is noted as "(none)", because a
    // string cannot be built from a null pointer.
    std::vector<std::pair<std::u16string, std::u16string>> told;
    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        // An empty pluginType stands for a model without the option, so the lookup fails instead
        // of giving an empty value.
        if (keyword != "PluginType" || pluginType.empty()) return E_FAIL;
        option = pluginType;
        return S_OK;
    }
    bool GetFeatureDisplayNameW(const std::string& keyword, std::u16string& name) override
    {
        if (keyword != "DontSubstiture") return false;
        name = kNone;
        return true;
    }
    HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont) override
    {
        // Three outcomes by name: "Broken" fails, "Arial" has a substitute, and any other name
        // succeeds with a null pointer.
        if (std::u16string(trueTypeFont) == u"Broken") return E_INVALIDARG;
        *deviceFont = std::u16string(trueTypeFont) == u"Arial" ? u"Helvetica" : nullptr;
        return S_OK;
    }
    HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont) override
    {
        told.emplace_back(trueTypeFont, deviceFont ? deviceFont : u"(none)");
        return S_OK;
    }
};

TEST(CFontSubstituteKindTest, PostScriptAsksTheCore)
{
    CCoreFacade facade;
    // "PScript5" shows that the whole value is compared and not just its beginning.
    for (const char* kind : {"", "Unidrv", "PScript5"}) {
        facade.pluginType = kind;
        EXPECT_NE(dynamic_cast<Zqpf::CFontSubstituteUni*>(CFontSubstitute::Create(&facade, nullptr).get()),
                  nullptr)
            << kind;
    }
    facade.pluginType = "PScript";
    // Done before Create, so that the TrueType list is empty and the last check gets E_FAIL.
    RemoveInstalledFonts();
    const auto fonts = CFontSubstitute::Create(&facade, nullptr);
    auto* ps = dynamic_cast<Zqpf::CFontSubstitutePS*>(fonts.get());
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->HasInformationContext()) << "no printer name";
    std::vector<std::u16string> device;
    EXPECT_EQ(fonts->GetDeviceFontList(device), S_OK);
    EXPECT_EQ(device, std::vector<std::u16string>{kNone});
    std::u16string name = u"kept";
    EXPECT_EQ(fonts->GetSubstitute(u"Arial", name), S_OK);
    EXPECT_EQ(name, u"Helvetica");
    // The name still holds the answer for Arial, and it stays when the core has none for Times. A
    // caller that reuses one string has to clear it between queries to tell the two cases apart.
    EXPECT_EQ(fonts->GetSubstitute(u"Times", name), S_OK);
    EXPECT_EQ(name, u"Helvetica") << "no name from the core leaves the text";
    EXPECT_EQ(fonts->GetSubstitute(u"Broken", name), E_INVALIDARG);
    EXPECT_EQ(fonts->SetSubstitute(u"Arial", u"Courier"), S_OK);
    // The no-substitution text and the empty name both have to reach the core as a null pointer,
    // not as text.
    EXPECT_EQ(fonts->SetSubstitute(u"Times", kNone), S_OK);
    EXPECT_EQ(fonts->SetSubstitute(u"Symbol", u""), S_OK);
    EXPECT_EQ(facade.told, (std::vector<std::pair<std::u16string, std::u16string>>{
                               {u"Arial", u"Courier"}, {u"Times", u"(none)"}, {u"Symbol", u"(none)"}}));
    std::vector<std::u16string> none;
    EXPECT_EQ(fonts->GetTrueTypeFontList(none), E_FAIL) << "no TrueType font installed";
}

TEST(FontEnumerationTest, FamiliesFacesAndInformationContexts)
{
    InstallFonts({u"Gill Sans (TrueType)", u"Gill Sans Bold Italic (TrueType)", u"Arial (TrueType)",
                  u"Not A Font (Raster)"});
    HDC screen = GetDC(nullptr);
    std::vector<std::u16string> seen;
    // A lambda without captures converts to the callback type the system expects; the result
    // vector therefore travels through lParam.
    const auto collect = [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam) -> int {
        auto* out = reinterpret_cast<std::vector<std::u16string>*>(lParam);
        // The system passes an ENUMLOGFONTW whose first member is the LOGFONTW, which makes the
        // cast possible and gives access to the full face name.
        const auto* full = reinterpret_cast<const ENUMLOGFONTW*>(font);
        out->push_back(std::u16string(font->lfFaceName) + u"/" + full->elfFullName +
                       (type == TRUETYPE_FONTTYPE ? u"" : u"?"));
        return 1;
    };
    // Without a family name the call reports one face for each family, so Gill Sans Bold Italic is
    // absent here and appears only when its family is named. The return value is that of the last
    // callback.
    EXPECT_EQ(EnumFontFamiliesW(screen, nullptr, collect, reinterpret_cast<LPARAM>(&seen)), 1);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"Arial/Arial", u"Gill Sans/Gill Sans"}));
    seen.clear();
    EnumFontFamiliesW(screen, u"Gill Sans", collect, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen,
              (std::vector<std::u16string>{u"Gill Sans/Gill Sans", u"Gill Sans/Gill Sans Bold Italic"}));
    const auto stop = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lParam) -> int {
        ++*reinterpret_cast<int*>(lParam);
        return 0;
    };
    int calls = 0;
    // A callback result of 0 ends the enumeration, so one call is made although two families are
    // installed.
    EXPECT_EQ(EnumFontFamiliesW(screen, nullptr, stop, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);
    ReleaseDC(nullptr, screen);
    // lParam is null here, and the callback would write through it: the check relies on a released
    // DC causing no callback at all.
    EXPECT_EQ(EnumFontFamiliesW(screen, nullptr, stop, 0), 0) << "a released DC";

    EXPECT_EQ(CreateICW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
    ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
    HDC ic = CreateICW(nullptr, plvmodels::kSampleModelName, nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    // SetGraphicsMode returns the previous mode, so the first call reports the default and the
    // second the mode just set; 0 means the mode was refused.
    EXPECT_EQ(SetGraphicsMode(ic, GM_ADVANCED), GM_COMPATIBLE);
    EXPECT_EQ(SetGraphicsMode(ic, GM_ADVANCED), GM_ADVANCED);
    EXPECT_EQ(SetGraphicsMode(ic, 7), 0);
    EXPECT_TRUE(DeleteDC(ic));
    // The first call already destroyed the context, so a second deletion of the same handle must
    // fail.
    EXPECT_FALSE(DeleteDC(ic));
}

} // namespace
