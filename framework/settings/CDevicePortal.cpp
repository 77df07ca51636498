#include "framework/settings/CDevicePortal.h"

#include <array>

namespace Zqpf {

namespace {

constexpr std::array<std::u16string_view, 11> kAccountKeys = {
    u"AccountMode",
    u"SpecifyJobOwnerName_Admin",
    u"AccountPopup_Admin",
    u"DisplayPreviousAccountSettings_Admin",
    u"HideJobOwnerName_Admin",
    u"HideAccountID_Admin",
    u"JobOwnerName_Admin",
    u"AccountID_Admin",
    u"JobOwnerNamePassword_Admin",
    u"BillingID_Admin",
    u"BillingIDPassword_Admin",
};

} // namespace

CDevicePortal::CDevicePortal() = default;

CDevicePortal::~CDevicePortal() = default;

bool CDevicePortal::Get(std::u16string_view keyword, std::u16string* value) const
{
    if (!IsAccountKey(keyword)) return false;
    const auto found = m_values.find(std::u16string(keyword));
    if (found == m_values.end()) return false;
    if (value) *value = found->second;
    return true;
}

bool CDevicePortal::Set(std::u16string_view keyword, std::u16string_view value)
{
    if (!IsAccountKey(keyword)) return false;
    m_values[std::u16string(keyword)] = std::u16string(value);
    return true;
}

bool CDevicePortal::Save(HANDLE)
{
    return false;
}

bool CDevicePortal::Load(HANDLE)
{
    return false;
}

bool CDevicePortal::IsAccountKey(std::u16string_view keyword)
{
    for (std::u16string_view key : kAccountKeys)
        if (key == keyword) return true;
    return false;
}

} // namespace Zqpf
