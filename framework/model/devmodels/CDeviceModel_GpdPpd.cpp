/*
 * Forwards option, enumeration and font calls to the print core's helper and builds favourites on
 * top of them. Saving and loading a favourite both take their features from GetFavoriteFeatures
 * and their sub key from GetFavoriteSubKey, so a text saved under a feature's name is looked up
 * under that same name. Without a helper EnumFeatures fails, and both favourite calls then return
 * before they reach the stored values.
 */
#include "framework/model/devmodels/CDeviceModel_GpdPpd.h"

#include "framework/foundation/strings.h"
#include "framework/model/devmodels/CDeviceModel_public.h"
#include "framework/settings/user_registry.h"

#include <cstring>
#include <iterator>
#include <string_view>

namespace Zqpf {

CDeviceModel_GpdPpd::CDeviceModel_GpdPpd(IPrintCoreHelper* helper) : m_helper(helper) {}

CDeviceModel_GpdPpd::~CDeviceModel_GpdPpd() = default;

HRESULT CDeviceModel_GpdPpd::EnumFeatures(const char*** features, DWORD* count)
{
    return m_helper ? m_helper->EnumFeatures(features, count) : E_FAIL;
}

HRESULT CDeviceModel_GpdPpd::EnumOptions(const char* feature, const char*** options, DWORD* count)
{
    return m_helper ? m_helper->EnumOptions(feature, options, count) : E_FAIL;
}

HRESULT CDeviceModel_GpdPpd::GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont)
{
    return m_helper ? m_helper->GetFontSubstitution(trueTypeFont, deviceFont) : E_FAIL;
}

HRESULT CDeviceModel_GpdPpd::GetOption(const char* feature, const char** option)
{
    return m_helper ? m_helper->GetOption(nullptr, 0, feature, option) : E_FAIL;
}

HRESULT CDeviceModel_GpdPpd::GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* feature,
                                                  const char** option)
{
    return m_helper ? m_helper->GetOption(devmode, size, feature, option) : E_FAIL;
}

HRESULT CDeviceModel_GpdPpd::SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont)
{
    return m_helper ? m_helper->SetFontSubstitution(trueTypeFont, deviceFont) : E_FAIL;
}

HRESULT CDeviceModel_GpdPpd::SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result)
{
    if (!m_helper) return E_FAIL;
    // The helper reports how many pairs it wrote; this signature has no place for that, so the
    // count ends here.
    DWORD written = 0;
    return m_helper->SetOptions(nullptr, 0, TRUE, pair, 1, &written, result);
}

HRESULT CDeviceModel_GpdPpd::SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                 DWORD* written, DWORD* result)
{
    return m_helper ? m_helper->SetOptions(devmode, size, resolveConflicts, pairs, count, written, result)
                    : E_FAIL;
}

HRESULT CDeviceModel_GpdPpd::GetFeatureAttribute(const char*, const char*, DWORD*, PBYTE*, DWORD*)
{
    // GetFavoriteFeatures calls this virtually: with this answer it finds no installable options
    // and keeps such features, while an override can have them left out.
    return E_FAIL;
}

HRESULT CDeviceModel_GpdPpd::GetGlobalAttribute(const char*, DWORD*, PBYTE*, DWORD*)
{
    return E_FAIL;
}

HRESULT CDeviceModel_GpdPpd::GetOptionAttribute(const char*, const char*, const char*, DWORD*, PBYTE*, DWORD*)
{
    return E_FAIL;
}

void CDeviceModel_GpdPpd::SaveFavoriteSettings(HANDLE printer, std::u16string name)
{
    if (!printer || name.empty()) return;
    std::list<std::string> features;
    if (!GetFavoriteFeatures(&features)) return;
    const std::u16string subKey = GetFavoriteSubKey(name);
    for (const std::string& feature : features) {
        const char* option = nullptr;
        // A success code other than S_OK is skipped as well, and so is a null text, which could
        // not be converted below.
        if (GetOption(feature.c_str(), &option) != S_OK || !option) continue;
        (void)SetPrinterUserString(printer, subKey, Utf8ToWString(feature), Utf8ToWString(option));
    }
}

void CDeviceModel_GpdPpd::LoadFavoriteSettings(HANDLE printer, std::u16string name)
{
    if (!printer || name.empty()) return;
    std::list<std::string> features;
    if (!GetFavoriteFeatures(&features)) return;
    const std::u16string subKey = GetFavoriteSubKey(name);
    // The current feature list drives the loop, not the stored values, so a value saved for a
    // feature that is no longer listed is not applied. Each SetOption resolves conflicts, so a
    // later feature may change one set earlier.
    for (const std::string& feature : features) {
        std::u16string value;
        if (!GetPrinterUserString(printer, subKey, Utf8ToWString(feature), value)) continue;
        // The pair below only points at characters, so the converted text needs a named string
        // that lives until SetOption returns.
        const std::string option = WStringToUtf8(value);
        const PRINT_FEATURE_OPTION pair{feature.c_str(), option.c_str()};
        DWORD result = 0;
        (void)SetOption(&pair, &result);
    }
}

bool CDeviceModel_GpdPpd::GetFavoriteFeatures(std::list<std::string>* out)
{
    if (!out) return false;
    out->clear();
    const char** features = nullptr;
    DWORD count = 0;
    // No features at all is a success with an empty list; a null array is an error only when the
    // count says there is something in it.
    if (EnumFeatures(&features, &count) != S_OK || (count > 0 && !features)) return false;
    // Copies the names, so the list does not depend on the core's array during the helper calls
    // that follow.
    for (DWORD i = 0; i < count; ++i)
        if (features[i]) out->emplace_back(features[i]);
    // Erases one entry per keyword: Duplex, InputSlot, Duplex becomes InputSlot, Duplex. The break
    // is also needed because erase invalidates the iterator that the loop would advance.
    for (const char* keyword : PublicFeatureKeywords()) {
        for (auto it = out->begin(); it != out->end(); ++it) {
            if (*it == keyword) {
                out->erase(it);
                break;
            }
        }
    }
    // No increment in the loop header: the last line of the body either takes the iterator that
    // erase returns or steps on.
    for (auto it = out->begin(); it != out->end();) {
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        // The size may count a terminating zero, as in 19 for the 18 characters of
        // "InstallableOptions". strnlen stops at that zero, or at size when there is none, so both
        // forms compare equal. A failed read or null data keeps the feature.
        const bool installable =
            GetFeatureAttribute(it->c_str(), "OpenGroupType", &type, &data, &size) == S_OK && data &&
            std::string_view(reinterpret_cast<const char*>(data),
                             strnlen(reinterpret_cast<const char*>(data), size)) == "InstallableOptions";
        it = installable ? out->erase(it) : std::next(it);
    }
    return true;
}

const WCHAR* CDeviceModel_GpdPpd::KeepDisplayName(std::u16string text)
{
    // insert answers the existing element when the text is already there. A set does not move its
    // elements as it grows, so pointers handed out earlier stay valid; a vector of strings would
    // not give that.
    return m_displayNames.insert(std::move(text)).first->c_str();
}

} // namespace Zqpf
