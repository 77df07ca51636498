/*
 * Serves the password settings of the settings interface through two adapters that share one table
 * of identifiers and features. An identifier becomes a feature name, whose length attribute gives
 * the capacity that the type and size queries report. A write ends in the feature's option: the
 * first adapter unscrambles the text before that, the second stores it as given. FeatureOf is
 * static, so each class calls its own, and the second class must therefore override the methods
 * that use it. Reads are inherited and give the empty text in both.
 */
#include "framework/ddm/adapters/CDdmAdpt_Password.h"

#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstdlib>
#include <list>

namespace Zqpf {

namespace {

struct CPasswordSetting
{
    WORD id;
    const char* feature;
};
// The order matters as well as the pairs: CDdmAdpt_PasswordWithEncrypting numbers its identifiers
// by position here, so an entry put in the middle would shift those after it.
constexpr CPasswordSetting kPasswords[] = {{1858, "MailboxPassword"},
                                           {5159, "SecurePrintPasscode"},
                                           {5160, "JobOwnerNamePassword_Admin"},
                                           {5161, "JobOwnerNamePassword_User"},
                                           {5175, "JobOwnerNamePassword_Popup"},
                                           {5181, "BillingIDPassword_Admin"},
                                           {5182, "BillingIDPassword_User"},
                                           {5185, "BillingIDPassword_Popup"}};

// The same features under the identifiers of the driver's own use, from 29185 on.
constexpr WORD kFirstPlainPassword = 29185;

// "*MaxLength:" of `feature` as a number of characters (0 without it).
long MaxLength(CDeviceModelMgr* manager, const char* feature)
{
    std::list<std::string> values;
    // A missing feature name, manager or attribute gives -1, not 0, so that both Capacity methods
    // can tell it from a stated length of 0, which still needs room for the terminator.
    if (!feature || !manager || manager->GetFeatureAttributeString(feature, "*MaxLength:", values) != S_OK ||
        values.empty())
        return -1;
    // Text without leading digits counts as 0. The lower bound keeps a negative number from
    // passing for the -1 above, the upper one keeps the capacity sums small.
    return std::max(0L, std::min(std::strtol(values.front().c_str(), nullptr, 10), 0xFFFFL));
}

} // namespace

CDdmAdpt_Password::CDdmAdpt_Password(CDeviceModelMgr* manager) : CDdmAdapter(manager, kDdmTypeOwn, 0) {}

const char* CDdmAdpt_Password::FeatureOf(WORD id)
{
    for (const CPasswordSetting& setting : kPasswords)
        if (setting.id == id) return setting.feature;
    return nullptr;
}

void CDdmAdpt_Password::AppendSupportedIds(std::list<WORD>& ids)
{
    for (const CPasswordSetting& setting : kPasswords) ids.push_back(setting.id);
}

DWORD CDdmAdpt_Password::Capacity(WORD id)
{
    const long length = MaxLength(m_manager, FeatureOf(id));
    // Rounds up to whole groups of three characters: 8 gives (8 + 2) / 3 = 3 groups, so 4 * 3 + 1
    // = 13.
    return length < 0 ? 0 : static_cast<DWORD>(4 * ((length + 2) / 3) + 1);
}

DWORD CDdmAdpt_Password::GetDataType(WORD id, INT* kind)
{
    if (kind) *kind = kDdmKindString;
    return Capacity(id);
}

// An identifier without a feature still answers true, with a size of 0; the feature name is left
// empty for all of them.
bool CDdmAdpt_Password::GetValueInfo(WORD id, std::string& feature, INT* dataType, DWORD* byteSize)
{
    feature.clear();
    if (dataType) *dataType = kDdmTypeString;
    if (byteSize) *byteSize = 2 * Capacity(id);
    return true;
}

HRESULT CDdmAdpt_Password::GetStringValue(DEVMODEW*, DWORD, WORD, std::u16string& value)
{
    value.clear();
    return S_OK;
}

HRESULT CDdmAdpt_Password::SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value)
{
    const char* feature = FeatureOf(id);
    if (!feature) return E_FAIL;
    // The scrambled text is turned into UTF-8 first, because DecryptString works on that form; the
    // caller gets the write's own result.
    return WriteOption(devmode, size, feature, DecryptString(WStringToUtf8(value)));
}

// --- the driver's own password settings -------------------------------------------------------

const char* CDdmAdpt_PasswordWithEncrypting::FeatureOf(WORD id)
{
    // The range is tested before the subtraction, which keeps the index inside the table: 29187
    // gives index 2, "JobOwnerNamePassword_Admin", and 29193 is the first one refused.
    if (id < kFirstPlainPassword || id >= kFirstPlainPassword + std::size(kPasswords)) return nullptr;
    return kPasswords[id - kFirstPlainPassword].feature;
}

void CDdmAdpt_PasswordWithEncrypting::AppendSupportedIds(std::list<WORD>& ids)
{
    for (size_t i = 0; i < std::size(kPasswords); ++i) ids.push_back(static_cast<WORD>(kFirstPlainPassword + i));
}

DWORD CDdmAdpt_PasswordWithEncrypting::Capacity(WORD id)
{
    const long length = MaxLength(m_manager, FeatureOf(id));
    return length < 0 ? 0 : static_cast<DWORD>(length + 1);
}

HRESULT CDdmAdpt_PasswordWithEncrypting::SetStringValue(DEVMODEW* devmode, DWORD size, WORD id,
                                                         const std::u16string& value)
{
    const char* feature = FeatureOf(id);
    if (!feature) return E_FAIL;
    // Tested after the feature, so an unknown identifier fails even with an empty text.
    if (value.empty()) return S_OK;
    return WriteOption(devmode, size, feature, WStringToUtf8(value));
}

} // namespace Zqpf
