/*
 * Manages the substitution of TrueType fonts by printer device fonts, in two ways chosen by the
 * PluginType option. For PScript the data manager holds the substitutions, and the object passes
 * reads and writes on to it and lists fonts. Otherwise a table in memory holds them by TrueType
 * name and device display name; it is stored as printer data under internal names, so saving and
 * loading translate between the two. Create fills the font lists after construction, and the reset
 * to defaults relies on the TrueType list being sorted.
 */
#include "framework/model/fonts/CFontSubstitute.h"

#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <new>

namespace Zqpf {

namespace {

constexpr char16_t kTableValue[] = u"FontSubTable";
constexpr char16_t kTableSizeValue[] = u"FontSubTableSize";
constexpr char kNoSubstitutionFeature[] = "DontSubstiture";
constexpr INT kDocumentProperty = 2;

// Low byte first, then a zero unit: the text A becomes 41 00 00 00. A zero unit inside the text
// would end it early when it is read back.
void PutText(std::vector<BYTE>& out, const std::u16string& text)
{
    for (const char16_t unit : text) {
        out.push_back(static_cast<BYTE>(unit & 0xFF));
        out.push_back(static_cast<BYTE>(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

// Reads a zero-terminated UTF-16LE text at `pos`; false when the data ends first.
bool ReadText(std::span<const BYTE> bytes, size_t& pos, std::u16string& text)
{
    text.clear();
    while (bytes.size() - pos >= 2) {
        const char16_t unit = static_cast<char16_t>(bytes[pos] | (bytes[pos + 1] << 8));
        pos += 2;
        if (unit == 0) return true;
        text.push_back(unit);
    }
    return false;
}

// The device font attribute "DisplayName" as a wide text; false when the model has none.
bool DisplayNameOf(IDataMgr* dataMgr, const std::string& font, std::u16string& name)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    if (dataMgr->GetDeviceFontAttribute(font.c_str(), "DisplayName", &type, &data, &size) != S_OK || !data)
        return false;
    // An odd last byte is dropped: 7 bytes give 3 units and 6 bytes copied, so the copy stays
    // within the data. The text is then cut at its first zero, and data without one is used whole.
    name.assign(size / 2, u'\0');
    std::memcpy(name.data(), data, name.size() * 2);
    if (const size_t nul = name.find(u'\0'); nul != std::u16string::npos) name.resize(nul);
    return true;
}

// The device font attribute "*QDZName:", a narrow UTF-8 text; false when the font has none.
bool InternalNameOf(IDataMgr* dataMgr, const std::string& font, std::u16string& name)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    if (dataMgr->GetDeviceFontAttribute(font.c_str(), "*QDZName:", &type, &data, &size) != S_OK || !data)
        return false;
    const char* text = reinterpret_cast<const char*>(data);
    name = Utf8ToWString(std::string_view(text, strnlen(text, size)));
    return true;
}

// Reaches the GDI callbacks as their lParam. `names` is borrowed and must be set before a callback
// that adds names; CollectTrueTypeFamily fills only `families`.
struct CEnumContext
{
    HDC dc = nullptr;
    std::vector<std::u16string>* names = nullptr;
    std::vector<std::u16string> families;
};

// A family of the screen that is a TrueType font: remembered for its faces.
int CollectTrueTypeFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam)
{
    auto* context = reinterpret_cast<CEnumContext*>(lParam);
    if (type & TRUETYPE_FONTTYPE) context->families.emplace_back(font->lfFaceName);
    return 1;
}

// A face of a TrueType family: its full name.
int CollectTrueTypeFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam)
{
    auto* context = reinterpret_cast<CEnumContext*>(lParam);
    // GDI passes an ENUMLOGFONTW, which starts with the LOGFONTW, so the cast reaches the full
    // name, such as Arial Bold, where lfFaceName gives only Arial.
    if (type & TRUETYPE_FONTTYPE)
        context->names->emplace_back(reinterpret_cast<const ENUMLOGFONTW*>(font)->elfFullName);
    return 1;
}

// A family of the screen that is a TrueType font: its face name.
int CollectTrueTypeFamilyName(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam)
{
    auto* context = reinterpret_cast<CEnumContext*>(lParam);
    if (type & TRUETYPE_FONTTYPE) context->names->emplace_back(font->lfFaceName);
    return 1;
}

// A family of the printer that is a device font, neither TrueType nor PostScript OpenType.
int CollectDeviceFont(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD type, LPARAM lParam)
{
    auto* context = reinterpret_cast<CEnumContext*>(lParam);
    const DWORD flags = reinterpret_cast<const NEWTEXTMETRICW*>(metric)->ntmFlags;
    if ((type & DEVICE_FONTTYPE) && !(type & TRUETYPE_FONTTYPE) && !(flags & NTM_PS_OPENTYPE))
        context->names->emplace_back(reinterpret_cast<const ENUMLOGFONTW*>(font)->elfFullName);
    return 1;
}

} // namespace

// The stored form is pairs of zero-terminated texts and a final zero unit. The pair A, B gives 4 +
// 4 + 2 = 10 bytes, and no entries give 2. An entry with an empty first text would read back as
// the end.
std::vector<BYTE> BuildFontSubTable(const std::vector<StoredFontEntry>& entries)
{
    std::vector<BYTE> bytes;
    for (const StoredFontEntry& entry : entries) {
        PutText(bytes, entry.first);
        PutText(bytes, entry.second);
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::vector<StoredFontEntry> ParseFontSubTable(std::span<const BYTE> bytes)
{
    std::vector<StoredFontEntry> entries;
    size_t pos = 0;
    for (;;) {
        StoredFontEntry entry;
        // An empty first text is the end mark. An empty second one is valid, since Save writes it
        // for a font without a known internal name. A pair cut off by the end is dropped.
        if (!ReadText(bytes, pos, entry.first) || entry.first.empty()) break;
        if (!ReadText(bytes, pos, entry.second)) break;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// --- CFontSubstitute ---------------------------------------------------------------------------

std::unique_ptr<CFontSubstitute> CFontSubstitute::Create(IDataMgr* dataMgr, HANDLE printer)
{
    std::string kind;
    // Without a data manager or a readable option the kind is empty, which selects
    // CFontSubstituteUni.
    if (!dataMgr || dataMgr->GetOptionString("PluginType", kind) != S_OK) kind.clear();
    std::unique_ptr<CFontSubstitute> object;
    if (kind == "PScript")
        object.reset(new (std::nothrow) CFontSubstitutePS(dataMgr, printer));
    else
        object.reset(new (std::nothrow) CFontSubstituteUni(dataMgr, printer));
    // Must follow construction: a virtual call from the base constructor would not reach the
    // derived version. The result is null when the allocation fails, and the object does not own
    // the data manager or the printer handle.
    if (object) object->EnumerateFonts();
    return object;
}

CFontSubstitute::CFontSubstitute(IDataMgr* dataMgr, HANDLE printer)
    : m_dataMgr(dataMgr), m_printer(printer), m_screen(GetDC(GetDesktopWindow()))
{
}

CFontSubstitute::~CFontSubstitute()
{
    // GetDC is paired with ReleaseDC on the same window; DeleteDC is for contexts that were
    // created.
    if (m_screen) ReleaseDC(GetDesktopWindow(), m_screen);
}

std::u16string CFontSubstitute::GetNoSubstitutionText() const
{
    std::u16string text;
    if (!m_dataMgr || !m_dataMgr->GetFeatureDisplayNameW(kNoSubstitutionFeature, text)) text.clear();
    return text;
}

void CFontSubstitute::SortUnique(std::vector<std::u16string>& list)
{
    // std::unique drops only equal neighbours, so the sort must come first: B, A, B becomes A, B.
    // ResetToDefaults also needs this order for its binary search.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

HRESULT CFontSubstitute::GetDeviceFontList(std::vector<std::u16string>&)
{
    return S_OK;
}

HRESULT CFontSubstitute::GetTrueTypeFontList(std::vector<std::u16string>& list)
{
    // Adds to the caller's list without clearing it, unlike the derived device font lists, and
    // having no TrueType fonts counts as failure.
    if (m_trueTypeFonts.empty()) return E_FAIL;
    list.insert(list.end(), m_trueTypeFonts.begin(), m_trueTypeFonts.end());
    return S_OK;
}

HRESULT CFontSubstitute::GetSubstitute(const std::u16string&, std::u16string&)
{
    return S_OK;
}

HRESULT CFontSubstitute::SetSubstitute(const std::u16string&, const std::u16string&)
{
    return S_OK;
}

bool CFontSubstitute::Save()
{
    return false;
}
void CFontSubstitute::Load() {}
void CFontSubstitute::ResetToDefaults() {}
void CFontSubstitute::GetTable(FontSubstitutionTable&) {}
void CFontSubstitute::SetTable(FontSubstitutionTable) {}

void CFontSubstitute::AddTrueTypeFontName(const std::u16string& name)
{
    m_trueTypeFonts.push_back(name);
}

void CFontSubstitute::EnumerateFonts()
{
    SortUnique(m_trueTypeFonts);
}

// --- CFontSubstitutePS -------------------------------------------------------------------------

CFontSubstitutePS::CFontSubstitutePS(IDataMgr* dataMgr, HANDLE printer) : CFontSubstitute(dataMgr, printer)
{
    CPrinterInfo info(printer, 4);
    const PRINTER_INFO_4W* printerInfo = info.Update() ? info.GetInfo4() : nullptr;
    if (printerInfo && printerInfo->pPrinterName) {
        // An information context is enough to list fonts, without a device context for printing.
        // If it cannot be made, the enumeration finds no device fonts.
        m_printerIc = CreateICW(nullptr, printerInfo->pPrinterName, nullptr, nullptr);
        if (m_printerIc) SetGraphicsMode(m_printerIc, GM_ADVANCED);
    }
}

CFontSubstitutePS::~CFontSubstitutePS()
{
    if (m_printerIc) DeleteDC(m_printerIc);
}

HRESULT CFontSubstitutePS::GetDeviceFontList(std::vector<std::u16string>& list)
{
    list.clear();
    list.push_back(GetNoSubstitutionText());
    list.insert(list.end(), m_deviceFonts.begin(), m_deviceFonts.end());
    return S_OK;
}

HRESULT CFontSubstitutePS::GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont)
{
    LPCWSTR name = nullptr;
    const HRESULT result = m_dataMgr ? m_dataMgr->GetFontSubstitution(trueTypeFont.c_str(), &name) : E_FAIL;
    if (FAILED(result)) return result;
    // A success without a name leaves deviceFont as the caller passed it.
    if (name) deviceFont = name;
    return S_OK;
}

HRESULT CFontSubstitutePS::SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont)
{
    if (!m_dataMgr) return E_FAIL;
    const bool none = deviceFont.empty() || deviceFont == GetNoSubstitutionText();
    return m_dataMgr->SetFontSubstitution(trueTypeFont.c_str(), none ? nullptr : deviceFont.c_str());
}

bool CFontSubstitutePS::Save()
{
    if (!m_dataMgr) return false;
    std::vector<std::string> features;
    if (m_dataMgr->GetFeatureNames(features) != S_OK) return false;
    for (const std::string& feature : features) {
        if (m_dataMgr->GetFeatureTypeString(feature) != kDocumentProperty) continue;
        std::list<std::string> mapped;
        if (m_dataMgr->GetFeatureAttributeString(feature, "*PPDKeywordMap:", mapped) != S_OK ||
            mapped.empty())
            continue;
        std::string option;
        // The return ends the loop at the first document-property feature with a keyword map,
        // whose current option is written back to itself. Without such a feature Save gives false.
        return m_dataMgr->GetOptionString(feature, option) == S_OK &&
               SUCCEEDED(m_dataMgr->SetOptionString(feature, option));
    }
    return false;
}

void CFontSubstitutePS::SetTable(FontSubstitutionTable) {}

void CFontSubstitutePS::AddDeviceFontName(const std::u16string& name)
{
    m_deviceFonts.push_back(name);
}

void CFontSubstitutePS::EnumerateFonts()
{
    std::vector<std::u16string> trueType;
    CEnumContext screen;
    screen.names = &trueType;
    // A null family name makes GDI report one font for each family, so this list holds family
    // names and not the names of single faces.
    if (m_screen)
        EnumFontFamiliesW(m_screen, nullptr, &CollectTrueTypeFamilyName, reinterpret_cast<LPARAM>(&screen));
    for (const std::u16string& name : trueType) AddTrueTypeFontName(name);
    SortUnique(m_trueTypeFonts);

    std::vector<std::u16string> device;
    CEnumContext printer;
    printer.names = &device;
    if (m_printerIc)
        EnumFontFamiliesW(m_printerIc, nullptr, &CollectDeviceFont, reinterpret_cast<LPARAM>(&printer));
    for (const std::u16string& name : device) AddDeviceFontName(name);
    SortUnique(m_deviceFonts);
}

// --- CFontSubstituteUni ------------------------------------------------------------------------

CFontSubstituteUni::CFontSubstituteUni(IDataMgr* dataMgr, HANDLE printer) : CFontSubstitute(dataMgr, printer)
{
}

CFontSubstituteUni::~CFontSubstituteUni() = default;

HRESULT CFontSubstituteUni::GetDeviceFontList(std::vector<std::u16string>& list)
{
    list.clear();
    list.push_back(GetNoSubstitutionText());
    std::vector<std::string> fonts;
    if (!m_dataMgr || m_dataMgr->GetDeviceFontNames(fonts) != S_OK) return E_FAIL;
    for (const std::string& font : fonts) {
        std::u16string name;
        if (!DisplayNameOf(m_dataMgr, font, name)) return E_FAIL;
        list.push_back(std::move(name));
    }
    return S_OK;
}

HRESULT CFontSubstituteUni::GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont)
{
    if (const auto it = m_table.find(trueTypeFont); it != m_table.end()) {
        deviceFont = it->second;
        return S_OK;
    }
    // No entry means no substitution, given back as its text. The results 1 and 0 both count as
    // success, so only a comparison by value can tell them apart.
    deviceFont = GetNoSubstitutionText();
    return deviceFont.empty() ? 0 : 1;
}

HRESULT CFontSubstituteUni::SetSubstitute(const std::u16string& trueTypeFont,
                                          const std::u16string& deviceFont)
{
    // The no-substitution text is not stored here; it removes the entry instead, which matches how
    // GetSubstitute reads a missing one.
    if (deviceFont != GetNoSubstitutionText())
        m_table[trueTypeFont] = deviceFont;
    else
        m_table.erase(trueTypeFont);
    return S_OK;
}

HRESULT CFontSubstituteUni::BuildDeviceFontNameMap(std::map<std::u16string, std::u16string>& map,
                                                   EDirection direction)
{
    std::vector<std::string> fonts;
    if (!m_dataMgr || m_dataMgr->GetDeviceFontNames(fonts) != S_OK) return E_FAIL;
    for (const std::string& font : fonts) {
        std::u16string display, internal;
        if (!DisplayNameOf(m_dataMgr, font, display)) return E_FAIL;
        // A font without an internal name is skipped, while one without a display name ends the
        // call with the map partly filled. When two fonts share a key, the later one wins.
        if (!InternalNameOf(m_dataMgr, font, internal)) continue;
        if (direction == EDirection::DisplayToInternal)
            map[display] = internal;
        else
            map[internal] = display;
    }
    return S_OK;
}

bool CFontSubstituteUni::Save()
{
    std::map<std::u16string, std::u16string> internalNames;
    (void)BuildDeviceFontNameMap(internalNames, EDirection::DisplayToInternal);
    std::vector<StoredFontEntry> entries;
    for (const auto& [trueType, display] : m_table) {
        const auto it = internalNames.find(display);
        // The table holds display names and the stored form internal ones; a name that is not in
        // the map is stored as empty text, and the entry is kept.
        entries.emplace_back(trueType, it == internalNames.end() ? std::u16string() : it->second);
    }
    std::vector<BYTE> bytes = BuildFontSubTable(entries);
    // Taken before the move, after which the content of `bytes` can no longer be relied on.
    const DWORD size = static_cast<DWORD>(bytes.size());
    const bool table = SetPrinterDataBinary(m_printer, u"", kTableValue, std::move(bytes));
    // The size is written even when the table was not; both must succeed for true.
    return SetPrinterDataDword(m_printer, u"", kTableSizeValue, size) && table;
}

void CFontSubstituteUni::Load()
{
    std::vector<BYTE> bytes;
    if (!GetPrinterDataBinary(m_printer, u"", kTableValue, bytes) || bytes.empty()) return;
    std::map<std::u16string, std::u16string> displayNames;
    (void)BuildDeviceFontNameMap(displayNames, EDirection::InternalToDisplay);
    for (StoredFontEntry& entry : ParseFontSubTable(bytes)) {
        const auto it = displayNames.find(entry.second);
        // try_emplace keeps an entry that is already there, so loading adds to the table without
        // replacing, and of two stored entries with one name the first counts.
        m_table.try_emplace(std::move(entry.first), it == displayNames.end() ? std::u16string() : it->second);
    }
}

void CFontSubstituteUni::ResetToDefaults()
{
    std::vector<std::u16string> installed;
    (void)GetTrueTypeFontList(installed);
    std::vector<std::string> fonts;
    // Emptying the list also keeps the loop from using a null data manager.
    if (!m_dataMgr || m_dataMgr->GetDeviceFontNames(fonts) != S_OK) fonts.clear();
    m_table.clear();
    for (const std::string& font : fonts) {
        std::list<std::u16string> substituted;
        if (m_dataMgr->GetDeviceFontSubstitute(font, substituted) != S_OK) substituted.clear();
        std::u16string display;
        if (!DisplayNameOf(m_dataMgr, font, display)) continue;
        // Only fonts found on the screen are taken, compared by exact name; if two device fonts
        // claim the same one, the later wins.
        for (const std::u16string& trueType : substituted)
            if (std::binary_search(installed.begin(), installed.end(), trueType)) m_table[trueType] = display;
    }
    if (!m_table.empty()) Save();
}

void CFontSubstituteUni::GetTable(FontSubstitutionTable& table)
{
    table = m_table;
}

void CFontSubstituteUni::SetTable(FontSubstitutionTable table)
{
    m_table = std::move(table);
}

void CFontSubstituteUni::EnumerateFonts()
{
    if (m_screen) {
        CEnumContext context;
        context.dc = m_screen;
        EnumFontFamiliesW(m_screen, nullptr, &CollectTrueTypeFamily, reinterpret_cast<LPARAM>(&context));
        std::vector<std::u16string> faces;
        // Set only now, since the first pass uses `families` alone. The second pass names each
        // family, which makes GDI report its styles, so Arial can give Arial and Arial Bold.
        context.names = &faces;
        for (const std::u16string& family : context.families)
            EnumFontFamiliesW(m_screen, family.c_str(), &CollectTrueTypeFace,
                              reinterpret_cast<LPARAM>(&context));
        for (const std::u16string& face : faces) AddTrueTypeFontName(face);
    }
    SortUnique(m_trueTypeFonts);
}

} // namespace Zqpf
