/*
 * Serves the identifiers that a CDdmFeature declares, taking the feature, kind, byte size and
 * number mapping of each from that declaration. Nearly every operation first asks Declared, which
 * fails for an unknown identifier or a null declaration, and then moves the value as option text
 * through ReadOption and WriteOption. LOGFONT values go through the manager's feature data in wide
 * form instead, with the ANSI calls converting around the wide ones. Features marked for
 * encryption can be written, but read back as 0 or as an empty text.
 */
#include "framework/ddm/CDdmAdapter_SimpleMap.h"

#include "framework/ddm/CDdmFeature.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>

namespace Zqpf {

namespace {

// The length of a face name that ends within its field; false when it has no terminator there.
template <typename Char> bool FaceNameLength(const Char (&face)[LF_FACESIZE], size_t* length)
{
    // The search stays within the field, so an unterminated name is never read past its end. With
    // LF_FACESIZE at 32, a name of 31 characters passes and 32 characters without a NUL fail.
    const Char* end = std::find(face, face + LF_FACESIZE, Char(0));
    if (end == face + LF_FACESIZE) return false;
    *length = size_t(end - face);
    return true;
}

// The fields the two LOGFONT forms share, copied from one to the other.
template <typename To, typename From> void CopyLogFontFields(To& to, const From& from)
{
    // The face name is left out because its character type differs between the two forms; each
    // caller converts it and checks that it fits.
    to.lfHeight = from.lfHeight;
    to.lfWidth = from.lfWidth;
    to.lfEscapement = from.lfEscapement;
    to.lfOrientation = from.lfOrientation;
    to.lfWeight = from.lfWeight;
    to.lfItalic = from.lfItalic;
    to.lfUnderline = from.lfUnderline;
    to.lfStrikeOut = from.lfStrikeOut;
    to.lfCharSet = from.lfCharSet;
    to.lfOutPrecision = from.lfOutPrecision;
    to.lfClipPrecision = from.lfClipPrecision;
    to.lfQuality = from.lfQuality;
    to.lfPitchAndFamily = from.lfPitchAndFamily;
}

} // namespace

// kDdmTypeOwn leaves the base with no usable size, so GetDataType and GetValueInfo are overridden
// here to answer for each identifier.
CDdmAdapter_SimpleMap::CDdmAdapter_SimpleMap(CDeviceModelMgr* manager, CDdmFeature* declared)
    : CDdmAdapter(manager, kDdmTypeOwn, 0), m_declared(declared)
{
}

CDdmAdapter_SimpleMap::~CDdmAdapter_SimpleMap() = default;

bool CDdmAdapter_SimpleMap::Declared(WORD id, std::string& feature, INT* kind, INT* byteSize)
{
    return m_declared && m_declared->GetValueInfo(id, feature, kind, byteSize);
}

void CDdmAdapter_SimpleMap::AppendSupportedIds(std::list<WORD>& ids)
{
    if (!m_declared) return;
    // The declared identifiers go into a list of their own, so the filter never touches what the
    // caller's list already holds. Identifiers in m_leftToFront are only left unlisted:
    // IsSupportedId denies them, yet Declared still knows them and the other operations answer for
    // them.
    std::list<WORD> declared;
    m_declared->AppendIds(declared, kDdmInputAll);
    for (WORD id : declared)
        if (std::find(m_leftToFront.begin(), m_leftToFront.end(), id) == m_leftToFront.end()) ids.push_back(id);
}

bool CDdmAdapter_SimpleMap::GetValueInfo(WORD id, std::string& feature, INT* dataType, DWORD* byteSize)
{
    INT kind = 0;
    INT bytes = 0;
    // On failure dataType and byteSize keep the caller's values.
    if (!Declared(id, feature, &kind, &bytes)) return false;
    if (dataType) *dataType = kind;
    if (byteSize) *byteSize = static_cast<DWORD>(bytes);
    return true;
}

bool CDdmAdapter_SimpleMap::GetValueList(WORD id, std::list<INT32>& values)
{
    return m_declared && m_declared->GetValueList(id, values);
}

DWORD CDdmAdapter_SimpleMap::GetDataType(WORD id, INT* kind)
{
    std::string feature;
    INT dataType = -1;
    DWORD byteSize = 0;
    // An undeclared identifier and an unlisted kind both give size 0 and leave *kind unchanged, so
    // the size has to be checked before the kind is used. A text declared with 64 bytes reports
    // 32.
    if (!GetValueInfo(id, feature, &dataType, &byteSize)) return 0;
    switch (dataType) {
    case kDdmInputPickOne:
    case kDdmInputInteger:
        if (kind) *kind = kDdmKindInteger;
        return 4;
    case kDdmInputText:
        if (kind) *kind = kDdmKindString;
        return byteSize / 2;
    case kDdmInputLogfont:
        if (kind) *kind = kDdmKindLogFont;
        return kDdmLogFontSize;
    default:
        return 0;
    }
}

HRESULT CDdmAdapter_SimpleMap::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    std::string feature;
    INT kind = 0;
    INT byteSize = 0;
    if (!Declared(id, feature, &kind, &byteSize)) return E_FAIL;
    std::string option;
    // Declared has succeeded by now, which proves m_declared is not null. A pick-one number must
    // map to an option, or nothing is written; a plain integer is stored as its text, which
    // GetIntValue parses back.
    if (kind == kDdmInputPickOne) {
        if (!m_declared->IntToOption(id, value, option)) return E_FAIL;
    } else if (kind == kDdmInputInteger) {
        option = IntToString(value);
    } else {
        return E_FAIL;
    }
    return WriteOption(devmode, size, feature.c_str(), option);
}

HRESULT CDdmAdapter_SimpleMap::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    std::string feature;
    INT kind = 0;
    INT byteSize = 0;
    if (!value || !Declared(id, feature, &kind, &byteSize) ||
        (kind != kDdmInputPickOne && kind != kDdmInputInteger) || byteSize > 4)
        return E_FAIL;
    // A number kept encrypted (a PIN) reads as 0, as a secret text reads as the empty text.
    if (IsSecret(feature)) {
        *value = 0;
        return S_OK;
    }
    std::string option;
    const HRESULT hr = ReadOption(devmode, size, feature.c_str(), option);
    if (hr != S_OK) return hr;
    // Parsing stops at the first character that is not part of the number: "12abc" reads as 12,
    // and a text with no leading number as 0.
    if (kind == kDdmInputInteger) {
        *value = std::atoi(option.c_str());
        return S_OK;
    }
    return m_declared->OptionToInt(id, option, value) ? S_OK : E_FAIL;
}

HRESULT CDdmAdapter_SimpleMap::GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value)
{
    std::string feature;
    INT kind = 0;
    INT byteSize = 0;
    if (!Declared(id, feature, &kind, &byteSize)) return E_FAIL;
    // Tested before the read, so a secret option is never fetched. The kind is not tested here: a
    // pick-one identifier gives its option keyword as text.
    if (IsSecret(feature)) {
        value.clear();
        return S_OK;
    }
    std::string option;
    const HRESULT hr = ReadOption(devmode, size, feature.c_str(), option);
    if (hr != S_OK) return hr;
    value = Utf8ToWString(option);
    return S_OK;
}

HRESULT CDdmAdapter_SimpleMap::SetStringValue(DEVMODEW* devmode, DWORD size, WORD id,
                                              const std::u16string& value)
{
    std::string feature;
    INT kind = 0;
    INT byteSize = 0;
    if (!Declared(id, feature, &kind, &byteSize)) return E_FAIL;
    return WriteOption(devmode, size, feature.c_str(), WStringToUtf8(value));
}

bool CDdmAdapter_SimpleMap::IsSecret(const std::string& feature)
{
    std::list<std::string> security;
    // Only the first value counts and must match exactly; a feature without the attribute is
    // treated as not secret.
    return m_manager && m_manager->GetFeatureAttributeString(feature, "*Security:", security) == S_OK &&
           !security.empty() && security.front() == "Encrypt";
}

HRESULT CDdmAdapter_SimpleMap::SetLogFontW(WORD id, const LOGFONTW& font)
{
    std::string feature;
    INT kind = 0;
    INT byteSize = 0;
    size_t length = 0;
    if (!m_manager || !Declared(id, feature, &kind, &byteSize) || kind != kDdmInputLogfont ||
        !FaceNameLength(font.lfFaceName, &length))
        return E_FAIL;
    return m_manager->SetFeatureData(feature, &font, static_cast<DWORD>(byteSize));
}

HRESULT CDdmAdapter_SimpleMap::SetLogFontA(WORD id, const LOGFONTA& font)
{
    size_t length = 0;
    if (!FaceNameLength(font.lfFaceName, &length)) return E_FAIL;
    const std::u16string face = AnsiToWString(std::string_view(font.lfFaceName, length));
    // Leaves room for the terminator, which the zeroed `wide` supplies after the copied name. The
    // identifier and its kind are checked later, in SetLogFontW.
    if (face.size() >= size_t(LF_FACESIZE)) return E_FAIL;
    LOGFONTW wide{};
    CopyLogFontFields(wide, font);
    std::copy(face.begin(), face.end(), wide.lfFaceName);
    return SetLogFontW(id, wide);
}

HRESULT CDdmAdapter_SimpleMap::GetLogFontW(WORD id, LOGFONTW* font)
{
    std::string feature;
    INT kind = 0;
    INT byteSize = 0;
    if (!font || !m_manager || !Declared(id, feature, &kind, &byteSize) || kind != kDdmInputLogfont)
        return E_FAIL;
    // Reading into a zeroed local keeps *font unchanged on every failure, including a stored face
    // name without a terminator.
    LOGFONTW read{};
    DWORD bytes = static_cast<DWORD>(byteSize);
    const HRESULT hr = m_manager->GetFeatureData(feature, &read, &bytes);
    if (hr != S_OK) return hr;
    size_t length = 0;
    if (!FaceNameLength(read.lfFaceName, &length)) return E_FAIL;
    *font = read;
    return S_OK;
}

HRESULT CDdmAdapter_SimpleMap::GetLogFontA(WORD id, LOGFONTA* font)
{
    if (!font) return E_FAIL;
    LOGFONTW wide{};
    const HRESULT hr = GetLogFontW(id, &wide);
    if (hr != S_OK) return hr;
    size_t length = 0;
    (void)FaceNameLength(wide.lfFaceName, &length);
    // The length result above can be ignored because GetLogFontW has already refused an
    // unterminated name. Narrowing can lengthen a name: 20 characters of two bytes each make 40
    // bytes, which do not fit the 32-byte field, so the call fails and does not cut the name.
    const std::string face = WStringToAnsi(std::u16string_view(wide.lfFaceName, length));
    if (face.size() >= size_t(LF_FACESIZE)) return E_FAIL;
    LOGFONTA narrow{};
    CopyLogFontFields(narrow, wide);
    // Copies no terminator; the zeroed `narrow` already holds one after the name.
    std::memcpy(narrow.lfFaceName, face.data(), face.size());
    *font = narrow;
    return S_OK;
}

} // namespace Zqpf
