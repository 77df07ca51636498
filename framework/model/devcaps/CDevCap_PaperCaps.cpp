/*
 * Answers the paper queries (identifiers, sizes and names) from one list of form records, so the
 * three answers run in the same order. The base class does the shared work: Compute has the core's
 * BuildList fill m_papers once, and Fill writes the part asked for. The two derived classes differ
 * in how they add spooler forms to the "PaperSize" options and in which name they report. Stored
 * copies are guarded by forms times: ComputeAndStoreLongTerm records the time after its copies are
 * written, and IsChanged tests the printer's.
 */
#include "framework/model/devcaps/CDevCap_PaperCaps.h"

#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/devcaps/CDevCapsCache.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/forms/CFormDBAccess.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/devcaps.h"
#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstring>

namespace Zqpf {

namespace {

constexpr DWORD kPaperSizeBytes = 8;
// The identifier of the custom size. It stands for no position in the forms database, so the
// Unidrv list does not look it up there.
constexpr INT32 kUserPaperCode = 256;
// The highest paper code of the system's own forms.
constexpr SHORT kLastSystemPaper = 118;
// The option selection of the paper list: fixed papers, Common and Local forms, the custom size.
constexpr DWORD kPaperListSelection = 23;

bool FirstNumber(IDeviceModelMgr* manager, const std::string& option, const char* attribute, INT32* value)
{
    // Only the first value of the attribute counts; none at all, or one that is no number, fails.
    std::list<std::string> values;
    if (manager->GetOptionAttributeString("PaperSize", option, attribute, values) != S_OK || values.empty())
        return false;
    return StrToInt(values.front().c_str(), value);
}

// The public DEVMODE's paper size, or 0 without one.
SHORT PublicPaperSize(IDeviceModelMgr* manager)
{
    const DEVMODEW* devmode = manager->GetPublicData();
    return devmode ? devmode->dmPaperSize : 0;
}

} // namespace

CDevCap_PaperCaps::CDevCap_PaperCaps(IDeviceModelMgr* manager, CDevCapsCache* cache)
    : CDevCaps(manager, cache, kListReturnCode)
{
}

CDevCap_PaperCaps::~CDevCap_PaperCaps() = default;

bool CDevCap_PaperCaps::Handles(WORD cap)
{
    return cap == DC_PAPERS || cap == DC_PAPERSIZE || cap == DC_PAPERNAMES;
}

bool CDevCap_PaperCaps::ReadDimension(const std::string& option, INT32* width, INT32* length)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    // The data must be two 32-bit values, width then length. 210000 by 297000 micrometres come out
    // as 2100 by 2970. The outputs are not touched on failure.
    if (m_manager->GetOptionAttribute("PaperSize", option.c_str(), "PaperDimension", &type, &data, &size) !=
            S_OK ||
        !data || size != 8)
        return false;
    INT32 w = 0, l = 0;
    std::memcpy(&w, data, 4);
    std::memcpy(&l, data + 4, 4);
    *width = TenthsOfMillimetre(w);
    *length = TenthsOfMillimetre(l);
    return true;
}

bool CDevCap_PaperCaps::ReadModelRecord(const std::string& option, CFormInfo& record)
{
    // Filled locally and moved out at the end, so a failed read leaves the caller's record as it
    // was.
    CFormInfo r;
    if (!FirstNumber(m_manager, option, "FormID", &r.formId)) return false;
    if (!m_manager->GetOptionDisplayNameW("PaperSize", option, r.displayName)) return false;
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    if (m_manager->GetOptionAttribute("PaperSize", option.c_str(), "FormName", &type, &data, &size) != S_OK ||
        !data)
        return false;
    // Takes the text over into the record before `data` is reused for "FormType".
    r.formName = WideTextOfBytes(data, size);
    if (!ReadDimension(option, &r.width, &r.length)) return false;
    if (m_manager->GetOptionAttribute("PaperSize", option.c_str(), "FormType", &type, &data, &size) != S_OK ||
        !data || size != 4)
        return false;
    std::memcpy(&r.formType, data, 4);
    r.keyword = option;
    record = std::move(r);
    return true;
}

bool CDevCap_PaperCaps::ReadDatabaseForms(std::vector<CDatabaseForm>& forms)
{
    CFormDBAccess db(m_manager->GetContext());
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (!db.ReadAll(buffer, &count)) return false;
    std::vector<CDatabaseForm> out;
    for (DWORD i = 0; i < count; ++i) {
        FORM_INFO_1W info;
        std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
        // A form without a name still gets an entry, because both cores find a form by its
        // position. The names are copied into strings that outlive `buffer`.
        out.push_back(CDatabaseForm{info.pName ? info.pName : u"", info.Size.cx, info.Size.cy});
    }
    forms = std::move(out);
    return true;
}

bool CDevCap_PaperCaps::Fill(WORD cap, void* output, DWORD outputSize) const
{
    // No buffer means that only the count is wanted, which Compute supplies.
    if (!output) return true;
    auto* out = static_cast<BYTE*>(output);
    if (cap == DC_PAPERS) {
        if (static_cast<UINT64>(m_papers.size()) * sizeof(WORD) > outputSize) return false;
        for (size_t i = 0; i < m_papers.size(); ++i) {
            // The record holds a 32-bit identifier; the answer has room for 16.
            const WORD id = static_cast<WORD>(m_papers[i].formId);
            std::memcpy(out + i * sizeof id, &id, sizeof id);
        }
        return true;
    }
    if (cap == DC_PAPERSIZE) {
        if (static_cast<UINT64>(m_papers.size()) * kPaperSizeBytes > outputSize) return false;
        for (size_t i = 0; i < m_papers.size(); ++i) {
            std::memcpy(out + i * kPaperSizeBytes, &m_papers[i].width, 4);
            std::memcpy(out + i * kPaperSizeBytes + 4, &m_papers[i].length, 4);
        }
        return true;
    }
    std::vector<std::u16string> names;
    // PaperName is the core's choice: display names under Unidrv, form names under PostScript.
    for (const auto& r : m_papers) names.push_back(PaperName(r));
    return FillNameSlots(names, CCHPAPERNAME, output, outputSize);
}

bool CDevCap_PaperCaps::Compute(WORD cap, void* output, DWORD outputSize, DWORD, DWORD* result)
{
    if (!Handles(cap) || !m_manager) return false;
    // m_built is set only after a successful build, so a failure is tried again at the next query.
    // After that the list stays fixed for the life of the object.
    if (!m_built) {
        if (!BuildList()) return false;
        m_built = true;
    }
    if (!Fill(cap, output, outputSize)) return false;
    *result = static_cast<DWORD>(m_papers.size());
    return true;
}

bool CDevCap_PaperCaps::ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue,
                                                DWORD* result, INT32 target)
{
    // Has to come before Compute, whose first call builds the list. A list built earlier is not
    // made again by the reload.
    if (IsOSVersionOrLater(6, 1) && m_manager) (void)CForm::GetInstance(m_manager)->ReloadForms();
    if (!Compute(cap, output, outputSize, oldValue, result)) return false;
    if (!m_cache) return true;
    const DWORD count = static_cast<DWORD>(m_papers.size());
    // All three entries are written whichever one was asked for, so that they describe the same
    // list.
    for (const WORD index : {DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES}) {
        const DWORD size = GetDataSize(index, count);
        std::vector<BYTE> buffer(std::max<DWORD>(size, 1));
        // The one-byte minimum above keeps the pointer non-null, since a null one would make Fill
        // skip its work.
        if (!Fill(index, buffer.data(), size) ||
            !StoreLongTerm(index, count ? buffer.data() : nullptr, count, target))
            return true; // the copies are incomplete: no forms time claims they are current
    }
    // Written last: a time recorded before the copies would let IsChanged take unfinished ones for
    // current. A target other than these two records no time.
    if (target == kPrinterTarget)
        (void)m_cache->StorePrinterFormsTime();
    else if (target == kUserTarget)
        m_cache->StoreUserFormsTime();
    return true;
}

bool CDevCap_PaperCaps::GetEntryName(WORD cap, std::u16string& name)
{
    switch (cap) {
    case DC_PAPERS:
        name = u"DC_PAPERS";
        return true;
    case DC_PAPERSIZE:
        name = u"DC_PAPERSIZE";
        return true;
    case DC_PAPERNAMES:
        name = u"DC_PAPERNAMES";
        return true;
    default:
        return false;
    }
}

DWORD CDevCap_PaperCaps::GetDataSize(WORD cap, DWORD count)
{
    switch (cap) {
    case DC_PAPERS:
        return count * sizeof(WORD);
    case DC_PAPERSIZE:
        return count * kPaperSizeBytes;
    case DC_PAPERNAMES:
        return count * static_cast<DWORD>(CCHPAPERNAME * sizeof(WCHAR));
    default:
        return 0;
    }
}

bool CDevCap_PaperCaps::TryLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                                    INT32 pass)
{
    // Without a cache, a local printer and a forms clock that is not ahead, stored copies are not
    // considered and the caller has to compute.
    if (!m_cache || !m_cache->IsLocalPrinter() || m_cache->IsFormsClockAhead()) return false;
    if (!CDevCaps::TryLongTerm(cap, output, outputSize, oldValue, result, pass)) return false;
    // The Unidrv list can hold an extra record for the DEVMODE's current form, which a copy stored
    // under another DEVMODE may lack. So 119 forces a fresh build, while 118 and 256 keep the
    // stored answer. This runs after the read, so the output may already have been written when
    // false is returned.
    if (!IsPostScript() && pass == kBoundPass && m_manager) {
        const SHORT paper = PublicPaperSize(m_manager);
        if (paper > kLastSystemPaper && paper != kUserPaperCode) return false;
    }
    return true;
}

bool CDevCap_PaperCaps::IsChanged(WORD, INT32 target)
{
    // Only the printer target compares forms times; otherwise the option flag alone decides.
    if (target == kPrinterTarget && m_cache && !m_cache->IsPrinterFormsTimeCurrent()) return true;
    std::string option;
    return ReadOption("CapsPapersChanged", option) && option == "On";
}

// --- Unidrv ---------------------------------------------------------------------------------

bool CDevCap_PaperCaps_Uni::BuildList()
{
    // A failed read does not stop the build: m_forms stays empty and the size test below then adds
    // no record. The flag saves reading again when a later step failed and the build is repeated.
    if (!m_formsRead && ReadDatabaseForms(m_forms)) m_formsRead = true;
    std::vector<std::string> options;
    if (m_manager->GetOptionNames("PaperSize", options, kPaperListSelection) != S_OK) return false;
    std::vector<CFormInfo> papers;
    for (const auto& option : options) {
        CFormInfo r;
        // An option with an unreadable attribute is left out; the others still count.
        if (ReadModelRecord(option, r)) papers.push_back(std::move(r));
    }
    const SHORT paper = PublicPaperSize(m_manager);
    const bool listed =
        std::any_of(papers.begin(), papers.end(), [&](const CFormInfo& r) { return r.formId == paper; });
    std::string current;
    // The test for at least 1 comes before the cast to size_t, which would turn a negative size
    // into a huge position. It also stops the 0 that stands for a missing DEVMODE.
    if (paper >= 1 && !listed && paper != kUserPaperCode && static_cast<size_t>(paper) < m_forms.size() &&
        ReadOption("PaperSize", current)) {
        // Paper codes count from 1 and the vector from 0: code 120 is m_forms[119].
        const CDatabaseForm& form = m_forms[static_cast<size_t>(paper) - 1];
        CFormInfo r;
        r.formId = paper;
        r.width = TenthsOfMillimetre(form.width);
        r.length = TenthsOfMillimetre(form.length);
        r.formName = form.name;
        r.displayName = form.name;
        // The form has no option of its own, so it borrows the keyword of the current one.
        r.keyword = current;
        papers.push_back(std::move(r));
    }
    m_papers = std::move(papers);
    return true;
}

// --- PostScript -----------------------------------------------------------------------------

CDevCap_PaperCaps_PS::CDevCap_PaperCaps_PS(IDeviceModelMgr* manager, CDevCapsCache* cache)
    : CDevCap_PaperCaps(manager, cache)
{
    // ReadDatabaseForms uses the manager without a test, hence the condition. If the read fails
    // m_forms stays empty, and BuildList adds no second records.
    if (manager) (void)ReadDatabaseForms(m_forms);
}

bool CDevCap_PaperCaps_PS::BuildList()
{
    std::vector<std::string> options;
    if (m_manager->GetOptionNames("PaperSize", options, kPaperListSelection) != S_OK) return false;
    std::vector<CFormInfo> papers;
    for (const auto& option : options) {
        CFormInfo r;
        if (!ReadModelRecord(option, r)) continue;
        // Copied and not moved, because `r` is still needed for the second record.
        papers.push_back(r);
        INT32 code = 0;
        // With "FormID" 300 and "*dmPaperSize:" 9 the paper is listed twice, as 300 and then as 9
        // with the size and name of m_forms[8]. An equal code would only repeat the record. The
        // lower bound is tested before the cast and keeps the index from falling below 0.
        if (r.formType == 0 && FirstNumber(m_manager, option, "*dmPaperSize:", &code) && code != r.formId &&
            code >= 1 && static_cast<size_t>(code) <= m_forms.size()) {
            const CDatabaseForm& form = m_forms[static_cast<size_t>(code) - 1];
            // Starting from a copy keeps the display name, keyword and form type of the option.
            CFormInfo second = r;
            second.formId = code;
            second.width = TenthsOfMillimetre(form.width);
            second.length = TenthsOfMillimetre(form.length);
            second.formName = form.name;
            papers.push_back(std::move(second));
        }
    }
    CFormInfo custom;
    custom.formId = kUserPaperCode;
    custom.keyword = "SpecifySize";
    std::list<std::string> defaults;
    // The custom entry is required: if its name or the default option's size cannot be read, the
    // papers collected so far are dropped and m_papers is not touched.
    if (!m_manager->GetOptionDisplayNameW("PaperSize", "SpecifySize", custom.formName) ||
        m_manager->GetFeatureAttributeString("PaperSize", "DefaultOption", defaults) != S_OK ||
        defaults.empty() || !ReadDimension(defaults.front(), &custom.width, &custom.length))
        return false;
    custom.displayName = custom.formName;
    papers.push_back(std::move(custom));
    m_papers = std::move(papers);
    return true;
}

} // namespace Zqpf
