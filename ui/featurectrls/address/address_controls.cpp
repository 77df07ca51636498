#include "ui/featurectrls/address/address_controls.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include "platform/window.h"

#include <algorithm>

namespace Zqpf {

namespace {

constexpr INT kDimmed = 9;

bool StartsWithNoCase(std::u16string_view text, std::u16string_view start)
{
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != start[i]) return false;
    }
    return true;
}

} // namespace

INT CCstHandler_AddressOk::GetFeatureConstraintLevel(const char* feature)
{
    const INT wrapped = CCstHandler_Override::GetFeatureConstraintLevel(feature);
    std::u16string text;
    if (!m_data || FAILED(m_data->GetOptionW(m_feature, text)) || text.empty()) return kDimmed;
    return wrapped;
}

LRESULT CEditBox_Address::OnTextUpdate(CMsgInfo& message)
{
    const LRESULT result = CEditBoxSBCS::OnTextUpdate(message);
    std::u16string libraries;
    UINT id = 0;
    if (!m_data || !m_dialog || !m_data->GetResource(m_okName, "Resource", libraries, id)) return result;
    if (const HWND ok = GetDlgItem(m_dialog, static_cast<int>(id))) EnableWindow(ok, !GetEditText().empty());
    return result;
}

bool CEditBox_EmailAddress::Revalidate()
{
    if (m_dialog)
        if (const HWND target = GetDlgItem(m_dialog, kEmailHelpTarget)) SetFocus(target);
    return true;
}

bool CEditBox_EmailAddress::IsCancelling()
{
    const HWND focus = GetFocus();
    if (focus && m_dialog && focus == GetDlgItem(m_dialog, kEmailHelpTarget)) return true;
    return CEditBox_Address::IsCancelling();
}

CEditBox_URL::~CEditBox_URL() = default;

bool IsWebAddress(const std::u16string& text)
{
    size_t rest = 0;
    if (StartsWithNoCase(text, u"https://"))
        rest = 8;
    else if (StartsWithNoCase(text, u"http://"))
        rest = 7;
    else
        return false;
    // A host must follow the scheme's slashes.
    if (rest >= text.size() || text[rest] == u'/' || text[rest] == u'?' || text[rest] == u'#') return false;
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c > u' ' && c < 0x7F; });
}

bool CEditBox_URL::IsAcceptableText(const std::u16string& text)
{
    if (!CEditBox_Address::IsAcceptableText(text)) return false;
    return text.empty() || IsWebAddress(text);
}

template <typename Handler> bool CButton_AddressOk<Handler>::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject() && m_handler) return true;
    std::string feature;
    if (!m_data || !m_data->GetFeature(m_name, feature)) feature.clear();
    m_handler = std::make_unique<Handler>(m_data ? m_data->GetCstHandler() : nullptr, m_data);
    SetAttachedObject(CDspInfo::Create(m_data, feature, m_handler.get()));
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    if (!IsFeatureAvailable()) {
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return true;
}

template class CButton_AddressOk<CCstHandler_EmailAddressOk>;
template class CButton_AddressOk<CCstHandler_URLOk>;

} // namespace Zqpf
