/*
 * Answers numbered escapes sent to a printer surface. XLDrvEscape resolves the surface to its
 * context and XLEscapeOnContext does the rest: a support query is answered at once, even without a
 * context, and other codes are traced by name, checked for a valid context and dispatched. The
 * private escapes share pdev->escapeState, where the gate command sets gateOpen and the layout and
 * page colour handlers then leave override values behind. These handlers change no print parameter
 * themselves, so a request has to arrive before the session start that applies it.
 * XLCheckPrivateFunction decides by protocol version and device settings which private functions
 * exist on a context.
 */
#include "render/engine/escape/XLEscape.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/trace/trace_log.h"
#include "render/engine/text_conversions.h"
#include "render/shell/bridges/oem_bridges.h"

#include "platform/byte_reader.h"
#include "platform/errors.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

// XLEscapeNameOf scans this table from front to back for the trace, so order matters little while
// the codes are unique. The array has a fixed count of 30: with fewer rows the rest would be
// zero-filled and match code 0 with an empty name. QUERYESCSUPPORT (8) needs no row because
// XLEscapeOnContext answers it before the lookup.
const XLEscapeName kXLEscapeNames[kXLEscapeNameCount] = {
    {20, u"GETTECHNOLOGY"},
    {4209, u"PESC_PRIVATEGATE"},
    {4210, u"PESC_DIRECT_BLT"},
    {4211, u"PESC_SET_PAGE_COLORMODE"},
    {4212, u"PESC_LAYOUT"},
    {4216, u"PESC_NQD_INTERACTION"},
    {4224, u"PESC_JOBOWNER"},
    {4225, u"PESC_ACCOUNTID"},
    {4226, u"PESC_JOBOWNERPASSWORD"},
    {4227, u"PESC_BILLINGID"},
    {4228, u"PESC_BILLINGIDPASSWORD"},
    {4229, u"PESC_LOGINNAME"},
    {4230, u"PESC_DOCNAME"},
    {17, u"SETCOPYCOUNT"},
    {20481, u"KVLESC_GETPAGEINFO"},
    {20483, u"KVLESC_GETSETSTAMPMODE"},
    {20484, u"KVLESC_SETPAPEROFFSET"},
    {20486, u"KVLESC_GETHEADERFOOTER"},
    {20487, u"KVLESC_SETHEADERFOOTER"},
    {20488, u"KVLESC_GETSETHEADERMODE"},
    {20493, u"KVLESC_GETHEADERFOOTERPAGENUM"},
    {20520, u"KVLESC_GETPESC_STATUS"},
    {20521, u"KVLESC_SETPESC_STATUS"},
    {20523, u"KVLESC_DISABLEFORMFILE"},
    {20526, u"KVLESC_GET_NQDDATA"},
    {20531, u"KVLESC_SET_JOBOWNERINFO"},
    {20532, u"KVLESC_GET_JOBOWNERINFO"},
    {20548, u"KVLESC_GETSETCALLSTARTPAGE"},
    {20547, u"KVLESC_GET_JOBID"},
    {19, u"PASSTHROUGH"},
};

namespace {

// Both ends are inclusive: a context whose protocol version lies outside this range is offered no
// private function at all.
constexpr DWORD kVersionLow = 0x2000000;
constexpr DWORD kVersionHigh = 0x2010000;
constexpr DWORD kDuplexField = 0x1000;
constexpr WORD kLayoutGetDuplex = 4865;
constexpr WORD kLayoutSetDuplex = 4866;
constexpr WORD kLayoutGetNup = 4867;
constexpr WORD kLayoutSetNup = 4868;
// The duplex values on the wire run from 4881 to 4883 and stand for 1 to 3 of parameter 16. 4884
// follows them directly and takes the override away instead of naming a mode.
constexpr WORD kDuplexSimplex = 4881;
constexpr WORD kDuplexRemove = 4884;
// With the 4-byte count in front, the largest input comes to 0xFFFC + 4 = 0x10000 bytes.
constexpr DWORD kLargestMarkingData = 0xFFFC;
// Cleared from the first layout capability word when param4103 is not set: 799 (0x31F) is then
// reported as 787 (0x313).
constexpr DWORD kLayoutCapBits = 0xC;

// XLCheckPrivateFunction takes the first row that fits, so where a function has two rows the one
// with the higher version must stand first. For 4354 a context at 0x2010000 gets capability 0x10,
// while one at 0x2000000 skips that row and gets zeros from the next.
constexpr XLPrivateFunction kFunctions[] = {
    {4353, 4209, 0x2000000, {0x7F8F, 0xFF00, 0xFF00}}, {4354, 4210, 0x2010000, {0x10, 0, 0}},
    {4354, 4210, 0x2000000, {0, 0, 0}},                {4355, 4211, 0x2010000, {0x1F, 0, 0}},
    {4356, 4212, 0x2000000, {799, 139, 0}},            {4360, 4216, 0x2000000, {1, 0, 0}},
    {4357, 4213, 0x2000000, {0, 0, 0}},                {4358, 4215, 0x2000000, {0, 0, 0}},
    {4359, 4215, 0x2000000, {0, 0, 0}},                {4368, 4224, 0x2000000, {1, 0, 0}},
    {4369, 4225, 0x2000000, {1, 0, 0}},                {4370, 4226, 0x2000000, {1, 0, 0}},
    {4371, 4227, 0x2000000, {1, 0, 0}},                {4372, 4228, 0x2000000, {1, 0, 0}},
    {4373, 4229, 0x2000000, {1, 0, 0}},                {4374, 4230, 0x2000000, {1, 0, 0}},
};

// Whether the effective parameter is set: a value that cannot be read counts as set.
bool EffectiveSetOrUnknown(XLPDEV* pdev, WORD id)
{
    const UINT_PTR value = XLGetEffectiveParam(pdev, id, kXLTypeFlag, 4);
    return value != 0;
}

// The strict counterpart of EffectiveSetOrUnknown: an unreadable value counts as not set. Use this
// one where a setting grants something, and the other where a setting forbids something, so that
// an unreadable value refuses in both cases.
bool EffectiveSet(XLPDEV* pdev, WORD id)
{
    const UINT_PTR value = XLGetEffectiveParam(pdev, id, kXLTypeFlag, 4);
    return value != 0 && value != kXLParamUnavailable;
}

// False also when the option cannot be read. Callers that require an option therefore refuse on a
// failed read, while callers that exclude one let the request through.
bool CurrentOptionIs(XLPDEV* pdev, const char* feature, const char* option)
{
    char value[64] = {};
    return OemGetCurrentOption(pdev->pluginPdev, feature, sizeof value, value) && std::strcmp(value, option) == 0;
}

// Leaves out the gate itself, which must be answerable while it is closed; XLQueryEscSupport
// handles that code before it asks here. The codes from job owner to document name are taken as
// one unbroken range, 4224 to 4230.
bool IsPrivateCode(ULONG code)
{
    return code == kXLPescDirectBlt || code == kXLPescSetPageColorMode || code == kXLPescLayout ||
           code == kXLPescNqdInteraction || (code >= kXLPescJobOwner && code <= kXLPescDocName);
}

// Serves both the support query and the dispatch. In XLEscapeOnContext six of these codes have
// already gone to handlers of their own, and what is left goes to XLEscSmallCode, so a code added
// here must be understood there or get its own case.
bool IsDocumentEventCode(ULONG code)
{
    switch (code) {
    case kXLKvlGetPageInfo:
    case kXLKvlStampMode:
    case kXLKvlSetPaperOffset:
    case kXLKvlGetHeaderFooter:
    case kXLKvlSetHeaderFooter:
    case kXLKvlHeaderMode:
    case kXLKvlGetHeaderFooterPageNum:
    case kXLKvlGetPescStatus:
    case kXLKvlSetPescStatus:
    case kXLKvlDisableFormFile:
    case kXLKvlGetNqdData:
    case kXLKvlSetJobOwnerInfo:
    case kXLKvlGetJobOwnerInfo:
    case kXLKvlGetJobId:
    case kXLKvlCallStartPage:
        return true;
    default:
        return false;
    }
}

// Null means that the code is not a private one. A new private escape needs a case here as well as
// a place in IsPrivateCode, or the query and the dispatch would disagree.
XLEscapeHandler PrivateHandler(ULONG code)
{
    switch (code) {
    case kXLPescPrivateGate: return XLPescPrivateGate;
    case kXLPescDirectBlt: return XLPescDirectBlt;
    case kXLPescSetPageColorMode: return XLPescSetPageColorMode;
    case kXLPescLayout: return XLPescLayout;
    case kXLPescNqdInteraction: return XLPescNqdInteraction;
    case kXLPescJobOwner: return XLPescJobOwner;
    case kXLPescAccountId: return XLPescAccountId;
    case kXLPescJobOwnerPassword: return XLPescJobOwnerPassword;
    case kXLPescBillingId: return XLPescBillingId;
    case kXLPescBillingIdPassword: return XLPescBillingIdPassword;
    case kXLPescLoginName: return XLPescLoginName;
    case kXLPescDocName: return XLPescDocName;
    default: return nullptr;
    }
}

// Answers the number of bytes written, 0 when pass-through is not allowed, and -1 for bad input or
// a failed write. A write of 0 bytes is turned into -1 so that it does not read as "not
// supported".
LONG PassThrough(XLPDEV* pdev, ULONG inputSize, const void* input)
{
    const UINT_PTR allowed = XLGetEffectiveParam(pdev, 1358, kXLTypeFlag, 4);
    if (allowed == 0 || allowed == kXLParamUnavailable) return 0;
    if (!input || inputSize < 2) return -1;
    // A page must be open before raw bytes can go into it. The permission and the input size are
    // checked first, so a request refused by them does not start a page.
    if (!(pdev->jobFlags & kXLJobLogicalPage) && XLStartPage(pdev) != 0) return -1;
    const int written = XLDrvPassThrough(pdev, inputSize, input);
    return written > 0 ? written : -1;
}

// Five bytes are the four characters of the name and the terminating NUL; a smaller output is left
// untouched and the last error is set.
LONG GetTechnology(ULONG outputSize, void* output)
{
    if (!output || outputSize < 5) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::memcpy(output, "PCL6", 5);
    return 1;
}

} // namespace

const WCHAR* XLEscapeNameOf(DWORD code)
{
    for (const XLEscapeName& row : kXLEscapeNames)
        if (row.code == code) return row.name;
    return nullptr;
}

LONG XLQueryEscSupport(XLPDEV* pdev, ULONG inputSize, const void* input)
{
    if (!input || inputSize < 2) return -1;
    // Only the low 16 bits are read, so callers may pass the code as a 2-byte or a 4-byte value.
    const WORD code = LoadU16LE(static_cast<const BYTE*>(input));
    switch (code) {
    // The positive answer is a copy count, not a plain 1. An unreadable parameter 1333 counts as
    // set and gives 0.
    case kXLEscSetCopyCount: return pdev && !EffectiveSetOrUnknown(pdev, 1333) ? 999 : 0;
    case kXLEscPassThrough: return pdev && EffectiveSet(pdev, 1358) ? 1 : 0;
    // Answers with the gate's own code, 4209, which points the caller to the private family.
    case kXLEscGetTechnology: return static_cast<LONG>(kXLPescPrivateGate);
    case kXLPescPrivateGate: return 1;
    default: break;
    }
    // The answer follows the gate alone. Whether the function is available on this device is
    // checked when the escape runs, so a 1 here can still be followed by a 0, for example for page
    // colour on a protocol 0x2000000 context.
    if (IsPrivateCode(code)) return pdev ? (pdev->escapeState.gateOpen ? 1 : 0) : -1;
    if (IsDocumentEventCode(code)) return 1;
    return 0;
}

LONG XLSetCopyCount(XLPDEV* pdev, ULONG inputSize, const void* input, ULONG outputSize, void* output)
{
    if (EffectiveSetOrUnknown(pdev, 1333)) return -1;
    if (!input || inputSize < 4) return -1;
    DWORD count = LoadU32LE(static_cast<const BYTE*>(input));
    char limit[32] = {};
    if (OemGetOptionKeyword(pdev->pluginPdev, "Copies", "*MaxValue:", sizeof limit, limit)) {
        DWORD most = 0;
        const char* end = limit + std::strlen(limit);
        // The limit counts only if the whole text is a number. With "99" a request for 500 becomes
        // 99; with trailing characters or an overflowing number the description sets no limit.
        if (const auto [last, error] = std::from_chars(limit, end, most); error == std::errc{} && last == end &&
                                                                          count > most)
            count = most;
    }
    // Comes after the limit so that a limit of 0 also ends as one copy.
    if (count == 0) count = 1;
    // Without a limit of the description, what the DEVMODE's copies field holds.
    count = std::min<DWORD>(count, 32767);
    // A missing or short output is no error: the count is set all the same and just not reported
    // back.
    if (output && outputSize >= 4) StoreU32LE(static_cast<BYTE*>(output), count);
    (void)XLSetParam(12, pdev, &count);
    pdev->copyCount = static_cast<LONG>(count);
    return 1;
}

// Goes through the rows in table order and copies the first usable one into *row, which stays
// untouched on failure. The gate is not looked at here; callers check it themselves.
int XLCheckPrivateFunction(XLPDEV* pdev, WORD function, XLPrivateFunction* row)
{
    if (!pdev) return -1;
    if (function == 4354 && XLGetParamFlag(pdev, 1333) != 0) return -1;
    const XLPrivateEscapeState& e = pdev->escapeState;
    const DWORD version = e.protocolVersion;
    for (const XLPrivateFunction& candidate : kFunctions) {
        if (candidate.function != function) continue;
        if (version < kVersionLow || version > kVersionHigh || version < candidate.lowestVersion) continue;
        // Works on a copy because the capability words may be reduced for this context, while the
        // table is constant and shared.
        XLPrivateFunction found = candidate;
        if (function == 4356 && !e.param4103) found.capabilities[0] &= ~kLayoutCapBits;
        if (function == 4355) {
            // Page colour needs a colour device whose output colour is neither preconfigured nor
            // fixed by the administrator, and parameter 5202 must not be 1.
            if (pdev->outputColorPreconfigured) return -1;
            if (!e.colorDevice || XLGetParam(pdev, 5202, kXLTypeByte) == 1 || XLIsNotChangeable(pdev, "OutputColor"))
                continue;
        }
        // The job-owner functions exist only with the feature set "ZQ" and a page language other
        // than "PS". An unreadable feature set refuses them.
        if (function >= 4368 && function <= 4374 &&
            (!CurrentOptionIs(pdev, "pfsst_FeatureSet", "ZQ") || CurrentOptionIs(pdev, "PDLKind", "PS")))
            continue;
        if (row) *row = found;
        return 0;
    }
    return -1;
}

// The packet is 8 bytes: a u32 that must itself be 8, a u16 command and a u16 argument. Errors are
// told apart: -1 for a missing context or buffer, -4 for a wrong size, -2 for an unknown command
// and -3 for a function that is not available.
LONG XLPescPrivateGate(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output, bool query)
{
    if (query) return 1;
    if (!pdev || !input) return -1;
    if (inputSize < 8 || LoadU32LE(input) != 8) return -4;
    const WORD command = LoadU16LE(input + 4);
    const WORD argument = LoadU16LE(input + 6);
    switch (command) {
    case kXLGateOpen: pdev->escapeState.gateOpen = 1; return 1;
    case kXLGateClose: pdev->escapeState.gateOpen = 0; return 1;
    case kXLGateDescribe: {
        if (!output) return -1;
        // A buffer of exactly 18 bytes is taken as it is; a larger one must state 18 in its first
        // u32. The answer starts at byte 4 and leaves that size field alone: u16 escape, then
        // three u32 words at 6, 10 and 14.
        const bool sized = outputSize == 18 || (outputSize >= 18 && LoadU32LE(output) == 18);
        if (!sized) return -4;
        XLPrivateFunction row{};
        if (XLCheckPrivateFunction(pdev, argument, &row) != 0) return -3;
        StoreU16LE(output + 4, row.escape);
        StoreU32LE(output + 6, row.capabilities[0]);
        StoreU32LE(output + 10, row.capabilities[1]);
        StoreU32LE(output + 14, row.capabilities[2]);
        return 1;
    }
    case kXLGateIdentify:
        if (!output || outputSize < 4) return -1;
        StoreU32LE(output, kXLDriverFamilyId);
        return 1;
    default: return -2;
    }
}

// The mapping is not a fixed offset: choice 2 gives 6 and choice 3 gives 5. A choice outside 1 to
// 6 gives 0.
WORD XLJobColorMode(XLPDEV* pdev)
{
    if (!pdev) return 0;
    switch (pdev->docSettings.dualColor) {
    case 1: return 4;
    case 2: return 6;
    case 3: return 5;
    case 4: return 7;
    case 5: return 8;
    case 6: return 9;
    default: return 0;
    }
}

// A closed gate or an unavailable function answers 0 before the input is looked at. Sub-commands
// 4609 and 4610 switch colour control on and off and are refused with -6 once the document has
// started; 4611 to 4613 choose the mode and may come later, but need colour control on.
LONG XLPescSetPageColorMode(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*, bool query)
{
    if (!pdev) return -1;
    XLPrivateEscapeState& e = pdev->escapeState;
    if (!e.gateOpen || XLCheckPrivateFunction(pdev, 4355, nullptr) != 0) return 0;
    if (query) return 1;
    if (!input || inputSize < 2) return -1;
    const WORD sub = LoadU16LE(input);
    if (sub < 4609 || sub > 4613) return -3;
    const bool started = (pdev->stateFlags & kXLStateDocumentStarted) != 0;
    switch (sub) {
    case 4609:
        if (started) return -6;
        e.colorControl = 1;
        e.pageColorMode = XLJobColorMode(pdev);
        e.pageColorRequested = 1;
        return 1;
    case 4610:
        if (started) return -6;
        e.colorControl = 0;
        e.pageColorRequested = 0;
        e.pageColorMode = kXLNoOverride;
        return 1;
    default:
        if (!e.colorControl) return -6;
        // 4613 is the remaining case and returns to the job's own colour mode.
        e.pageColorMode = sub == 4611 ? 1 : sub == 4612 ? 2 : XLJobColorMode(pdev);
        e.pageColorRequested = 1;
        return 1;
    }
}

// The two get commands read the current parameters, while the two set commands only record
// overrides in escapeState. A value set here therefore does not show in a get until a session
// start has applied it.
LONG XLPescLayout(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output, bool query)
{
    if (!pdev) return -1;
    XLPrivateEscapeState& e = pdev->escapeState;
    if (!e.gateOpen || XLCheckPrivateFunction(pdev, 4356, nullptr) != 0) return 0;
    if (query) return 1;
    if (!input) return -1;
    if (inputSize < 8 || LoadU32LE(input) != 8) return -4;
    const WORD command = LoadU16LE(input + 4);
    const WORD value = LoadU16LE(input + 6);
    switch (command) {
    case kLayoutGetDuplex: {
        if (!output || outputSize < 2) return -4;
        const WORD duplex = XLGetParamShort(pdev, 16);
        if (duplex < 1 || duplex > 3) return -1;
        // Parameter 16 holds 1 to 3, so a value of 2 is answered as 4881 - 1 + 2 = 4882.
        StoreU16LE(output, static_cast<WORD>(kDuplexSimplex - 1 + duplex));
        return 1;
    }
    case kLayoutSetDuplex:
        if (value == kDuplexSimplex) {
            e.duplexOverride = 1;
        } else if (value == kDuplexSimplex + 1 || value == kDuplexSimplex + 2) {
            // The two-sided modes need the duplex bit in the DEVMODE's fields; one-sided printing
            // can be asked for without it.
            if (!(XLGetDmFields(pdev) & kDuplexField)) return -6;
            e.duplexOverride = static_cast<WORD>(value - kDuplexSimplex + 1);
        } else if (value == kDuplexRemove) {
            e.duplexOverride = kXLNoOverride;
        } else {
            return -5;
        }
        return 1;
    case kLayoutGetNup: {
        if (!output || outputSize < 2) return -4;
        // A nonzero parameter 321 is answered as 0, before the sheet count in parameter 295 is
        // considered.
        if (XLGetParamUInt16(pdev, 321) != 0) {
            StoreU16LE(output, 0);
            return 1;
        }
        const WORD nup = XLGetParamUInt16(pdev, 295);
        if (nup != 1 && nup != 2 && nup != 4 && nup != 8 && nup != 9 && nup != 16 && nup != 32) return -1;
        StoreU16LE(output, nup);
        return 1;
    }
    case kLayoutSetNup:
        // Stands before the test for 0, so a feature fixed by the administrator refuses even the
        // removal of an override.
        if (XLIsNotChangeable(pdev, "MultipleUp")) return -5;
        if (value == 0) {
            e.nupOverride = e.imageOrderOverride = e.nupOrientationOverride = -1;
            e.pageCompositionOverride = e.override296 = kXLNoOverride;
            return 1;
        }
        if (value != 1 && value != 2 && value != 4 && value != 8 && value != 9 && value != 16 && value != 32)
            return -5;
        // The count brings matching settings with it: image order 0 for 1-up, 1 for 2-up and 3 for
        // every larger count, so 4-up and 9-up both get 3.
        e.nupOverride = static_cast<SHORT>(value);
        e.imageOrderOverride = value == 1 ? 0 : value == 2 ? 1 : 3;
        e.nupOrientationOverride = 1;
        e.pageCompositionOverride = kXLNoOverride;
        e.override296 = 0;
        return 1;
    default: return -3;
    }
}

// Takes a u32 count followed by that many bytes. The data are accepted with the gate closed,
// although the query mode reports the gate's state.
LONG XLPescNqdInteraction(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*, bool query)
{
    if (!pdev) return -1;
    if (query) return pdev->escapeState.gateOpen ? 1 : 0;
    if (!input || inputSize < 4) return -4;
    const DWORD count = LoadU32LE(input);
    // The count is compared with what is left after the header; count + 4 could wrap around for a
    // huge count.
    if (count > kLargestMarkingData || inputSize - 4 < count) return -4;
    // The old data go before the new are accepted, so a count of 1 to 3 or a failed allocation
    // leaves the context without marking data. Pointer and size are reset at once to keep the
    // context from holding freed memory.
    XLFreeBuffer(pdev->markingData);
    pdev->markingData = nullptr;
    pdev->markingDataSize = 0;
    if (count >= 1 && count <= 3) return -1;
    // An empty copy is a copy too: the marking data were given, and hold nothing.
    void* copy = XLAllocZero(count ? count : 1);
    if (!copy) return -1;
    if (count) std::memcpy(copy, input + 4, count);
    pdev->markingData = copy;
    pdev->markingDataSize = count;
    return 1;
}

// For 300 bytes in pieces of 100, the first call passes offset 0 and identifier 0 and receives a
// new identifier; the next two pass it back with offsets 100 and 200. The last piece still answers
// the identifier, but ends the transfer. The total given with the first piece governs the whole
// transfer.
WORD XLDirectBltSequence(XLPDEV* pdev, DWORD total, DWORD offset, DWORD bytes, WORD identifier)
{
    if (!pdev) return 0;
    XLPrivateEscapeState& e = pdev->escapeState;
    if (!e.currentTransfer) {
        if (offset != 0 || identifier != 0 || bytes > total) return 0;
        // Runs from 1 to 0x3FFF and back to 1, skipping 0, which stands for "no transfer" in
        // currentTransfer and for refusal in the result.
        e.directCounter = e.directCounter >= 0x3FFF ? 1 : static_cast<WORD>(e.directCounter + 1);
        e.currentTransfer = e.directCounter;
        e.transferTotal = total;
        e.transferDone = 0;
    } else {
        // A foreign identifier ends the transfer in progress, whereas a wrong offset leaves it as
        // it was, so the right piece can still follow.
        if (identifier != e.currentTransfer) {
            e.currentTransfer = 0;
            return 0;
        }
        if (offset != e.transferDone) return 0;
    }
    // Kept for the answer, because the last piece clears currentTransfer below.
    const WORD current = e.currentTransfer;
    // A piece beyond the announced total is refused and changes nothing.
    if (bytes > e.transferTotal - e.transferDone) return 0;
    e.transferDone += bytes;
    if (e.transferDone == e.transferTotal) e.currentTransfer = 0;
    return current;
}

LONG XLEscapeOnContext(XLPDEV* pdev, ULONG code, ULONG inputSize, const void* input, ULONG outputSize, void* output)
{
    // Must come before the context check, since XLQueryEscSupport has answers for a null context.
    if (code == kXLEscQuerySupport) {
        (void)XLTracePrintf("Escape = QUERYESCSUPPORT\n");
        return XLQueryEscSupport(pdev, inputSize, input);
    }
    (void)XLTracePrintf("Escape != QUERYESCSUPPORT\n");
    if (const WCHAR* name = XLEscapeNameOf(code)) {
        std::string ansi;
        // Dropping the high byte loses nothing, as the names in the table are plain ASCII.
        for (const WCHAR* c = name; *c; ++c) ansi.push_back(static_cast<char>(*c));
        (void)XLTracePrintf("Escape = %s\n", ansi.c_str());
    } else {
        (void)XLTracePrintf("DrvEscape 0x%lx not supported.\n", static_cast<unsigned long>(code));
    }
    if (!XLIsValidPDEV(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* in = static_cast<const BYTE*>(input);
    auto* out = static_cast<BYTE*>(output);
    switch (code) {
    case kXLEscSetCopyCount: return XLSetCopyCount(pdev, inputSize, input, outputSize, output);
    case kXLEscPassThrough: return PassThrough(pdev, inputSize, input);
    case kXLEscGetTechnology: return GetTechnology(outputSize, output);
    case kXLKvlGetPageInfo: return XLEscGetPageInfo(pdev, inputSize, in, outputSize, out);
    case kXLKvlStampMode: return XLEscStampMode(pdev, inputSize, in, outputSize, out);
    case kXLKvlSetPaperOffset: return XLEscSetPaperOffset(pdev, inputSize, in, outputSize, out);
    case kXLKvlGetHeaderFooter: return XLEscGetHeaderFooter(pdev, inputSize, in, outputSize, out);
    case kXLKvlSetHeaderFooter: return XLEscSetHeaderFooter(pdev, inputSize, in, outputSize, out);
    case kXLKvlHeaderMode: return XLEscHeaderMode(pdev, inputSize, in, outputSize, out);
    default: break;
    }
    // The codes with a handler of their own have returned above, so only the small ones get here.
    if (IsDocumentEventCode(code)) return XLEscSmallCode(pdev, code, inputSize, in, outputSize, out);
    if (const XLEscapeHandler handler = PrivateHandler(code)) {
        // Every private function but the gate itself and the marking data waits for the gate.
        if (code != kXLPescPrivateGate && code != kXLPescNqdInteraction && !pdev->escapeState.gateOpen) return 0;
        return handler(pdev, inputSize, in, outputSize, out, false);
    }
    return 0;
}

LONG XLDrvEscape(SURFOBJ* surface, ULONG code, ULONG inputSize, const void* input, ULONG outputSize, void* output)
{
    return XLEscapeOnContext(XLContextFromSurface(surface), code, inputSize, input, outputSize, output);
}

// A null context or a missing keyword means that the feature may be changed; it takes the exact
// text "NotChange" to fix it.
bool XLIsNotChangeable(XLPDEV* pdev, const char* feature)
{
    char flag[64] = {};
    return pdev && OemGetOptionKeyword(pdev->pluginPdev, feature, "*CustomizeFlag:", sizeof flag, flag) &&
           std::strcmp(flag, "NotChange") == 0;
}
