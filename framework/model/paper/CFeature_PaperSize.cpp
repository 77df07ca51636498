/*
 * Turns a printer's papers and forms into records and answers the option list, the current paper,
 * paper attributes and paper writes from them. Two lists carry the state: the model papers, built
 * once from the model's options and the spooler's forms, and the stored forms, rebuilt for each
 * option list. A keyword is looked up in the first list, then in the second, and the record found
 * decides how a paper is written. Reading goes the other way, from the remembered form or the
 * DEVMODE's code and size back to a record. Derived classes supply the core's names and
 * measurements, the custom size and the margins.
 */
#include "framework/model/paper/CFeature_PaperSize.h"

#include "framework/foundation/strings.h"
#include "framework/model/devmodels/CDeviceModel.h"
#include "framework/model/devmodels/CDeviceModelContainer.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/features/feature_text.h"
#include "framework/model/paper/paper_units.h"

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/utf.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <list>
#include <memory>
#include <string_view>

namespace Zqpf {

namespace {

constexpr const char* kCustomSizeOption = "SpecifySize";
// Spooler forms from this index on are the added ones; a paper's name is looked for among
// them before the built-in forms.
constexpr DWORD kBuiltInForms = 118;
// The sum of the five kinds below, without 0x20, so a selection of 0 still gets the fixed papers
// restricted by the feature's macro.
constexpr DWORD kAllPapers = 0x1F;
constexpr DWORD kFixedPapers = 0x01;
constexpr DWORD kCustomSizes = 0x02;
constexpr DWORD kCommonForms = 0x04;
constexpr DWORD kLocalForms = 0x08;
constexpr DWORD kEmulationForms = 0x10;
// Not a kind of paper: it only switches off the restriction of the fixed papers.
constexpr DWORD kUnrestricted = 0x20;
// The bits cleared for a Common form, whose paper code says enough by itself. A size or form name
// left in force could override that code.
constexpr DWORD kFieldsOfAForm = DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
constexpr DWORD kFieldsOfAUserPaper = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;

// The null test comes first because a string view must not be compared with a null pointer.
bool Is(const char* text, std::string_view expected)
{
    return text && expected == text;
}

// A missing owner or a failed read gives false, the same as a different value. Callers therefore
// treat an unreadable setting as not having the expected value.
bool ReadsAs(IDeviceModelMgr* owner, const char* feature, std::string_view expected)
{
    std::string option;
    return owner && owner->GetOptionString(feature, option) == S_OK && option == expected;
}

// A whole signed decimal number; false for anything else.
bool ParseNumber(const char* text, long long& value)
{
    if (!text) return false;
    const std::string_view view(text);
    // from_chars stops at the first character it cannot use, so the end is compared too: "2100"
    // gives 2100, while "2100mm" stops after four characters and is refused. Leading blanks, a
    // plus sign and numbers beyond 64 bits are refused as well.
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return error == std::errc() && end == view.data() + view.size() && !view.empty();
}

} // namespace

CFeature_PaperSize::~CFeature_PaperSize() = default;

// SetSelectedForm stores these texts and IsSelectedFormLocal compares against them, so a changed
// text no longer matches a selection stored before.
const char* CFeature_PaperSize::FormTypeText(INT32 formType)
{
    switch (formType) {
    case kFixedPaper:
        return "Fixed";
    case kCommonForm:
        return "Common";
    case kLocalForm:
        return "Local";
    case kCustomSize:
        return "Custom";
    default:
        return "";
    }
}

// Clamps instead of cutting off high bits: 3,000,000,000 becomes 2,147,483,647, where a plain cast
// would give a negative length.
INT32 CFeature_PaperSize::Length(INT64 value)
{
    return static_cast<INT32>(std::clamp<INT64>(value, INT32_MIN, INT32_MAX));
}

std::array<INT32, 4> CFeature_PaperSize::AreaOf(const CFormInfo& record)
{
    return {record.area.left, record.area.bottom, record.area.right, record.area.top};
}

// The exact inverse of AreaOf. Both must keep the same order, or top and bottom change places each
// time an area passes through them.
void CFeature_PaperSize::SetArea(CFormInfo& record, const std::array<INT32, 4>& area)
{
    record.area.left = area[0];
    record.area.bottom = area[1];
    record.area.right = area[2];
    record.area.top = area[3];
}

// --- the lists -------------------------------------------------------------------------------

void CFeature_PaperSize::BuildModelPapers()
{
    // The list is filled only while it is empty, so pointers into it stay good once it is built. A
    // build that fails leaves it empty, and the next lookup tries again.
    if (!m_modelPapers.empty() || !m_owner) return;
    const char** options = nullptr;
    DWORD optionCount = 0;
    if (EnumModelOptions(&options, &optionCount) != S_OK || !options) return;
    // Copied: the answers below may rebuild the model's arrays.
    std::vector<std::string> keywords;
    for (DWORD i = 0; i < optionCount; ++i)
        if (options[i]) keywords.emplace_back(options[i]);

    HANDLE printer = m_owner->GetContext();
    DWORD needed = 0, returned = 0;
    (void)EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
    // The first call passes no buffer and only asks for the size. Zero bytes means there is no
    // form to match, so the list stays empty.
    if (needed == 0) return;
    std::vector<BYTE> buffer(needed);
    DWORD count = 0;
    if (!EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count)) return;
    // The records point into the buffer; each is read by its fields.
    std::vector<FORM_INFO_1W> forms(count);
    // The structures stand at the front of the buffer with their strings behind them. The smaller
    // of the two sizes keeps the copy inside the bytes received, and the buffer must outlive the
    // loop because pName still points into it.
    std::memcpy(forms.data(), buffer.data(), std::min<size_t>(buffer.size(), count * sizeof(FORM_INFO_1W)));

    // Collected aside and moved into the member at the end, so an early return cannot leave half a
    // list that later calls would take as complete.
    std::vector<CFormInfo> papers;
    for (const std::string& keyword : keywords) {
        const DWORD i = FindSpoolerForm(keyword.c_str(), forms.data(), count);
        // An index at or beyond the count means no spooler form. That covers both a failed name
        // search and a paper code larger than the number of forms. "SpecifySize" gets its custom
        // record only when it matches no form.
        if (i < count) {
            const FORM_INFO_1W& form = forms[i];
            CFormInfo record;
            // The index plus one is the paper code again: code 9 leads to index 8 and back to id
            // 9. MatchDevmode compares this id with the DEVMODE's code.
            record.formId = static_cast<INT32>(i + 1);
            record.keyword = keyword;
            record.formName = form.pName ? form.pName : u"";
            record.formType = kFixedPaper;
            // The core's measurement is preferred. The spooler's size stands in when there is none
            // and needs no conversion, since spooler forms are measured in thousandths of a
            // millimetre.
            if (GetModelPaperDimension(keyword.c_str(), record.width, record.length) != S_OK) {
                record.width = form.Size.cx;
                record.length = form.Size.cy;
            }
            INT32 area[4] = {form.ImageableArea.left, form.ImageableArea.top, form.ImageableArea.right,
                             form.ImageableArea.bottom};
            // With a spooler top of 5000 and bottom of 292000, the flip puts 292000 second and
            // 5000 fourth. SetArea then stores 292000 in `bottom` and 5000 in `top`, the order
            // AreaOf expects.
            FlipImageableArea(area);
            SetArea(record, {area[0], area[1], area[2], area[3]});
            papers.push_back(std::move(record));
        } else if (keyword == kCustomSizeOption) {
            // No width or length is set here. The custom size is a setting that can change, so
            // GetOptionAttribute reads it afresh when asked.
            CFormInfo record;
            record.formId = GetCustomPaperCode();
            record.formType = kCustomSize;
            record.keyword = keyword;
            LPCWSTR name = nullptr;
            if (GetModelPaperName(kCustomSizeOption, &name) && name) record.formName = name;
            papers.push_back(std::move(record));
        }
    }
    m_modelPapers = std::move(papers);
}

// Replaces the whole list, so a record pointer into the stored forms is no longer valid after this
// call. Pointers to model papers are unaffected.
void CFeature_PaperSize::BuildStoredForms()
{
    m_storedForms.clear();
    if (!m_owner) return;
    CForm* forms = CForm::GetInstance(m_owner);
    std::vector<CFormInfo> stored;
    (void)forms->GetForms(stored, CForm::kCommonForms | CForm::kLocalForms, false);
    if (m_owner->IsDevmodeEmulation()) {
        // The forms the DEVMODE emulation adds: a fixed paper of the same form takes its
        // display name, any other form is offered too.
        std::vector<CFormInfo> emulation;
        (void)forms->GetForms(emulation, CForm::kCommonForms, true);
        // The model papers must exist before the comparison by form name. Otherwise a form that is
        // also a fixed paper would be offered a second time as a stored form.
        BuildModelPapers();
        for (CFormInfo& form : emulation) {
            const auto paper =
                std::find_if(m_modelPapers.begin(), m_modelPapers.end(),
                             [&](const CFormInfo& record) { return record.formName == form.formName; });
            if (paper != m_modelPapers.end())
                paper->displayName = form.displayName;
            else
                stored.push_back(std::move(form));
        }
    }
    m_storedForms = std::move(stored);
}

// Appends the stored forms of one type that fit the custom-size limits; without readable limits it
// adds none. Under emulation a form counts as emulated when it equals an entry of the hidden list,
// and `inEmulation` picks one side of that split. Outside emulation the hidden list is empty, so
// each form falls on the other side.
void CFeature_PaperSize::AddFormsOfType(std::vector<const char*>& list, INT32 formType, bool inEmulation)
{
    CSizeLimits limits;
    if (!GetCustomSizeLimits(m_owner, limits)) return;
    std::vector<CFormInfo> emulation;
    if (m_owner->IsDevmodeEmulation())
        (void)CForm::GetInstance(m_owner)->GetForms(emulation, CForm::kCommonForms, true);
    for (const CFormInfo& record : m_storedForms) {
        if (record.formType != formType || !limits.Fits(record.width, record.length)) continue;
        const bool emulated = std::find(emulation.begin(), emulation.end(), record) != emulation.end();
        // The keyword is kept in the text pool because the record it comes from disappears when
        // the stored forms are rebuilt.
        if (emulated == inEmulation) list.push_back(m_texts.Keep(std::string_view(record.keyword)));
    }
}

HRESULT CFeature_PaperSize::GetOptionList(const char*** options, DWORD* count, DWORD selection)
{
    if (!options || !count || !m_owner) return E_FAIL;
    if (selection == 0) selection = kAllPapers;
    BuildModelPapers();
    BuildStoredForms();

    std::vector<const char*> list;
    if (selection & kFixedPapers) {
        std::list<std::string> cannotOutput;
        // While oversized papers are shown, this stays true with an empty exclusion list, so the
        // fixed papers pass. When they are hidden and the macro yields false, no fixed paper is
        // listed.
        bool add = true;
        if (IsOversizedPaperHidden())
            add = EvaluateConstraintMacro(m_owner->GetPlugInDescription(), m_owner,
                                          "@CM_PaperSize_Fixed_CannotOutput", "", &cannotOutput);
        for (const CFormInfo& record : m_modelPapers) {
            if (!add || record.formType != kFixedPaper) continue;
            if (std::find(cannotOutput.begin(), cannotOutput.end(), record.keyword) != cannotOutput.end())
                continue;
            list.push_back(m_texts.Keep(std::string_view(record.keyword)));
        }
        // Must run before the forms and the custom size are appended. The list holds only fixed
        // papers at this point, and the macro would otherwise judge the other entries too.
        if (!(selection & kUnrestricted)) (void)RestrictOptionList(m_keyword, list);
    }
    const bool userSizes = ReadsAs(m_owner, "pfsst_DisplayUserSize", "On");
    if ((selection & kCommonForms) && userSizes) AddFormsOfType(list, kCommonForm, false);
    if (selection & kLocalForms) AddFormsOfType(list, kLocalForm, false);
    if (selection & kCustomSizes)
        for (const CFormInfo& record : m_modelPapers)
            if (record.formType == kCustomSize)
                list.push_back(m_texts.Keep(std::string_view(record.keyword)));
    if ((selection & kEmulationForms) && m_owner->IsDevmodeEmulation() && userSizes)
        AddFormsOfType(list, kCommonForm, true);

    // The caller receives a pointer into this member, so the array lasts until the next call
    // replaces it, while the texts in it live on in the pool.
    m_options = std::move(list);
    *options = m_options.data();
    *count = static_cast<DWORD>(m_options.size());
    return S_OK;
}

// Model papers are searched first, so a fixed paper wins over a stored form with the same keyword.
// Use the result before anything can rebuild the stored forms, or copy it as DoSetOptionsInDevmode
// does.
CFormInfo* CFeature_PaperSize::FindRecord(const char* option)
{
    if (!option) return nullptr;
    BuildModelPapers();
    for (CFormInfo& record : m_modelPapers)
        if (record.keyword == option) return &record;
    // Built only when empty, so a lookup can miss a form added since the last build until
    // GetOptionList runs again.
    if (m_storedForms.empty()) BuildStoredForms();
    for (CFormInfo& record : m_storedForms)
        if (record.keyword == option) return &record;
    return nullptr;
}

// --- recognising the current paper ------------------------------------------------------------

HRESULT CFeature_PaperSize::DoGetOption(const char** option)
{
    return DoGetOptionFromDevmode(nullptr, 0, option);
}

HRESULT CFeature_PaperSize::DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option)
{
    if (!option || !m_owner) return E_FAIL;
    const INT kind = m_owner->GetTransferKind();
    // For these two transfer kinds the models' own option is the answer, without a look at the
    // records.
    if (kind == 0 || kind == 10) return GetModelOptionFromDevmode(devmode, size, option);
    CFormInfo* record = nullptr;
    // A given DEVMODE is judged by its own code and size, and the remembered form is not
    // consulted. The same holds for transfer kinds 3 and 4 until a paper has been written through
    // this object. Otherwise the remembered form is tried first and the DEVMODE second.
    if (devmode || (!m_paperWritten && (kind == 3 || kind == 4))) {
        record = FindRecordForDevmode(devmode, size);
    } else {
        record = FindRecordBySelectedForm(devmode, size);
        if (!record) record = FindRecordForDevmode(devmode, size);
    }
    if (!record) return GetModelOptionFromDevmode(devmode, size, option);
    *option = m_texts.Keep(std::string_view(record->keyword));
    return S_OK;
}

CFormInfo* CFeature_PaperSize::FindRecordBySelectedForm(DEVMODEW* devmode, DWORD size)
{
    const std::u16string name = GetSelectedFormName(devmode, size);
    if (name.empty()) return nullptr;
    const bool local = IsSelectedFormLocal();
    // A Local form may bear the name of a fixed paper. Skipping the model papers keeps the fixed
    // one from being taken for it.
    if (!local) {
        BuildModelPapers();
        for (CFormInfo& record : m_modelPapers)
            if (record.formName == name) return &record;
    }
    if (m_storedForms.empty()) BuildStoredForms();
    // Only the user paper code marks a Local form, so the comparison with `local` tells apart a
    // Common and a Local form of the same name.
    for (CFormInfo& record : m_storedForms)
        if (record.formName == name && (record.formId == GetUserPaperCode()) == local) return &record;
    return nullptr;
}

CFormInfo* CFeature_PaperSize::FindRecordForDevmode(DEVMODEW* devmode, DWORD size)
{
    BuildModelPapers();
    CFormInfo* custom = nullptr;
    for (CFormInfo& record : m_modelPapers) {
        // Held back until the other records have failed. MatchDevmode accepts the custom record by
        // its code alone, so if that code were also the user paper code, it would win here over a
        // Local form whose size fits exactly.
        if (record.formType == kCustomSize) {
            custom = &record;
            continue;
        }
        if (MatchDevmode(devmode, size, record)) return &record;
    }
    if (m_storedForms.empty()) BuildStoredForms();
    for (CFormInfo& record : m_storedForms)
        if (MatchDevmode(devmode, size, record)) return &record;
    if (custom && MatchDevmode(devmode, size, *custom)) return custom;
    return nullptr;
}

bool CFeature_PaperSize::MatchDevmode(DEVMODEW* devmode, DWORD size, const CFormInfo& record)
{
    // Without DM_PAPERSIZE the code in the DEVMODE is not in force, so no record matches, whatever
    // the code says.
    if (!HasDevmodeField(devmode, size, DM_PAPERSIZE)) return false;
    const INT code = GetDevmodePaperCode(devmode, size);
    if (code != record.formId) return false;
    // An ordinary code names exactly one paper and settles the match. The custom and user codes do
    // not, so the size has to decide for them.
    if (code != GetCustomPaperCode() && code != GetUserPaperCode()) return true;
    if (record.formType == kCustomSize) return true;
    INT length = 0, width = 0;
    // When the size cannot be read, the code alone counts, and the first form in the list with
    // that code is taken.
    if (GetDevmodePaperLength(devmode, size, length) != S_OK ||
        GetDevmodePaperWidth(devmode, size, width) != S_OK)
        return true;
    // Micrometres become tenths of a millimetre: a record 210000 wide gives 2100. The division
    // drops the remainder just as SetUserPaperInDevmode does, so 215950 is written as 2159 and
    // still recognised here.
    return static_cast<UINT32>(record.length) / 100 == static_cast<UINT32>(length) &&
           static_cast<UINT32>(record.width) / 100 == static_cast<UINT32>(width);
}

// An empty result covers both a failed read and no remembered form. FindRecordBySelectedForm then
// gives up, and the DEVMODE decides.
std::u16string CFeature_PaperSize::GetSelectedFormName(DEVMODEW* devmode, DWORD size)
{
    const char* name = nullptr;
    if (!m_owner || m_owner->GetOptionFromDevmode(devmode, size, "SelectedFormName", &name) != S_OK || !name)
        return {};
    return Utf8ToWString(name);
}

bool CFeature_PaperSize::IsSelectedFormLocal()
{
    return ReadsAs(m_owner, "SelectedFormType", FormTypeText(kLocalForm));
}

HRESULT CFeature_PaperSize::GetModelOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option)
{
    // The base class is named explicitly because DoGetOptionFromDevmode here falls back to this
    // method; a virtual call would go round in circles.
    return CFeature_PaperSize_Common::DoGetOptionFromDevmode(devmode, size, option);
}

// --- writing a paper -------------------------------------------------------------------------

void CFeature_PaperSize::SetSelectedForm(const CFormInfo& record)
{
    // The kind is written only once the name has been accepted, so a refused name does not leave
    // the new kind beside an old name.
    if (m_owner->SetOptionW("SelectedFormName", record.formName) == S_OK)
        (void)m_owner->SetOptionString("SelectedFormType", FormTypeText(record.formType));
}

HRESULT CFeature_PaperSize::DoSetOption(const char* option, DWORD* result)
{
    const PRINT_FEATURE_OPTION pair{GetName(), option};
    return DoSetOptionsInDevmode(nullptr, 0, TRUE, &pair, 1, nullptr, result);
}

HRESULT CFeature_PaperSize::DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                  const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                  DWORD* written, DWORD* result)
{
    if (!pairs || count == 0 || !m_owner) return E_FAIL;
    // The first pair alone chooses the record. The full set of pairs is passed on only for a fixed
    // paper.
    const CFormInfo* found = FindRecord(pairs[0].pszOption);
    if (!found) return E_FAIL;
    // A copy: the settings written below may rebuild the lists.
    const CFormInfo record = *found;
    SetSelectedForm(record);

    HRESULT answer = E_FAIL;
    switch (record.formType) {
    case kFixedPaper:
        answer = CFeature_PaperSize_Common::DoSetOptionsInDevmode(devmode, size, resolveConflicts, pairs,
                                                                  count, written, result);
        break;
    case kCustomSize: {
        const char* width = nullptr;
        const char* length = nullptr;
        long long w = 0, l = 0;
        if (m_owner->GetOptionFromDevmode(devmode, size, "CustomPageWidth", &width) != S_OK ||
            m_owner->GetOptionFromDevmode(devmode, size, "CustomPageLength", &length) != S_OK ||
            !ParseNumber(width, w) || !ParseNumber(length, l))
            return E_FAIL;
        // The custom page settings are in tenths of a millimetre, so 2100 becomes 210000
        // micrometres. A negative value becomes 0, and 30,000,000 stops at 2,147,483,647 instead
        // of wrapping.
        answer = SetCustomPaperInDevmode(
            devmode, size, static_cast<INT32>(std::clamp<long long>(w * 100, 0, INT32_MAX)),
            static_cast<INT32>(std::clamp<long long>(l * 100, 0, INT32_MAX)), result);
        break;
    }
    case kCommonForm:
        // A Common form has a paper code of its own, so the code is enough. The size and form name
        // bits are cleared afterwards so that values from an earlier paper do not stay in force
        // beside it.
        answer = m_owner->SetOptionsInDevmodeEx(devmode, size, "dmPaperSize",
                                                std::to_string(record.formId).c_str());
        if (answer == S_OK) answer = SetDevmodeFieldBits(devmode, size, kFieldsOfAForm, false);
        break;
    case kLocalForm:
        // Local forms share the user paper code, so the size must be written too. It is what
        // MatchDevmode uses to tell them apart later.
        answer = SetUserPaperInDevmode(devmode, size, record.width, record.length);
        break;
    default:
        return E_FAIL;
    }
    if (answer == S_OK) m_paperWritten = 1;
    return answer;
}

// Reads the current bits, changes only the given ones and writes the number back as text, so other
// fields keep their state. Setting the user paper bits (2, 4 and 8) on "1" writes "15"; clearing
// the form bits (4, 8 and 65536) from "65551" writes "3".
HRESULT CFeature_PaperSize::SetDevmodeFieldBits(DEVMODEW* devmode, DWORD size, DWORD bits, bool set)
{
    CDeviceModel* publicModel = Model(kPublic);
    if (!publicModel) return E_FAIL;
    const char* text = nullptr;
    long long fields = 0;
    if (publicModel->GetOptionFromDevmode(devmode, size, "DMFields", &text) != S_OK ||
        !ParseNumber(text, fields))
        return E_FAIL;
    // Narrowing keeps the low 32 bits, so flags answered as a negative signed number still give
    // the right bits.
    DWORD value = static_cast<DWORD>(fields);
    value = set ? (value | bits) : (value & ~bits);
    const std::string written = std::to_string(value);
    const PRINT_FEATURE_OPTION pair{"DMFields", written.c_str()};
    DWORD result = 0;
    return publicModel->SetOptionInDevmode(devmode, size, &pair, &result);
}

HRESULT CFeature_PaperSize::SetUserPaperInDevmode(DEVMODEW* devmode, DWORD size, INT32 width, INT32 length)
{
    CDeviceModel* publicModel = Model(kPublic);
    if (!publicModel) return E_FAIL;
    const std::string code = std::to_string(GetUserPaperCode());
    const std::string lengthText = std::to_string(length / 100);
    const std::string widthText = std::to_string(width / 100);
    const PRINT_FEATURE_OPTION pairs[] = {{"dmPaperSize", code.c_str()},
                                          {"PaperLength", lengthText.c_str()},
                                          {"PaperWidth", widthText.c_str()}};
    // A size the DEVMODE cannot hold is a failure, never a paper kept.
    for (const PRINT_FEATURE_OPTION& pair : pairs) {
        DWORD result = 0;
        const HRESULT answer = publicModel->SetOptionInDevmode(devmode, size, &pair, &result);
        if (answer != S_OK) return answer;
    }
    // The bits are switched on only after code, length and width have been accepted, so they do
    // not announce a size that was refused. The form name bit is then cleared, since an earlier
    // name could contradict the new size.
    HRESULT answer = SetDevmodeFieldBits(devmode, size, kFieldsOfAUserPaper, true);
    if (answer == S_OK) answer = SetDevmodeFieldBits(devmode, size, DM_FORMNAME, false);
    return answer;
}

// --- the paper's attributes ------------------------------------------------------------------

HRESULT CFeature_PaperSize::AnswerWide(const std::u16string& text, DWORD* type, PBYTE* data, DWORD* size)
{
    const WCHAR* kept = m_texts.Keep(std::u16string_view(text));
    if (type) *type = kADT_UNICODE;
    *data = reinterpret_cast<PBYTE>(const_cast<WCHAR*>(kept));
    // The size is in bytes and leaves out the terminator: "A4" answers 4.
    if (size) *size = static_cast<DWORD>(text.size() * sizeof(WCHAR));
    return S_OK;
}

HRESULT CFeature_PaperSize::AnswerValues(std::string_view attribute, const INT32* values, size_t count,
                                         DWORD kind, DWORD* type, PBYTE* data, DWORD* size)
{
    // Each attribute has its own slot, so asking for "FormID" does not disturb an area answered
    // earlier. Map nodes do not move when others are added, which keeps those earlier pointers
    // good.
    auto slot = m_numbers.find(attribute);
    if (slot == m_numbers.end())
        slot = m_numbers.emplace(std::string(attribute), std::array<INT32, 4>{}).first;
    // A slot holds four values, so `count` must not exceed 4; the callers pass 1, 2 or 4.
    std::copy(values, values + count, slot->second.begin());
    if (type) *type = kind;
    *data = reinterpret_cast<PBYTE>(slot->second.data());
    if (size) *size = static_cast<DWORD>(count * sizeof(INT32));
    return S_OK;
}

HRESULT CFeature_PaperSize::GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                                               DWORD* size)
{
    // Only the name and the data pointer are required; `type` and `size` may be null for the
    // attributes answered from the records.
    if (!name || !data) return E_FAIL;
    const std::string_view attribute(name);
    const bool custom = Is(option, kCustomSizeOption);
    if (custom && (attribute == "PaperDimension" || attribute == "ImageableArea")) {
        // Read again for each of these two attributes, because the user can change the custom size
        // between calls.
        if (!RefreshCustomPaper()) return E_FAIL;
        if (attribute == "PaperDimension") {
            const INT32 dimension[2] = {m_customWidth, m_customLength};
            return AnswerValues(attribute, dimension, 2, kADT_SIZE, type, data, size);
        }
        // The user's own size takes the margin settings as every fixed paper does.
        CFormInfo custom;
        custom.keyword = kCustomSizeOption;
        custom.width = m_customWidth;
        custom.length = m_customLength;
        // The margin steps work on this temporary record, so m_customArea keeps the area without
        // margins and repeated calls do not add them up.
        SetArea(custom, m_customArea);
        (void)ApplyNoMargins(custom);
        (void)ApplySpecifiedMargins(custom);
        const std::array<INT32, 4> area = AreaOf(custom);
        return AnswerValues(attribute, area.data(), 4, kADT_RECT, type, data, size);
    }
    const bool paperAttribute = attribute == "DisplayName" || attribute == "DisplayNameBase" ||
                                attribute == "PaperDimension" || attribute == "ImageableArea" ||
                                attribute == "FormID" || attribute == "FormType" || attribute == "FormName" ||
                                attribute == "FormPaperType";
    // The base class answers other attributes without needing a record. GetDmPaperCode depends on
    // this: it asks for "*dmPaperSize:" while the model papers are still being built.
    if (!paperAttribute) return CFeature_PaperSize_Common::GetOptionAttribute(option, name, type, data, size);
    CFormInfo* record = FindRecord(option);
    if (!record) return E_FAIL;

    // Under emulation fixed papers and Common forms show their form name. "DisplayNameBase" passes
    // by this step and still gives the ordinary display name.
    if (attribute == "DisplayName" && m_owner && m_owner->IsDevmodeEmulation() &&
        (record->formType == kFixedPaper || record->formType == kCommonForm))
        return AnswerWide(record->formName, type, data, size);
    if (attribute == "DisplayName" || attribute == "DisplayNameBase") {
        if (record->formType == kCommonForm || record->formType == kLocalForm)
            return AnswerWide(record->displayName, type, data, size);
        // Asks the base class for "DisplayName" even when the caller wanted "DisplayNameBase", as
        // both mean the same text for a fixed paper or the custom size.
        return CFeature_PaperSize_Common::GetOptionAttribute(option, "DisplayName", type, data, size);
    }
    if (attribute == "PaperDimension") {
        const INT32 dimension[2] = {record->width, record->length};
        return AnswerValues(attribute, dimension, 2, kADT_SIZE, type, data, size);
    }
    if (attribute == "ImageableArea") {
        // The area comes first and the margins after it, so a derived class's area step cannot
        // overwrite them. These steps receive the listed record itself, not a copy, so what they
        // change stays in the list.
        if (record->formType != kFixedPaper)
            (void)SetCenteredImageableArea(*record);
        else
            (void)SetModelImageableArea(*record);
        (void)ApplyNoMargins(*record);
        (void)ApplySpecifiedMargins(*record);
        const std::array<INT32, 4> area = AreaOf(*record);
        return AnswerValues(attribute, area.data(), 4, kADT_RECT, type, data, size);
    }
    if (attribute == "FormID")
        return AnswerValues(attribute, &record->formId, 1, kADT_DWORD, type, data, size);
    if (attribute == "FormType")
        return AnswerValues(attribute, &record->formType, 1, kADT_INT, type, data, size);
    if (attribute == "FormName") return AnswerWide(record->formName, type, data, size);
    // "FormPaperType": the kind of envelope a custom form is, by "PaperType_CustomForm".
    INT32 paperType = record->paperType;
    std::string kindOfForm;
    // The custom size keeps the paper type of its record. For the others an end-opening envelope
    // answers 1 and a side-opening one 2; with another text or a failed read the record's type
    // stands.
    if (!custom && m_owner && m_owner->GetOptionString("PaperType_CustomForm", kindOfForm) == S_OK) {
        if (kindOfForm == "EndopeningEnvelope")
            paperType = 1;
        else if (kindOfForm == "SideopeningEnvelope")
            paperType = 2;
    }
    return AnswerValues(attribute, &paperType, 1, kADT_DWORD, type, data, size);
}

// --- small steps -----------------------------------------------------------------------------

INT CFeature_PaperSize::GetDmPaperCode(const char* option)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    if (!m_owner ||
        m_owner->GetOptionAttribute("PaperSize", option, "*dmPaperSize:", &type, &data, &size) != S_OK)
        return 0;
    long long code = 0;
    const std::string text = AttributeAsText(type, data, size);
    // Text that is not a number, a negative value or one beyond 31 bits counts as no code, which
    // sends FindSpoolerForm to the search by name.
    if (!ParseNumber(text.c_str(), code) || code < 0 || code > INT32_MAX) return 0;
    return static_cast<INT>(code);
}

DWORD CFeature_PaperSize::FindSpoolerForm(const char* option, const FORM_INFO_1W* forms, DWORD count)
{
    const INT code = GetDmPaperCode(option);
    // The code is not compared with the count here, so the index can lie beyond the forms. A
    // caller must check it before use, as BuildModelPapers does.
    if (code != 0) return static_cast<DWORD>(code - 1);
    LPCWSTR name = nullptr;
    if (!forms || !GetModelPaperName(option, &name) || !name) return count;
    const std::u16string_view wanted(name);
    const auto matches = [&](DWORD i) { return forms[i].pName && PlvEqualsNoCase(forms[i].pName, wanted); };
    for (DWORD i = kBuiltInForms; i < count; ++i)
        if (matches(i)) return i;
    // The lower limit matters when the spooler has few forms: with 50 of them the first loop does
    // not run and this one stops at 50.
    for (DWORD i = 0; i < std::min(kBuiltInForms, count); ++i)
        if (matches(i)) return i;
    return count;
}

void CFeature_PaperSize::FlipImageableArea(INT32 area[4])
{
    std::swap(area[1], area[3]);
}

bool CFeature_PaperSize::IsOversizedPaperHidden()
{
    // An unreadable setting counts as not hidden, so oversized papers are then listed.
    return ReadsAs(m_owner, "DisplayOversizedPaper", "Off");
}

INT32 CFeature_PaperSize::ToPoints(INT32 value, INT32 divisor, bool rounding)
{
    // The namespace is needed: without it the name would mean this method, which would call itself
    // without end. The same applies to FromPoints.
    return Zqpf::ToPoints(value, divisor, rounding);
}

INT32 CFeature_PaperSize::FromPoints(INT32 points, INT32 multiplier, bool rounding)
{
    return Zqpf::FromPoints(points, multiplier, rounding);
}

INT CFeature_PaperSize::GetDevmodePaperCode(DEVMODEW* devmode, DWORD size)
{
    CDeviceModel* publicModel = Model(kPublic);
    const char* text = nullptr;
    long long code = 0;
    if (!publicModel || publicModel->GetOptionFromDevmode(devmode, size, "dmPaperSize", &text) != S_OK ||
        !ParseNumber(text, code))
        return 0;
    // The 0 answered on failure cannot match a fixed paper, as their ids start at 1.
    return static_cast<INT>(code);
}

HRESULT CFeature_PaperSize::GetDevmodePaperLength(DEVMODEW* devmode, DWORD size, INT& length)
{
    CDeviceModel* publicModel = Model(kPublic);
    const char* text = nullptr;
    long long value = 0;
    if (!publicModel || publicModel->GetOptionFromDevmode(devmode, size, "PaperLength", &text) != S_OK ||
        !ParseNumber(text, value))
        return E_FAIL;
    // The output is written only after the text has proved to be a number, so on failure the
    // caller's value is left as it was. The width is handled in the same way.
    length = static_cast<INT>(value);
    return S_OK;
}

HRESULT CFeature_PaperSize::GetDevmodePaperWidth(DEVMODEW* devmode, DWORD size, INT& width)
{
    CDeviceModel* publicModel = Model(kPublic);
    const char* text = nullptr;
    long long value = 0;
    if (!publicModel || publicModel->GetOptionFromDevmode(devmode, size, "PaperWidth", &text) != S_OK ||
        !ParseNumber(text, value))
        return E_FAIL;
    width = static_cast<INT>(value);
    return S_OK;
}

HRESULT CFeature_PaperSize::GetDevmodeFormName(std::u16string& name)
{
    CDeviceModel* publicModel = Model(kPublic);
    const char* text = nullptr;
    if (!publicModel || publicModel->GetOptionFromDevmode(nullptr, 0, "dmFormName", &text) != S_OK || !text)
        return E_FAIL;
    // The public model answers the form name as UTF-8.
    name = Utf8ToWString(text);
    return S_OK;
}

bool CFeature_PaperSize::RefreshCustomPaper()
{
    // The order matters: the size members are fresh when the area step runs, and that step is
    // skipped when the size cannot be read.
    return ReadCustomPaperSize() && ReadCustomImageableArea();
}

bool CFeature_PaperSize::ReadCustomPaperSize()
{
    INT32 width = 0, length = 0;
    // The condition is the owner and its mode together, so without an owner the public paper size
    // is tried. Both sources give micrometres.
    const bool read = m_owner && m_owner->GetMode() ? ReadCustomPaperOptions(width, length)
                                                    : ReadPublicPaperSize(width, length);
    if (!read) return false;
    // Stored only after both values were read, so a failed read keeps the previous size instead of
    // mixing old and new.
    m_customWidth = width;
    m_customLength = length;
    return true;
}

bool CFeature_PaperSize::SetCenteredImageableArea(CFormInfo&)
{
    return true;
}

bool CFeature_PaperSize::SetModelImageableArea(CFormInfo&)
{
    return true;
}

bool CFeature_PaperSize::ApplyNoMargins(CFormInfo&)
{
    return true;
}

bool CFeature_PaperSize::ApplySpecifiedMargins(CFormInfo&)
{
    return true;
}

bool CFeature_PaperSize::ReadPublicPaperSize(INT32& width, INT32& length)
{
    INT w = 0, l = 0;
    if (GetDevmodePaperLength(nullptr, 0, l) != S_OK || GetDevmodePaperWidth(nullptr, 0, w) != S_OK)
        return false;
    // The public fields hold tenths of a millimetre: 2970 becomes 297000 micrometres.
    width = w * 100;
    length = l * 100;
    return true;
}

bool CFeature_PaperSize::ReadCustomPaperOptions(INT32& width, INT32& length)
{
    INT w = 0, l = 0;
    if (!m_owner || m_owner->GetOptionInt("CustomPageWidth", w) != S_OK ||
        m_owner->GetOptionInt("CustomPageLength", l) != S_OK)
        return false;
    // Multiplied in 64 bits before clamping, because 30,000,000 times 100 no longer fits into 32
    // bits.
    width = static_cast<INT32>(std::clamp<INT64>(INT64(w) * 100, INT32_MIN, INT32_MAX));
    length = static_cast<INT32>(std::clamp<INT64>(INT64(l) * 100, INT32_MIN, INT32_MAX));
    return true;
}

INT CFeature_PaperSize::GetUserPaperCode()
{
    // Matching, the remembered form and writing all ask this method for the code, so a derived
    // class that answers another one changes them together.
    return DMPAPER_USER;
}

} // namespace Zqpf
