/*
 * Maps paper numbers to the named paper options of a job and back, for the output paper, the
 * perfect binding sizes and the paper given to the document-marking library. Numbers come from the
 * model's description, through the "*DdmMap:" attribute or a lookup by option name, and writes
 * search the model's options for the one with the wanted number. The output paper also depends on
 * fitting: 267 stands for no separate output size, and a chosen size goes together with a fit
 * feature turned on. The adapters ending in ForNQD answer reads and refuse writes.
 */
#include "framework/ddm/adapters/CDdmAdpt_Paper.h"

#include "framework/foundation/strings.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <list>

namespace Zqpf {

namespace {

// The output paper of the same size as the paper, and the two long papers by number.
constexpr INT kSameAsPaper = 267;
constexpr INT kLongA = 311;
constexpr INT kLongB = 312;
// Numbers from here are forms (the user's own from 10000, shared ones from 20000).
constexpr INT kFirstFormNumber = 10000;
// The number a paper without one of its own has.
constexpr INT kUnnumbered = 256;

// Gets the number of an option as text from the model and converts it. No error is reported, so
// callers receive a number in every case and simply compare it or pass it on.
INT PaperNumber(IDeviceModelMgr* manager, const std::string& option)
{
    std::string text;
    GetDdmValueOfFeature(text, manager, option);
    return static_cast<INT>(StringToULong(text));
}

// Ties one identifier to the feature that holds its size.
struct CPerfectBindingSize
{
    WORD id;
    const char* feature;
};
// Drives the listing as well as reads, writes and value lists of the perfect binding adapter, so a
// further size needs only a row here.
constexpr CPerfectBindingSize kPerfectBindingSizes[] = {
    {29280, "FinishingSize"}, {29277, "BodyPaperSize"}, {29299, "CoverPaperSize"}};

// Gives null for an identifier outside the table; callers must test for it before using the name.
const char* PerfectBindingFeature(WORD id)
{
    for (const CPerfectBindingSize& size : kPerfectBindingSizes)
        if (size.id == id) return size.feature;
    return nullptr;
}

} // namespace

// --- the output paper -------------------------------------------------------------------------

void CDdmAdpt_OutputPaperSize::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(262);
}

HRESULT CDdmAdpt_OutputPaperSize::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    if (!value) return E_FAIL;
    std::string kind;
    std::string fit;
    // Outside "KVL", fitting turned off means the output equals the paper, whatever
    // "OutputPaperSize" still holds. When either feature cannot be read, the decision falls to
    // "OutputPaperSize" below.
    if (ReadOption(devmode, size, "PDLKind", kind) == S_OK && kind != "KVL" &&
        ReadOption(devmode, size, "FitToNewPage", fit) == S_OK && fit == "Off") {
        *value = kSameAsPaper;
        return S_OK;
    }
    std::string output;
    if (ReadOption(devmode, size, "OutputPaperSize", output) != S_OK) return E_FAIL;
    *value = output == "SameAsPaperSize" ? kSameAsPaper : PaperNumber(m_manager, output);
    return S_OK;
}

HRESULT CDdmAdpt_OutputPaperSize::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    if (value == kSameAsPaper) {
        std::string kind;
        const HRESULT hr = ReadOption(devmode, size, "PDLKind", kind);
        if (hr != S_OK) return hr;
        // Mirrors the read: under "KVL" the choice is an option of "OutputPaperSize" itself, on
        // the other paths it is the fit feature turned off.
        if (kind == "KVL") return WriteOption(devmode, size, "OutputPaperSize", "SameAsPaperSize");
        return WriteOption(devmode, size, "FitToNewPage", "Off");
    }
    std::vector<std::string> papers;
    // The candidates are the options of "PaperSize", not of "OutputPaperSize"; the matching name
    // is then written to the output feature.
    HRESULT hr = m_manager ? m_manager->GetOptionNames("PaperSize", papers, 0) : E_FAIL;
    if (hr != S_OK) return hr;
    for (const std::string& paper : papers) {
        // The first paper with the number wins. Fitting is turned on along with it, because with
        // "FitToNewPage" at "Off" a read outside "KVL" would still answer 267.
        if (PaperNumber(m_manager, paper) != value) continue;
        (void)WriteOption(devmode, size, "FitToNewPage", "On");
        hr = WriteOption(devmode, size, "OutputPaperSize", paper);
        break;
    }
    // The two long papers are written by fixed names and do not depend on a match in the loop. The
    // answer is then that of the "OutputPaperSize" write.
    if (value == kLongA || value == kLongB) {
        hr = WriteOption(devmode, size, "FitToNewPage", "On");
        hr = WriteOption(devmode, size, "OutputPaperSize", value == kLongA ? "LONG_A" : "LONG_B");
    }
    return hr;
}

bool CDdmAdpt_OutputPaperSize::GetValueList(WORD, std::list<INT32>& values)
{
    // Added before the model is asked, so this choice is offered even when the option names cannot
    // be read.
    values.push_back(kSameAsPaper);
    std::vector<std::string> outputs;
    if (!m_manager || m_manager->GetOptionNames("OutputPaperSize", outputs, 0) != S_OK) return true;
    for (const std::string& output : outputs) {
        // Already in the list as 267.
        if (output == "SameAsPaperSize") continue;
        std::list<std::string> number;
        // The number is looked up under "PaperSize" with the output option's name. A size without
        // the attribute there is not offered.
        if (m_manager->GetOptionAttributeString("PaperSize", output, "*DdmMap:", number) != S_OK ||
            number.empty())
            continue;
        values.push_back(static_cast<INT>(StringToULong(number.front())));
    }
    return true;
}

HRESULT CDdmAdpt_OutputPaperSizeForNQD::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    const HRESULT hr = CDdmAdpt_OutputPaperSize::GetIntValue(devmode, size, id, value);
    // Form numbers are folded into a single value: 10003 becomes 262, while 267 or 311 pass
    // unchanged. The value can be read here because the base method fails on a null target and so
    // never answers S_OK for one.
    if (hr == S_OK && *value >= kFirstFormNumber) *value = 262;
    return hr;
}

HRESULT CDdmAdpt_OutputPaperSizeForNQD::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return E_FAIL;
}

// --- the output paper of the PostScript path --------------------------------------------------

void CDdmAdpt_OutputPaperSize_PS::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(262);
}

// Tries the booklet's output paper first, then the ordinary one, and keeps 267 when neither
// fitting feature is on. If a step of the booklet branch fails, the ordinary paper is still tried.
HRESULT CDdmAdpt_OutputPaperSize_PS::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    if (!value) return S_OK;
    *value = kSameAsPaper;
    std::string booklet;
    std::string output;
    if (ReadOption(devmode, size, "BookletFitToNewPage", booklet) == S_OK && booklet == "On" &&
        ReadOption(devmode, size, "BookletOutputPaperSize", output) == S_OK &&
        OptionNumber("BookletOutputPaperSize", output, value) == S_OK)
        return S_OK;
    std::string fit;
    if (ReadOption(devmode, size, "FitToNewPage", fit) == S_OK && fit == "On" &&
        ReadOption(devmode, size, "OutputPaperSize", output) == S_OK) {
        // The fitted paper exists but has no number, so 256 is given instead of 267, which would
        // say that no separate size is chosen.
        if (OptionNumber("PaperSize", output, value) != S_OK) *value = kUnnumbered;
    }
    return S_OK;
}

HRESULT CDdmAdpt_OutputPaperSize_PS::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    std::string booklet;
    HRESULT hr = ReadOption(devmode, size, "BookletFitToNewPage", booklet);
    if (hr != S_OK) return hr;
    // Decides once which pair of features the whole write works on, so that the booklet's and the
    // ordinary output paper are not mixed.
    const bool bookletFitting = booklet != "Off";
    if (value == kSameAsPaper)
        return WriteOption(devmode, size, bookletFitting ? "BookletFitToNewPage" : "FitToNewPage", "Off");
    const char* feature = bookletFitting ? "BookletOutputPaperSize" : "OutputPaperSize";
    std::vector<std::string> options;
    hr = m_manager ? m_manager->GetOptionNames(feature, options, 0) : E_FAIL;
    if (hr != S_OK) return hr;
    for (const std::string& option : options) {
        INT number = 0;
        hr = OptionNumber(feature, option, &number);
        // An option whose number cannot be found is passed over, and the search goes on with the
        // next.
        if (hr != S_OK || number != value) continue;
        // The booklet's fitting is already on in this branch, so only its paper is written. The
        // ordinary paper needs "FitToNewPage" turned on first, since GetIntValue ignores
        // "OutputPaperSize" without it.
        if (bookletFitting) return WriteOption(devmode, size, feature, option);
        (void)WriteOption(devmode, size, "FitToNewPage", "On");
        return WriteOption(devmode, size, feature, option);
    }
    // A number no paper has is refused: nothing was written, whatever the last lookup answered.
    return FAILED(hr) ? hr : E_FAIL;
}

bool CDdmAdpt_OutputPaperSize_PS::GetValueList(WORD, std::list<INT32>& values)
{
    std::vector<std::string> outputs;
    if (!m_manager || m_manager->GetOptionNames("OutputPaperSize", outputs, 0) != S_OK) return true;
    for (const std::string& output : outputs) {
        INT number = 0;
        // Papers without a number are left out, although GetIntValue reports such a paper as 256
        // when it is selected.
        if (output != "SameAsPaperSize" && OptionNumber("PaperSize", output, &number) == S_OK)
            values.push_back(number);
    }
    return true;
}

// --- perfect binding --------------------------------------------------------------------------

void CDdmAdpt_PaperSize_PerfectBinding::AppendSupportedIds(std::list<WORD>& ids)
{
    for (const CPerfectBindingSize& size : kPerfectBindingSizes) ids.push_back(size.id);
}

HRESULT CDdmAdpt_PaperSize_PerfectBinding::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    const char* feature = PerfectBindingFeature(id);
    std::string option;
    // An unknown identifier and a missing target are refused before the DEVMODE is read.
    if (!feature || !value) return E_FAIL;
    const HRESULT hr = ReadOption(devmode, size, feature, option);
    if (hr != S_OK) return hr;
    *value = PaperNumber(m_manager, option);
    return S_OK;
}

HRESULT CDdmAdpt_PaperSize_PerfectBinding::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    const char* feature = PerfectBindingFeature(id);
    if (!feature || !m_manager) return E_FAIL;
    std::vector<std::string> options;
    const HRESULT hr = m_manager->GetOptionNames(feature, options, 0);
    if (hr != S_OK) return hr;
    // Takes the first option with the wanted number. When no option has it, nothing is written and
    // the answer is S_OK.
    for (const std::string& option : options)
        if (PaperNumber(m_manager, option) == value) return WriteOption(devmode, size, feature, option);
    return S_OK;
}

bool CDdmAdpt_PaperSize_PerfectBinding::GetValueList(WORD id, std::list<INT32>& values)
{
    const char* feature = PerfectBindingFeature(id);
    // False means the identifier or the manager is missing. Unreadable option names give true with
    // nothing added.
    if (!feature || !m_manager) return false;
    std::vector<std::string> options;
    if (m_manager->GetOptionNames(feature, options, 0) != S_OK) return true;
    for (const std::string& option : options) {
        std::list<std::string> number;
        if (m_manager->GetOptionAttributeString("PaperSize", option, "*DdmMap:", number) != S_OK ||
            number.empty())
            continue;
        values.push_back(static_cast<INT>(StringToULong(number.front())));
    }
    return true;
}

// --- the paper for the document-marking library -----------------------------------------------

void CDdmAdpt_PaperSizeForNQD::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(8);
}

// Starts from 256 and replaces it only when the selected paper has a number in the model's
// description. A paper of "SpecifySize", an unreadable one or one without the attribute therefore
// succeeds with 256.
HRESULT CDdmAdpt_PaperSizeForNQD::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    if (!value) return E_FAIL;
    *value = kUnnumbered;
    std::string paper;
    std::list<std::string> number;
    if (ReadOption(devmode, size, "PaperSize", paper) != S_OK || paper == "SpecifySize" || !m_manager ||
        m_manager->GetOptionAttributeString("PaperSize", paper, "*DdmMap:", number) != S_OK || number.empty())
        return S_OK;
    const std::string& text = number.front();
    // The attribute may be hexadecimal or decimal: "0x10B" and "267" both give 267. The length
    // test requires at least one character after the prefix.
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        UINT32 hex = 0;
        // Text that does not convert is an error, unlike a missing number. The target then still
        // holds 256, so callers must go by the result code.
        if (!HexStrToUInt(text.c_str() + 2, &hex)) return E_FAIL;
        *value = static_cast<INT>(hex);
        return S_OK;
    }
    INT32 decimal = 0;
    if (!StrToInt(text.c_str(), &decimal)) return E_FAIL;
    *value = decimal;
    return S_OK;
}

HRESULT CDdmAdpt_PaperSizeForNQD::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return E_FAIL;
}

} // namespace Zqpf
