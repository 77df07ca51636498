/*
 * Turns several settings into one integer, the image-type code, and the code into a bitmap id for
 * the preview. ImageTypeModePart gives each option keyword a number, ImageTypeCode ORs the numbers
 * of the settings that count for the page language, and MakeImageTypeBitmaps supplies the ids
 * under the same codes, so a change to one of the three must be matched in the others. The
 * remaining controls react to "GraphicsMode" or clear the colour profiles before running their own
 * defaults.
 */
#include "ui/featurectrls/graphics/image_type_controls.h"

#include "ui/controls/base/bind_through.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/window.h"

namespace Zqpf {

namespace {

constexpr INT kActionHide = 10;
constexpr INT kColourPart = 128;
// The colour bit 128 together with the 64 that "Expert" stands for, so expert codes start at 192
// and stay apart from the image types at 128 to 168.
constexpr INT kExpertPart = 192;

INT Part(IDataMgr* data, const char* feature)
{
    return ImageTypeModePart(GetSettingOption(data, feature));
}

void ClearProfiles(IDataMgr* data)
{
    if (!data) return;
    data->SetOptionString("MonitorICCSetting", "");
    data->SetOptionString("InputImageICCSetting", "");
}

} // namespace

// One table serves the keywords of every setting that ImageTypeCode reads, so a keyword has the
// same number whichever feature holds it.
INT ImageTypeModePart(const std::string& option)
{
    // The non-zero parts use separate bits, which is why they can be ORed: quality 1 to 4 in bits
    // 0 to 2, image type or colour correction in steps of 8 in bits 3 to 5, then 64, 128, and the
    // adjustments in bits 8 and 9. A new keyword must keep to the bits of its own setting.
    static const std::map<std::string, INT> kParts = {{"Gray", 0},
                                                      {"Auto", 128},
                                                      {"Standard", 0},
                                                      {"Photo", 8},
                                                      {"Presentation", 16},
                                                      {"Web", 24},
                                                      {"CAD", 32},
                                                      {"POP", 40},
                                                      {"HighSpeed", 1},
                                                      {"HighResolution", 2},
                                                      {"HighQuality", 3},
                                                      {"HalfSpeed", 4},
                                                      {"General", 0},
                                                      {"Expert", 64},
                                                      {"Perceptual", 0},
                                                      {"Saturation", 8},
                                                      {"RelativeColorimetric", 16},
                                                      {"AbsoluteColorimetric", 24},
                                                      {"Recommended", 0},
                                                      {"ICMAdjustment", 256},
                                                      {"CMSAdjustment", 512},
                                                      {"ComplementaryColorConversion", 768}};
    const auto found = kParts.find(option);
    // An unknown keyword counts as 0, exactly like "Gray", "Standard" or "General".
    return found == kParts.end() ? 0 : found->second;
}

INT ImageTypeCode(IDataMgr* data, const std::string& pdlKind)
{
    const bool postScript = pdlKind == "PS";
    if (!postScript && pdlKind != "KVL" && pdlKind != "PCL") return -1;
    const INT quality = Part(data, "ImageQuality");
    // Without colour the code is the quality alone, for every language that got this far; the
    // image type and adjustment are not read.
    if (Part(data, "OutputColor") == 0) return quality;
    if (postScript) {
        // Expert mode takes the colour correction instead of the image type: "Saturation" with
        // "HighSpeed" gives 8 | 192 | 1 = 201, which lies in the table's group 200.
        if (Part(data, "GraphicsMode") != 0) return Part(data, "RGBColorCorrection") | kExpertPart | quality;
        return Part(data, "ImageType") | kColourPart | quality;
    }
    const INT adjustment = Part(data, "ImageAdjustmentMode");
    // An adjustment replaces both image type and quality: "ICMAdjustment" gives 256 | 128 = 384 at
    // any quality.
    if (adjustment != 0) return adjustment | kColourPart;
    return Part(data, "ImageType") | kColourPart | quality;
}

std::map<INT, INT> MakeImageTypeBitmaps(bool postScript)
{
    // Per code group: the ids of quality classes A (Standard, HighSpeed), B (HighResolution) and
    // C (HighQuality, HalfSpeed), for PostScript and for the other languages.
    struct CGroup
    {
        // The group's code at quality 0. Groups lie at least 8 apart and the quality adds at most
        // 4, so their keys cannot collide.
        INT code;
        INT ps[3];
        INT other[3];
    };
    static constexpr CGroup kGroups[] = {{0, {59029, 59030, 59031}, {59029, 59030, 59031}},
                                         {128, {59026, 59027, 59028}, {59063, 59065, 59064}},
                                         {136, {59032, 59033, 59034}, {59066, 59068, 59067}},
                                         {144, {59035, 59036, 59037}, {59072, 59074, 59073}},
                                         {152, {59038, 59039, 59040}, {59078, 59080, 59079}},
                                         {160, {59041, 59042, 59043}, {59075, 59077, 59076}},
                                         {168, {59044, 59045, 59046}, {59069, 59071, 59070}},
                                         {192, {59038, 59039, 59040}, {59078, 59080, 59079}},
                                         {200, {59047, 59048, 59049}, {59047, 59048, 59049}},
                                         {208, {59032, 59033, 59034}, {59066, 59068, 59067}},
                                         {216, {59050, 59051, 59052}, {59050, 59051, 59052}}};
    // Indexed by the quality number: 0 and 1 share class A, 2 is class B, 3 and 4 share class C.
    static constexpr int kClassOfQuality[5] = {0, 0, 1, 2, 2};
    std::map<INT, INT> bitmaps;
    // For example, group 136 with quality 2 fills key 138 from class 1: 59033 for PostScript and
    // 59068 for the others.
    for (const CGroup& group : kGroups)
        for (INT quality = 0; quality < 5; ++quality)
            bitmaps[group.code + quality] = (postScript ? group.ps : group.other)[kClassOfQuality[quality]];
    // The three adjustment codes, 256, 512 and 768 each with the colour bit 128. They need one
    // entry each because ImageTypeCode leaves the quality out of them.
    bitmaps[384] = 59054;
    bitmaps[640] = 59053;
    bitmaps[896] = 59055;
    return bitmaps;
}

CBitmapCtrl_ImageTypePreview::CBitmapCtrl_ImageTypePreview(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                           const std::string& name)
    : CBitmapCtrl(owner, data, dialog, name),
      m_bitmaps(MakeImageTypeBitmaps(GetSettingOption(data, "PDLKind") == "PS"))
{
}

CBitmapCtrl_ImageTypePreview::~CBitmapCtrl_ImageTypePreview() = default;

INT CBitmapCtrl_ImageTypePreview::GetBitmapId()
{
    // The settings are read anew on each call. A code of -1 finds nothing, since all keys are 0 or
    // more, and so ends as bitmap id 0.
    const INT code = ImageTypeCode(m_data, GetSettingOption(m_data, "PDLKind"));
    const auto found = m_bitmaps.find(code);
    return found == m_bitmaps.end() ? 0 : found->second;
}

// Both flags are ignored, because the picture depends on several settings and not on one feature's
// state or value.
bool CBitmapCtrl_ImageTypePreview::NeedsRedraw(bool, bool)
{
    return true;
}

CCstHandler_GraphicsMode::CCstHandler_GraphicsMode(ICstHandler* handler, IDataMgr* data)
    : CCstHandler_Override(handler), m_data(data)
{
}

CCstHandler_GraphicsMode::~CCstHandler_GraphicsMode() = default;

INT CCstHandler_GraphicsMode::GetFeatureConstraintLevel(const char* feature)
{
    if (IsSettingEqual(m_data, "GraphicsMode", "General")) return kActionHide;
    return CCstHandler_Override::GetFeatureConstraintLevel(feature);
}

// Members of a derived class are destroyed before those of its base. Without the explicit reset,
// m_handler would go first, while the inherited m_info still exists.
CListBox_GraphicsMode::~CListBox_GraphicsMode()
{
    // The display information goes before the handler it asks.
    m_info.reset();
}

bool CListBox_GraphicsMode::InitControl(CToolTip* toolTip)
{
    // m_info alone does not prove that the control is ready: it may be bound without the
    // graphics-mode handler, so both are required before the binding is skipped.
    if (m_info && m_handler) return true;
    return BindThroughHandler(*this, m_data, m_handler, CListBox::InitControl(toolTip));
}

void CComboBox_RGBColorCorrection::UpdateDisplayStateDefault()
{
    const INT state = GetDisplayState();
    ApplyDisplayState(IsSettingEqual(m_data, "GraphicsMode", "General") ? kDisplayDisabled : state, nullptr);
}

LRESULT CComboBox_RGBColorCorrection::SyncFromFeature(CMsgInfo& message)
{
    // The base runs first so that the graphics mode has the last word on the display state; its
    // result is still what the caller gets.
    const LRESULT result = CComboBox::SyncFromFeature(message);
    UpdateDisplayStateDefault();
    return result;
}

void CButton_DefaultColor::ExecuteDefault()
{
    // Clearing comes first, so anything the button's own defaults write to these settings
    // afterwards stays in force.
    ClearProfiles(m_data);
    CButton::ExecuteDefault();
}

void CButton_DefaultProFile::ExecuteDefault()
{
    ClearProfiles(m_data);
    CButton::ExecuteDefault();
}

CListBox_DualColorHue::CListBox_DualColorHue(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                             const std::string& name)
    : CIconicListBox(owner, data, dialog, name, 28242, 32, 34, 53, 12)
{
}

CListBox_ImageType::CListBox_ImageType(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                       const std::string& name)
    : CIconicListBox(owner, data, dialog, name, 22142, 36, 38, 57, 18)
{
}

} // namespace Zqpf
