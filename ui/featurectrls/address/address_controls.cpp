/*
 * Ties an address dialog's OK button to its text in two ways: the box enables the button's window
 * from what is typed, while the button's handler dims it from what the model holds. The e-mail box
 * adds a focus rule for one item: Revalidate makes the move that IsCancelling then recognises. The
 * web box narrows the accepted text through IsWebAddress.
 */
#include "ui/featurectrls/address/address_controls.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/utf.h"
#include "platform/window.h"

#include <algorithm>

namespace Zqpf {

namespace {

constexpr INT kDimmed = 9;

bool StartsWithNoCase(std::u16string_view text, std::u16string_view start)
{
    return text.size() >= start.size() && PlvEqualsNoCase(text.substr(0, start.size()), start);
}

} // namespace

INT CCstHandler_AddressOk::Rule()
{
    std::u16string text;
    return !m_data || FAILED(m_data->GetOptionW(m_feature, text)) || text.empty() ? kDimmed : 0;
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
    // The focus is already on the item when this is asked, so leaving the box for it counts as
    // cancelling.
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

} // namespace Zqpf
