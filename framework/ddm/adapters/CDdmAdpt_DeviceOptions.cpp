/*
 * Presents the printer's installed tray module and memory as integers and turns integers back into
 * option choices. A position adapter first tests whether its feature holds a number or a list of
 * options, because that decides whether the integer is the value itself or an index; reading,
 * writing and listing share the test and so agree on the meaning. The tray adapter for certain
 * model groups uses the fixed values 1 and 2 instead, and the model identifier decides whether 2
 * exists. These adapters cache nothing from the model, so each call asks it afresh.
 */
#include "framework/ddm/adapters/CDdmAdpt_DeviceOptions.h"

#include "framework/foundation/strings.h"
#include "framework/model/features/CFeature.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <cstdlib>
#include <list>
#include <string>
#include <vector>

namespace Zqpf {

namespace {

constexpr WORD kModelId = 5137;

// The groups whose tray set is fixed at one module.
bool IsSingleModuleGroup(DWORD group)
{
    // The group must arrive masked: model 0x7C5 has to be passed as 0x7C0, or it matches nothing.
    return group == 0x7C0 || group == 0x860;
}

} // namespace

bool IsTrayModuleGroup(DWORD group)
{
    // Includes both single-module groups, since the adapter chosen by this test handles one module
    // as well as two.
    return group == 0x7B0 || group == 0x7C0 || group == 0x7D0 || group == 0x860;
}

// --- option positions -------------------------------------------------------------------------

CDdmAdpt_OptionPosition::CDdmAdpt_OptionPosition(CDeviceModelMgr* manager, INT dataType, DWORD byteSize,
                                                 const char* feature, WORD id)
    : CDdmAdapter(manager, dataType, byteSize), m_feature(feature), m_id(id)
{
}

// The feature name is held as a bare pointer and must outlive the adapter, which the literals
// given here and below do.
CDdmAdpt_TrayModuleSelect::CDdmAdpt_TrayModuleSelect(CDeviceModelMgr* manager, INT dataType, DWORD byteSize)
    : CDdmAdpt_OptionPosition(manager, dataType, byteSize, "TrayComposition", 4357)
{
}

CDdmAdpt_MemorySelect::CDdmAdpt_MemorySelect(CDeviceModelMgr* manager, INT dataType, DWORD byteSize)
    : CDdmAdpt_OptionPosition(manager, dataType, byteSize, "InstalledMemory", 4355)
{
}

void CDdmAdpt_OptionPosition::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(m_id);
}

bool CDdmAdpt_OptionPosition::NumberRange(INT* low, INT* high)
{
    // A feature lacking either bound counts as one of options, so callers fall through to the
    // option list with low and high unchanged.
    if (!m_manager || m_manager->GetInputType(m_feature) != CFeature::kInputInteger) return false;
    std::list<std::string> minimum, maximum;
    if (m_manager->GetFeatureAttributeString(m_feature, "*MinValue:", minimum) != S_OK || minimum.empty() ||
        m_manager->GetFeatureAttributeString(m_feature, "*MaxValue:", maximum) != S_OK || maximum.empty())
        return false;
    *low = std::atoi(minimum.front().c_str());
    *high = std::atoi(maximum.front().c_str());
    return true;
}

HRESULT CDdmAdpt_OptionPosition::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    if (!value) return E_FAIL;
    *value = 0;
    std::string option;
    if (ReadOption(devmode, size, m_feature, option) != S_OK) return E_FAIL;
    INT low = 0, high = 0;
    // The range itself is not applied on a read: a stored number outside it is returned as it is.
    if (NumberRange(&low, &high)) {
        *value = std::atoi(option.c_str());
        return S_OK;
    }
    std::vector<std::string> options;
    if (!m_manager || m_manager->GetOptionNames(m_feature, options, 0) != S_OK) return E_FAIL;
    // With the options A, B and C, a current option C reads 2; if a name occurred twice, the first
    // position would win.
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i] == option) {
            *value = static_cast<INT>(i);
            return S_OK;
        }
    return E_FAIL;
}

HRESULT CDdmAdpt_OptionPosition::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    INT low = 0, high = 0;
    if (NumberRange(&low, &high)) {
        // Both bounds are allowed values.
        if (value < low || value > high) return E_FAIL;
        return WriteOption(devmode, size, m_feature, IntToString(value));
    }
    std::vector<std::string> options;
    // The sign is tested before the cast to size_t, so the index used below lies within 0 to size
    // - 1.
    if (!m_manager || m_manager->GetOptionNames(m_feature, options, 0) != S_OK || value < 0 ||
        static_cast<size_t>(value) >= options.size())
        return E_FAIL;
    return WriteOption(devmode, size, m_feature, options[static_cast<size_t>(value)]);
}

bool CDdmAdpt_OptionPosition::GetValueList(WORD, std::list<INT32>& values)
{
    INT low = 0, high = 0;
    if (NumberRange(&low, &high)) {
        // These two entries are the ends of a range, not two choices; a caller must know the
        // feature is numeric to read them so.
        values.push_back(low);
        values.push_back(high);
        return true;
    }
    std::vector<std::string> options;
    if (!m_manager || m_manager->GetOptionNames(m_feature, options, 0) != S_OK) return false;
    for (size_t i = 0; i < options.size(); ++i) values.push_back(static_cast<INT32>(i));
    return true;
}

// --- the tray module of the two-module groups ---------------------------------------------------

void CDdmAdpt_TrayModuleSelect_Kisyu::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(4357);
}

HRESULT CDdmAdpt_TrayModuleSelect_Kisyu::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    if (!value) return S_OK;
    INT model = 0;
    // An unreadable identifier becomes group 0, which is not a single-module group, so the tray
    // option then decides the value.
    if (ReadSetting(devmode, size, kModelId, &model) != S_OK) model = 0;
    if (IsSingleModuleGroup(DWORD(model) & 0xFFF0)) {
        *value = 1;
        return S_OK;
    }
    std::string option;
    *value = ReadOption(devmode, size, "TrayComposition", option) == S_OK && option == "4TrayHC" ? 2 : 1;
    return S_OK;
}

HRESULT CDdmAdpt_TrayModuleSelect_Kisyu::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    INT model = 0;
    if (ReadSetting(devmode, size, kModelId, &model) != S_OK) model = 0;
    // Asking for 2 on a single-module group is not an error; it selects "4Tray" like any other
    // value.
    const bool highCapacity = !IsSingleModuleGroup(DWORD(model) & 0xFFF0) && value == 2;
    return WriteOption(devmode, size, "TrayComposition", highCapacity ? "4TrayHC" : "4Tray");
}

bool CDdmAdpt_TrayModuleSelect_Kisyu::GetValueList(WORD, std::list<INT32>& values)
{
    std::string text;
    // No DEVMODE is passed here, so the group comes from the model description, not from setting
    // 5137 as in the get and set.
    if (!m_manager || m_manager->GetGlobalAttributeString("*ModelID:", text) != S_OK) return false;
    values.push_back(1);
    if (!IsSingleModuleGroup(StringToULong(text) & 0xFFF0)) values.push_back(2);
    return false;
}

} // namespace Zqpf
