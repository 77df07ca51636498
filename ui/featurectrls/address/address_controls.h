#pragma once
// The address fields of the e-mail job-confirmation dialog ("EDT_D027_EMailAddress",
// "BTN_D027_OK") and of the web-address dialog ("EDT_D075_SpecifyURL", "BTN_D075_OK").
//
// Each dialog's OK button is enabled exactly while its address box holds text (at once, as the
// user types), and its own state is dimmed while the address feature ("EMailAddress",
// "SpecifyURL") is empty in the model, through a constraint handler of the button's own that
// wraps the data manager's.
//
// The web address is opened later in a browser, so the box takes only an absolute "http://" or
// "https://" address of printable characters without spaces (or nothing): any other text is
// refused as every invalid text of the box is, and a stored setting cannot name a file, a
// program or another scheme.
//
// In the e-mail box, F1 first moves the focus to the dialog's item 3604 and the address is not
// checked while the focus goes to that item.

#include "ui/controls/base/bind_through.h"
#include "ui/controls/buttons/CButton.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/featurectrls/units/units_controls.h"

#include <memory>
#include <string>

namespace Zqpf {

inline constexpr int kEmailHelpTarget = 3604;

// The wrapped handler's feature action, dimmed (9) while the wide text of `feature` is empty or
// cannot be read.
class CCstHandler_AddressOk : public CCstHandler_UnitRule
{
public:
    CCstHandler_AddressOk(ICstHandler* handler, IDataMgr* data, std::string feature)
        : CCstHandler_UnitRule(handler, data), m_feature(std::move(feature))
    {
    }
    INT Rule() override;

private:
    std::string m_feature;
};

class CCstHandler_EmailAddressOk : public CCstHandler_AddressOk
{
public:
    CCstHandler_EmailAddressOk(ICstHandler* handler, IDataMgr* data)
        : CCstHandler_AddressOk(handler, data, "EMailAddress")
    {
    }
};

class CCstHandler_URLOk : public CCstHandler_AddressOk
{
public:
    CCstHandler_URLOk(ICstHandler* handler, IDataMgr* data)
        : CCstHandler_AddressOk(handler, data, "SpecifyURL")
    {
    }
};

// An address box that enables its dialog's OK button (the layout item `okName`) by its text.
class CEditBox_Address : public CEditBoxSBCS
{
public:
    CEditBox_Address(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                     std::string okName)
        : CEditBoxSBCS(owner, data, dialog, name), m_okName(std::move(okName))
    {
    }
    // The text to the display information, then the OK button enabled exactly when it is not
    // empty.
    LRESULT OnTextUpdate(CMsgInfo& message) override;

private:
    std::string m_okName;
};

class CEditBox_EmailAddress : public CEditBox_Address
{
public:
    CEditBox_EmailAddress(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
        : CEditBox_Address(owner, data, dialog, name, "BTN_D027_OK")
    {
    }
    // The focus to item 3604; true (the address is not checked for the help).
    bool Revalidate() override;
    bool IsCancelling() override;
};

class CEditBox_URL : public CEditBox_Address
{
public:
    CEditBox_URL(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
        : CEditBox_Address(owner, data, dialog, name, "BTN_D075_OK")
    {
    }
    ~CEditBox_URL() override;
    // The box's own limits, and an absolute http or https address (or nothing).
    bool IsAcceptableText(const std::u16string& text) override;
};

// Whether `text` is an absolute "http://" or "https://" address with a host, of printable
// characters without spaces.
bool IsWebAddress(const std::u16string& text);

// An OK button bound through a `Handler` of its own.
template <typename Handler> class CButton_AddressOk : public CButton
{
public:
    // `displayName`: the layout name of the dialog that holds the button.
    CButton_AddressOk(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                      const std::string& displayName)
        : CButton(owner, data, dialog, name, displayName)
    {
    }
    ~CButton_AddressOk() override { SetAttachedObject(nullptr); }
    // The button's binding (registered with the tool tip; hidden, false, when its feature is not
    // available), then the feature bound anew through a new handler.
    bool InitControl(CToolTip* toolTip) override
    {
        if (GetAttachedObject() && m_handler) return true;
        return BindThroughHandler(*this, m_data, m_handler, CButton::InitControl(toolTip));
    }

private:
    std::unique_ptr<Handler> m_handler;
};

class CButton_EmailAddressOk : public CButton_AddressOk<CCstHandler_EmailAddressOk>
{
public:
    using CButton_AddressOk::CButton_AddressOk;
};

class CButton_URLOk : public CButton_AddressOk<CCstHandler_URLOk>
{
public:
    using CButton_AddressOk::CButton_AddressOk;
};

} // namespace Zqpf
