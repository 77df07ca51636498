/*
 * Supplies the default answer for every operation of the device model interface, so that a
 * concrete model overrides only what its source supports. The defaults ignore their arguments and
 * write to no output, whatever they return. A caller therefore has to preset its out-parameters,
 * because S_OK from here does not mean that a value was delivered. Container calls that reach a
 * model which does not override them also end here and change nothing.
 */
#include "framework/model/devmodels/CDeviceModel.h"

namespace Zqpf {

CDeviceModel::~CDeviceModel() = default;

HRESULT CDeviceModel::EnumFeatureEntries(std::list<CDxdEntryHandle>*)
{
    return S_OK;
}

HRESULT CDeviceModel::ReservedOperation2()
{
    return S_OK;
}

// The array pointer and the count stay as the caller set them; with a count preset to 0, a loop
// over the result simply does not run.
HRESULT CDeviceModel::EnumFeatures(const char***, DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::EnumOptionsOfEntry(const CDxdEntryHandle*, const char***, DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::EnumOptions(const char*, const char***, DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::GetFontSubstitution(LPCWSTR, LPCWSTR*)
{
    return S_OK;
}

HRESULT CDeviceModel::GetFeatureData(const char*, PVOID, DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::GetOption(const char*, const char**)
{
    return S_OK;
}

HRESULT CDeviceModel::GetOptionFromDevmode(DEVMODEW*, DWORD, const char*, const char**)
{
    return S_OK;
}

HRESULT CDeviceModel::SetFontSubstitution(LPCWSTR, LPCWSTR)
{
    return S_OK;
}

// S_OK here does not mean that the data was stored; the setters below behave the same way.
HRESULT CDeviceModel::SetFeatureData(const char*, const void*, DWORD)
{
    return S_OK;
}

HRESULT CDeviceModel::SetOption(const PRINT_FEATURE_OPTION*, DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::SetOptionInDevmode(DEVMODEW*, DWORD, const PRINT_FEATURE_OPTION*, DWORD*)
{
    return S_OK;
}

// Neither the written count nor the result is set, so a caller cannot read from them how many
// pairs were applied.
HRESULT CDeviceModel::SetOptionsInDevmode(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*,
                                          DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::GetFeatureAttributeOfEntry(const CDxdEntryHandle*, const char*, DWORD*, PBYTE*, DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::GetFeatureAttribute(const char*, const char*, DWORD*, PBYTE*, DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::GetGlobalAttribute(const char*, DWORD*, PBYTE*, DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::GetOptionAttributeOfEntry(const CDxdEntryHandle*, const char*, const char*, DWORD*,
                                                PBYTE*, DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::GetOptionAttribute(const char*, const char*, const char*, DWORD*, PBYTE*, DWORD*)
{
    return S_OK;
}

HRESULT CDeviceModel::ReservedOperation20()
{
    return S_OK;
}

// Unlike the attribute queries above, the accessor operations report failure. The accessor is not
// touched: a fresh one stays unattached, and one already in use keeps its old position.
HRESULT CDeviceModel::BindTopLevelAccessor(const char*, CDDAttribute*)
{
    return E_FAIL;
}

HRESULT CDeviceModel::BindChildAccessor(const CDxdEntryHandle*, const char*, CDDAttribute*)
{
    return E_FAIL;
}

HRESULT CDeviceModel::BindFeatureChildAccessor(const char*, const char*, CDDAttribute*)
{
    return E_FAIL;
}

HRESULT CDeviceModel::BindOptionChildAccessor(const CDxdEntryHandle*, const char*, const char*, CDDAttribute*)
{
    return E_FAIL;
}

HRESULT CDeviceModel::BindFeatureOptionChildAccessor(const char*, const char*, const char*, CDDAttribute*)
{
    return E_FAIL;
}

void CDeviceModel::TransferSettings(HANDLE, INT) {}

void CDeviceModel::TransferSettingsEx(HANDLE, INT) {}

void CDeviceModel::RebindPublicData(DEVMODEW*) {}

// CDeviceModelContainer::LoadPlugInModel calls this on each load, including directly after it has
// constructed the model.
void CDeviceModel::RebindPlugInParameter(PVOID) {}

// The container passes a helper to whichever core model it holds, without checking its kind. This
// empty body and the next one let a model of the other kind keep its present source.
void CDeviceModel::RebindPsCoreHelper(IPrintCoreHelperPS*) {}

void CDeviceModel::RebindUniCoreHelper(IPrintCoreHelperUni*) {}

void CDeviceModel::SaveFavoriteSettings(HANDLE, std::u16string) {}

void CDeviceModel::LoadFavoriteSettings(HANDLE, std::u16string) {}

// Fails where EnumFeatures succeeds, so a caller can tell that a model offers no device fonts from
// a list that is empty.
HRESULT CDeviceModel::EnumDeviceFonts(const char***, DWORD*)
{
    return E_FAIL;
}

HRESULT CDeviceModel::ReservedOperation35()
{
    return E_FAIL;
}

HRESULT CDeviceModel::GetDeviceFontAttribute(const char*, const char*, DWORD*, PBYTE*, DWORD*)
{
    return E_FAIL;
}

HRESULT CDeviceModel::BindDeviceFontChildAccessor(const char*, const char*, CDDAttribute*)
{
    return E_FAIL;
}

// The same answer for every storage number and feature, with no range check on either argument.
INT CDeviceModel::GetStoredValueState(INT, const char*)
{
    return 3;
}

} // namespace Zqpf
