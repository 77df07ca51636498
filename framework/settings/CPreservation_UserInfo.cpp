/*
 * Decides where the user's external settings are read from and written to, refusing null arguments
 * and unsupported modes by returning false. Both stores share one write path, while each has its
 * own reading. A read turns the keyword into UTF-16, lets the mode pick one lookup of the base
 * class and hands the text back as UTF-8. For one setting on one model family the document store
 * replaces that lookup with a longer chain of its own.
 */
#include "framework/settings/CPreservation_UserInfo.h"

#include "framework/description/model_id.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CPreservation_NonDev.h"

#include <algorithm>
#include <array>

namespace Zqpf {

namespace {

// The model family whose older drivers kept "MailNotify" under "NonDev".
constexpr std::array<WORD, 8> kMailNotifyModels = {1968, 1984, 2000, 2048, 2064, 2080, 2096, 2144};
constexpr std::u16string_view kMailNotify = u"MailNotify";

// Modes 0 and 1: the printer's data or the user's key under "UserInfo".
bool WriteUserInfo(CPreservation& store, int mode, const char* keyword, const char* text)
{
    // Only null is refused; an empty text passes and is written like any other value.
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword), value = Utf8ToWString(text);
    if (mode == CPreservation::kModePrinterData)
        return store.WritePrinterDataValue(kUserInfoSubKey, name, value);
    if (mode == CPreservation::kModeUser) return store.WriteUserValue(kUserInfoSubKey, name, value);
    return false;
}

} // namespace

bool CPreservation_UserInfo_DocProp::WriteValue(int mode, const char* keyword, const char* text)
{
    return WriteUserInfo(*this, mode, keyword, text);
}

bool CPreservation_UserInfo_DocProp::ReadMailNotify(int mode, std::u16string* value)
{
    // The Find calls look at one place each, so a miss moves on to the next. The Read calls used
    // for other keywords fall back by themselves and would pass over the "NonDev" places.
    if (mode == kModeUser && (FindUserValue(kUserInfoSubKey, kMailNotify, value) ||
                              FindUserValue(kNonDevSubKey, kMailNotify, value)))
        return true;
    return FindPrinterDataValue(kUserInfoSubKey, kMailNotify, value) ||
           FindPrinterDataValue(kNonDevSubKey, kMailNotify, value) || GetDefaultValue(kMailNotify, value);
}

bool CPreservation_UserInfo_DocProp::ReadValue(int mode, const char* keyword, std::string* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword);
    std::u16string value;
    bool found = false;
    const WORD model = GetModelID(m_description);
    // Model 1989 (0x07C5) arrives here as 1984 and takes the chain. Mode 8 does not, and goes
    // straight to the default below.
    if ((mode == kModePrinterData || mode == kModeUser) && name == kMailNotify &&
        std::find(kMailNotifyModels.begin(), kMailNotifyModels.end(), model) != kMailNotifyModels.end())
        found = ReadMailNotify(mode, &value);
    else if (mode == kModePrinterData)
        found = ReadPrinterDataValue(kUserInfoSubKey, name, &value);
    else if (mode == kModeUser)
        found = ReadUserValue(kUserInfoSubKey, name, &value);
    else if (mode == kModeDefaults)
        found = GetDefaultValue(name, &value);
    if (!found) return false;
    *text = WStringToUtf8(value);
    return true;
}

bool CPreservation_UserInfo_UserOnly::WriteValue(int mode, const char* keyword, const char* text)
{
    return WriteUserInfo(*this, mode, keyword, text);
}

bool CPreservation_UserInfo_UserOnly::ReadValue(int mode, const char* keyword, std::string* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword);
    std::u16string value;
    bool found = false;
    // Mode 0 matches neither branch, so the read fails even right after a successful write in mode
    // 0.
    if (mode == kModeUser)
        found = ReadUserValue(kUserInfoSubKey, name, &value);
    else if (mode == kModeDefaults)
        found = GetDefaultValue(name, &value);
    if (!found) return false;
    *text = WStringToUtf8(value);
    return true;
}

} // namespace Zqpf
