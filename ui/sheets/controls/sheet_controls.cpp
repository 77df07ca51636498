/*
 * Supplies the special controls and menu entries of the property sheets and lists them under the
 * names by which they are asked for. RegisterSheetControls hands over the tables at the end; the
 * makers in them construct the objects, and InitControl then moves a control and binds it to its
 * feature. From then on bitmaps, texts, check marks and visibility are worked out from settings
 * read through the data manager on each request, with little kept in the objects. The moves are
 * relative, so InitControl tests for an attached object before it moves anything.
 */
#include "ui/sheets/controls/sheet_controls.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"
#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/base/CToolTip.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/edits/CEditBox_Summary.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/featurectrls/address/address_controls.h"
#include "ui/sheets/about/about_texts.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/tray_paper_text.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/settings/CFavoriteRegInfo.h"
#include "framework/settings/user_registry.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/shell_execute.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <iterator>
#include <list>
#include <vector>

namespace Zqpf {

namespace {

// The plug-in text that holds the maker's web address.
constexpr UINT kCorporationWebSiteText = 8311;

// Moves a control below the finisher's place (and its title, when asked and it has one) up by
// the offset of a printer without a finisher, in dialog units of the control's dialog.
void MoveBelowFinisher(CCtrlBase& control, bool withTitle)
{
    INT32 dx = 0;
    INT32 dy = 0;
    // A false result means there is no offset to apply, and the control and its title stay where
    // the layout put them.
    if (!GetFinisherFeatureSet(control.GetDataMgr(), dx, dy)) return;
    control.MoveByDialogUnits(POINT{dx, dy}, control.GetControlWindow());
    if (withTitle && control.GetTitleId() != 0) control.MoveByDialogUnits(POINT{dx, dy}, control.GetTitleWindow());
}

// The one body of the favourites group's four controls: moved, then bound when the model has
// their feature, else hidden.
bool InitFavoritesControl(CCtrlBase& control, CToolTip* toolTip)
{
    // The attached object marks a control that is already bound. Without this test a second call
    // would add the offset again and push the control further from its place.
    if (control.GetAttachedObject()) return true;
    MoveBelowFinisher(control, false);
    if (!control.IsFeatureAvailable()) {
        control.ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    // The qualified name switches off virtual dispatch. A plain InitControl call would land in the
    // derived override, which calls this function again, without end.
    return control.CCtrlBase::InitControl(toolTip);
}

// The one body of the output-method and output-colour boxes.
bool InitOutputComboBox(CComboBox& control, CToolTip* toolTip)
{
    if (control.GetAttachedObject()) return true;
    MoveBelowFinisher(control, true);
    if (!control.IsFeatureAvailable()) {
        control.ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    // Qualified for the same reason as in the favourites body, but starting at CComboBox so that
    // the box gets the combo's own initialisation.
    return control.CComboBox::InitControl(toolTip);
}

// True when `feature` reads and its option is not `off`: a feature the model lacks counts as
// switched off, so that a printer without one finishing unit still shows what the others do.
bool IsReadAndNot(IDataMgr* data, const char* feature, const char* off)
{
    // An empty string stands for a feature that could not be read, so "StapleInMenu" missing and
    // "StapleInMenu" at "Off" both give false.
    const std::string option = GetSettingOption(data, feature);
    return !option.empty() && option != off;
}

// One row of the picture tables below: an option as the model spells it and the bitmap id shown
// for it.
struct COptionId
{
    const char* option;
    INT id;
};

// The id of the first row whose option `feature` reads; 0 for none.
template <size_t N>
INT IdByOption(IDataMgr* data, const char* feature, const COptionId (&rows)[N])
{
    // The comparison is exact and case-sensitive. An unread feature gives an empty string, which
    // equals no row of the tables here and so ends in 0.
    const std::string option = GetSettingOption(data, feature);
    for (const COptionId& row : rows)
        if (option == row.option) return row.id;
    return 0;
}

// Looked up with the option of "FoldingType". A row takes effect only when its text equals the
// model's option character for character.
constexpr COptionId kFoldPictures[] = {
    {"BiFoldSingleInside", 55678},    {"BiFoldSingleOutside", 55679},   {"BiFoldMutiple", 55680},
    {"BiFoldAndStapleMultiple", 55681}, {"CTriFoldSingleInside", 55682}, {"CTriFoldSingleOutside", 55683},
    {"ZTriFoldSingleInside", 55684},  {"ZTriFoldSingleOutside", 55685},
};
// These ids are the same two bitmaps that kFoldPictures uses for its multiple-sheet folds, so
// replacing one of them changes both displays.
constexpr COptionId kBookletPictures[] = {{"Fold", 55680}, {"FoldAndStaple", 55681}};
constexpr COptionId kCollationPictures[] = {{"On", 10022}, {"Off", 10023}};
// Looked up with the option of "1Staple", once "StapleInMenu" is "Staple1".
constexpr COptionId kOneStaplePictures[] = {
    {"P_TL_L_TL", 58014}, {"P_TL_L_TR", 55122}, {"P_BL_L_TL", 55120}, {"P_TR_L_BR", 55123}, {"P_BR_L_BL", 55121},
};
// This table and the next have the same four keys, both taken from "2Staple"; the value of
// "StapleInMenu" decides which of them is searched.
constexpr COptionId kTwoStaplePictures[] = {
    {"P_L_L_T", 55151}, {"P_T_L_R", 55152}, {"P_B_L_L", 55153}, {"P_R_L_B", 55154},
};
constexpr COptionId kFourStaplePictures[] = {
    {"P_L_L_T", 58005}, {"P_T_L_R", 58007}, {"P_B_L_L", 58004}, {"P_R_L_B", 58006},
};
// The hole tables are also searched with the option of "2Staple", so the holes follow the same
// position setting as a pair of staples.
constexpr COptionId kTwoThreeHolePictures[] = {
    {"P_L_L_T", 55189}, {"P_T_L_R", 55190}, {"P_B_L_L", 55191}, {"P_R_L_B", 55192},
};
constexpr COptionId kTwoFourHolePictures[] = {
    {"P_L_L_T", 55193}, {"P_T_L_R", 55194}, {"P_B_L_L", 55195}, {"P_R_L_B", 55196},
};

// The side on which a Z-fold picture is drawn; kNone leads to id 0 in BySide and so to no picture.
enum class CZFoldSide { kNone, kLeft, kRight };

// The second pattern is tested first and overrides the setting: with it, even "RightBind" gives
// kLeft. An orientation that is neither of the two options gives kNone.
CZFoldSide ZFoldSideOf(IDataMgr* data, bool secondPattern)
{
    if (secondPattern || IsSettingEqual(data, "ZFoldHalfSheetOrientation", "LeftBind")) return CZFoldSide::kLeft;
    if (IsSettingEqual(data, "ZFoldHalfSheetOrientation", "RightBind")) return CZFoldSide::kRight;
    return CZFoldSide::kNone;
}

// Picks one id of a left and right pair. For example, 55244 and 55245 with kRight give 55245, and
// with kNone the result is 0.
INT BySide(CZFoldSide side, INT left, INT right)
{
    return side == CZFoldSide::kLeft ? left : side == CZFoldSide::kRight ? right : 0;
}

// Chooses the table by the number of staples, then the row by position. With position "P_T_L_R",
// "Staple2" gives 55152 and "Staple4" gives 58007.
INT StaplePicture(IDataMgr* data)
{
    if (IsSettingEqual(data, "StapleInMenu", "Staple1")) return IdByOption(data, "1Staple", kOneStaplePictures);
    if (IsSettingEqual(data, "StapleInMenu", "Staple2")) return IdByOption(data, "2Staple", kTwoStaplePictures);
    if (IsSettingEqual(data, "StapleInMenu", "Staple4")) return IdByOption(data, "2Staple", kFourStaplePictures);
    return 0;
}

// Picture A for a Z-folded half sheet. The staple setting is settled first, then the side; a
// combination without a bitmap of its own gives 0.
INT ZFoldPicture(IDataMgr* data, bool secondPattern)
{
    const CZFoldSide side = ZFoldSideOf(data, secondPattern);
    // Reached with staples off or not offered. If holes are punched, picture A stays empty because
    // picture B draws fold and holes together; otherwise the plain fold is shown, 55252 left or
    // 55239 right.
    if (!IsReadAndNot(data, "StapleInMenu", "Off"))
        return IsReadAndNot(data, "PunchHoleInMenu", "None") ? 0 : BySide(side, 55252, 55239);
    if (IsSettingEqual(data, "StapleInMenu", "Staple1")) {
        // With mixed sizes the side alone decides, and the position in "1Staple" is not consulted.
        if (IsSettingEqual(data, "EnableMixSizePrint", "True")) return BySide(side, 55240, 55241);
        const std::string position = GetSettingOption(data, "1Staple");
        // The same position can lead to different bitmaps on the two sides: "P_TL_L_TL" gives
        // 55240 here and 55241 for the right side. Positions not listed for a side give 0.
        if (side == CZFoldSide::kLeft)
            return position == "P_TL_L_TL" || position == "P_BL_L_TL" ? 55240 : position == "P_BR_L_BL" ? 55243 : 0;
        if (side == CZFoldSide::kRight)
            return position == "P_TL_L_TR" || position == "P_TL_L_TL" ? 55241 : position == "P_TR_L_BR" ? 55242 : 0;
        return 0;
    }
    if (IsSettingEqual(data, "StapleInMenu", "Staple2")) return BySide(side, 55244, 55245);
    if (IsSettingEqual(data, "StapleInMenu", "Staple4")) return BySide(side, 55246, 55247);
    return 0;
}

// The groups of hole settings that have bitmaps of their own; kNone covers every other value, an
// unread setting included.
enum class CHoleKind { kNone, kTwoThree, kTwoFour };

// The hole kind that "HolePunchingSettings" names; coil punching is asked by the caller.
CHoleKind HoleKindOf(IDataMgr* data)
{
    const std::string holes = GetSettingOption(data, "HolePunchingSettings");
    if (holes == "2_Holes" || holes == "3_Holes" || holes == "2_3_Holes") return CHoleKind::kTwoThree;
    if (holes == "2_4_Holes") return CHoleKind::kTwoFour;
    return CHoleKind::kNone;
}

// Picture B without a Z-fold. It needs both a known hole kind and a punch that is switched on in
// "PunchHoleInMenu"; the kind then selects the table and "2Staple" the row.
INT PunchPicture(IDataMgr* data)
{
    CHoleKind kind = HoleKindOf(data);
    // Coil punching borrows the two-and-three-hole pictures. "HolePunchingSettings" must really
    // read "None" for this: a model without that feature fails the comparison and stays at kNone.
    if (kind == CHoleKind::kNone && !IsSettingEqual(data, "pfsst_FeatureSet", "ZQ") &&
        IsSettingEqual(data, "HolePunchingSettings", "None") && IsSettingEqual(data, "CoilPunch", "True"))
        kind = CHoleKind::kTwoThree;
    if (kind == CHoleKind::kNone || !IsReadAndNot(data, "PunchHoleInMenu", "None")) return 0;
    return IdByOption(data, "2Staple", kind == CHoleKind::kTwoThree ? kTwoThreeHolePictures : kTwoFourHolePictures);
}

// Picture B with a Z-fold. Here the side of the fold replaces the "2Staple" position, and coil
// punching has no case, so "HolePunchingSettings" at "None" gives 0.
INT ZFoldPunchPicture(IDataMgr* data, bool secondPattern)
{
    const CHoleKind kind = HoleKindOf(data);
    if (kind == CHoleKind::kNone || !IsReadAndNot(data, "PunchHoleInMenu", "None")) return 0;
    const CZFoldSide side = ZFoldSideOf(data, secondPattern);
    return kind == CHoleKind::kTwoThree ? BySide(side, 55248, 55249) : BySide(side, 55250, 55251);
}

} // namespace

// Both arguments are ignored because the bitmap depends on many features. A change in staples or
// punching alters the picture even when the control's own state and value are the same.
bool CBitmapCtrl_FinisherSummaryA::NeedsRedraw(bool, bool)
{
    return true;
}

// The order of the tests is the order of precedence, and the first finishing that is switched on
// decides alone. A fold whose option has no row returns 0; it doesn't fall through to the staples.
// Collation appears only when nothing before it applies.
INT CBitmapCtrl_FinisherSummaryA::GetBitmapId()
{
    // Refreshed before any branch, since ZFoldPicture below is given this value and an old one
    // could draw the fold on the wrong side.
    mixSecondPattern = IsMixSizeSecondPattern(m_data);
    if (IsReadAndNot(m_data, "FoldingType", "Off")) return IdByOption(m_data, "FoldingType", kFoldPictures);
    if (IsSettingEqual(m_data, "ZFoldHalfSheet", "On")) return ZFoldPicture(m_data, mixSecondPattern);
    if (IsReadAndNot(m_data, "BookletFinishing", "Off"))
        return IdByOption(m_data, "BookletFinishing", kBookletPictures);
    if (IsReadAndNot(m_data, "StapleInMenu", "Off")) return StaplePicture(m_data);
    // A punch without staple or fold shows in picture B alone.
    if (IsReadAndNot(m_data, "PunchHoleInMenu", "None")) return 0;
    return IdByOption(m_data, "Collate", kCollationPictures);
}

bool CBitmapCtrl_FinisherSummaryB::NeedsRedraw(bool, bool)
{
    return true;
}

INT CBitmapCtrl_FinisherSummaryB::GetBitmapId()
{
    mixSecondPattern = IsMixSizeSecondPattern(m_data);
    // The Z-fold goes first, as in picture A, so that the two pictures describe the same sheet.
    if (IsSettingEqual(m_data, "ZFoldHalfSheet", "On")) return ZFoldPunchPicture(m_data, mixSecondPattern);
    return PunchPicture(m_data);
}

bool CComboBox_OutputColor::InitControl(CToolTip* toolTip)
{
    return InitOutputComboBox(*this, toolTip);
}

bool CComboBox_OutputMethod::InitControl(CToolTip* toolTip)
{
    return InitOutputComboBox(*this, toolTip);
}

bool CBitmapCtrl_OutputColor::InitControl(CToolTip* toolTip)
{
    // Tested before the move, for the same reason as in the shared bodies. There is no feature
    // check at this level; the base's result is returned as it is.
    if (GetAttachedObject()) return true;
    MoveBelowFinisher(*this, false);
    return CSelectOptionBitmap::InitControl(toolTip);
}

bool CBitmapCtrl_Favorites::InitControl(CToolTip* toolTip)
{
    return InitFavoritesControl(*this, toolTip);
}

bool CStaticText_Favorites::InitControl(CToolTip* toolTip)
{
    return InitFavoritesControl(*this, toolTip);
}

bool CButton_OpenSaveSetting::InitControl(CToolTip* toolTip)
{
    return InitFavoritesControl(*this, toolTip);
}

bool CButton_OpenEditSetting::InitControl(CToolTip* toolTip)
{
    return InitFavoritesControl(*this, toolTip);
}

// The two conditions overlap. "PCL" clears the favourite and takes the first reset, "PS" takes
// that reset but keeps the favourite's name, "KVL" clears the name and then uses the button's
// ordinary reset, and any other language gets the ordinary reset alone.
void CButton_DefaultPaperOutput::ExecuteDefault()
{
    const std::string language = GetSettingOption(m_data, "PDLKind");
    if ((language == "PCL" || language == "KVL") && m_data) (void)m_data->SetOptionW("FavoriteCurrentSelName", u"");
    if (language == "PS" || language == "PCL")
        ExecuteDefaultFuncID1646();
    else
        CButton::ExecuteDefault();
}

CActionBitmap_BidiLink::CActionBitmap_BidiLink(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                               const std::string& name)
    : CActionBitmap(owner, data, dialog, name)
{
}

CActionBitmap_BidiLink::~CActionBitmap_BidiLink()
{
    // m_record is created in the same step that starts the timer, so it also serves as the sign
    // that there is a timer to stop.
    if (m_record) KillTimer(GetControlWindow(), kTimerId);
}

bool CActionBitmap_BidiLink::InitControl(CToolTip* toolTip)
{
    std::string bidi;
    // The test of m_record keeps a repeated initialisation from starting over. The setting is
    // looked at only here; once the record exists, OnMessage goes on polling without asking for it
    // again.
    if (!m_record && m_data && SUCCEEDED(m_data->GetOptionString("BiDirectionalCommunication", bidi)) && bidi == "On") {
        // The timer has no callback, so its ticks reach OnMessage as WM_TIMER. The first comes
        // after a full period, and until then m_lastLink is 0 and the picture hidden.
        m_record = std::make_unique<PrinterUserSubKey>();
        m_record->printer = m_data->GetContext();
        (void)SetTimer(GetControlWindow(), kTimerId, kTimerPeriod, nullptr);
    }
    return CActionBitmap::InitControl(toolTip);
}

LRESULT CActionBitmap_BidiLink::RefreshBeforeFocus(CMsgInfo& message)
{
    const LRESULT refreshed = CActionBitmap::RefreshBeforeFocus(message);
    // Comes after the base refresh so that the link has the last word on whether the picture is
    // visible.
    ShowLink();
    return refreshed;
}

LRESULT CActionBitmap_BidiLink::SyncFromFeature(CMsgInfo& message)
{
    (void)CActionBitmap::SyncFromFeature(message);
    ShowLink();
    return 1;
}

void CActionBitmap_BidiLink::ApplyDisplayState(INT state, HWND window)
{
    // Only the exact value 1 lets the requested state through. A request to hide is passed on
    // unchanged, so a link can't make visible what the rules hide.
    CActionBitmap::ApplyDisplayState(m_lastLink == 1 ? state : kDisplayHidden, window);
}

void CActionBitmap_BidiLink::ShowLink()
{
    // No test of the link is made here; it sits in ApplyDisplayState, where it also covers state
    // changes that don't start from this method.
    UpdateDisplayStateDefault();
}

LRESULT CActionBitmap_BidiLink::OnMessage(CMsgInfo& message)
{
    if (message.message == WM_TIMER && m_record) {
        DWORD link = 0;
        // A failed read counts as no link, so the picture disappears when the value can no longer
        // be read instead of keeping its last state.
        if (!GetPrinterUserDword(m_record->printer, m_record->subKey, u"BidiLink", link)) link = 0;
        m_lastLink = link;
        // Posted, not sent, so the dialog refreshes after this message has been dealt with. It
        // goes out on every tick, whether or not the value changed.
        if (m_dialog) PostMessageW(m_dialog, kMsgSettingsChanged, static_cast<WPARAM>(GetControlId()), 0);
    }
    return CActionBitmap::OnMessage(message);
}

bool CActionBitmap_BidiLink::OnClicked(CMsgInfo&)
{
    OpenStatusProgram(m_data);
    return true;
}

LRESULT CActionBitmap_Corporation::RefreshBeforeFocus(CMsgInfo& message)
{
    // The base's result is kept and returned on every path; a bitmap that can't be found or
    // measured only leaves the window at its present size.
    const LRESULT refreshed = CActionBitmap::RefreshBeforeFocus(message);
    std::list<std::string> values;
    const HWND window = GetControlWindow();
    // The attribute must supply at least two values, the library first and the id second;
    // std::next below relies on that.
    if (!window || !m_data || FAILED(m_data->GetFeatureAttributeString(GetFeatureName(), "*Bitmap:", values)) ||
        values.size() < 2)
        return refreshed;
    INT id = 0;
    // Resource ids are 16 bits wide and the id is cast to WORD below. Without the upper limit
    // 65537 would silently become 1 and find another bitmap.
    if (!StrToInt(std::next(values.begin())->c_str(), &id) || id <= 0 || id > 0xFFFF) return refreshed;
    const HMODULE library = m_data->FindResourceModule(Utf8ToWString(values.front()), static_cast<WORD>(id), RT_BITMAP);
    // This copy is loaded only to be measured. It is deleted at the end, since otherwise each
    // refresh would leave one more GDI object behind.
    const HBITMAP bitmap = LoadBitmapImage(library, id);
    if (!bitmap) return refreshed;
    BITMAP size{};
    // The size is in pixels, taken from the bitmap itself. SWP_NOMOVE makes the two zero
    // coordinates meaningless, so the window keeps its position.
    if (GetObjectW(bitmap, sizeof(size), &size))
        SetWindowPos(window, nullptr, 0, 0, size.bmWidth, size.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The picture paints the same bitmap from "*Bitmap:" itself.
    DeleteObject(bitmap);
    return refreshed;
}

bool CActionBitmap_Corporation::OnClicked(CMsgInfo&)
{
    (void)OpenCorporationWebSite(m_data);
    return true;
}

LRESULT CButton_ExecuteWebSite::OnCommand(CMsgInfo&)
{
    (void)OpenCorporationWebSite(m_data);
    return 1;
}

bool OpenCorporationWebSite(IDataMgr* data)
{
    std::u16string address;
    // The address is checked before it reaches the shell, because the "open" verb would start a
    // program or open a document just as readily as a web page.
    if (!data || !data->GetPlugInString(kCorporationWebSiteText, address) || !IsWebAddress(address)) return false;
    const HINSTANCE opened = ShellExecuteW(nullptr, u"open", address.c_str(), u"", u"", SW_SHOW);
    // ShellExecuteW returns a number dressed as a handle: values above 32 mean success, 32 and
    // below are error codes.
    return reinterpret_cast<INT_PTR>(opened) > 32;
}

CBitmapCtrl_CorporationLogo::CBitmapCtrl_CorporationLogo(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                         const std::string& name)
    : CBitmapCtrl(owner, data, dialog, name)
{
    GetAboutCommentText(data, m_comment);
}

CCstHandler_OpenLoadSetting::CCstHandler_OpenLoadSetting(ICstHandler* handler, IDataMgr* data)
    : CCstHandler_Override(handler), m_data(data)
{
}

INT CCstHandler_OpenLoadSetting::GetFeatureConstraintLevel(const char* feature)
{
    const INT wrapped = CCstHandler_Override::GetFeatureConstraintLevel(feature);
    const HANDLE printer = m_data ? m_data->GetContext() : nullptr;
    if (!printer) return wrapped;
    // The registry object is built anew for each question, so a favourite saved or deleted while
    // the dialog is open counts the next time the rules are asked. With no favourites the wrapped
    // answer is dropped.
    return CFavoriteRegInfo(printer).GetCount() == 0 ? kCstDimOut : wrapped;
}

CButton_OpenLoadSetting::~CButton_OpenLoadSetting()
{
    // m_override is destroyed as soon as this body ends, before the base classes are. An attached
    // object left to them would still hold the raw pointer to a handler that is gone.
    SetAttachedObject(nullptr);
}

bool CButton_OpenLoadSetting::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    // Without a data manager there is no handler to wrap, so the button falls back to the ordinary
    // initialisation.
    if (!m_data) return CButton::InitControl(toolTip);
    if (!m_override) m_override = std::make_unique<CCstHandler_OpenLoadSetting>(m_data->GetCstHandler(), m_data);
    std::string feature;
    if (!m_data->GetFeature(GetName(), feature)) feature.clear();
    // The display information is created here and not by the base, because it must be given the
    // override as its handler. The tool tip is therefore added here as well.
    SetAttachedObject(CDspInfo::Create(m_data, feature, m_override.get()));
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    MoveBelowFinisher(*this, false);
    if (!IsFeatureAvailable()) {
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return true;
}

LRESULT CStaticText_MixPageSize::SyncFromFeature(CMsgInfo&)
{
    GetStateFlags();
    // Done before the window text is set below, so that the paired size's name is what remains in
    // the window.
    UpdateText();
    std::string paired;
    std::u16string text;
    // Any failed step clears the text, and the empty text is still written. Changing to a size
    // without a partner thus removes the name shown before.
    if (!m_data || !GetPairedPaperSize(GetSettingOption(m_data, "PaperSize"), paired) ||
        !m_data->GetOptionDisplayNameW("PaperSize", paired, text))
        text.clear();
    if (const HWND window = GetControlWindow()) SetWindowTextW(window, text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

int CStaticText_MixPageSize::GetTitleId()
{
    // Names CCtrlBase to pass over CStaticText's own answer; SetBoldFont below does the same.
    return CCtrlBase::GetTitleId();
}

void CStaticText_MixPageSize::SetBoldFont()
{
    CCtrlBase::SetBoldFont();
}

void CButton_SelectPaper::SetFlag(BYTE flag)
{
    m_flag = flag;
}

UINT CMenuAction_MixedSizeSettings::GetItemState()
{
    const UINT state = CMenuAction::GetItemState();
    // The check mark is added with OR, so the other state bits of the base, such as a disabled
    // entry, survive.
    return IsSettingEqual(m_data, "EnableMixSizePrint", "True") ? state | MFS_CHECKED : state;
}

UINT CMenuAction_SeparatorsCovers::GetItemState()
{
    const UINT state = CMenuAction::GetItemState();
    // One feature at "On" is enough, and the loop stops there; features the model lacks simply
    // don't match.
    for (const char* feature : {"AddFrontCover", "AddBackCover", "InsertSeparators"})
        if (IsSettingEqual(m_data, feature, "On")) return state | MFS_CHECKED;
    return state;
}

UINT CMenuAction_TransparencySeparators::GetItemState()
{
    const UINT state = CMenuAction::GetItemState();
    const std::string option = GetSettingOption(m_data, "SeparatorOptions");
    // Groups as (Blank or Printed) ? checked : unchanged, since the conditional operator binds
    // more weakly than the comparison.
    return option == "Blank" || option == "Printed" ? state | MFS_CHECKED : state;
}

CMenuItems_InputBin::CMenuItems_InputBin(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                         const std::string& name, WORD firstId)
    : CMenuItems(owner, data, dialog, name, firstId)
{
    // Read once per object: the shared names that GetTrayItemText passes on are those found when
    // the entry was constructed.
    EnumTrayPaperInfo(m_trays, data);
}

CMenuItems_InputBin::~CMenuItems_InputBin() = default;

std::u16string CMenuItems_InputBin::GetItemText(INT option)
{
    if (!m_info) return {};
    const std::string& tray = m_info->GetOption(option);
    // These options carry no paper of a numbered tray, so they skip the lookup of size, direction,
    // type and colour.
    if (tray == "Auto" || tray == "Auto_Type_Color" || tray == "Bypass") return m_info->GetOptionDisplayName(option);
    return GetTrayItemText(option);
}

// Builds the name and then the paper's properties in a fixed order, leaving out those that have no
// text. If tray 2 has a size "A4" and a type "Plain" but no direction or colour, the result is its
// name followed by " - A4, Plain".
std::u16string CMenuItems_InputBin::GetTrayItemText(INT index)
{
    if (!m_info) return {};
    const std::u16string name = GetOptionDisplayName(m_info->GetOptionDisplayName(index));
    std::vector<std::string> trays;
    // If the names can't be listed, the numbering goes on with an empty list instead of one filled
    // in part.
    if (!m_data || FAILED(m_data->GetOptionNames("InputBin", trays, 0))) trays.clear();
    // The number completes the feature names below: 2 leads to "PaperSize_Tray2",
    // "PaperDirection_Tray2" and so on.
    const std::string number = std::to_string(TrayNumberOf(m_data, *m_info, trays, index));
    std::u16string list;
    std::u16string part;
    // Each call below first evaluates its argument, which fills `part`, and only then enters the
    // lambda, which reads it by reference. The one buffer can therefore serve all four texts.
    const auto add = [&](bool exists) {
        if (!exists) return;
        if (!list.empty()) list += u", ";
        list += part;
    };
    add(GetTrayPaperSizeText("PaperSize_Tray" + number, part, m_data, m_trays));
    add(GetTrayFeedDirectionText("PaperDirection_Tray" + number, part, m_data));
    add(GetTrayPaperTypeText("PaperType_Tray" + number, part, m_data));
    add(GetTrayPaperColorText("PaperColor_Tray" + number, part, m_data));
    return list.empty() ? name : name + u" - " + list;
}

namespace {

// `format` with its first two "%s" filled by `first` and `second`; every other "%" as written.
std::u16string FillTwoTexts(const std::u16string& format, const std::u16string& first, const std::u16string& second)
{
    // Replaces by hand instead of using a printf function, so a stray "%" in a translated text can
    // do no harm. "%s x %s (100%)" with "210" and "297" gives "210 x 297 (100%)". Inserted texts
    // are not searched again.
    std::u16string out;
    int filled = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // The length test comes before the look at the next character, so a "%" at the very end is
        // copied as it is.
        if (filled < 2 && format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            out += filled++ == 0 ? first : second;
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

} // namespace

std::u16string CMenuItems_PaperSize::GetItemText(INT option)
{
    if (!m_info) return {};
    const std::u16string& text = m_info->GetOptionDisplayName(option);
    if (m_info->GetOption(option) != "SpecifySize" || !m_data) return text;
    INT width = 0;
    INT length = 0;
    // A dimension that can't be read is shown as 0, and the entry still appears.
    if (FAILED(m_data->GetOptionInt("CustomPageWidth", width))) width = 0;
    if (FAILED(m_data->GetOptionInt("CustomPageLength", length))) length = 0;
    // Integer division drops the last digit and doesn't round: 2159 is shown as 215.
    return FillTwoTexts(text, Utf8ToWString(std::to_string(width / 10)), Utf8ToWString(std::to_string(length / 10)));
}

INT CMenuItems_PaperSize::FormTypeOf(INT option)
{
    std::list<std::string> values;
    INT type = -1;
    if (!m_data || !m_info ||
        FAILED(m_data->GetOptionAttributeString("PaperSize", m_info->GetOption(option), "FormType", values)) ||
        values.empty() || !StrToInt(values.front().c_str(), &type))
        return -1;
    return type;
}

// Meant to be asked for the options in rising order while the menu is built, as the first match
// takes the single separator. If option 5 has type 0, option 6 is hidden and option 7 has type 2,
// the separator follows option 5.
bool CMenuItems_PaperSize::SeparatorAfter(INT option)
{
    // An unreadable type is -1, not 0, so such an option never brings a separator after it.
    if (m_separatorId != 0 || !m_info || FormTypeOf(option) != 0) return false;
    INT next = option + 1;
    while (next < m_info->GetOptionCount() && m_info->GetOptionState(next) == kDisplayHidden) ++next;
    // With no visible option left, a separator would end the menu with nothing below it.
    if (next >= m_info->GetOptionCount()) return false;
    const INT type = FormTypeOf(next);
    if (type < 1 || type > 3) return false;
    // The separator takes the next command id.
    m_separatorId = m_nextId;
    return true;
}

INT CMenuItems_PaperSize::CommandToIndex(UINT id)
{
    INT index = CMenuItems::CommandToIndex(id);
    // The separator uses up an id without being an option, so ids after it count one too many.
    // With the separator at 105, id 104 keeps the base's index and 106 gets one less.
    if (m_separatorId != 0 && id > m_separatorId) --index;
    return index;
}

bool CMenuItems_PaperSize::OnMenuCommand(UINT id)
{
    // Calls CMenuEntry and not CMenuItems, because the selection is made below, where
    // "SpecifySize" is treated apart.
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    // The command belongs to this entry even if nothing can be done with it, so it is reported as
    // handled.
    if (!m_data || !m_info) return true;
    // Two countings are in use: `visible` leaves out hidden options, `option` includes them. With
    // one hidden option in front, visible 3 is option 4. GetOption takes the second, SelectIndex
    // the first, and exchanging them would select a wrong size.
    const INT visible = CommandToIndex(id);
    const INT option = m_info->VisibleToIndex(visible);
    if (m_info->GetOption(option) == "SpecifySize") {
        ExecuteAction(option);
        return true;
    }
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    m_info->SelectIndex(&messages, visible);
    return true;
}

namespace {

using CRequest = CNamedControlRequest;

using namespace NamedMakers;

// The paper button refreshes the paper summary of the Paper/Output tab.
std::unique_ptr<CCtrlBase> MakeSelectPaper(const CRequest& r)
{
    // Has its own maker because the constructor also wants the tab and the control to refresh,
    // which a request doesn't carry.
    return std::make_unique<CButton_SelectPaper>(r.owner, r.data, r.dialogWindow, r.controlName,
                                                 "TAB_T003_PaperOutput", "EDT_T003_PaperSummary", 0);
}

// Each row joins a control's name in the dialog to the function that makes it. The name must equal
// the one in the request, since it is all that links the two.
constexpr CNamedControlRow kT003[] = {
    {"BMP_T003_BidiLink", &Make<CActionBitmap_BidiLink>},
    {"BMP_T003_Corporation", &Make<CActionBitmap_Corporation>},
    {"BMP_T003_Favorites", &Make<CBitmapCtrl_Favorites>},
    {"BMP_T003_OutputColor", &Make<CBitmapCtrl_OutputColor>},
    {"BMP_T003_SelectFinishingA", &Make<CBitmapCtrl_FinisherSummaryA>},
    {"BMP_T003_SelectFinishingB", &Make<CBitmapCtrl_FinisherSummaryB>},
    {"BTN_PaperOutputDefaults", &MakeButton<CButton_DefaultPaperOutput>},
    {"BTN_T003_EditSetting", &MakeButton<CButton_OpenEditSetting>},
    {"BTN_T003_LoadSetting", &MakeButton<CButton_OpenLoadSetting>},
    {"BTN_T003_SaveSetting", &MakeButton<CButton_OpenSaveSetting>},
    {"BTN_T003_SelectPaper", &MakeSelectPaper},
    {"CMB_T003_OutputColor", &Make<CComboBox_OutputColor>},
    {"CMB_T003_OutputMethod", &Make<CComboBox_OutputMethod>},
    {"TXT_T003_Favorites", &MakeText<CStaticText_Favorites, 3>},
};
constexpr CNamedControlRow kT013[] = {
    {"BTN_T013_Defaults", &MakeButton<CButton_DefaultPaperOutput>},
};
// One class serves two controls here for both the browse buttons and the boxes; the name handed
// over at construction tells them apart.
constexpr CNamedControlRow kC002[] = {
    {"BTN_C002_InputImage", &MakeButton<CButton_BrowseProFile>},
    {"BTN_C002_Pro_BrowseMonitor", &MakeButton<CButton_BrowseProFile>},
    {"CMB_C002_PRO_INPUTIMAGE", &Make<CComboBox_ProFile>},
    {"CMB_C002_PRO_MONITOR", &Make<CComboBox_ProFile>},
    {"RBN_C002_ProFileSettings", &MakeRadio<CRadioButtons_ProFileSettings>},
};
constexpr CNamedControlRow kD010[] = {
    {"TXT_D010_MixPageSize", &MakeText<CStaticText_MixPageSize, 3>},
};
constexpr CNamedControlRow kD029[] = {
    {"BMP_D029_CORPORATELOGO", &Make<CBitmapCtrl_CorporationLogo>},
    {"BTN_D029_ExecuteWebSite", &MakeButton<CButton_ExecuteWebSite>},
    {"TXT_D029_AboutModelName", &MakeText<CStaticText_VersionInfo, 0>},
    {"TXT_D029_CommentInfo", &MakeText<CStaticText_VersionInfo, 0>},
    {"TXT_D029_CopyRightInfo", &MakeText<CStaticText_VersionInfo, 0>},
    {"TXT_D029_LogEnabler", &MakeText<CStaticText_VersionInfo, 0>},
    {"TXT_D029_VersionInfo", &MakeText<CStaticText_VersionInfo, 0>},
};

// The number given to a group must agree with the one in its rows' names, 3 with "T003". A row put
// in the wrong group is offered for another tab.
const CNamedControlGroup kGroupT003{NamedGroupOfTab(3), kT003};
const CNamedControlGroup kGroupT013{NamedGroupOfTab(13), kT013};
const CNamedControlGroup kGroupC002{NamedGroupOfPage(2), kC002};
const CNamedControlGroup kGroupD010{NamedGroupOfDialog(10), kD010};
const CNamedControlGroup kGroupD029{NamedGroupOfDialog(29), kD029};

// Holds addresses, which is possible in a constant table because the groups have static storage;
// they also stay valid for as long as the registry may refer to them. A new group must be added
// here or its rows are never registered.
constexpr const CNamedControlGroup* kGroups[] = {
    &kGroupT003, &kGroupT013, &kGroupC002, &kGroupD010, &kGroupD029,
};

} // namespace

// Has to run before the sheets are created, as these names have no maker from here until then. The
// menu classes are registered by name too, and the results of those calls are not looked at.
void RegisterSheetControls()
{
    for (const CNamedControlGroup* group : kGroups) RegisterNamedControls(group);
    (void)RegisterMenuEntryClass("CMenuAction_MixedSizeSettings", &MakeEntry<CMenuAction_MixedSizeSettings>);
    (void)RegisterMenuEntryClass("CMenuAction_SeparatorsCovers", &MakeEntry<CMenuAction_SeparatorsCovers>);
    (void)RegisterMenuEntryClass("CMenuAction_TransparencySeparators",
                                 &MakeEntry<CMenuAction_TransparencySeparators>);
    (void)RegisterMenuEntryClass("CMenuItems_InputBin", &MakeEntry<CMenuItems_InputBin>);
    (void)RegisterMenuEntryClass("CMenuItems_PaperSize", &MakeEntry<CMenuItems_PaperSize>);
}

} // namespace Zqpf
