/*
 * Puts a booklet-specific rule handler between the "Booklet" controls and the general rules, and
 * shifts the icons of the dual-colour hue box. Each control first lets its base initialise, then
 * creates its own CCstHandler_Booklet over the data manager's handler and attaches display
 * information that uses it. Questions about options then reach the wrapped rules first, and the
 * booklet hiding is added to their answer. The handler must outlive the display information that
 * borrows it.
 */
#include "ui/featurectrls/booklet/booklet_controls.h"

#include "ui/controls/info/CDspInfo.h"

#include "framework/foundation/system_probes.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/gdi.h"

namespace Zqpf {

namespace {

constexpr INT kHidden = 10;

// The entry of `feature` in `options`, null when it has none.
const CCstOptionLevel* Entry(const CCstOptionsInfo& options, const std::string& option)
{
    for (const CCstOptionLevel& entry : options.GetList())
        if (entry.option == option) return &entry;
    return nullptr;
}

// The display information of "Booklet" through a new booklet handler: the handler is kept by
// the control, the information replaces the one the base made.
template <typename Control>
bool BindThroughBooklet(Control& control, IDataMgr* data, std::unique_ptr<CCstHandler_Booklet>& handler,
                        bool bound)
{
    // Without data no handler is made and the base's result passes through.
    if (!data) return bound;
    handler = std::make_unique<CCstHandler_Booklet>(data->GetCstHandler(), data);
    control.SetAttachedObject(CDspInfo::Create(data, "Booklet", handler.get()));
    return bound;
}

} // namespace

// The wrapped rules answer first, and their failure ends the call with `options` left unhidden. A
// null `options` is accepted and skips the hiding.
bool CCstHandler_Booklet::GetOptionConstraints(PVOID reserved1, INT reserved2, const char* feature,
                                               CCstOptionsInfo* options)
{
    if (!CCstHandler_Override::GetOptionConstraints(reserved1, reserved2, feature, options)) return false;
    if (options) HideBookletOptions(*options);
    return true;
}

void CCstHandler_Booklet::HideBookletOptions(CCstOptionsInfo& options)
{
    // The levels below are asked of the wrapped handler, not of this one, so the hiding does not
    // call itself.
    ICstHandler* rules = GetTargetHandler();
    if (!rules) return;
    const auto hide = [&options](std::initializer_list<const char*> names) {
        for (const char* name : names) options.Add(name, kHidden, "");
    };
    const auto selectable = [rules](INT action) { return rules->IsChangeAllowed(action); };

    std::string button;
    // A button without a feature is no obstacle; the walk goes on to the page layout.
    if (m_data && m_data->GetFeature("BTN_T013_OpenPosterBooklet", button) && !button.empty() &&
        !selectable(rules->GetFeatureConstraintLevel(button.c_str())))
        return hide({"On", "OnFold", "OnFoldAndStaple"});
    if (!selectable(rules->GetFeatureConstraintLevel("PageLayout")))
        return hide({"On", "OnFold", "OnFoldAndStaple"});
    CCstOptionsInfo layouts;
    if (rules->GetOptionConstraints(nullptr, 0, "PageLayout", &layouts))
        if (const CCstOptionLevel* booklet = Entry(layouts, "Booklet");
            booklet && !selectable(booklet->level))
            return hide({"On", "OnFold", "OnFoldAndStaple"});
    if (!selectable(rules->GetFeatureConstraintLevel("BookletFinishing")))
        return hide({"OnFold", "OnFoldAndStaple"});
    CCstOptionsInfo finishings;
    // Here the finishing feature is selectable, so its options are judged one by one and both may
    // be hidden.
    if (!rules->GetOptionConstraints(nullptr, 0, "BookletFinishing", &finishings)) return;
    for (const CCstOptionLevel& entry : finishings.GetList()) {
        if (entry.option == "Fold" && !selectable(entry.level)) hide({"OnFold"});
        if (entry.option == "FoldAndStaple" && !selectable(entry.level)) hide({"OnFoldAndStaple"});
    }
}

CComboBox_Booklet::~CComboBox_Booklet()
{
    // The display information borrows the handler: it goes first.
    SetAttachedObject(nullptr);
}

bool CComboBox_Booklet::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject() && m_handler) return true;
    // The base's InitControl is an argument, so it has finished before the binding replaces the
    // display information it made.
    return BindThroughBooklet(*this, m_data, m_handler, CIconicComboBox::InitControl(toolTip));
}

CClickIconCtrl_Booklet::~CClickIconCtrl_Booklet()
{
    // `m_handler` is destroyed straight after this body and before the base class, so the
    // information borrowing it must go now.
    SetAttachedObject(nullptr);
}

bool CClickIconCtrl_Booklet::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject() && m_handler) return true;
    return BindThroughBooklet(*this, m_data, m_handler, CClickIconCtrl::InitControl(toolTip));
}

void CIconicComboBox_DualColorHue::DrawOptionIcon(DRAWITEMSTRUCT& item)
{
    // The icon at this box's place, drawn from a copy; the caller's rectangle, from which the
    // text follows, moves as the iconic box moves it.
    DRAWITEMSTRUCT copy = item;
    CIconicComboBox::DrawOptionIcon(copy);
    // The qualified call bypasses the override below, which the drawing above reaches through
    // virtual dispatch.
    CIconicComboBox::AdjustOptionIconRect(item);
}

void CIconicComboBox_DualColorHue::AdjustOptionIconRect(DRAWITEMSTRUCT& item)
{
    item.rcItem.left += ScaleForDpi(item.hDC, 13, LOGPIXELSX);
    // The cast cuts towards zero: at 144 dpi, 1.5 * -3 = -4.5 becomes 4 pixels up.
    item.rcItem.top += static_cast<int>(GetDeviceCaps(item.hDC, LOGPIXELSY) / 96.0 * -3);
}

} // namespace Zqpf
