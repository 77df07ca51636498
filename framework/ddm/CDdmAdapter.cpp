/*
 * Serves settings that outside callers name by 16-bit identifiers, by turning them into feature
 * and option reads and writes on the device model manager. The constructor fixes one kind and size
 * for the whole adapter, and the defaults of GetDataType and GetValueInfo report them for whatever
 * identifier they get. Integer, LOGFONT and wide text operations fail until a derived class
 * overrides them, while the ANSI and pooled text operations are complete and call the virtual
 * GetValueInfo, GetStringValue and SetStringValue. The protected helpers reach the manager for
 * derived classes and give a failure or null result when there is none.
 */
#include "framework/ddm/CDdmAdapter.h"

#include "framework/foundation/strings.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstring>
#include <list>

namespace Zqpf {

namespace {

// The kind and size an adapter of `dataType` reports.
void KindAndSize(INT dataType, DWORD byteSize, INT* kind, DWORD* size)
{
    // A text's size is kept in characters, two bytes each: a byteSize of 64 is stored as 32. The
    // default case also covers kDdmTypeOwn, whose size of 0 is a placeholder for the overrides to
    // replace.
    switch (dataType) {
    case kDdmTypeChoice:
    case kDdmTypeInteger:
        *kind = kDdmKindInteger;
        *size = 4;
        return;
    case kDdmTypeString:
        *kind = kDdmKindString;
        *size = byteSize / 2;
        return;
    case kDdmTypeLogFont:
        *kind = kDdmKindLogFont;
        *size = kDdmLogFontSize;
        return;
    default:
        *kind = kDdmKindInteger;
        *size = 0;
        return;
    }
}

} // namespace

CDdmAdapter::CDdmAdapter(CDeviceModelMgr* manager, INT dataType, DWORD byteSize)
    : m_manager(manager), m_dataType(dataType)
{
    // Kind and size are not in the initializer list, so this call is what gives both members their
    // first value.
    KindAndSize(dataType, byteSize, &m_valueKind, &m_valueSize);
}

CDdmAdapter::~CDdmAdapter() = default;

bool CDdmAdapter::IsSupportedId(WORD id)
{
    std::list<WORD> ids;
    AppendSupportedIds(ids);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

HRESULT CDdmAdapter::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return E_FAIL;
}

HRESULT CDdmAdapter::GetIntValue(DEVMODEW*, DWORD, WORD, INT*)
{
    return E_FAIL;
}

HRESULT CDdmAdapter::SetData(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length)
{
    std::string feature;
    INT dataType = -1;
    DWORD byteSize = 0;
    // The check is on the length passed, before the search for a NUL: with a byteSize of 64, "abc"
    // passed with length 40 is refused although only three characters would be used. The type
    // starts at -1, so an override that leaves it unset is refused too.
    if (!GetValueInfo(id, feature, &dataType, &byteSize) || dataType != kDdmTypeString || !text ||
        length > byteSize / 2)
        return E_FAIL;
    const std::string_view ansi(text, strnlen(text, length));
    return SetStringValue(devmode, size, id, AnsiToWString(ansi));
}

HRESULT CDdmAdapter::GetDataNode(DEVMODEW* devmode, DWORD size, WORD id, LPCWSTR* text)
{
    std::string feature;
    INT dataType = -1;
    DWORD byteSize = 0;
    if (!text || !GetValueInfo(id, feature, &dataType, &byteSize) || dataType != kDdmTypeString)
        return E_FAIL;
    std::u16string value;
    const HRESULT hr = GetStringValue(devmode, size, id, value);
    // Success codes other than S_OK go on and are returned to the caller with the text.
    if (FAILED(hr)) return hr;
    // The pool's nodes never move, so a pointer handed out stays valid and unchanged.
    const auto pooled = m_pool.insert(std::move(value)).first;
    *text = pooled->c_str();
    return hr;
}

HRESULT CDdmAdapter::GetData(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length)
{
    std::string feature;
    INT dataType = -1;
    DWORD byteSize = 0;
    if (!length || !GetValueInfo(id, feature, &dataType, &byteSize) || dataType != kDdmTypeString)
        return E_FAIL;
    // The length is tested before the buffer, so a caller can pass a null buffer and a length of 0
    // to learn the capacity: with a byteSize of 64 the call fails and leaves 32 in *length.
    const DWORD capacity = byteSize / 2;
    if (*length < capacity) {
        *length = capacity;
        return E_FAIL;
    }
    if (!buffer) return E_FAIL;
    std::u16string value;
    const HRESULT hr = GetStringValue(devmode, size, id, value);
    if (FAILED(hr)) return hr;
    // A buffer of no characters leaves the value unread: the copy failed.
    if (*length == 0) return E_FAIL;
    // The buffer holds the caller's length of characters: a value of the full capacity fills
    // it whole (as the setting table's field of that size holds it), the terminator following
    // only where there is room for one.
    const std::string ansi = WStringToAnsi(value);
    // The count is taken after narrowing, in ANSI bytes, and is bounded by the caller's length,
    // not by the capacity. With *length 40, "abc" copies 3 bytes and puts the NUL at index 3; a
    // text of 40 bytes or more fills all 40 with no NUL.
    const size_t count = std::min<size_t>(ansi.size(), *length);
    std::memcpy(buffer, ansi.data(), count);
    if (count < *length) buffer[count] = '\0';
    return hr;
}

HRESULT CDdmAdapter::SetLogFontW(WORD, const LOGFONTW&)
{
    return E_FAIL;
}

HRESULT CDdmAdapter::SetLogFontA(WORD, const LOGFONTA&)
{
    return E_FAIL;
}

HRESULT CDdmAdapter::GetLogFontW(WORD, LOGFONTW*)
{
    return E_FAIL;
}

HRESULT CDdmAdapter::GetLogFontA(WORD, LOGFONTA*)
{
    return E_FAIL;
}

DWORD CDdmAdapter::GetDataType(WORD, INT* kind)
{
    if (kind) *kind = m_valueKind;
    return m_valueSize;
}

bool CDdmAdapter::GetValueList(WORD, std::list<INT32>&)
{
    return false;
}

HRESULT CDdmAdapter::GetStringValue(DEVMODEW*, DWORD, WORD, std::u16string&)
{
    return E_FAIL;
}

HRESULT CDdmAdapter::SetStringValue(DEVMODEW*, DWORD, WORD, const std::u16string&)
{
    return E_FAIL;
}

bool CDdmAdapter::GetValueInfo(WORD, std::string& feature, INT* dataType, DWORD* byteSize)
{
    feature.clear();
    if (dataType) *dataType = m_dataType;
    // Undoes the halving done in KindAndSize, since callers such as SetData and GetData halve the
    // answer again. An odd byteSize is rounded down on the way: 65 is stored as 32 and reported as
    // 64.
    if (byteSize) *byteSize = m_dataType == kDdmTypeString ? m_valueSize * 2 : m_valueSize;
    return true;
}

bool CDdmAdapter::HasFeatureOption(const std::string& feature, const std::string& option)
{
    std::vector<std::string> options;
    if (!m_manager || m_manager->GetOptionNames(feature, options, 0) != S_OK) return false;
    return std::find(options.begin(), options.end(), option) != options.end();
}

HRESULT CDdmAdapter::ReadOption(DEVMODEW* devmode, DWORD size, const char* feature, std::string& option)
{
    option.clear();
    if (!m_manager) return E_FAIL;
    const char* text = nullptr;
    const HRESULT hr = m_manager->GetOptionFromDevmode(devmode, size, feature, &text);
    if (hr == S_OK && text) option = text;
    // S_OK with a null text becomes E_FAIL, so a caller that sees S_OK knows the option came from
    // the manager and was not just left empty.
    return hr == S_OK && !text ? E_FAIL : hr;
}

HRESULT CDdmAdapter::WriteOption(DEVMODEW* devmode, DWORD size, const char* feature,
                                 const std::string& option)
{
    if (!m_manager) return E_FAIL;
    return m_manager->SetOptionsInDevmodeEx(devmode, size, feature, option.c_str());
}

HRESULT CDdmAdapter::ReadModelOption(const char* feature, std::string& option)
{
    option.clear();
    if (!m_manager) return E_FAIL;
    return m_manager->GetOptionString(feature, option);
}

HRESULT CDdmAdapter::OptionNumber(const char* feature, const std::string& option, INT* number)
{
    if (!m_manager) return E_FAIL;
    std::list<std::string> values;
    const HRESULT hr = m_manager->GetOptionAttributeString(feature, option, "*DdmMap:", values);
    if (hr != S_OK) return hr;
    if (values.empty()) return E_FAIL;
    // With a null `number` the call only tells whether the option has a mapping.
    if (number) *number = static_cast<INT>(StringToULong(values.front()));
    return S_OK;
}

bool CDdmAdapter::OptionOfNumber(const char* feature, INT number, std::string& option, const char* skip)
{
    std::vector<std::string> options;
    if (!m_manager || m_manager->GetOptionNames(feature, options, 0) != S_OK) return false;
    // The skipped option is passed over before its number is looked up, and an option without a
    // number is ignored, not treated as an error. If A maps to 1 and both B and C to 2, asking for
    // 2 gives B, or C when B is skipped. `option` is written only on a match.
    for (const std::string& candidate : options) {
        INT value = 0;
        if ((skip && candidate == skip) || OptionNumber(feature, candidate, &value) != S_OK || value != number)
            continue;
        option = candidate;
        return true;
    }
    return false;
}

bool CDdmAdapter::IsInvertingModel(DEVMODEW* devmode, DWORD size)
{
    INT model = 0;
    // The reset discards anything a failed read may have left in `model`. The mask then drops the
    // low four bits and all above the sixteenth, so 0x1234 is tested as 0x1230.
    if (ReadSetting(devmode, size, 5137, &model) != S_OK) model = 0;
    return IsGradationModeValue(static_cast<WORD>(DWORD(model) & 0xFFF0));
}

HRESULT CDdmAdapter::ReadSetting(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    if (!m_manager) return E_FAIL;
    return m_manager->GetDdmIntValue(devmode, size, id, value);
}

HRESULT CDdmAdapter::WriteSetting(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    if (!m_manager) return E_FAIL;
    return m_manager->SetDdmIntValue(devmode, size, id, value);
}

DEVMODEW* CDdmAdapter::PublicFields(DEVMODEW* devmode, DWORD size)
{
    // A DEVMODE given must hold the whole public part.
    if (devmode) return size >= sizeof(DEVMODEW) ? devmode : nullptr;
    return m_manager ? m_manager->GetPublicData() : nullptr;
}

} // namespace Zqpf
