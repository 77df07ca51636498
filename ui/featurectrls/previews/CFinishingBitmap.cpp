/*
 * Draws the finishing preview, keeps the tool tips over its icons and fills in the output bin
 * text. On a refresh the picture registers its tips, collects the settings into a state, asks for
 * a redraw if that state differs from the kept one, and then rebuilds and places the tips. The
 * layers are built from the kept state, so there are none to build before a first successful
 * collection. The output bin text is separate: it may first correct a setting through its
 * constraint handler and then shows the result.
 */
#include "ui/featurectrls/previews/CFinishingBitmap.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstHandler_OutputBin.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <algorithm>
#include <vector>

namespace Zqpf {

namespace {

constexpr UINT kStringBetween = 26300;  // between a name and its value
constexpr UINT kStringLineBreak = 26301; // between two lines
constexpr UINT kStringSwitchedOn = 26302;
constexpr UINT kStringHeaderFooter = 20510;
constexpr int kToolSize = 32;
// Two units wider than an icon, which leaves a gap between the columns.
constexpr int kToolColumnStep = 34;

} // namespace

// --- the summaries --------------------------------------------------------------------------

class CFinishingBitmapTT::CText
{
public:
    bool Empty() const { return m_text.empty(); }
    const std::u16string& Value() const { return m_text; }
    // Appends what fits in the entry's room (255 units), never half of a surrogate pair.
    // Once a part was cut, nothing more is added.
    void Append(const std::u16string& part)
    {
        // One unit is kept back for the closing zero that BuildEntry writes.
        constexpr size_t kRoom = kFinishingSummaryUnits - 1;
        if (m_cut) return;
        // The text never grows beyond kRoom, so the subtraction cannot wrap around. With 250 units
        // held, a part of 10 is cut to 5.
        size_t take = std::min(part.size(), kRoom - m_text.size());
        if (take < part.size()) {
            m_cut = true;
            // A high surrogate as the last unit taken would lose its partner, so it is dropped as
            // well.
            if (take > 0 && part[take - 1] >= 0xD800 && part[take - 1] <= 0xDBFF) --take;
        }
        m_text.append(part, 0, take);
    }

private:
    std::u16string m_text;
    bool m_cut = false;
};

CFinishingBitmapTT::CFinishingBitmapTT(CToolTip* toolTip, IDataMgr* data, CFinishingBitmap* owner)
    : m_toolTip(toolTip), m_data(data), m_owner(owner)
{
}

CFinishingBitmapTT::~CFinishingBitmapTT() = default;

// Has to run before PlaceTools, which does nothing until the entries exist. The tools start with
// empty rectangles and get their real ones there.
void CFinishingBitmapTT::RegisterTools()
{
    if (!m_entries) m_entries = std::make_unique<CFinishingSummary[]>(kFinishingToolCount);
    if (!m_toolTip) return;
    const RECT empty{0, 0, 0, 0};
    for (size_t i = 0; i < kFinishingToolCount; ++i)
        m_toolTip->AddToolRect(kFinishingFirstToolId + i, empty, m_entries[i].text);
}

void CFinishingBitmapTT::PlaceTools(HWND dialog, int controlId)
{
    if (!dialog || !m_entries) return;
    // The summaries come first, because the loop below reads their `shown` flags and texts.
    BuildSummaries();
    RECT window{0, 0, 0, 0};
    if (const HWND control = GetDlgItem(dialog, controlId)) GetWindowRect(control, &window);
    // GetWindowRect gives screen coordinates, while the tool rectangles are relative to the
    // dialog.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&window), 2);
    if (!m_toolTip) return;
    for (size_t i = 0; i < kFinishingToolCount; ++i) {
        RECT tool{0, 0, 0, 0};
        // An entry with nothing to say keeps an empty rectangle, so the mouse cannot hit it.
        if (m_entries[i].shown) {
            // The icons run down in columns of four: entry 5 is in column 1 and row 1, so its tool
            // starts 36 to the right of and 32 below the control's corner.
            tool.left = window.left + 2 + kToolColumnStep * static_cast<int>(i / 4);
            tool.top = window.top + kToolSize * static_cast<int>(i % 4);
            tool.right = tool.left + kToolSize;
            tool.bottom = tool.top + kToolSize;
        }
        m_toolTip->SetToolRect(kFinishingFirstToolId + i, tool);
        m_toolTip->UpdateRectToolText(kFinishingFirstToolId + i, m_entries[i].text);
    }
}

// Stops at the first entry whose text cannot be built. That entry is left blank, and the ones
// after it stay as they were.
void CFinishingBitmapTT::BuildSummaries()
{
    if (!m_entries) return;
    for (size_t i = 0; i < kFinishingToolCount; ++i)
        if (!BuildEntry(i)) break;
}

bool CFinishingBitmapTT::Is(const char* feature, const char* option)
{
    return IsSettingEqual(m_data, feature, option);
}

// Passes the part through the owner's display names, if there is an owner, and removes the
// mnemonic mark. The answer is true in every case, so that the call can stand in a chain of
// conditions.
bool CFinishingBitmapTT::AppendText(CText& text, const std::u16string& part)
{
    text.Append(RemoveMnemonic(m_owner ? m_owner->GetOptionDisplayName(part) : part));
    return true;
}

bool CFinishingBitmapTT::AppendStringById(CText& text, UINT id)
{
    std::u16string part;
    if (!m_data || !m_data->GetPlugInString(id, part)) return false;
    return AppendText(text, part);
}

bool CFinishingBitmapTT::AppendFeatureLine(CText& text, const std::string& feature, const std::string& option)
{
    std::u16string featureName;
    std::u16string optionName;
    // Both names are fetched before anything is appended, so a missing name adds no half line.
    if (!m_data || !m_data->GetFeatureDisplayNameW(feature, featureName) ||
        !m_data->GetOptionDisplayNameW(feature, option, optionName))
        return false;
    return AppendText(text, featureName) && AppendStringById(text, kStringBetween) && AppendText(text, optionName);
}

bool CFinishingBitmapTT::AppendCurrentFeatureLine(CText& text, const std::string& feature)
{
    return StartLine(text) && AppendFeatureLine(text, feature, GetSettingOption(m_data, feature));
}

// The first line needs no break before it; a break string that cannot be read fails the line.
bool CFinishingBitmapTT::StartLine(CText& text)
{
    return text.Empty() || AppendStringById(text, kStringLineBreak);
}

// Gathers one icon's lines in a local text and copies them to the entry at the end, so a failure
// halfway leaves no partial tip. False means that a text could not be had; an icon with nothing to
// report still counts as built, but is not shown.
bool CFinishingBitmapTT::BuildEntry(size_t index)
{
    CFinishingSummary& entry = m_entries[index];
    entry = CFinishingSummary{};
    CText text;
    bool built = true;
    switch (index) {
    case 0:
        built = AppendCurrentFeatureLine(text, "Orientation") &&
                (Is("ImageRotation", "Off") || AppendCurrentFeatureLine(text, "ImageRotation"));
        break;
    case 1: built = AppendCurrentFeatureLine(text, "Collate"); break;
    case 2:
        // Testing `built` in each round keeps a later success from hiding an earlier failure.
        for (const char* feature : {"OHPInsertEnabled", "AddFrontCover", "AddBackCover", "InsertSeparators"})
            if (built && Is(feature, "On")) built = AppendCurrentFeatureLine(text, feature);
        if (built && Is("BannerSheet", "StartPage")) built = AppendCurrentFeatureLine(text, "BannerSheet");
        break;
    case 3: {
        std::u16string watermark;
        // A watermark name that is unreadable or empty just omits the line and does not count as a
        // failure.
        if (m_data && SUCCEEDED(m_data->GetOptionW("wmName", watermark)) && !watermark.empty()) {
            std::u16string name;
            built = StartLine(text) && m_data->GetFeatureDisplayNameW("Watermark", name) && AppendText(text, name) &&
                    AppendStringById(text, kStringBetween) && AppendText(text, watermark);
        }
        std::vector<std::string> items;
        if (built && m_data && SUCCEEDED(m_data->GetOptionNames("HFPrintedItems", items, 0))) {
            for (const std::string& item : items) {
                // The setting's name is put together from the item: an item "X" is looked up as
                // "HFXToPrint".
                if (!Is(("HF" + item + "ToPrint").c_str(), "On")) continue;
                built = StartLine(text) && AppendStringById(text, kStringHeaderFooter) &&
                        AppendStringById(text, kStringBetween) && AppendStringById(text, kStringSwitchedOn);
                // One line stands for the whole header and footer, so the first item that is
                // switched on is enough.
                break;
            }
        }
        if (built && Is("FormOverlay", "On")) built = AppendCurrentFeatureLine(text, "FormOverlay");
        break;
    }
    case 4: {
        // Without mixed sizes the icon shows nothing of its own, so neither does its tip.
        if (!Is("EnableMixSizePrint", "True")) return true;
        if (!Is("StapleInMenu", "Off")) built = AppendCurrentFeatureLine(text, "StapleInMenu");
        if (built && !Is("PunchHoleInMenu", "None")) built = AppendCurrentFeatureLine(text, "PunchHoleInMenu");
        std::u16string name;
        built = built && StartLine(text) && m_data && m_data->GetFeatureDisplayNameW("EnableMixSizePrint", name) &&
                AppendText(text, name) && AppendStringById(text, kStringBetween) &&
                AppendStringById(text, kStringSwitchedOn);
        break;
    }
    default:
        // The folding type takes precedence; the half-sheet fold is named just when the type is
        // "Off".
        if (!Is("FoldingType", "Off"))
            built = AppendCurrentFeatureLine(text, "FoldingType");
        else if (Is("ZFoldHalfSheet", "On"))
            built = AppendCurrentFeatureLine(text, "ZFoldHalfSheet");
        break;
    }
    if (!built) return false;
    if (!text.Empty()) {
        const std::u16string& value = text.Value();
        // Append has kept the text within 255 units, so the closing zero still has its place.
        std::copy(value.begin(), value.end(), entry.text);
        entry.text[value.size()] = 0;
        entry.shown = 1;
    }
    return true;
}

// --- the picture ----------------------------------------------------------------------------

CFinishingBitmap::CFinishingBitmap(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CBitmapCtrl(owner, data, dialog, name)
{
    // The page language is read once, here, and BuildLayers uses this copy from then on; an
    // unreadable one counts as empty.
    if (!m_data || FAILED(m_data->GetOptionString("PDLKind", m_pdlKind))) m_pdlKind.clear();
}

CFinishingBitmap::~CFinishingBitmap()
{
    // The state's buffer first, then the tips, which may still ask this picture; the base goes last.
    m_state.reset();
    m_tips.reset();
    m_pdlKind.clear();
}

bool CFinishingBitmap::InitControl(CToolTip* toolTip)
{
    // The information doubles as the mark of a finished binding, so a second call changes nothing
    // and answers true.
    if (m_info) return true;
    std::string feature;
    if (!m_data || !m_data->GetFeature(GetName(), feature)) feature.clear();
    m_info = CDspInfo::Create(m_data, feature, nullptr);
    // The tips keep a plain pointer to this picture, which is why the picture owns them and
    // destroys them itself.
    if (toolTip) m_tips = std::make_unique<CFinishingBitmapTT>(toolTip, m_data, this);
    if (!IsFeatureAvailable()) {
        UpdateDisplayStateDefault();
        return false;
    }
    return true;
}

LRESULT CFinishingBitmap::RefreshBeforeFocus(CMsgInfo& message)
{
    // The entries must exist before SyncFromFeature places the tips at its end.
    if (m_tips) m_tips->RegisterTools();
    BeforeRefresh();
    return SyncFromFeature(message);
}

LRESULT CFinishingBitmap::SyncFromFeature(CMsgInfo&)
{
    // The first state is kept just when it was collected completely; otherwise the call ends with
    // 0 before the window is subclassed, and the next sync tries again.
    if (!m_state) {
        auto first = std::make_unique<FinishingPreviewState>();
        if (!CollectPreviewState(m_data, first.get())) return 0;
        m_state = std::move(first);
    }
    SubclassWindow();
    UpdateDisplayStateDefault();
    FinishingPreviewState fresh;
    // A redraw is asked for just when something differs, which avoids flicker. If the settings
    // cannot be read now, the last good state stays on show.
    if (CollectPreviewState(m_data, &fresh) && !(fresh == *m_state)) {
        *m_state = fresh;
        if (const HWND window = GetControlWindow())
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
    }
    // The tips are placed even when the picture stayed the same, since they also name settings
    // such as the watermark by their text.
    if (m_tips) m_tips->PlaceTools(GetDialogWindow(), GetControlId());
    return 1;
}

bool CFinishingBitmap::UseToolTip()
{
    return true;
}

// Requests to move are ignored, so the picture keeps its place in the dialog.
void CFinishingBitmap::MoveTo(const RECT&) {}

void CFinishingBitmap::BeforeRefresh()
{
    const HWND window = GetControlWindow();
    if (!window) return;
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    // A changed edge style takes effect once the frame is recalculated, which SWP_FRAMECHANGED
    // asks for; the other flags leave size, position and stacking order alone.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    UpdateWindow(window);
}

void CFinishingBitmap::BuildLayers()
{
    // Before the first successful sync there is no state, and the layers are left untouched.
    if (m_state) BuildFinishingLayers(*m_state, m_pdlKind, m_layers);
}

bool CFinishingBitmap::PrepareBackground(HDC dc, int cx, int cy)
{
    // The layers are drawn through their masks over the tiled pattern, so their magenta shows
    // it; black stays where the pattern cannot be had.
    const HBITMAP pattern = LoadPattern();
    const HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
    const RECT all{0, 0, cx, cy};
    FillRect(dc, &all, brush ? brush : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Deleting a pattern brush does not free its bitmap, so both are released here. The stock
    // brush used as a fallback belongs to the system and is not deleted.
    if (brush) DeleteObject(brush);
    if (pattern) DeleteObject(pattern);
    return true;
}

bool CFinishingBitmap::IsImageMixed()
{
    return true;
}

// The caller owns the bitmap and has to delete it. Null comes back when the libraries, the module
// that holds the pattern or the bitmap itself cannot be found.
HBITMAP CFinishingBitmap::LoadPattern()
{
    std::u16string libraries;
    if (!m_data || !m_data->GetDefaultResourceDLL("Layout", libraries)) return nullptr;
    const HMODULE module =
        m_data->FindResourceModule(libraries, static_cast<WORD>(kFinishingPatternBitmapId), RT_BITMAP);
    return module ? LoadBitmapImage(module, kFinishingPatternBitmapId) : nullptr;
}

// --- the output bin -------------------------------------------------------------------------

CStaticText_OutputBin::CStaticText_OutputBin(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                             const std::string& name, const std::string& displayName, INT tag)
    : CStaticTextDescription(owner, data, dialog, name, displayName, tag)
{
}

CStaticText_OutputBin::~CStaticText_OutputBin() = default;

std::unique_ptr<CCstHandler_OutputBin> CStaticText_OutputBin::MakeBinHandler()
{
    // Without data there is no handler; InitControl carries on regardless, and the sync then skips
    // the correction.
    if (!m_data) return nullptr;
    return std::make_unique<CCstHandler_OutputBin>(m_data->GetCstHandler(), m_data->GetDeviceModelMgr());
}

bool CStaticText_OutputBin::InitControl(CToolTip* toolTip)
{
    if (m_info) return true;
    // Made before the base binding and kept, so that later syncs ask the same handler.
    if (!m_binHandler) m_binHandler = MakeBinHandler();
    return CCtrlBase::InitControl(toolTip);
}

// Asks the handler for solutions without naming a feature and stores the answer before the base
// class syncs, so that the text is taken from the corrected setting.
LRESULT CStaticText_OutputBin::SyncFromFeature(CMsgInfo& message)
{
    if (m_binHandler && m_data) {
        CFinalSolutionsInfo solutions;
        m_binHandler->ChangeOption(nullptr, 0, nullptr, nullptr, &solutions);
        // Just a single solution is clear enough to apply; with none or several the setting stays
        // as it is.
        if (solutions.GetSolutions().size() == 1) {
            const CSolution& change = solutions.GetSolutions().front();
            m_data->SetOptionString(change.feature, change.option);
        }
    }
    return CStaticText::SyncFromFeature(message);
}

} // namespace Zqpf
