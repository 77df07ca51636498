/*
 * These adapters answer a setting by passing it on to another setting, by converting the text of a
 * feature option to an integer and back, or, for the adjusted object kinds, by working it out from
 * a group of other settings. Each adapter lists a single identifier, so the methods ignore the one
 * they are handed and name their source themselves. Nothing is stored between calls: a read
 * fetches its source afresh through the manager or the base class helpers.
 */
#include "framework/ddm/adapters/CDdmAdpt_Texts.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <cstdio>
#include <cstdlib>
#include <list>

namespace Zqpf {

namespace {

// The settings that stand behind identifiers 298 and 301; the methods below put these in place of
// the identifier they receive.
constexpr WORD kStampName = 297;
constexpr WORD kStampColor = 1855;

} // namespace

// --- stamps -----------------------------------------------------------------------------------

void CDdmAdpt_StampNameList::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(298);
}

HRESULT CDdmAdpt_StampNameList::GetStringValue(DEVMODEW* devmode, DWORD size, WORD, std::u16string& value)
{
    if (!m_manager) return E_FAIL;
    LPCWSTR text = nullptr;
    const HRESULT hr = m_manager->GetDdmDataNode(devmode, size, kStampName, &text);
    if (FAILED(hr)) return hr;
    // A null text from a successful read becomes an empty string, since a string cannot be
    // assigned from null.
    value = text ? text : u"";
    return hr;
}

HRESULT CDdmAdpt_StampNameList::SetStringValue(DEVMODEW* devmode, DWORD size, WORD,
                                               const std::u16string& value)
{
    if (!m_manager) return E_FAIL;
    // The text is read as wide characters but written as ANSI bytes, with the length in bytes and
    // without the terminating null.
    const std::string ansi = WStringToAnsi(value);
    return m_manager->SetDdmData(devmode, size, kStampName, ansi.c_str(), static_cast<DWORD>(ansi.size()));
}

void CDdmAdpt_StampColor::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(301);
}

HRESULT CDdmAdpt_StampColor::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    return ReadSetting(devmode, size, kStampColor, value);
}

HRESULT CDdmAdpt_StampColor::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    return WriteSetting(devmode, size, kStampColor, value);
}

// --- adjusted object kinds --------------------------------------------------------------------

void CDdmAdpt_AdjustObject::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(273);
}

HRESULT CDdmAdpt_AdjustObject::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    INT mode = 0;
    // The mode goes into a local, so a failure here or further down leaves the caller's value
    // untouched.
    if (!value || ReadSetting(devmode, size, 1314, &mode) != S_OK) return E_FAIL;
    // Whether any setting of a group is not 0, read in order up to the first that is not.
    const auto anySet = [&](std::initializer_list<WORD> group, bool* set) {
        *set = false;
        for (WORD id : group) {
            INT setting = 0;
            if (ReadSetting(devmode, size, id, &setting) != S_OK) return false;
            // The first setting that is not 0 decides the group, so a later one that cannot be
            // read does no harm: with 275 at 0 and 279 at 3, 283 is not read.
            if (setting != 0) {
                *set = true;
                return true;
            }
        }
        return true;
    };
    bool set = false;
    INT kinds = 0;
    // Each group adds its own bit: 279 and 277 set, with the second group all 0, give 1 | 4 = 5.
    if (mode == 1) {
        if (!anySet({275, 279, 283}, &set)) return E_FAIL;
        if (set) kinds |= 1;
        if (!anySet({276, 280, 284}, &set)) return E_FAIL;
        if (set) kinds |= 2;
        if (!anySet({277, 281, 285}, &set)) return E_FAIL;
        if (set) kinds |= 4;
    } else {
        if (!anySet({274, 278, 282}, &set)) return E_FAIL;
        kinds = set ? 7 : 0;
    }
    *value = kinds;
    return S_OK;
}

HRESULT CDdmAdpt_AdjustObject::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    // A write reports success and leaves the settings that the read is built from as they are.
    return S_OK;
}

bool CDdmAdpt_AdjustObject::GetValueList(WORD, std::list<INT32>& values)
{
    values.insert(values.end(), {0, 1, 2});
    return true;
}

// --- font sizes -------------------------------------------------------------------------------

void CDdmAdpt_DefaultFontSize::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(385);
}

HRESULT CDdmAdpt_DefaultFontSize::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string text;
    if (!value || ReadOption(devmode, size, "FontSetupNotAppFontSize", text) != S_OK) return S_OK;
    // "10.5" gives 105, and a text without a number gives 0. strtod also accepts "nan" and "inf";
    // NaN fails both range comparisons, so it is tested first, before a cast that would be
    // undefined for it.
    const double tenths = std::strtod(text.c_str(), nullptr) * 10.0;
    // Cut toward zero, and held within the 32-bit range a garbage text could leave.
    if (!(tenths == tenths))
        *value = 0;
    else if (tenths >= 2147483647.0)
        *value = 2147483647;
    else if (tenths <= -2147483648.0)
        *value = -2147483647 - 1;
    else
        *value = static_cast<INT>(tenths);
    return S_OK;
}

HRESULT CDdmAdpt_DefaultFontSize::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    char text[64];
    // 105 is stored as "10.5". The longest result for a 32-bit value is far shorter than the
    // buffer.
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(static_cast<float>(value) / 10.0f));
    return WriteOption(devmode, size, "FontSetupNotAppFontSize", text);
}

void CDdmAdpt_HeaderLFHeight::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(359);
}

HRESULT CDdmAdpt_HeaderLFHeight::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string text;
    // atoi takes the leading digits and gives 0 for a text without any, so only a failed read is
    // an error.
    if (!value || ReadOption(devmode, size, "HFFontSize", text) != S_OK) return E_FAIL;
    *value = std::atoi(text.c_str());
    return S_OK;
}

HRESULT CDdmAdpt_HeaderLFHeight::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    return WriteOption(devmode, size, "HFFontSize", IntToString(value));
}

// --- stamp scale ------------------------------------------------------------------------------

void CDdmAdpt_StampScale::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(1856);
}

HRESULT CDdmAdpt_StampScale::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string option;
    if (!value || ReadOption(devmode, size, "wmScale", option) != S_OK) return E_FAIL;
    *value = static_cast<INT>(StringToULong(option) * 10);
    return S_OK;
}

HRESULT CDdmAdpt_StampScale::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    // Tenths are lost: 755 is stored as "75" and reads back as 750.
    return WriteOption(devmode, size, "wmScale", IntToString(value / 10));
}

} // namespace Zqpf
