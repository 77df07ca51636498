/*
 * Turns the watermark options of a printer description into a list of names, and copies a chosen
 * one into the current "wm" settings. The constructor maps names to option keywords, and
 * GetInstance keeps one object for each distinct list in a vector guarded by a lock. Load looks up
 * the keyword, reads the attributes through the caller's facade, falling back to the "wm"
 * features' defaults, and writes them back through that same facade. The names and keywords do not
 * change after construction, so the lookups take no lock.
 */
#include "framework/ddm/watermarks/CWaterMarkPreDef.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/reset.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zqpf {

namespace {

constexpr const char* kListFeature = "WaterMarkDefaultList";

// The attribute keywords and the "wm" feature that gives each one's default.
struct CValueKey
{
    const char* key;
    const char* feature;
};
// The font keywords have no row here, so a missing one reads as empty text and ends up as 0, false
// or an empty face name.
constexpr CValueKey kDefaults[] = {
    {"*Name:", "wmName"},         {"*Type:", "wmType"},
    {"*Text:", "wmText"},         {"*Bitmap:", "wmBitmap"},
    {"*TimeFormat:", "wmTimeFormat"}, {"*Color:", "wmColor"},
    {"*Angle:", "wmAngle"},       {"*Density:", "wmDensity"},
    {"*Scale:", "wmScale"},       {"*Position:", "wmPosition"},
    {"*Horizontal:", "wmHorizontal"}, {"*Vertical:", "wmVertical"},
    {"*IsRepeatOnWholePage:", "wmRepeatOnWholePage"}, {"*Border:", "wmBorder"},
};

// Built on the first call and then shared. The keys are views of string literals, which live as
// long as the program, so the table owns no text.
const std::unordered_map<std::string_view, INT>& Constants()
{
    static const std::unordered_map<std::string_view, INT> table{
        {"FW_DONTCARE", 0}, {"FW_THIN", 100}, {"FW_EXTRALIGHT", 200}, {"FW_ULTRALIGHT", 200},
        {"FW_LIGHT", 300}, {"FW_NORMAL", 400}, {"FW_REGULAR", 400}, {"FW_MEDIUM", 500},
        {"FW_SEMIBOLD", 600}, {"FW_DEMIBOLD", 600}, {"FW_BOLD", 700}, {"FW_EXTRABOLD", 800},
        {"FW_ULTRABOLD", 800}, {"FW_HEAVY", 900}, {"FW_BLACK", 900},
        {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2}, {"MAC_CHARSET", 77},
        {"SHIFTJIS_CHARSET", 128}, {"HANGUL_CHARSET", 129}, {"JOHAB_CHARSET", 130},
        {"GB2312_CHARSET", 134}, {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},
        {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163}, {"HEBREW_CHARSET", 177},
        {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186}, {"RUSSIAN_CHARSET", 204},
        {"THAI_CHARSET", 222}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
        {"OUT_DEFAULT_PRECIS", 0}, {"OUT_STRING_PRECIS", 1}, {"OUT_CHARACTER_PRECIS", 2},
        {"OUT_STROKE_PRECIS", 3}, {"OUT_TT_PRECIS", 4}, {"OUT_DEVICE_PRECIS", 5},
        {"OUT_RASTER_PRECIS", 6}, {"OUT_TT_ONLY_PRECIS", 7}, {"OUT_OUTLINE_PRECIS", 8},
        {"OUT_PS_ONLY_PRECIS", 10},
        {"CLIP_DEFAULT_PRECIS", 0}, {"CLIP_CHARACTER_PRECIS", 1}, {"CLIP_STROKE_PRECIS", 2},
        {"CLIP_MASK", 0xF}, {"CLIP_LH_ANGLES", 16}, {"CLIP_TT_ALWAYS", 32}, {"CLIP_DFA_DISABLE", 64},
        {"CLIP_DFA_OVERRIDE", 64}, {"CLIP_EMBEDDED", 128},
        {"DEFAULT_QUALITY", 0}, {"DRAFT_QUALITY", 1}, {"PROOF_QUALITY", 2}, {"NONANTIALIASED_QUALITY", 3},
        {"ANTIALIASED_QUALITY", 4}, {"CLEARTYPE_QUALITY", 5},
        {"DEFAULT_PITCH", 0}, {"FIXED_PITCH", 1}, {"VARIABLE_PITCH", 2},
        {"FF_DONTCARE", 0}, {"FF_ROMAN", 16}, {"FF_SWISS", 32}, {"FF_MODERN", 48}, {"FF_SCRIPT", 64},
        {"FF_DECORATIVE", 80},
    };
    return table;
}

// The leading signed decimal number of `text`; 0 without digits.
INT LeadingNumber(const std::string& text)
{
    // Base 10, stopping at the first character that is no digit: "12pt" gives 12, "-45" gives -45,
    // and "0x10" gives 0.
    return static_cast<INT>(std::strtol(text.c_str(), nullptr, 10));
}

// A function's static is made on first use, so the lock does not depend on the order in which
// file-level objects are initialised.
std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

// The lists made so far, one for each distinct list of marks.
std::vector<std::unique_ptr<CWaterMarkPreDef>>& Instances()
{
    // Destroyed when the module that holds it goes.
    static std::vector<std::unique_ptr<CWaterMarkPreDef>> instances;
    // Callers hold InstanceLock() for as long as they use this reference.
    return instances;
}

// The comma expression registers the hook while the file's statics are initialised; the value true
// merely gives the constant something to hold. Running the hook destroys the objects, so pointers
// obtained from GetInstance before it must not be used afterwards.
const bool kRegistered = (PlvAddResetHook([] {
                              const std::lock_guard<std::mutex> hold(InstanceLock());
                              Instances().clear();
                          }),
                          true);

} // namespace

// The returned pointer stays owned by the vector; callers must not delete it.
CWaterMarkPreDef* CWaterMarkPreDef::GetInstance(IDataMgr* dataMgr)
{
    // The marks are read from the caller's description outside the lock; a list equal to one
    // made before (the same printer, or another printer of the same model) is that one, so each
    // distinct list is made once and the caller's facade is not kept.
    auto candidate = std::make_unique<CWaterMarkPreDef>(dataMgr);
    const std::lock_guard<std::mutex> hold(InstanceLock());
    std::vector<std::unique_ptr<CWaterMarkPreDef>>& instances = Instances();
    // Names are compared in order, and the option keywords too: two models may use the same names
    // for differently keyed options, and Load needs the right keyword to find the attributes. On a
    // match the candidate is discarded.
    for (const std::unique_ptr<CWaterMarkPreDef>& instance : instances)
        if (instance->m_names == candidate->m_names && instance->m_options == candidate->m_options)
            return instance.get();
    // Growth of the vector moves the owning pointers, not the objects, so pointers handed out
    // earlier stay valid.
    instances.push_back(std::move(candidate));
    return instances.back().get();
}

CWaterMarkPreDef::CWaterMarkPreDef(IDataMgr* dataMgr)
{
    std::vector<std::string> options;
    // Without a facade or a readable feature the list stays empty; such objects compare equal and
    // share one instance.
    if (!dataMgr || dataMgr->GetOptionNames(kListFeature, options, 0) != S_OK) return;
    for (const std::string& option : options) {
        std::list<std::string> names;
        // Asked directly rather than through GetAttributeString, whose fallback would give a
        // nameless option the default of "wmName".
        if (dataMgr->GetOptionAttributeString(kListFeature, option, "*Name:", names) != S_OK || names.empty())
            continue;
        const std::u16string name = Utf8ToWString(names.front());
        // This check keeps both members in step, one entry per name in each, which GetCount relies
        // on. If options A and B are both named "Draft", the name leads to A.
        if (name.empty() || m_options.count(name)) continue;
        m_names.push_back(name);
        m_options.emplace(name, option);
    }
}

CWaterMarkPreDef::~CWaterMarkPreDef() = default;

// An exact comparison, so letter case matters.
bool CWaterMarkPreDef::IsExist(const std::u16string& name) const
{
    return m_options.count(name) != 0;
}

UINT CWaterMarkPreDef::GetCount() const
{
    return static_cast<UINT>(m_names.size());
}

UINT CWaterMarkPreDef::GetMaxCount() const
{
    return GetCount();
}

const std::vector<std::u16string>& CWaterMarkPreDef::GetNameList() const
{
    return m_names;
}

// Tries the option first, then the default of the matching "wm" feature, then gives up with empty
// text. What counts is whether a value was returned, not whether it has characters: an option that
// gives an empty text keeps it and hides the default. The facade is used unchecked, so it must not
// be null.
std::string CWaterMarkPreDef::GetAttributeString(IDataMgr* dataMgr, const std::string& option,
                                                 const std::string& key)
{
    std::list<std::string> values;
    if (dataMgr->GetOptionAttributeString(kListFeature, option, key, values) == S_OK && !values.empty())
        return values.front();
    for (const CValueKey& row : kDefaults) {
        if (key != row.key) continue;
        // Anything left in the list by the first query must not be taken for the feature's
        // default.
        values.clear();
        if (dataMgr->GetFeatureAttributeString(row.feature, "DefaultOption", values) == S_OK && !values.empty())
            return values.front();
        break;
    }
    return {};
}

bool CWaterMarkPreDef::GetAttributeBool(IDataMgr* dataMgr, const std::string& option, const std::string& key)
{
    // Exactly "True" counts; "true", "1" and a missing value are all false.
    return GetAttributeString(dataMgr, option, key) == "True";
}

std::u16string CWaterMarkPreDef::GetAttributeWString(IDataMgr* dataMgr, const std::string& option,
                                                     const std::string& key)
{
    return Utf8ToWString(GetAttributeString(dataMgr, option, key));
}

// Constant names are not looked up here, so a name such as "FW_BOLD" would read as 0; the font
// fields that allow names go through ParseConstant.
INT CWaterMarkPreDef::GetAttributeInt(IDataMgr* dataMgr, const std::string& option, const std::string& key)
{
    return LeadingNumber(GetAttributeString(dataMgr, option, key));
}

// The whole text must match a name: "FW_BOLD" gives 700 and so does "700", but "FW_BOLD " with a
// trailing space is not found and reads as 0.
INT CWaterMarkPreDef::ParseConstant(const std::string& text)
{
    const auto& table = Constants();
    const auto found = table.find(text);
    return found != table.end() ? found->second : LeadingNumber(text);
}

// "VARIABLE_PITCH|FF_SWISS" is cut at the bar into 2 and 32, giving 34.
INT CWaterMarkPreDef::ParseFlags(const std::string& text)
{
    INT flags = 0;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further bar, find answers npos, which min turns into the end of the text;
        // start then becomes size + 1 and the loop ends after the last piece.
        const size_t bar = std::min(text.find('|', start), text.size());
        if (bar > start) flags |= ParseConstant(text.substr(start, bar - start));
        start = bar + 1;
    }
    return flags;
}

void CWaterMarkPreDef::GetLogFont(IDataMgr* dataMgr, const std::string& option, LOGFONTW* font)
{
    *font = LOGFONTW{};
    const auto text = [&](const char* key) { return GetAttributeString(dataMgr, option, key); };
    font->lfHeight = LeadingNumber(text("*FontHeight:"));
    font->lfWidth = LeadingNumber(text("*FontWidth:"));
    font->lfEscapement = LeadingNumber(text("*FontEscapement:"));
    font->lfOrientation = LeadingNumber(text("*FontOrientation:"));
    font->lfWeight = ParseConstant(text("*FontWeight:"));
    font->lfItalic = text("*FontItalic:") == "True";
    font->lfUnderline = text("*FontUnderline:") == "True";
    font->lfStrikeOut = text("*FontStrikeOut:") == "True";
    // The cast keeps the low eight bits; the character sets in the table go up to 255 and fit.
    font->lfCharSet = static_cast<BYTE>(ParseConstant(text("*FontCharSet:")));
    font->lfOutPrecision = static_cast<BYTE>(ParseConstant(text("*FontOutPrecision:")));
    font->lfClipPrecision = static_cast<BYTE>(ParseFlags(text("*FontClipPrecision:")));
    font->lfQuality = static_cast<BYTE>(ParseConstant(text("*FontQuality:")));
    font->lfPitchAndFamily = static_cast<BYTE>(ParseFlags(text("*FontPitchAndFamily:")));
    const std::u16string face = Utf8ToWString(text("*FontFaceName:"));
    // At most LF_FACESIZE - 1 characters are copied, and the zeroing at the top supplies the
    // terminator: a longer name still leaves the last element 0.
    std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), font->lfFaceName);
}

HRESULT CWaterMarkPreDef::Load(IDataMgr* dataMgr, const std::u16string& name)
{
    const auto found = m_options.find(name);
    // An unknown name or a null facade returns before anything is set, so the current watermark
    // stays as it was.
    if (!dataMgr || found == m_options.end()) return E_FAIL;
    const std::string& option = found->second;
    LOGFONTW font{};
    // The font is gathered in a local structure because "wmLogfont" is stored as one block of
    // bytes, not as a text or number like the other settings.
    GetLogFont(dataMgr, option, &font);
    const auto text = [&](const char* key) { return GetAttributeString(dataMgr, option, key); };
    (void)dataMgr->SetOptionW("wmName", name);
    (void)dataMgr->SetOptionString("wmType", text("*Type:"));
    (void)dataMgr->SetOptionW("wmText", GetAttributeWString(dataMgr, option, "*Text:"));
    (void)dataMgr->SetOptionW("wmBitmap", GetAttributeWString(dataMgr, option, "*Bitmap:"));
    (void)dataMgr->SetOptionString("wmTimeFormat", text("*TimeFormat:"));
    (void)dataMgr->SetFeatureData("wmLogfont", &font, sizeof(font));
    (void)dataMgr->SetOptionInt("wmColor", GetAttributeInt(dataMgr, option, "*Color:"));
    (void)dataMgr->SetOptionInt("wmAngle", GetAttributeInt(dataMgr, option, "*Angle:"));
    (void)dataMgr->SetOptionInt("wmDensity", GetAttributeInt(dataMgr, option, "*Density:"));
    (void)dataMgr->SetOptionInt("wmScale", GetAttributeInt(dataMgr, option, "*Scale:"));
    (void)dataMgr->SetOptionString("wmPosition", text("*Position:"));
    (void)dataMgr->SetOptionInt("wmHorizontal", GetAttributeInt(dataMgr, option, "*Horizontal:"));
    (void)dataMgr->SetOptionInt("wmVertical", GetAttributeInt(dataMgr, option, "*Vertical:"));
    (void)dataMgr->SetOptionString("wmRepeatOnWholePage", text("*IsRepeatOnWholePage:"));
    (void)dataMgr->SetOptionString("wmBorder", text("*Border:"));
    return S_OK;
}

} // namespace Zqpf
