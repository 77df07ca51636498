/*
 * Offers the papers a margins entry can apply to and translates between their names and the
 * numbers that are stored. On writing, MarginsPaperToStoredValue turns the name into a decimal
 * text that the plug-in settings keep. On reading, DoGetOption takes that number and searches the
 * fixed papers or the forms for the one that yields it. Both directions rely on DdmNumber for
 * papers and GetFormCode for forms, so a change to either must keep numbers already stored
 * readable.
 */
#include "framework/model/paper/CFeature_MarginsPaperSize.h"

#include "framework/foundation/strings.h"
#include "framework/model/devmodels/CDeviceModel.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/devcaps/device_caps.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Zqpf {

namespace {

constexpr const char* kPaperSize = "PaperSize";
constexpr const char* kNotDefined = "NotDefined";
constexpr UINT kNotDefinedName = 35409;
constexpr DWORD kFixedPapersUnrestricted = 0x21;
constexpr DWORD kCommonForms = 0x04;
// Splits the stored numbers: DoGetOption searches the fixed papers below this value and the forms
// from it upwards.
constexpr UINT32 kFormCodeBase = 20000;

bool Is(const char* text, std::string_view expected)
{
    return text && expected == text;
}

} // namespace

CFeature_MarginsPaperSize::~CFeature_MarginsPaperSize() = default;

// Copies the names into the text pool, then lets the macro restriction shorten the list in place.
// It fails if either the enumeration or the restriction does.
bool CFeature_MarginsPaperSize::ReadFixedPapers(std::vector<const char*>& papers)
{
    const char** fixed = nullptr;
    DWORD count = 0;
    if (!m_owner || m_owner->EnumOptions(kPaperSize, &fixed, &count, kFixedPapersUnrestricted) != S_OK)
        return false;
    papers.clear();
    for (DWORD i = 0; fixed && i < count; ++i)
        if (fixed[i]) papers.push_back(m_texts.Keep(std::string_view(fixed[i])));
    return RestrictOptionList(m_keyword, papers) == S_OK;
}

// Keeps the forms whose dimensions fit the custom size limits. The names are copied before the
// owner is asked for anything else, so the later calls do not depend on the enumerated array.
bool CFeature_MarginsPaperSize::ReadCommonForms(std::vector<const char*>& forms)
{
    const char** common = nullptr;
    DWORD count = 0;
    if (!m_owner || m_owner->EnumOptions(kPaperSize, &common, &count, kCommonForms) != S_OK) return false;
    std::vector<const char*> all;
    for (DWORD i = 0; common && i < count; ++i)
        if (common[i]) all.push_back(m_texts.Keep(std::string_view(common[i])));
    CSizeLimits limits;
    if (!GetCustomSizeLimits(m_owner, limits)) return false;
    forms.clear();
    for (const char* form : all) {
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        // A form whose dimensions cannot be read, or are shorter than two 32-bit numbers, is left
        // out without failing the whole list.
        if (m_owner->GetOptionAttribute(kPaperSize, form, "PaperDimension", &type, &data, &size) != S_OK ||
            !data || size < 8)
            continue;
        INT32 dimension[2] = {0, 0};
        std::memcpy(dimension, data, sizeof dimension);
        if (limits.Fits(dimension[0], dimension[1])) forms.push_back(form);
    }
    return true;
}

HRESULT CFeature_MarginsPaperSize::GetOptionList(const char*** options, DWORD* count, DWORD)
{
    if (!options || !count) return E_FAIL;
    std::vector<const char*> papers, forms;
    // Both lists are read before m_options is touched, so a failure leaves the previous list in
    // place.
    if (!ReadFixedPapers(papers) || !ReadCommonForms(forms)) return E_FAIL;
    std::vector<const char*> list{m_texts.Keep(std::string_view(kNotDefined))};
    list.insert(list.end(), papers.begin(), papers.end());
    list.insert(list.end(), forms.begin(), forms.end());
    // The caller gets a pointer into this vector. The next call replaces the array, while the
    // texts it pointed to stay in the pool.
    m_options = std::move(list);
    *options = m_options.data();
    *count = static_cast<DWORD>(m_options.size());
    return S_OK;
}

HRESULT CFeature_MarginsPaperSize::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data,
                                                         DWORD* size)
{
    // Entries other than the first answer here; the first one falls through to the common paper
    // class.
    if (Is(name, "DefaultOption") && !Is(m_keyword, "MarginsEntry1_PaperSize"))
        return AnswerStaticText(kNotDefined, type, data, size);
    return CFeature_PaperSize_Common::DoGetFeatureAttribute(name, type, data, size);
}

bool CFeature_MarginsPaperSize::DdmNumber(const char* option, DWORD& number)
{
    std::string text;
    if (!GetOptionAttributeText(m_owner, kPaperSize, option, "*DdmMap:", text)) return false;
    number = StringToULong(text);
    return true;
}

// For "Label (new) (62 x 29)" the last bracket counts, so the checksum covers "Label (new) " with
// its trailing space and one zero character. The zero and the space are part of the code: dropping
// either would change the codes of forms already stored.
WORD CFeature_MarginsPaperSize::GetFormCode(const char* option)
{
    LPCWSTR name = nullptr;
    if (!m_owner || m_owner->GetOptionDisplayName(kPaperSize, option, &name) != S_OK || !name) return 0;
    const std::u16string_view text(name);
    const size_t bracket = text.rfind(u'(');
    if (bracket == std::u16string_view::npos || bracket == 0) return 0;
    // The name before the bracket and one zero character, as the bytes of wide text.
    std::u16string checked(text.substr(0, bracket));
    checked.push_back(u'\0');
    std::vector<BYTE> bytes(checked.size() * sizeof(WCHAR));
    std::memcpy(bytes.data(), checked.data(), bytes.size());
    const WORD crc = CalcCRC16(bytes.data(), static_cast<UINT>(bytes.size()));
    // A checksum of 4660 becomes 24660, while 30000 stays as it is. The largest shifted value is
    // 39999, which still fits a WORD, and a checksum of 0 becomes 20000, so 0 stays free to mean
    // no code.
    return crc >= kFormCodeBase ? crc : static_cast<WORD>(crc + kFormCodeBase);
}

// A name in the restricted paper list gets its paper number, and any other name is treated as a
// form. A paper without a number, or a form without a code, gives "0", which reads back as
// "NotDefined".
std::string CFeature_MarginsPaperSize::MarginsPaperToStoredValue(const char* option)
{
    if (!option || Is(option, kNotDefined)) return "0";
    std::vector<const char*> papers;
    if (ReadFixedPapers(papers) && std::any_of(papers.begin(), papers.end(), [&](const char* paper) {
            return std::strcmp(paper, option) == 0;
        })) {
        DWORD number = 0;
        if (!DdmNumber(option, number)) number = 0;
        return std::to_string(number);
    }
    return std::to_string(GetFormCode(option));
}

HRESULT CFeature_MarginsPaperSize::DoGetOption(const char** option)
{
    if (!option) return E_FAIL;
    const char* stored = nullptr;
    const HRESULT read = CFeature_PlugIn::DoGetOption(&stored);
    // Only failure codes are passed on. Another success code than S_OK goes on and is answered as
    // "NotDefined", which is already set before the value is parsed.
    if (FAILED(read)) return read;
    *option = m_texts.Keep(std::string_view(kNotDefined));
    UINT32 value = 0;
    if (read != S_OK || !stored || !StrToUInt(stored, &value) || value == 0) return S_OK;
    if (value < kFormCodeBase) {
        // The papers are listed here without the macro restriction, so a stored paper is still
        // recognised when the restriction now hides it from the option list.
        std::vector<const char*> papers;
        const char** fixed = nullptr;
        DWORD count = 0;
        if (!m_owner || m_owner->EnumOptions(kPaperSize, &fixed, &count, kFixedPapersUnrestricted) != S_OK)
            return S_OK;
        for (DWORD i = 0; fixed && i < count; ++i)
            if (fixed[i]) papers.push_back(m_texts.Keep(std::string_view(fixed[i])));
        for (const char* paper : papers) {
            DWORD number = 0;
            // The first paper with the stored number wins.
            if (DdmNumber(paper, number) && number == StringToULong(stored)) {
                *option = paper;
                break;
            }
        }
        return S_OK;
    }
    std::vector<const char*> forms;
    if (!ReadCommonForms(forms)) return S_OK;
    for (const char* form : forms) {
        // The code is worked out afresh for each form. A form that was renamed or no longer fits
        // the limits is not found, and the answer stays "NotDefined".
        if (GetFormCode(form) == value) {
            *option = form;
            break;
        }
    }
    return S_OK;
}

HRESULT CFeature_MarginsPaperSize::DoSetOption(const char* option, DWORD* result)
{
    const std::string stored = MarginsPaperToStoredValue(option);
    // The text goes into the pool because the local string ends with this call.
    return CFeature_PlugIn::DoSetOption(m_texts.Keep(std::string_view(stored)), result);
}

HRESULT CFeature_MarginsPaperSize::DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                         const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                         DWORD* written, DWORD* result)
{
    if (!pairs || count == 0) return E_FAIL;
    CDeviceModel* plugIn = Model(kPlugIn);
    if (!plugIn) return E_FAIL;
    // Only the first pair is used. Its keyword is replaced by this feature's own and its option by
    // the stored number, and the pair goes straight to the plug-in model.
    const std::string stored = MarginsPaperToStoredValue(pairs[0].pszOption);
    const PRINT_FEATURE_OPTION pair{m_keyword, m_texts.Keep(std::string_view(stored))};
    return plugIn->SetOptionsInDevmode(devmode, size, resolveConflicts, &pair, 1, written, result);
}

HRESULT CFeature_MarginsPaperSize::GetOptionAttribute(const char* option, const char* name, DWORD* type,
                                                      PBYTE* data, DWORD* size)
{
    if (!name || !data) return E_FAIL;
    if (Is(option, kNotDefined) && Is(name, "DisplayName")) {
        // Loaded at the first request. If that fails the name stays empty, the answer is an empty
        // text with S_OK, and the next request tries again.
        if (m_notDefinedName.empty()) (void)LoadDescriptionString(m_owner, kNotDefinedName, m_notDefinedName);
        if (type) *type = kADT_UNICODE;
        *data = reinterpret_cast<PBYTE>(m_notDefinedName.data());
        // The size is in bytes and leaves out the terminator.
        if (size) *size = static_cast<DWORD>(m_notDefinedName.size() * sizeof(WCHAR));
        return S_OK;
    }
    return ForwardToPaperSize(m_owner, option, name, type, data, size);
}

} // namespace Zqpf
