/*
 * Supplies the value lines of the favourites tree and the two factory functions that choose a
 * class for each layout entry. MakeFavoriteValueNode picks nodes by feature, layout or dialog
 * name, and MakeFavoriteInputNode falls back on the feature's input type. A node finds its feature
 * from its layout name, reads the value from the favourites cache and joins label and value in
 * GetNodeName, marking itself when the favourite differs from the default. Some nodes also read
 * the model, so they must be built while it holds the favourite's values. Colour, font and
 * special-pages headings create their own rows through CFavNodeCreator.
 */
#include "ui/favorites/tree/favorite_nodes.h"

#include "ui/controls/display/setting_rules.h"
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/dialogs/finishing/trimmer.h"
#include "ui/favorites/CFavoriteDataCache.h"

#include "framework/ddm/unit_value.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/paper_checks.h"

#include "platform/errors.h"
#include "platform/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>

namespace Zqpf {

namespace {

// Strings of the plug-in's libraries.
constexpr UINT kFontFaceLabel = 20629;
constexpr UINT kFontSizeLabel = 20630;
constexpr UINT kFontStyleLabel = 20631;
constexpr UINT kFontRegular = 20632;
constexpr UINT kFontItalic = 20633;
constexpr UINT kFontBold = 20634;
constexpr UINT kFontBoldItalic = 20635;
// Shown in place of an empty header or footer font; a stored value equal to this string also
// counts as not set.
constexpr UINT kEmptyHeaderFooterFont = 20540;
constexpr UINT kOrderLeftFirst = 13423;
constexpr UINT kOrderRightFirst = 13424;

bool In(const std::string& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* each) { return name == each; });
}

// A missing model or string gives an empty text, so callers can join the result without checking
// it.
std::u16string PlugInString(IDataMgr* data, UINT id)
{
    std::u16string text;
    if (!data || !data->GetPlugInString(id, text)) text.clear();
    return text;
}

// How a number of a feature is shown.
enum class ENumberKind
{
    // Also the answer for every feature the tables below do not name.
    Plain,
    LengthA, // tenths of a millimetre
    LengthB, // tenths of a millimetre, whole millimetres shown
    LengthC, // hundredths of a millimetre
    Scale,   // hundredths
};

// The kind fixes both the unit the stored integer is in and the number of fraction digits shown. A
// feature missing here is printed as the bare integer, so a new length feature has to be added to
// the right group.
ENumberKind NumberKindOf(const std::string& feature)
{
    // Built once, on the first call, and shared by all later ones.
    static const std::set<std::string> groupA = [] {
        std::set<std::string> names{"LeftRightShift", "UpDownShift", "Margins_Left", "Margins_Right", "Margins_Top",
                                    "Margins_Bottom", "TrimWidth", "TabMarginShiftValue", "FinishingSizeLength",
                                    "FinishingSizeWidth", "FinishingSizeShift_HeadTail", "FinishingSizeShift_Fore",
                                    "ImagePositionShift_Height", "ImagePositionShift_Width",
                                    "CoverPositionShift_Vertical", "CoverPositionShift_Horizontal",
                                    "TrimPositionShift_HeadTail", "TrimAngleShift_Head", "TrimAngleShift_Tail",
                                    "TrimAngleShift_Fore"};
        // Adds 24 names, from "MarginsEntry1_Left" to "MarginsEntry6_Bottom": four sides for each
        // of the six sets.
        for (int set = 1; set <= 6; ++set)
            for (const char* side : {"Left", "Right", "Top", "Bottom"})
                names.insert("MarginsEntry" + std::to_string(set) + "_" + side);
        return names;
    }();
    if (groupA.count(feature)) return ENumberKind::LengthA;
    if (In(feature, {"MarginShiftSide1", "MarginShiftSide2", "wmHorizontal", "wmVertical", "CenterMarginWidth",
                     "CreepMarginSize"}))
        return ENumberKind::LengthB;
    if (In(feature, {"NormalPaperCreepSize", "ThickPaperCreepSize", "CreepSize"})) return ENumberKind::LengthC;
    if (In(feature, {"ScaleHorizontal", "ScaleVertical"})) return ENumberKind::Scale;
    return ENumberKind::Plain;
}

// A length record of `magnitude` thousandths of a millimetre; false when it or its inches do
// not fit the record's 32 bits.
bool LengthRecord(INT64 magnitude, CUnitValue& value)
{
    // An inch is 25400 thousandths of a millimetre, so the result is in hundred-thousandths of an
    // inch, rounded down: 12500 (12.5 mm) gives 49212, that is 0.49212 inch. The 64-bit product
    // has room for every 32-bit setting that NumberText scales.
    const INT64 inches = magnitude * 1000000 / 254000;
    constexpr INT64 most = std::numeric_limits<UINT32>::max();
    // Both values are checked before they are narrowed. The inches are almost four times the
    // magnitude, so they reach the limit first. The record is left untouched on failure.
    if (magnitude > most || inches > most) return false;
    value.separator = '.';
    value.millimetres = static_cast<UINT32>(magnitude);
    value.inches = static_cast<UINT32>(inches);
    value.round = true;
    return true;
}

// The favourite's font: zeroed unless the text is exactly the 92 bytes of a logical font.
LOGFONTW DecodeFont(const std::string& hex)
{
    LOGFONTW font{};
    // Two hexadecimal digits stand for one byte, so 92 bytes need exactly 184 characters. Any
    // other length returns the zeroed font before the decoder runs.
    if (hex.size() != 2 * sizeof(LOGFONTW)) return font;
    BYTE bytes[sizeof(LOGFONTW)] = {};
    DWORD size = sizeof(bytes);
    // The bytes are decoded into a separate buffer and copied only on success, so a failed decode
    // cannot leave a half-filled font.
    if (HexToBytes(hex, bytes, &size) == S_OK) std::memcpy(&font, bytes, sizeof(font));
    return font;
}

// The face name, read within its 32 units whether or not it ends with a zero.
std::u16string FaceOf(const LOGFONTW& font)
{
    const WCHAR* face = font.lfFaceName;
    return std::u16string(face, std::find(face, face + LF_FACESIZE, WCHAR{0}));
}

} // namespace

// --- the creator's tables ------------------------------------------------------------------------

std::unique_ptr<CNodeItem_Favorite> MakeFavoriteValueNode(CSystemUIInfo* owner, IDataMgr* data,
                                                          CFavoriteDataCache* cache, HWND dialog,
                                                          const FavNodeEntry& entry, HWND tree, const void* extra)
{
    // The tests run from top to bottom and the first match wins. A name matched here never gets as
    // far as the choice by input type: "FinishingSizeLength", for one, gets its own class instead
    // of the plain number node. Returning null hands the entry back to the generic factory.
    const std::string& f = entry.featureName;
    const std::string& l = entry.layoutName;
    const std::string& d = entry.dialogName;
    const INT component = extra ? *static_cast<const INT*>(extra) : 0;
    // Serves the classes whose constructors take the six common arguments. The type cannot be
    // deduced from a call, hence the explicit template form; the classes with a seventh argument
    // are constructed directly.
    auto make = [&]<typename T>(const std::string& name) -> std::unique_ptr<CNodeItem_Favorite> {
        return std::make_unique<T>(owner, data, dialog, name, tree, cache);
    };
    if (f == "wmColor")
        return std::make_unique<CNodeItem_Favorite_Color>(owner, data, dialog, l, tree, cache, component);
    if (f == "wmLogfont")
        return std::make_unique<CNodeItem_Favorite_Font>(owner, data, dialog, l, tree, cache, component);
    if (f == "DelayedPrintTime") return make.template operator()<CNodeItem_Favorite_DelayedPrintTime>(l);
    if (f == "SeparatorLocations") return make.template operator()<CNodeItem_Favorite_SeparatorLocations>(l);
    // The paper sizes named here and below become option lines whatever their "*InputType:" says.
    if (f == "OutputPaperSize") return make.template operator()<CNodeItem_Favorite_PickOne>(l);
    // The node is named after the dialog and not the layout entry. BuildChildren depends on that:
    // it passes the node's own name back as the target, so that each row is matched here again.
    if (d == "TAB_T010_SpecialPages" || d == "DLG_D045_SpecialPages")
        return std::make_unique<CNodeItem_Favorite_SpecialPages>(owner, data, dialog, d, tree, cache,
                                                                 static_cast<const CSPElement*>(extra));
    if (f == "MixPageSize") return make.template operator()<CNodeItem_Favorite_MixPageSize>(l);
    // "MarginsEntry" has 12 characters, so index 12 is the set's digit. The length test comes
    // first: it leaves room for exactly one character between prefix and suffix, and it makes the
    // index valid.
    if (f.size() == std::string("MarginsEntry1_PaperSize").size() && f.starts_with("MarginsEntry") &&
        f[12] >= '1' && f[12] <= '6' && f.ends_with("_PaperSize"))
        return make.template operator()<CNodeItem_Favorite_MarginsEntry>(l);
    if (l == "ND_D071_Margins_PaperSize") return make.template operator()<CNodeItem_Favorite_MarginsEntryOtherSize>(l);
    if (f == "ProfileInputImage" || f == "ProfileMonitor") return make.template operator()<CNodeItem_Favorite_ProfileName>(l);
    if (f == "ImageOrder") return make.template operator()<CNodeItem_Favorite_ImageOrder>(l);
    if (f == "HFFont") return make.template operator()<CNodeItem_Favorite_HFFont>(l);
    if (In(f, {"BodyPaperSize", "FinishingSize", "CoverPaperSize"}))
        return make.template operator()<CNodeItem_Favorite_PickOne>(l);
    // Covers twelve features, from "LowDensity_Black" to "HighDensity_Yellow".
    for (const char* level : {"Low", "Middle", "High"})
        for (const char* colour : {"Black", "Cyan", "Magenta", "Yellow"})
            if (f == std::string(level) + "Density_" + colour)
                return make.template operator()<CNodeItem_Favorite_Density>(l);
    if (f == "FinishingSizeLength" || f == "FinishingSizeWidth")
        return make.template operator()<CNodeItem_Favorite_Number_FinishingSizeLengthAndWidth>(l);
    // Matched by layout name because only these menu entries replace certain values. The same
    // feature on another layout entry gets an ordinary node.
    if (l == "ND_D010_StapleInMenu" || l == "ND_D010_SECOND_StapleInMenu")
        return make.template operator()<CNodeItem_Favorite_StapleInMenu_AtMixedSizeSettings>(l);
    if (l == "ND_D010_PunchHoleInMenu" || l == "ND_D010_SECOND_PunchHoleInMenu")
        return make.template operator()<CNodeItem_Favorite_PunchHoleInMenu_AtMixedSizeSettings>(l);
    if (In(l, {"RBN_D013_HolePunch", "RBN_D012_2Staple", "RBN_D011_1Staple", "RBN_D033_4Staple"}))
        return make.template operator()<CNodeItem_Favorite_PunchHolePositionAndStaplePosition>(l);
    return nullptr;
}

std::unique_ptr<CNodeItem_Favorite> MakeFavoriteInputNode(CSystemUIInfo* owner, IDataMgr* data,
                                                          CFavoriteDataCache* cache, HWND dialog,
                                                          const FavNodeEntry& entry, HWND tree)
{
    std::list<std::string> input;
    // An unreadable or empty input type is no error: together with every type other than "Integer"
    // and "PickOne" it ends in the text node, which shows the value as it is stored.
    const bool read = data && SUCCEEDED(data->GetFeatureAttributeString(entry.featureName, "*InputType:", input)) &&
                      !input.empty();
    const std::string& l = entry.layoutName;
    if (read && input.front() == "Integer")
        return std::make_unique<CNodeItem_Favorite_Number>(owner, data, dialog, l, tree, cache);
    if (read && input.front() == "PickOne")
        return std::make_unique<CNodeItem_Favorite_PickOne>(owner, data, dialog, l, tree, cache);
    return std::make_unique<CNodeItem_Favorite_Text>(owner, data, dialog, l, tree, cache);
}

// --- options, texts, numbers -----------------------------------------------------------------------

std::u16string CNodeItem_Favorite_PickOne::OptionLine(const std::string& feature, const std::u16string& shown,
                                                      bool usedDefault)
{
    std::u16string label;
    // Without a label the whole line is empty and the node is not marked, even if the favourite
    // sets the value.
    if (!GetFavoriteLabel(feature, label)) return {};
    return ValueLine(usedDefault, label, shown, true);
}

std::u16string CNodeItem_Favorite_PickOne::GetNodeName()
{
    const std::string feature = OwnFeature();
    bool usedDefault = true;
    const std::string value = FavoriteValue(feature, usedDefault);
    std::u16string shown = OptionName(feature, value);
    // For paper sizes the display name "unknown" is replaced by nothing, leaving the label and the
    // separator. Other features may show "unknown" as an ordinary option name.
    if (shown == u"unknown" && In(feature, {"PaperSize", "OutputPaperSize", "BookletOutputPaperSize",
                                            "wmPreviewPaperSize", "SPPaperSize", "SPPaperSize2nd", "BodyPaperSize",
                                            "FinishingSize", "CoverPaperSize"}))
        shown.clear();
    return OptionLine(feature, shown, usedDefault);
}

std::u16string CNodeItem_Favorite_Text::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string label, value;
    if (!GetFavoriteLabel(feature, label)) return {};
    bool usedDefault = true;
    // The favourite's text is taken as UTF-16 and kept whole; ValueLine is called without cut, so
    // line breaks in the label stay.
    if (!m_cache || !m_cache->GetSettingValue(feature, value, usedDefault)) value.clear();
    // A secret is never shown, only its length.
    if (IsEncryptedFeature(feature)) value.assign(value.size(), u'*');
    return ValueLine(usedDefault, label, value, false);
}

bool CNodeItem_Favorite_Number::NumberLabel(const std::string& feature, std::u16string& label)
{
    if (!GetFavoriteLabel(feature, label)) return false;
    // The label is put into display form here, before its placeholders and line breaks are
    // removed. GetNodeName therefore joins the line itself, since ValueLine would apply
    // DisplayForm a second time.
    label = RemoveNewLines(StripPlaceholders(DisplayForm(label)));
    return true;
}

// Turns the stored integer into text in three ways: as it is, as a number with two decimals, or as
// a length in the model's units. Lengths are first brought to thousandths of a millimetre, the
// unit LengthRecord expects.
std::u16string CNodeItem_Favorite_Number::NumberText(const std::string& feature, INT32 value)
{
    const ENumberKind kind = NumberKindOf(feature);
    if (kind == ENumberKind::Plain) return Utf8ToWString(std::to_string(value));
    if (kind == ENumberKind::Scale) {
        // The sign once, before the magnitude; always two fraction digits.
        const INT64 magnitude = value < 0 ? -static_cast<INT64>(value) : value;
        std::string fraction = std::to_string(magnitude % 100);
        // The padding keeps 5 from reading as .5: the value 12505 gives "125.05", and -5 gives
        // "-0.05".
        if (fraction.size() < 2) fraction.insert(0, 1, '0');
        return Utf8ToWString((value < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction);
    }
    // The trim width shown is what GetMaxTrimWidth returns for the stored value, not the stored
    // value itself.
    const INT64 n = feature == "TrimWidth" ? GetMaxTrimWidth(value, m_data) : value;
    // Tenths of a millimetre are multiplied by 100 and hundredths by 10: 125 in LengthA and 1250
    // in LengthC both become 12500. The magnitude is always positive, because the record is
    // unsigned and the sign is added separately.
    const INT64 magnitude = (n < 0 ? -n : n) * (kind == ENumberKind::LengthC ? 10 : 100);
    // These are the millimetre digits; FormatLengthByUnits adds one more for inches. LengthB
    // therefore shows whole millimetres but one decimal in inches.
    const int digits = kind == ENumberKind::LengthA ? 1 : kind == ENumberKind::LengthB ? 0 : 2;
    std::u16string text = n < 0 ? u"-" : u"";
    CUnitValue record;
    if (!LengthRecord(magnitude, record)) return text;
    std::u16string number;
    try {
        // This feature is always shown in millimetres, whatever "Units" holds, so it skips
        // FormatLengthByUnits.
        if (feature == "TabMarginShiftValue") {
            WCHAR out[kUnitTextSize] = {};
            FormatUnitValue(record, out, 1, kUnitMillimetres);
            number = out;
        } else {
            FormatLengthByUnits(digits, record, number);
        }
    } catch (const std::invalid_argument&) {
        // A number that cannot be formatted is left out, and the line keeps its label instead of
        // the exception ending the whole build.
        number.clear();
    }
    return text + number;
}

std::u16string CNodeItem_Favorite_Number::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string label;
    if (!NumberLabel(feature, label)) return {};
    INT32 value = 0;
    bool usedDefault = true;
    // A value that cannot be read is shown as 0.
    if (!m_cache || !m_cache->GetSettingValueInt(feature, value, usedDefault)) value = 0;
    if (!usedDefault) SetMarked(true);
    return (usedDefault ? u"" : u"*") + label + u" : " + NumberText(feature, value);
}

std::u16string CNodeItem_Favorite_Number_FinishingSizeLengthAndWidth::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string label;
    if (!NumberLabel(feature, label)) return {};
    INT shortSide = 0, longSide = 0;
    // The edges come from the paper selected in the model, not from the cache. If the model cannot
    // give them, the stored number is shown as for any other integer feature.
    if (!m_data || !GetPaperDimension(m_data->GetDeviceModelMgr(), "FinishingSize", shortSide, longSide))
        return CNodeItem_Favorite_Number::GetNodeName();
    const INT64 edge = feature == "FinishingSizeLength" ? longSide : feature == "FinishingSizeWidth" ? shortSide : 0;
    std::u16string number;
    CUnitValue record;
    // The edges are in tenths of a millimetre: a long side of 2970 becomes 297000 thousandths,
    // which is 297 mm.
    if (LengthRecord((edge < 0 ? -edge : edge) * 100, record)) {
        try {
            FormatLengthByUnits(1, record, number);
        } catch (const std::invalid_argument&) {
            number.clear();
        }
    }
    std::u16string line = label + u" : " + number;
    std::string option;
    std::list<std::string> defaults;
    // The mark follows the paper choice and not this feature: both lines get "*" when the selected
    // "FinishingSize" differs from its default option. If either cannot be read, the line stays
    // unmarked.
    if (SUCCEEDED(m_data->GetOptionString("FinishingSize", option)) &&
        SUCCEEDED(m_data->GetFeatureAttributeString("FinishingSize", "DefaultOption", defaults)) && !defaults.empty() &&
        defaults.front() != option) {
        line.insert(0, u"*");
        SetMarked(true);
    }
    return line;
}

std::u16string CNodeItem_Favorite_Density::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string label;
    if (!GetFavoriteLabel(feature, label)) return {};
    // Only the first line of the label is kept. Without a line break the search returns npos and
    // substr takes the whole label.
    label = label.substr(0, label.find_first_of(u"\r\n"));
    INT32 value = 0;
    bool usedDefault = true;
    if (!m_cache || !m_cache->GetSettingValueInt(feature, value, usedDefault)) value = 0;
    return ValueLine(usedDefault, label, Utf8ToWString(std::to_string(value)), false);
}

// --- colour and font -------------------------------------------------------------------------------

CNodeItem_Favorite_Color::CNodeItem_Favorite_Color(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                   const std::string& name, HWND tree, CFavoriteDataCache* cache,
                                                   INT component)
    : CNodeItem_Favorite(owner, data, dialog, name, tree, cache), m_component(component)
{
}

namespace {

// The part nodes of a colour or font heading, one per component in order.
template <typename TNode>
void BuildParts(TNode& top, IDataMgr* data, CSystemUIInfo* owner, CFavoriteDataCache* cache, HWND tree,
                std::initializer_list<INT> components, std::vector<std::unique_ptr<CNodeItem>>& children)
{
    // The entry describes the heading itself, so the creator picks the same class again, this time
    // with a component number. A part has a non-zero component and its BuildChildren returns at
    // once, which ends the recursion.
    FavNodeEntry entry;
    entry.kind = data->GetLayoutTypeID(top.GetName());
    entry.layoutName = top.GetName();
    if (!data->GetFeature(entry.layoutName, entry.featureName)) entry.featureName.clear();
    CFavNodeCreator creator(owner, data, cache);
    for (const INT component : components) {
        // The address of the loop variable is valid only for this step; the factory reads the
        // number at once and the node stores its own copy.
        std::unique_ptr<CNodeItem> node = creator.CreateNode(top.GetDialogWindow(), entry, tree, &component);
        if (node && node->InitControl(nullptr)) children.push_back(std::move(node));
    }
}

} // namespace

// Only the heading, component 0, has children; its parts are the red, green and blue lines in that
// order.
void CNodeItem_Favorite_Color::BuildChildren()
{
    if (m_component != 0 || !m_data) return;
    BuildParts(*this, m_data, m_owner, m_cache, m_tree, {1, 2, 3}, m_children);
}

std::u16string CNodeItem_Favorite_Color::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string name;
    if (m_component == 0)
        return m_data && m_data->GetFeatureDisplayNameW(feature, name) ? DisplayForm(name) : std::u16string();
    INT32 colour = 0;
    bool usedDefault = true;
    if (!m_cache || !m_cache->GetSettingValueInt(feature, colour, usedDefault)) colour = 0;
    // The default arrives as decimal text; an empty one, as without a cache, is read as 0.
    const INT32 fallback = static_cast<INT32>(std::strtol(FeatureDefault(feature).c_str(), nullptr, 10));
    // Red is in the lowest byte, then green, then blue, so components 1 to 3 shift by 0, 8 and 16
    // bits. The colour 16744448 (hexadecimal FF8000) gives R 0, G 128 and B 255.
    const int shift = 8 * (m_component - 1);
    const UINT byte = (static_cast<UINT32>(colour) >> shift) & 0xFF;
    const UINT defaultByte = (static_cast<UINT32>(fallback) >> shift) & 0xFF;
    // Each part is compared on its own, so a colour that differs from the default only in blue
    // marks just the B line. The heading is marked later by InsertItem, through its marked child.
    const bool marked = !usedDefault && byte != defaultByte;
    if (marked) SetMarked(true);
    static constexpr const char16_t* kLetters[] = {u"R", u"G", u"B"};
    const std::u16string letter = m_component >= 1 && m_component <= 3 ? kLetters[m_component - 1] : u"";
    return (marked ? u"*" : u"") + letter + u" : " + Utf8ToWString(std::to_string(byte));
}

CNodeItem_Favorite_Font::CNodeItem_Favorite_Font(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                 const std::string& name, HWND tree, CFavoriteDataCache* cache,
                                                 INT component)
    : CNodeItem_Favorite(owner, data, dialog, name, tree, cache), m_component(component)
{
}

// The numbers identify the parts and their order is the order shown: face name, then style (3),
// then size (2).
void CNodeItem_Favorite_Font::BuildChildren()
{
    if (m_component != 0 || !m_data) return;
    BuildParts(*this, m_data, m_owner, m_cache, m_tree, {1, 3, 2}, m_children);
}

std::u16string CNodeItem_Favorite_Font::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string name;
    if (m_component == 0)
        return m_data && m_data->GetFeatureDisplayNameW(feature, name) ? DisplayForm(name) : std::u16string();
    bool usedDefault = true;
    const std::string hex = FavoriteValue(feature, usedDefault);
    const std::string defaultHex = FeatureDefault(feature);
    // A value that is no whole logical font counts as absent: its parts read zero and are not marked.
    const bool whole = hex.size() == 2 * sizeof(LOGFONTW);
    // The favourite's font and the default are decoded the same way, and each part line compares
    // only the fields it shows. A changed size therefore does not mark the face or the style.
    const LOGFONTW font = DecodeFont(hex);
    const LOGFONTW fallback = DecodeFont(defaultHex);
    bool marked = false;
    std::u16string line;
    if (m_component == 1) {
        marked = FaceOf(font) != FaceOf(fallback);
        line = PlugInString(m_data, kFontFaceLabel) + u" : " + FaceOf(font);
    } else if (m_component == 2) {
        marked = font.lfHeight != fallback.lfHeight;
        line = PlugInString(m_data, kFontSizeLabel) + u" : " + Utf8ToWString(std::to_string(font.lfHeight));
    } else {
        marked = font.lfWeight != fallback.lfWeight || font.lfItalic != fallback.lfItalic;
        // Only the lowest bit decides which style name is shown, while the mark above compares the
        // whole byte.
        const bool italic = (font.lfItalic & 1) != 0;
        UINT style = 0;
        // Weight 0 leaves the choice to the system and is named like 400, the normal weight; a
        // zeroed font therefore reads as regular.
        if (font.lfWeight == 400 || font.lfWeight == 0) style = italic ? kFontItalic : kFontRegular;
        else if (font.lfWeight == 700) style = italic ? kFontBoldItalic : kFontBold;
        line = PlugInString(m_data, kFontStyleLabel) + u" : " + PlugInString(m_data, style);
    }
    marked = marked && whole;
    if (marked) SetMarked(true);
    return (marked ? u"*" : u"") + line;
}

// --- separators, special pages, mixed sizes ----------------------------------------------------------

std::u16string CNodeItem_Favorite_SeparatorLocations::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string name;
    if (!m_data || !m_data->GetFeatureDisplayNameW(feature, name)) return {};
    std::vector<std::string> locations;
    // The numbers are padded to two digits, giving "SeparatorLocation01" to "SeparatorLocation20";
    // the names must match the features exactly.
    for (int i = 1; i <= 20; ++i) locations.push_back(std::string("SeparatorLocation") + (i < 10 ? "0" : "") + std::to_string(i));
    const std::u16string value = m_cache ? m_cache->JoinIntValues(locations) : std::u16string();
    // There is no default to compare with: any location at all makes the line the favourite's own,
    // and an empty list leaves it unmarked.
    if (!value.empty()) SetMarked(true);
    return (value.empty() ? u"" : u"*") + DisplayForm(name) + u" : " + value;
}

CNodeItem_Favorite_SpecialPages::CNodeItem_Favorite_SpecialPages(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                                 const std::string& name, HWND tree,
                                                                 CFavoriteDataCache* cache, const CSPElement* element)
    : CNodeItem_Favorite(owner, data, dialog, name, tree, cache), m_top(element == nullptr), m_element(element)
{
}

// Reloads the list from the model on each call and returns a reference into it. The row nodes keep
// plain pointers to its elements, so the elements have to outlive the nodes made from them.
const std::vector<std::unique_ptr<CSPElement>>& CNodeItem_Favorite_SpecialPages::GetSpecialPageList()
{
    // The favourites' own list; the sheet's (key 0) is never touched.
    const INT key = 1;
    CSP_ListViewDisplayInfo* list = GetSPDisplayInfo(GetSPDisplayInfoMap(), &key);
    DWORD size = 0;
    // The first call passes no buffer and only asks for the size, which stays 0 when there is no
    // data. The second call fetches the bytes.
    if (m_data) m_data->GetFeatureData("SpecialPagesSummary", nullptr, &size);
    if (size > 0) {
        auto buffer = std::make_unique<BYTE[]>(size);
        // Release gives the buffer away to the list, so nothing here frees it after that. When the
        // read fails the unique_ptr still owns it, and the list is emptied so that rows of an
        // earlier favourite cannot remain.
        if (SUCCEEDED(m_data->GetFeatureData("SpecialPagesSummary", buffer.get(), &size)))
            list->LoadFromData(m_data, buffer.release(), size);
        else
            list->Clear();
    } else {
        list->Clear();
    }
    return list->GetElements();
}

void CNodeItem_Favorite_SpecialPages::BuildChildren()
{
    // Rows have no children of their own; without this check each row would build the full list
    // again beneath itself.
    if (!m_top || !m_data) return;
    FavNodeEntry entry;
    entry.kind = m_data->GetLayoutTypeID(m_name);
    entry.dialogName = m_name;
    CFavNodeCreator creator(m_owner, m_data, m_cache);
    // Passing the element as the extra argument is what makes the new node a row: the constructor
    // treats a null element as the heading.
    for (const auto& element : GetSpecialPageList())
        Adopt(creator.CreateNode(GetDialogWindow(), entry, m_tree, element.get()));
}

bool CNodeItem_Favorite_SpecialPages::InitControl(CToolTip*)
{
    // The name is worked out first because for a row this also sets the mark that InsertItem of
    // the parent looks for.
    m_nodeName = GetNodeName();
    if (HasFeature() && !IsFeatureAvailable()) return false;
    BuildChildren();
    return true;
}

std::u16string CNodeItem_Favorite_SpecialPages::GetNodeName()
{
    // The heading takes its label from the layout like any other group.
    if (m_top || !m_element) return CNodeItem_Favorite::GetNodeName();
    // The rows mark nothing with "*", yet their branch is always shown open.
    SetMarked(true);
    return m_element->GetPageText(m_data) + u" : " + m_element->GetKindText(m_data) + u" : " +
           m_element->GetSummary(m_data);
}

std::u16string CNodeItem_Favorite_MixPageSize::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string label;
    if (!GetFavoriteLabel(feature, label)) return {};
    bool usedDefault = true;
    // Value and mark both come from "PaperSize", since the line shows the paper that goes with the
    // chosen one. A paper without a partner leaves the value empty but keeps the label.
    const std::string paper = FavoriteValue("PaperSize", usedDefault);
    std::string paired;
    const std::u16string shown = GetPairedPaperSize(paper, paired) ? OptionName("PaperSize", paired) : u"";
    return ValueLine(usedDefault, label, shown, false);
}

// --- margins per paper -----------------------------------------------------------------------------

namespace {

// An unreadable value comes back empty. It then equals neither "Off" nor "NotDefined", so the
// InitControl checks below keep the node in that case.
std::string ValueOf(CFavoriteDataCache* cache, const std::string& feature)
{
    std::string value;
    bool usedDefault = true;
    if (!cache || !cache->GetSettingValueUtf8(feature, value, usedDefault)) value.clear();
    return value;
}

} // namespace

// The checks come before the base call, so a rejected entry builds nothing. The node is left out
// when margins are off as a whole, when margins per paper are off, or when this set has no paper
// assigned.
bool CNodeItem_Favorite_MarginsEntry::InitControl(CToolTip* toolTip)
{
    if (ValueOf(m_cache, "SpecifyMargins") == "Off" || ValueOf(m_cache, "SpecifyMarginsPaperSize") == "Off" ||
        ValueOf(m_cache, OwnFeature()) == "NotDefined")
        return false;
    return CNodeItem::InitControl(toolTip);
}

std::u16string CNodeItem_Favorite_MarginsEntry::GetNodeName()
{
    const std::string feature = OwnFeature();
    bool usedDefault = true;
    std::u16string shown = OptionName(feature, FavoriteValue(feature, usedDefault));
    if (shown == u"unknown") shown.clear();
    if (!usedDefault) SetMarked(true);
    // The line consists of the paper's name alone, without label or separator, so ValueLine is not
    // used and the mark is set by hand.
    return (usedDefault ? u"" : u"*") + shown;
}

bool CNodeItem_Favorite_MarginsEntryOtherSize::InitControl(CToolTip* toolTip)
{
    // Unlike a numbered set, this entry remains when only the margins per paper are off;
    // GetNodeName then gives it the ordinary group label.
    if (ValueOf(m_cache, "SpecifyMargins") == "Off") return false;
    return CNodeItem::InitControl(toolTip);
}

std::u16string CNodeItem_Favorite_MarginsEntryOtherSize::GetNodeName()
{
    // The special name applies only while margins per paper are on, when this entry covers the
    // sizes that have no set of their own. Any other value, a missing one included, takes the
    // label from the layout.
    if (ValueOf(m_cache, "SpecifyMarginsPaperSize") != "On") return CNodeItem_Favorite::GetNodeName();
    std::u16string name;
    if (!m_data || !m_data->GetFeatureDisplayNameW("MarginsEntry_OtherSize", name)) return {};
    return GetOptionDisplayName(name);
}

// --- time, profiles, order -------------------------------------------------------------------------

std::u16string CNodeItem_Favorite_DelayedPrintTime::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string label;
    if (!m_data || !m_data->GetFeatureDisplayNameW(feature, label)) return {};
    INT32 value = 0;
    bool usedDefault = true;
    if (!m_cache || !m_cache->GetSettingValueInt(feature, value, usedDefault)) value = 0;
    // Two numbers are packed into the low bytes, the one before the colon in the higher byte: 2590
    // is 10 * 256 + 30 and gives "10:30". Higher bits are ignored.
    const UINT32 bits = static_cast<UINT32>(value);
    const std::string time = std::to_string((bits >> 8) & 0xFF) + ":" + std::to_string(bits & 0xFF);
    return ValueLine(usedDefault, label, Utf8ToWString(time), false);
}

std::u16string CNodeItem_Favorite_ProfileName::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string label;
    if (!GetFavoriteLabel(feature, label)) return {};
    std::string option;
    if (!m_data || FAILED(m_data->GetOptionString(feature, option))) option.clear();
    std::string key = feature;
    // With "FileName" selected, the profile's name is stored under a second feature. Value and
    // mark are then both read from there, while the label still belongs to the original feature.
    if (option == "FileName") {
        if (feature == "ProfileInputImage") key = "InputImageICCSetting";
        else if (feature == "ProfileMonitor") key = "MonitorICCSetting";
    }
    bool usedDefault = true;
    const std::string value = FavoriteValue(key, usedDefault);
    // A file name is shown as it is stored; an option of the feature itself is translated to its
    // display name.
    const std::u16string shown = key == feature ? OptionName(feature, value) : Utf8ToWString(value);
    return ValueLine(usedDefault, label, shown, false);
}

std::u16string CNodeItem_Favorite_ImageOrder::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string label;
    if (!GetFavoriteLabel(feature, label)) return {};
    bool usedDefault = true;
    const std::string value = FavoriteValue(feature, usedDefault);
    std::string pages;
    // The page count comes from the model, which holds the favourite's value during a rebuild,
    // while the order itself comes from the cache.
    if (!m_data || FAILED(m_data->GetOptionString("MultipleUp", pages))) pages.clear();
    std::u16string shown;
    if (pages == "2Up" && value == "Regular_Horz") shown = DisplayForm(PlugInString(m_data, kOrderLeftFirst));
    else if (pages == "2Up" && value == "Converse_Horz") shown = DisplayForm(PlugInString(m_data, kOrderRightFirst));
    else shown = OptionName(feature, value); // any other order shows its own name, with two pages or not
    return ValueLine(usedDefault, label, shown, false);
}

// --- the finishing menus ---------------------------------------------------------------------------

std::u16string CNodeItem_Favorite_StapleInMenu_AtMixedSizeSettings::GetNodeName()
{
    const std::string feature = OwnFeature();
    bool usedDefault = true;
    std::string value = FavoriteValue(feature, usedDefault);
    // This menu shows "Staple4" as "Off". If "Off" is also the default, the line must lose its
    // "*", because it then shows the default; with any other default the mark from the cache
    // stays.
    if (value == "Staple4") {
        if (FeatureDefault(feature) == "Off") usedDefault = true;
        value = "Off";
    }
    return OptionLine(feature, OptionName(feature, value), usedDefault);
}

std::u16string CNodeItem_Favorite_PunchHoleInMenu_AtMixedSizeSettings::GetNodeName()
{
    const std::string feature = OwnFeature();
    bool usedDefault = true;
    std::string value = FavoriteValue(feature, usedDefault);
    // The same replacement for the two coil punches, with "None" in place of "Off": a favourite
    // holding "CoilPunch" where the default is "None" shows the name of "None" without a mark.
    if (value == "CoilPunch" || value == "CoilPunchTab") {
        if (FeatureDefault(feature) == "None") usedDefault = true;
        value = "None";
    }
    return OptionLine(feature, OptionName(feature, value), usedDefault);
}

std::u16string CNodeItem_Favorite_PunchHolePositionAndStaplePosition::GetNodeName()
{
    const std::string feature = OwnFeature();
    bool usedDefault = true;
    std::u16string shown = OptionName(feature, FavoriteValue(feature, usedDefault));
    // ValueLine removes line breaks from the label only, so those in the option's name are
    // replaced here to keep the entry on one line.
    std::replace(shown.begin(), shown.end(), u'\n', u' ');
    return OptionLine(feature, shown, usedDefault);
}

std::u16string CNodeItem_Favorite_HFFont::GetNodeName()
{
    const std::string feature = OwnFeature();
    std::u16string label, value;
    if (!GetFavoriteLabel(feature, label)) return {};
    bool usedDefault = true;
    if (!m_cache || !m_cache->GetSettingValue(feature, value, usedDefault)) value.clear();
    const std::u16string empty = PlugInString(m_data, kEmptyHeaderFooterFont);
    // The favourite has a font of its own only if the text is set, is not the placeholder and is
    // not the default. A stored placeholder thus stays unmarked even though the cache reports it
    // as set.
    const bool own = !value.empty() && value != empty && !usedDefault;
    // ValueLine expects the opposite sense, whether the default was used, hence the negation.
    return ValueLine(!own, label, value.empty() ? empty : value, false);
}

} // namespace Zqpf
