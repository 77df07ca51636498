/*
 * Works out the paper size and imageable area for a job's input and output pages and ties each
 * record to an entry of the device's paper list. Lengths in the records are in units of 1/18432
 * inch, while device entries, margins and form sizes are handled in tenths of a millimetre, and
 * shell dimensions in microns. The input record is settled first through a chain of sources, from
 * the device list down to the shell's default; the output record then either gets its own size or
 * is derived from the input. Only after that is the input turned for landscape. Each record owns
 * the entry bound to it, so rebinding or clearing a record must free the old one first.
 */
#include "render/engine/paper/XLPaperGeometry.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/files/files.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/params/param_table.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/bridges/oem_bridges.h"

#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/spooler.h"

#include <charconv>
#include <cstring>
#include <string>

namespace {

// These bits are tested in the fields parameter and match the dmFields flags of the Windows
// DEVMODE.
constexpr DWORD kFieldsFormName = 0x10000;
constexpr DWORD kFieldsPaperSize = 0x2;
constexpr DWORD kFieldsPaperLength = 0x4;
constexpr DWORD kFieldsPaperWidth = 0x8;

// Lets a unique_ptr release a looked-up entry on every early return. The free routine takes the
// address of a base-class pointer, hence the local copy.
struct CEntryFree
{
    void operator()(XLDddPaperNode* node) const
    {
        XLDddNode* head = node;
        XLDddFreeNode(&head, -1);
    }
};
using CEntryPtr = std::unique_ptr<XLDddPaperNode, CEntryFree>;

// Looks up an entry and hands it to the caller as owner. Null stands for both "not found" and a
// failed lookup; code that must tell them apart calls XLFindDevicePaper directly.
CEntryPtr FindEntry(XLPDEV* pdev, WORD code)
{
    XLDddPaperNode* entry = nullptr;
    if (XLFindDevicePaper(pdev->deviceData, code, &entry) != kXLDddOk) return nullptr;
    return CEntryPtr(entry);
}

bool EdgeToEdge(XLPDEV* pdev)
{
    return XLGetEffectiveParam(pdev, 383, kXLTypeUShort, 2) == 1;
}

void SetKeyword(XLPaperGeometry* record, const char* keyword)
{
    // Clearing first pads the field and terminates it, so the keyword passed in must not point
    // into this same record. A null keyword leaves the field empty.
    std::memset(record->paperKeyword, 0, sizeof record->paperKeyword);
    if (!keyword) return;
    // At most the field less its terminator; a longer keyword is cut.
    const size_t length = strnlen(keyword, sizeof record->paperKeyword - 1);
    std::memcpy(record->paperKeyword, keyword, length);
}

// Keeps at most 31 characters, which with the terminator matches the 32-element form buffers used
// below. A null name just clears the field.
void SetFormName(XLPaperGeometry* record, const WCHAR* name)
{
    std::memset(record->formName, 0, sizeof record->formName);
    for (size_t i = 0; name && name[i] && i < 31; ++i) record->formName[i] = name[i];
}

// Binds `entry` to the record, freeing the one it held.
void Bind(XLPaperGeometry* record, CEntryPtr entry)
{
    XLFreePaperEntry(record);
    record->devicePaper = entry.release();
}

Zqpf::IDeviceModelMgr* ShellModel(COemPDEVUni* shell)
{
    return shell ? shell->m_pDeviceModel : nullptr;
}

LONG ParamShort(XLPDEV* pdev, WORD id)
{
    // The cast sign-extends the low 16 bits, so 0xFFFF reads as -1 and fails the "greater than
    // zero" tests in XLSetupInputPaper.
    return static_cast<SHORT>(XLGetParam(pdev, id, kXLTypeShort));
}

// Folds only a to z before comparing; other letters, accented ones included, must match exactly.
// Both strings must be non-null and terminated.
bool CaseEqual(const WCHAR* a, const WCHAR* b)
{
    for (;; ++a, ++b) {
        WCHAR x = *a, y = *b;
        if (x >= u'a' && x <= u'z') x = static_cast<WCHAR>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<WCHAR>(y - 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

} // namespace

// An inch is 25400 microns or 18432 units. The result is truncated: 210000 microns give 152390.55,
// stored as 152390. The input must not be negative, as the result is unsigned.
DWORD XLMicronsToUnits(LONG microns)
{
    return static_cast<DWORD>(static_cast<double>(microns) * 18432.0 / 25400.0);
}

DWORD XLTenthsToUnits(LONG tenths)
{
    // The factor 100 turns tenths into microns. Multiplying as double keeps a large LONG from
    // overflowing.
    return static_cast<DWORD>(static_cast<double>(tenths) * 100.0 * 18432.0 / 25400.0);
}

// Adding 50 microns before the integer division rounds to the nearest tenth, making up for the
// truncation on the way in. 152390 units are 209999.24 microns; with 50 added that gives 2100,
// where plain division would give 2099.
LONG XLUnitsToTenths(DWORD units)
{
    return static_cast<LONG>((50.0 + static_cast<double>(units) * 25400.0 / 18432.0)) / 100;
}

LONG XLTenthsToPixels(LONG tenths, LONG resolution)
{
    // 254 tenths make an inch. The 64-bit product cannot overflow for two LONG factors.
    const long long product = static_cast<long long>(tenths) * resolution;
    const long long pixels = product / 254;
    // Rounds up when the first decimal of the fraction is 5 or more. For 2100 tenths at 600 per
    // inch, 1260000 / 254 is 4960 with remainder 160, and 1600 / 254 is 6, so the result is 4961.
    // Negative products are simply truncated towards zero.
    return static_cast<LONG>(pixels + ((product % 254) * 10 / 254 > 4 ? 1 : 0));
}

// Resets the pointer after freeing, so a second call on the same record does nothing.
void XLFreePaperEntry(XLPaperGeometry* record)
{
    if (!record || !record->devicePaper) return;
    XLDddNode* head = record->devicePaper;
    XLDddFreeNode(&head, -1);
    record->devicePaper = nullptr;
}

// On success the caller owns the returned entry and must free it. The output pointer is cleared
// before the lookup, so after any failure with a valid entry argument it is null.
WORD XLFindDevicePaper(XLDeviceData* data, WORD code, XLDddPaperNode** entry)
{
    if (!entry) return kXLDddBad;
    *entry = nullptr;
    if (!data) return kXLDddBad;
    XLDddNode* node = nullptr;
    const WORD status = XLDddLookup(false, &data->keys, &data->values, kXLDddNodePaper, code, &node);
    if (status != kXLDddOk) return status;
    *entry = static_cast<XLDddPaperNode*>(node);
    return kXLDddOk;
}

// Returns 0 and leaves the outputs alone when an argument is null. Edge-to-edge printing reports
// all four margins as zero whatever the entry says.
int XLGetPaperMargins(const XLDddPaperNode* entry, bool edgeToEdge, LONG* left, LONG* top, LONG* right,
                      LONG* bottom)
{
    if (!entry || !left || !top || !right || !bottom) return 0;
    const XLDddMargins m = XLDddPaperMargins(*entry);
    *left = edgeToEdge ? 0 : m.left;
    *top = edgeToEdge ? 0 : m.top;
    *right = edgeToEdge ? 0 : m.right;
    *bottom = edgeToEdge ? 0 : m.bottom;
    return 1;
}

// Takes margins but stores edge positions measured from the top left corner: with a width of 2100
// and a right margin of 42, the right edge is 2058 tenths. The landscape turn in
// XLSetupPaperGeometry relies on this form.
void XLSetImageableArea(XLPaperGeometry* record, LONG width, LONG height, LONG left, LONG top, LONG right,
                        LONG bottom)
{
    record->left = XLTenthsToUnits(left);
    record->top = XLTenthsToUnits(top);
    record->right = XLTenthsToUnits(width - right);
    record->bottom = XLTenthsToUnits(height - bottom);
}

// Uses the first value of the entry's width and height pairs as the paper size. It fills size and
// area only; binding the entry, keyword and form name is left to the caller.
int XLGeometryFromDevicePaper(const XLDddPaperNode* entry, XLPaperGeometry* record, bool edgeToEdge)
{
    LONG left = 0, top = 0, right = 0, bottom = 0;
    if (!record || !XLGetPaperMargins(entry, edgeToEdge, &left, &top, &right, &bottom)) return 0;
    const LONG width = XLDddPaperWidths(*entry).first;
    const LONG height = XLDddPaperHeights(*entry).first;
    record->width = XLTenthsToUnits(width);
    record->height = XLTenthsToUnits(height);
    XLSetImageableArea(record, width, height, left, top, right, bottom);
    return 1;
}

int XLPaperFitsDevicePaper(const XLDddPaperNode* entry, DWORD width, DWORD height)
{
    if (!entry) return 0;
    // The comparison is made in tenths, and the rounding in XLUnitsToTenths matters here: an exact
    // 2100-tenth paper would otherwise come back as 2099.
    return XLDddPaperFits(*entry, static_cast<DWORD>(XLUnitsToTenths(width)),
                          static_cast<DWORD>(XLUnitsToTenths(height)))
               ? 1
               : 0;
}

// Returns 0 only for missing arguments or an unbound record. An entry that is not a builtin form,
// or whose name can't be read, still returns 1 and keeps the form name already there.
int XLReadDevicePaperFormName(XLPDEV* pdev, XLPaperGeometry* record)
{
    if (!pdev || !record || !record->devicePaper) return 0;
    const DWORD index = record->devicePaper->key;
    if (!XLIsBuiltinForm(pdev->printer, index)) return 1;
    WCHAR* name = nullptr;
    if (XLGetFormNameByIndex(pdev->printer, index, &name) != kXLFormOk) return 1;
    SetFormName(record, name);
    XLFreeBuffer(name);
    return 1;
}

// Needs a valid pdev. The record is written only once the default entry is found and its margins
// are read, and its form name changes only if the shell supplies one.
int XLSetDefaultPaper(XLPDEV* pdev, XLPaperGeometry* record)
{
    char keyword[kOemPaperKeywordBytes] = {};
    const WORD code = OemGetDefaultPaperSize(pdev->pluginPdev, keyword, sizeof keyword);
    CEntryPtr entry = FindEntry(pdev, code);
    if (!entry || !XLGeometryFromDevicePaper(entry.get(), record, EdgeToEdge(pdev))) return 0;
    SetKeyword(record, keyword);
    WCHAR form[32] = {};
    if (OemGetPaperFormName(pdev->pluginPdev, keyword, form)) SetFormName(record, form);
    Bind(record, std::move(entry));
    return 1;
}

// Width and height are in tenths of a millimetre. Nothing is written to the record until every
// check has passed, so a failed attempt lets the caller try its next source with the record
// intact.
int XLSetCustomPaper(XLPDEV* pdev, LONG width, LONG height, const WCHAR* formName, XLPaperGeometry* record)
{
    if (!pdev || !record) return 0;
    // Without the unit the device measures a user size in, no custom size can be laid out.
    char unitText[256] = {};
    if (!OemGetDeviceKeyword(pdev->pluginPdev, "*RMUserPaperUnit:", sizeof unitText, unitText)) return 0;
    // A text that doesn't start with a number leaves this at 0, and the unit step further down is
    // then skipped.
    LONG unit = 0;
    const std::string_view unitView(unitText);
    (void)std::from_chars(unitView.data(), unitView.data() + unitView.size(), unit);
    // A printer form of the given name overrides the size passed in. If the forms can't be listed
    // or none matches, the passed size stands.
    if (formName && formName[0]) {
        FORM_INFO_1W* forms = nullptr;
        DWORD bytes = 0, count = 0;
        if (XLEnumForms(pdev->printer, &forms, &bytes, &count) == kXLFormOk) {
            for (DWORD i = 0; i < count; ++i) {
                if (forms[i].pName && CaseEqual(forms[i].pName, formName)) {
                    width = XLFormTenths(forms[i].Size.cx);
                    height = XLFormTenths(forms[i].Size.cy);
                    break;
                }
            }
            XLFreeBuffer(forms);
        }
    }
    // Checked after the form lookup, because the form may have replaced the size.
    if (width <= 0 || height <= 0) return 0;
    CEntryPtr entry = FindEntry(pdev, kOemPaperCustomEntry);
    LONG left = 0, top = 0, right = 0, bottom = 0;
    if (!entry || !XLGetPaperMargins(entry.get(), EdgeToEdge(pdev), &left, &top, &right, &bottom)) return 0;
    // Wider or taller than the device prints: the rest is spread over both margins, the odd
    // tenth on the left (top).
    const XLDddPair most = XLDddPaperMaxPrintable(*entry);
    // With 3000 printable, margins of 50 and 50 and a width of 3201, 3100 falls short, so the left
    // margin becomes 101 and the right one 100.
    if (most.first + left + right < width) {
        left = (width - most.first + 1) / 2;
        right = width - most.first - left;
    }
    if (most.second + top + bottom < height) {
        top = (height - most.second + 1) / 2;
        bottom = height - most.second - top;
    }
    // Whatever exceeds a whole number of device units goes to the right and bottom margins: a
    // width of 2105 with a unit of 10 adds 5 to the right.
    if (unit > 1) {
        right += width % unit;
        bottom += height % unit;
    }
    record->width = XLTenthsToUnits(width);
    record->height = XLTenthsToUnits(height);
    XLSetImageableArea(record, width, height, left, top, right, bottom);
    // A null name clears the form name that XLSetupInputPaper stored earlier. The paper keyword is
    // left as it was.
    SetFormName(record, formName);
    record->fromDefaults = 0;
    Bind(record, std::move(entry));
    return 1;
}

// Tries its sources in order and stops at the first that works: device list entry, shell
// dimensions, DEVMODE size, form by name, form by index, default paper. Keyword and form name are
// stored up front, so later steps only replace them where they have better ones.
int XLSetupInputPaper(XLPDEV* pdev, XLPaperGeometry* input)
{
    if (!pdev || !input) return 0;
    COemPDEVUni* shell = pdev->pluginPdev;
    const WORD code = CVZJPaperUtility(ShellModel(shell)).GetPaperSizeCode();
    char keyword[kOemPaperKeywordBytes] = {};
    (void)OemGetPaperSizeOption(shell, keyword);
    WCHAR form[32] = {};
    const DWORD fields = static_cast<DWORD>(XLGetParam(pdev, 6, kXLTypeULong));
    // The form name parameter is used only if the shell has no name for the keyword and the fields
    // mark it as set.
    if (!OemGetPaperFormName(shell, keyword, form) && (fields & kFieldsFormName)) {
        const auto* name = reinterpret_cast<const WCHAR*>(XLGetParam(pdev, 19, kXLTypeText));
        for (size_t i = 0; name && name[i] && i < 31; ++i) form[i] = name[i];
    }
    SetKeyword(input, keyword);
    SetFormName(input, form);
    const bool edge = EdgeToEdge(pdev);

    // A paper of the device's own list, printed on the printer's form of that name.
    if (code != 0 && code != kOemPaperUserSize) {
        CEntryPtr entry = FindEntry(pdev, code);
        XLFormRecord printerForm{};
        LONG left = 0, top = 0, right = 0, bottom = 0;
        LONG width = 0, height = 0;
        // All of these must hold, otherwise the next source is tried. The paper size comes from
        // the shell, while the right and bottom edges are measured from the printer form's size.
        if (entry && form[0] && XLGetFormInfo(pdev->printer, form, 0, &printerForm) == kXLFormOk &&
            XLDddPaperIsFixedSize(*entry) && XLGetPaperMargins(entry.get(), edge, &left, &top, &right, &bottom) &&
            OemGetPaperDimension(shell, keyword, &width, &height)) {
            input->width = XLMicronsToUnits(width);
            input->height = XLMicronsToUnits(height);
            XLSetImageableArea(input, printerForm.width, printerForm.height, left, top, right, bottom);
            Bind(input, std::move(entry));
            return 1;
        }
    }
    // The shell's dimension and imageable area.
    LONG width = 0, height = 0;
    LONG left = 0, top = 0, right = 0, bottom = 0;
    // An area with any zero value is not accepted and falls through to the custom sizes.
    if (OemGetPaperDimension(shell, keyword, &width, &height) &&
        OemGetImageableArea(shell, keyword, &left, &top, &right, &bottom) && left && top && right && bottom) {
        WORD entryCode = 0;
        // Keywords starting with ZQC skip the search by dimension, so they bind the custom entry.
        if (std::strncmp(keyword, "ZQC", 3) != 0)
            entryCode = CVZJPaperUtility(ShellModel(shell)).FindPaperSizeByDimension(width, height);
        CEntryPtr entry = FindEntry(pdev, entryCode ? entryCode : kOemPaperCustomEntry);
        // If this finds nothing either, the record is bound to null and the call still succeeds;
        // XLSetupOutputPaper then falls back to the custom code.
        if (!entry) entry = FindEntry(pdev, kOemPaperCustomEntry);
        input->width = XLMicronsToUnits(width);
        input->height = XLMicronsToUnits(height);
        // These are already edge positions, so they are converted directly instead of going
        // through XLSetImageableArea.
        input->left = XLMicronsToUnits(left);
        input->top = XLMicronsToUnits(top);
        input->right = XLMicronsToUnits(right);
        input->bottom = XLMicronsToUnits(bottom);
        Bind(input, std::move(entry));
        return 1;
    }
    // A custom size from the DEVMODE.
    bool custom = false;
    // Either flag is enough, but both values must be positive. Parameter 10 is passed as the width
    // and 9 as the height.
    if ((fields & (kFieldsPaperLength | kFieldsPaperWidth)) && ParamShort(pdev, 10) > 0 && ParamShort(pdev, 9) > 0)
        custom = XLSetCustomPaper(pdev, ParamShort(pdev, 10), ParamShort(pdev, 9), nullptr, input) != 0;
    if (!custom && (fields & kFieldsFormName) && form[0]) {
        XLFormRecord byName{};
        if (XLGetFormInfo(pdev->printer, form, 0, &byName) == kXLFormOk)
            custom = XLSetCustomPaper(pdev, byName.width, byName.height, form, input) != 0;
    }
    if (!custom && (fields & kFieldsPaperSize) && ParamShort(pdev, 8) > 0) {
        FORM_INFO_1W* byIndex = nullptr;
        if (XLGetFormByIndex(pdev->printer, static_cast<DWORD>(ParamShort(pdev, 8)), &byIndex) == kXLFormOk) {
            custom = XLSetCustomPaper(pdev, XLFormTenths(byIndex->Size.cx), XLFormTenths(byIndex->Size.cy),
                                      byIndex->pName, input) != 0;
            // Freed only after XLSetCustomPaper has copied the name, which is read through this
            // buffer.
            XLFreeBuffer(byIndex);
        }
    }
    if (custom && input->devicePaper) {
        input->fromDefaults = 0;
        return 1;
    }
    // The shell's default paper.
    return XLSetDefaultPaper(pdev, input);
}

// Uses the separate output size if one is set and can be fully resolved; otherwise derives the
// output from the input. Input and output must be different records, since the output's entry is
// freed before the input is copied.
int XLSetupOutputPaper(XLPDEV* pdev, XLPaperGeometry* input, XLPaperGeometry* output)
{
    if (!pdev || !input || !output) return 0;
    COemPDEVUni* shell = pdev->pluginPdev;
    const bool edge = EdgeToEdge(pdev);
    if (XLGetParam(pdev, 262, kXLTypeUShort) != kOemPaperNoOutputSize) {
        WORD code = CVZJPaperUtility(ShellModel(shell)).GetOutputPaperSizeCode();
        // The user size code has no lookup of its own here; it is mapped to the custom entry.
        if (code == kOemPaperUserSize) code = kOemPaperCustomEntry;
        char keyword[kOemPaperKeywordBytes] = {};
        LONG width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
        CEntryPtr entry = code && code != kOemPaperNoOutputSize ? FindEntry(pdev, code) : nullptr;
        if (entry && OemGetOutputPaperSizeOption(shell, keyword) &&
            OemGetOutputPaperDimension(shell, keyword, &width, &height) &&
            XLGetPaperMargins(entry.get(), edge, &left, &top, &right, &bottom)) {
            output->width = XLMicronsToUnits(width);
            output->height = XLMicronsToUnits(height);
            // Goes back from units to tenths because the margins are in tenths and
            // XLSetImageableArea expects one scale throughout.
            const LONG w = XLUnitsToTenths(output->width), h = XLUnitsToTenths(output->height);
            XLSetImageableArea(output, w, h, left, top, right, bottom);
            SetKeyword(output, keyword);
            WCHAR form[32] = {};
            (void)OemGetPaperFormName(shell, keyword, form);
            SetFormName(output, form);
            output->rotated = 0;
            output->fromDefaults = 0;
            Bind(output, std::move(entry));
            return 1;
        }
    }
    // The output paper follows the input paper.
    const WORD inputCode = input->devicePaper ? input->devicePaper->key : kOemPaperCustomEntry;
    XLDddPaperNode* found = nullptr;
    const WORD status = XLFindDevicePaper(pdev->deviceData, inputCode, &found);
    // Takes ownership before the status test so that each return below frees the entry.
    CEntryPtr entry(found);
    // A missing entry is acceptable, as the custom and default papers are tried later; any other
    // error ends the setup.
    if (status != kXLDddOk && status != kXLDddNotFound) return 0;
    // The struct copy also brings over the input's entry pointer, which is replaced at once by the
    // output's own. Left in place, both records would free the same entry.
    auto copyInput = [&](CEntryPtr bound, DWORD fromDefaults) {
        XLFreePaperEntry(output);
        *output = *input;
        output->devicePaper = bound.release();
        output->fromDefaults = fromDefaults;
        return 1;
    };
    if (entry && XLDddPaperIsOutputMarked(*entry)) {
        // Not printed as it is: on the default paper, when the input paper is larger than it.
        char keyword[kOemPaperKeywordBytes] = {};
        CEntryPtr fallback = FindEntry(pdev, OemGetDefaultPaperSize(shell, keyword, sizeof keyword));
        if (!fallback) return 0;
        // The second value of each pair serves as the upper limit here, whereas
        // XLGeometryFromDevicePaper lays out the first.
        const DWORD maxWidth = XLTenthsToUnits(XLDddPaperWidths(*fallback).second);
        const DWORD maxHeight = XLTenthsToUnits(XLDddPaperHeights(*fallback).second);
        if (input->width > maxWidth || input->height > maxHeight) {
            // The entry must go before the memset, which would wipe the only pointer to it.
            XLFreePaperEntry(output);
            std::memset(output, 0, sizeof *output);
            if (!XLGeometryFromDevicePaper(fallback.get(), output, edge)) return 0;
            SetKeyword(output, keyword);
            WCHAR form[32] = {};
            (void)OemGetPaperFormName(shell, keyword, form);
            SetFormName(output, form);
            output->devicePaper = fallback.release();
            output->fromDefaults = 1;
            return 1;
        }
        // An input paper within the limits keeps its own size and area but is bound to the default
        // entry and flagged as coming from defaults.
        return copyInput(std::move(fallback), 1);
    }
    // A fixed-size entry is taken without comparing sizes; otherwise the input must fit the
    // entry's range.
    if (entry && (XLDddPaperIsFixedSize(*entry) || XLPaperFitsDevicePaper(entry.get(), input->width, input->height)))
        return copyInput(std::move(entry), 0);
    CEntryPtr customEntry = FindEntry(pdev, kOemPaperCustomEntry);
    if (customEntry && XLPaperFitsDevicePaper(customEntry.get(), input->width, input->height))
        return copyInput(std::move(customEntry), 0);
    // Last resort: neither the input's entry nor the custom one can take the size, so the output
    // gets the default paper's own geometry. If that fails too, the output is left zeroed.
    char keyword[kOemPaperKeywordBytes] = {};
    CEntryPtr fallback = FindEntry(pdev, OemGetDefaultPaperSize(shell, keyword, sizeof keyword));
    XLFreePaperEntry(output);
    std::memset(output, 0, sizeof *output);
    if (!fallback || !XLGeometryFromDevicePaper(fallback.get(), output, edge)) return 0;
    SetKeyword(output, keyword);
    WCHAR form[32] = {};
    (void)OemGetPaperFormName(shell, keyword, form);
    SetFormName(output, form);
    output->devicePaper = fallback.release();
    output->fromDefaults = 1;
    return 1;
}

// The order matters: the output is derived while the input is still unturned, so a copied output
// keeps the portrait layout.
int XLSetupPaperGeometry(XLPDEV* pdev)
{
    if (!pdev) return 0;
    if (!XLSetupInputPaper(pdev, &pdev->inputPaper)) return 0;
    if (!XLSetupOutputPaper(pdev, &pdev->inputPaper, &pdev->outputPaper)) return 0;
    if (XLGetParam(pdev, 7, kXLTypeShort) == 2) {
        // The landscape page lies on the paper a quarter turned, its top along the paper's left
        // edge: its left margin is the paper's bottom one and its top margin the left one.
        XLPaperGeometry& p = pdev->inputPaper;
        // All four values are computed before any is stored, since each reads an old edge. For
        // 2100 x 2970 with edges 30, 40, 2050 and 2910 (left, top, right, bottom), the turned page
        // is 2970 x 2100 with edges 60, 30, 2930 and 2050.
        const DWORD left = p.height - p.bottom, top = p.left, right = p.height - p.top, bottom = p.right;
        p.left = left;
        p.top = top;
        p.right = right;
        p.bottom = bottom;
        const DWORD width = p.height;
        p.height = p.width;
        p.width = width;
        p.rotated = 1;
    }
    return 1;
}
