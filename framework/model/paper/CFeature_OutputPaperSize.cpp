/*
 * Lists the papers a job can be printed on, with "SameAsPaperSize" as the choice that follows the
 * document's paper, and remembers which form was chosen. After a successful set, StoreSelectedForm
 * records a checksum of the form's name and, for a local form, its dimensions. DoGetOption
 * compares that checksum on reading and falls back to the factory default if the form behind the
 * name has changed. GetOptionAttribute uses the recorded dimensions when a local form is shown as
 * "SpecifySize".
 */
#include "framework/model/paper/CFeature_OutputPaperSize.h"

#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/features/feature_text.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <string_view>
#include <vector>

namespace Zqpf {

namespace {

constexpr const char* kSameAsPaperSize = "SameAsPaperSize";
constexpr const char* kPaperSize = "PaperSize";
constexpr UINT kSameAsPaperSizeName = 23052;
// Static, so the pointer answered for "FormName" stays valid.
constexpr const WCHAR kEmptyName[] = u"";
constexpr DWORD kFixedPapersUnrestricted = 0x21;
constexpr DWORD kForms = 0x0C;
constexpr INT kLocalForm = 2;

bool Is(const char* text, std::string_view expected)
{
    return text && expected == text;
}

bool IsLocalForm(const char* option)
{
    // A text shorter than four characters just compares unequal, since substr stops at its end.
    return option && std::string_view(option).substr(0, 4) == "ZQL_";
}

} // namespace

CFeature_OutputPaperSize::~CFeature_OutputPaperSize() = default;

HRESULT CFeature_OutputPaperSize::GetOptionList(const char*** options, DWORD* count, DWORD)
{
    if (!options || !count || !m_owner) return E_FAIL;
    std::vector<const char*> list{m_texts.Keep(std::string_view(kSameAsPaperSize))};

    const char** fixed = nullptr;
    DWORD fixedCount = 0;
    if (m_owner->EnumOptions(kPaperSize, &fixed, &fixedCount, kFixedPapersUnrestricted) != S_OK)
        return E_FAIL;
    std::list<std::string> cannotOutput;
    // If the macro cannot be evaluated, no paper is left out on its account.
    const bool evaluated = EvaluateConstraintMacro(m_owner->GetPlugInDescription(), m_owner,
                                                   "@CM_PaperSize_Fixed_CannotOutput", "", &cannotOutput);
    std::vector<const char*> papers;
    for (DWORD i = 0; fixed && i < fixedCount; ++i) {
        if (!fixed[i]) continue;
        // The list holds std::string, so this compares the texts and not the pointers.
        if (evaluated && std::find(cannotOutput.begin(), cannotOutput.end(), fixed[i]) != cannotOutput.end())
            continue;
        papers.push_back(m_texts.Keep(std::string_view(fixed[i])));
    }
    // The restriction applies to the papers: "SameAsPaperSize" always leads the list.
    (void)RestrictOptionList(m_keyword, papers);
    list.insert(list.end(), papers.begin(), papers.end());

    const char** forms = nullptr;
    DWORD formCount = 0;
    if (m_owner->EnumOptions(kPaperSize, &forms, &formCount, kForms) != S_OK) return E_FAIL;
    std::vector<const char*> formList;
    for (DWORD i = 0; forms && i < formCount; ++i)
        if (forms[i]) formList.push_back(m_texts.Keep(std::string_view(forms[i])));
    CSizeLimits limits;
    // The size limits apply to the forms only; the fixed papers were added without this check.
    if (!GetCustomSizeLimits(m_owner, limits)) return E_FAIL;
    for (const char* form : formList) {
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        if (m_owner->GetOptionAttribute(kPaperSize, form, "PaperDimension", &type, &data, &size) != S_OK ||
            !data || size < 8)
            continue;
        INT32 dimension[2] = {0, 0};
        std::memcpy(dimension, data, sizeof dimension);
        if (limits.Fits(dimension[0], dimension[1])) list.push_back(form);
    }

    // Replaced only after every step has succeeded, so a failure keeps the earlier list. The array
    // handed out is valid until the next successful call.
    m_options = std::move(list);
    *options = m_options.data();
    *count = static_cast<DWORD>(m_options.size());
    return S_OK;
}

HRESULT CFeature_OutputPaperSize::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data,
                                                        DWORD* size)
{
    if (Is(name, "DefaultOption") && m_owner) {
        std::list<std::string> yields;
        // When the macro's result contains "SameAsPaperSize", that is the default; otherwise the
        // common paper class decides.
        if (EvaluateConstraintMacro(m_owner->GetPlugInDescription(), m_owner, "@CM_OutputPaperSize", "",
                                    &yields) &&
            std::find(yields.begin(), yields.end(), kSameAsPaperSize) != yields.end())
            return AnswerStaticText(kSameAsPaperSize, type, data, size);
    }
    return CFeature_PaperSize_Common::DoGetFeatureAttribute(name, type, data, size);
}

// Moves a value from the option named by "*InheritFrom:" to this feature. The source is then set
// to "INITIAL", which makes later calls return early, so a value chosen here afterwards is not
// overwritten by the old one. The caller must have checked m_owner.
void CFeature_OutputPaperSize::HandOverInheritedValue()
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    if (CFeature_PlugIn::DoGetFeatureAttribute("*InheritFrom:", &type, &data, &size) != S_OK) return;
    const std::string from(AttributeText(data, size));
    std::string value;
    if (from.empty() || m_owner->GetOptionString(from, value) != S_OK || value == "INITIAL") return;
    (void)m_owner->SetOptionString(m_keyword, value);
    (void)m_owner->SetOptionString(from, "INITIAL");
}

// Asks this class's own GetOptionAttribute, so "SameAsPaperSize" gets the checksum of its empty
// name, one zero character, rather than that of the current paper's form.
bool CFeature_OutputPaperSize::FormNameChecksum(const char* option, WORD& checksum)
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    if (GetOptionAttribute(option, "FormName", &type, &data, &size) != S_OK || !data) return false;
    checksum = CalcCRC16(data, size);
    return true;
}

HRESULT CFeature_OutputPaperSize::DoGetOption(const char** option)
{
    if (!option || !m_owner) return E_FAIL;
    // Must come before the read, so that an inherited value is already seen by this call.
    HandOverInheritedValue();
    const HRESULT read = CFeature_PlugIn::DoGetOption(option);
    if (read != S_OK) return read;
    // Outside the mode, a local form is shown as "SpecifySize". Only the answer changes: the
    // stored option keeps the form's name, which GetOptionAttribute relies on.
    if (!m_owner->GetMode() && IsLocalForm(*option)) {
        *option = m_texts.Keep(std::string_view("SpecifySize"));
        return S_OK;
    }

    WORD checksum = 0;
    if (!FormNameChecksum(*option, checksum)) checksum = 0;
    INT stored = 0;
    if (m_owner->GetOptionInt("SelectedOutputFormCRC", stored) != S_OK) stored = 0;
    // A recorded 0 means there is nothing to compare with. The setting is an INT, but only its low
    // 16 bits count, as the checksum is a WORD.
    if (WORD(stored) == 0 || WORD(stored) == checksum) return S_OK;
    // The form behind the stored option has changed: back to the factory default.
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    if (GetFeatureAttribute("*FactoryDefault:", &type, &data, &size) == S_OK)
        (void)m_owner->SetOptionString(m_keyword, std::string(AttributeText(data, size)));
    // Read again so that the caller gets the value after the reset and not the pointer from the
    // first read.
    return CFeature_PlugIn::DoGetOption(option);
}

// Called after the option has been set successfully, with m_owner already checked by the callers.
// Without a readable name the earlier checksum stays. The dimensions are written only for a form
// of type 2, so those of the last local form remain when another paper is chosen.
void CFeature_OutputPaperSize::StoreSelectedForm(const char* option)
{
    WORD checksum = 0;
    if (FormNameChecksum(option, checksum)) (void)m_owner->SetOptionInt("SelectedOutputFormCRC", checksum);
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    INT32 formType = 0;
    if (GetOptionAttribute(option, "FormType", &type, &data, &size) != S_OK || !data ||
        size < sizeof formType)
        return;
    std::memcpy(&formType, data, sizeof formType);
    if (formType != kLocalForm) return;
    // Cleared so that the pointer from the "FormType" query cannot pass for dimensions.
    data = nullptr;
    if (GetOptionAttribute(option, "PaperDimension", &type, &data, &size) != S_OK || !data || size < 8)
        return;
    INT32 dimension[2] = {0, 0};
    std::memcpy(dimension, data, sizeof dimension);
    (void)m_owner->SetOptionInt("SelectedLocalFormWidth", dimension[0]);
    (void)m_owner->SetOptionInt("SelectedLocalFormLength", dimension[1]);
}

HRESULT CFeature_OutputPaperSize::DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                        const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                        DWORD* written, DWORD* result)
{
    const HRESULT answer = CFeature_PlugIn::DoSetOptionsInDevmode(devmode, size, resolveConflicts, pairs,
                                                                  count, written, result);
    // Only the first pair's option is recorded, whatever the count.
    if (answer == S_OK && m_owner && pairs && count > 0) StoreSelectedForm(pairs[0].pszOption);
    return answer;
}

HRESULT CFeature_OutputPaperSize::DoSetOption(const char* option, DWORD* result)
{
    const HRESULT answer = CFeature_PlugIn::DoSetOption(option, result);
    if (answer == S_OK && m_owner) StoreSelectedForm(option);
    return answer;
}

HRESULT CFeature_OutputPaperSize::GetOptionAttribute(const char* option, const char* name, DWORD* type,
                                                     PBYTE* data, DWORD* size)
{
    if (!name || !data || !m_owner) return E_FAIL;
    // "SameAsPaperSize" has a display name and a form name of its own; any other attribute is that
    // of the paper currently set in "PaperSize", read again at each request.
    if (Is(option, kSameAsPaperSize)) {
        if (Is(name, "DisplayName")) {
            if (m_sameAsPaperSizeName.empty())
                (void)LoadDescriptionString(m_owner, kSameAsPaperSizeName, m_sameAsPaperSizeName);
            if (type) *type = kADT_UNICODE;
            *data = reinterpret_cast<PBYTE>(m_sameAsPaperSizeName.data());
            if (size) *size = static_cast<DWORD>(m_sameAsPaperSizeName.size() * sizeof(WCHAR));
            return S_OK;
        }
        if (Is(name, "FormName")) {
            if (type) *type = kADT_UNICODE;
            *data = reinterpret_cast<PBYTE>(const_cast<WCHAR*>(kEmptyName));
            // One zero character is counted here, whereas the size of the display name above
            // leaves its terminator out.
            if (size) *size = sizeof(WCHAR);
            return S_OK;
        }
        std::string paper;
        if (m_owner->GetOptionString(kPaperSize, paper) != S_OK) return E_FAIL;
        return m_owner->GetOptionAttribute(kPaperSize, m_texts.Keep(std::string_view(paper)), name, type,
                                           data, size);
    }
    if (Is(option, "SpecifySize") && Is(name, "PaperDimension") && !m_owner->GetMode()) {
        const char* current = nullptr;
        // DoGetOption of this class would answer "SpecifySize" again, so the base class is asked
        // for the name really stored. If that is not a local form, "SpecifySize" is handled as an
        // ordinary paper at the end.
        if (CFeature_PlugIn::DoGetOption(&current) == S_OK && IsLocalForm(current)) {
            // A dimension that cannot be read is meant to count as 0.
            INT width = 0, length = 0;
            (void)m_owner->GetOptionInt("SelectedLocalFormWidth", width);
            (void)m_owner->GetOptionInt("SelectedLocalFormLength", length);
            // Kept in a member because the caller receives a pointer to it; the next such request
            // overwrites the values.
            m_localFormSize[0] = width;
            m_localFormSize[1] = length;
            if (type) *type = kADT_SIZE;
            *data = reinterpret_cast<PBYTE>(m_localFormSize);
            if (size) *size = sizeof m_localFormSize;
            return S_OK;
        }
    }
    return ForwardToPaperSize(m_owner, option, name, type, data, size);
}

} // namespace Zqpf
