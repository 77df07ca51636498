/*
 * Writes the PJL lines for a held job's name, the document-name attribute, offset stacking and the
 * number in a sequence. JOBNAME and ACNA share PrepareDocumentName, which reads the permitted
 * length from the device description, sets it on the item's limit and then passes the name through
 * one filter after another. JOBOFFSET first asks IsOffsetPossible and turns to the user's stacking
 * choice only if nothing rules it out. Settings are read anew through the item on each call, and a
 * name that fails a filter gives no line.
 */
#include "framework/jobheader/CPjlCommand_JobName.h"

#include "framework/foundation/strings.h"
#include "framework/jobheader/CCheckStringCode.h"
#include "framework/jobheader/CJobInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/devcaps/device_caps.h"

#include "platform/errors.h"

#include <algorithm>
#include <charconv>
#include <list>

namespace Zqpf {

namespace {

// The document name's buffer: 261 UTF-16 units, the terminating zero included.
constexpr size_t kNameBufferBytes = 522;

bool IsFaxOrForm(const CPjlCommand& item)
{
    const JobKind kind = item.GetJobKind();
    return kind == JobKind::Fax || kind == JobKind::Form;
}

bool Contains(const std::list<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The first value of the option attribute as a 16-bit decimal number.
bool ReadMaxLength(IDeviceModelMgr* model, const std::string& feature, const std::string& option,
                   WORD& maximum)
{
    // `maximum` is written only on success. A null model, a failed lookup and an empty value list
    // all count as no maximum.
    std::list<std::string> values;
    if (!model || model->GetOptionAttributeString(feature, option, "*MaxLength:", values) != S_OK ||
        values.empty())
        return false;
    const std::string& text = values.front();
    UINT32 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits, so "64 " or "64a" is refused. Parsing into 32 bits lets 70000
    // be seen as too large; cast straight to 16 bits it would become 4464.
    if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFF) return false;
    maximum = static_cast<WORD>(value);
    return true;
}

// Evaluates the macro into `list`; false when the description has no such macro.
bool Macro(IDeviceModelMgr* model, const char* macro, std::list<std::string>& list)
{
    return model && EvaluateConstraintMacro(model->GetPlugInDescription(), model, macro, "", &list);
}

} // namespace

// The steps depend on their order: the maximum has to be set on the limit before
// CheckLimitedString uses it, and `name` is cleared first so that an early return leaves nothing
// from the caller in it.
bool PrepareDocumentName(CPjlCommand& item, IDeviceModelMgr* model, CJobInfo* jobInfo, const char* option,
                         WORD limit, std::u16string& name)
{
    name.clear();
    const bool printer = item.IsOptionValue("pfsst_DeviceType", "Printer");
    // Asked only of a printer-type device, so `printerOnly` implies `printer`. It selects the
    // feature for both the maximum and the later character check.
    const bool printerOnly = printer && item.IsOptionValue("pfsst_PJLDocNameSameAsMF_Ponly", "True");
    const std::string feature = printerOnly ? "MFPJLInfo_Ponly" : "PJLInfo";

    WORD maximum = 0;
    if (!ReadMaxLength(model, feature, option, maximum) || !item.SetLimitMax(limit, maximum)) return false;
    if (!jobInfo || !jobInfo->GetItemW(CJobInfo::DocumentName, name, kNameBufferBytes)) {
        name.clear();
        return false;
    }
    if (!item.IsUtf8()) {
        // The length that counts here is in bytes of the device code page, not in UTF-16 units:
        // ten characters of two bytes each count as 20. A name exactly at the maximum passes. A
        // name that converts to nothing is cleared and falls through to the false result at the
        // end.
        const std::string bytes = ToNarrowString(name, static_cast<UINT>(GetDeviceCodePage(model)));
        if (bytes.empty()) name.clear();
        if (printer && !printerOnly && bytes.size() > maximum) {
            name.clear();
            return false;
        }
    }
    // Tied to the ACNA limit, so a job name with a line break is not stopped at this step.
    if (limit == kLimitAccountName && name.find_first_of(u"\n\r") != std::u16string::npos) {
        name.clear();
        return false;
    }
    INT code = 0;
    if (!item.CheckLimitedString(limit, name, code)) name.clear();
    // The emptiness test comes first, so a name already dropped is not looked up again.
    if (!name.empty() && item.IsOptionValue("pfsst_FeatureSet", "ZQ") &&
        !CCheckStringCode(model, feature, option).Check(name, false))
        name.clear();
    return !name.empty();
}

void CPjlCommand_JOBNAME::Append(std::string& text)
{
    const JobKind kind = GetJobKind();
    // Normal prints are left out here too, which is why IsFaxOrForm is not enough for this item.
    if (kind == JobKind::NormalPrint || kind == JobKind::Fax || kind == JobKind::Form) return;
    std::string retrieve;
    (void)ReadOption("RetrieveDocType", retrieve);
    std::u16string name;
    if (retrieve == "Manual") {
        // A name typed by the user bypasses PrepareDocumentName: no "*MaxLength:" is applied, and
        // the character check runs whatever "pfsst_FeatureSet" says.
        if (!ReadOptionW("RetrieveDocName", name) ||
            !CCheckStringCode(m_model, "PJLInfo", "JOBNAME").Check(name, false))
            return;
    } else if (!PrepareDocumentName(*this, m_model, m_jobInfo, "JOBNAME", kLimitJobName, name)) {
        return;
    }
    // Still needed for the manual path, where the name may have been read as empty.
    if (!name.empty()) WriteJobNameLine(text, name);
}

void CPjlCommand_ACNA::Append(std::string& text)
{
    if (m_jobInfo) {
        const size_t stored = m_jobInfo->GetItemSize(CJobInfo::AccountNameOverride);
        std::u16string override;
        if (stored <= kNameBufferBytes &&
            m_jobInfo->GetOverrideItemW(CJobInfo::AccountNameOverride, override, kNameBufferBytes)) {
            // A stored text that gave nothing did not fit the name's buffer.
            if (override.empty() && stored > 1) return;
            WriteAttributeW(text, "ACNA", override);
            return;
        }
    }
    // Without job information this gives nothing either, since PrepareDocumentName refuses a null
    // `jobInfo`.
    std::u16string name;
    if (PrepareDocumentName(*this, m_model, m_jobInfo, "ACNA", kLimitAccountName, name))
        WriteAttributeW(text, "ACNA", name);
}

bool CPjlCommand_JOBOFFSET::IsOffsetPossible()
{
    std::list<std::string> list;
    std::string bin, option;
    if (ReadOption("InputBin", bin)) {
        // The bypass tray has a paper type setting of its own; the other trays share "PaperType".
        // If the description lacks the macro, the paper type rules nothing out.
        const std::string paperType = bin == "Bypass" ? "BypassPaperType" : "PaperType";
        if (ReadOption(paperType, option) && Macro(m_model, "@CM_PaperType_CanOffset_OutputMethod", list) &&
            !Contains(list, option))
            return false;
    }
    std::string output;
    if (ReadOption("OutputPaperSize", output)) {
        std::string size = output;
        const bool sameAsPaper = output == "SameAsPaperSize";
        // "SameAsPaperSize" is not a size, so the real one is read from "PaperSize"; if that
        // fails, the size test is skipped.
        if (!sameAsPaper || ReadOption("PaperSize", size)) {
            // The list is not emptied: it still holds the paper types.
            if (Macro(m_model, "@CM_PaperSize_CanOffset_OutputMethod", list) && !Contains(list, size))
                return false;
        }
    }
    if (ReadOption("BookletFinishing", option) && option != "Off") return false;
    if (ReadOption("FoldingType", option) && option != "Off") return false;
    if (IsOptionValue("OutputBin", "SideTray")) return false;
    return true;
}

void CPjlCommand_JOBOFFSET::Append(std::string& text)
{
    if (IsFaxOrForm(*this)) return;
    // Comes before the stacking choice, so a ruled-out job is switched off explicitly, with a zero
    // counter, whatever the user picked.
    if (!IsOffsetPossible()) {
        WriteSetLine(text, "JOBOFFSET", "OFF", false);
        WriteAttribute(text, "OCSN", "0");
        return;
    }
    // If the choice is none of the keywords below, no line is written and the device gets no
    // offset setting from this item.
    std::string stacking, counter;
    (void)ReadOption("OffsetStacking", stacking);
    if (stacking == "OffsetPerPage") {
        WriteSetLine(text, "JOBOFFSET", "PAGES", false);
        (void)ReadOption("PageOffset", counter);
        WriteAttribute(text, "OCSN", counter);
    } else if (stacking == "OffsetPerCollate") {
        WriteSetLine(text, "JOBOFFSET", "COPIES", false);
        (void)ReadOption("CollateOffset", counter);
        WriteAttribute(text, "OCSN", counter);
    } else if (stacking == "None") {
        WriteSetLine(text, "JOBOFFSET", "OFF", false);
        WriteAttribute(text, "OCSN", "0");
    } else if (stacking == "OffsetPerSet") {
        // Stacking by set or by job writes no OCSN, unlike the page and collate cases, which take
        // a counter from their own option.
        WriteSetLine(text, "JOBOFFSET", "SET", false);
    } else if (stacking == "OffsetPerJob") {
        WriteSetLine(text, "JOBOFFSET", "ON", false);
    }
}

void CPjlCommand_MDOC::Append(std::string& text)
{
    if (IsFaxOrForm(*this)) return;
    std::string number;
    // A number that cannot be read leaves the attribute out; no default is sent.
    if (ReadOption("NumberInSequence", number)) WriteAttribute(text, "MDOC", number);
}

} // namespace Zqpf
