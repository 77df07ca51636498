/*
 * Answers driver escape calls about page geometry, stamping, header and footer data and small
 * pieces of job state, all kept in the XLPDEV passed in. Handlers check the buffer sizes they use,
 * read input and write output in place, and mostly return 1 when done and -1 when refused. A stamp
 * pass runs across calls: XLEscStampMode saves the page state and turns the pass on, and
 * XLEscHeaderMode turns it off and may put that state back. Header and footer parts stay in a
 * buffer allocated on first use and released by XLFreeEscapeData.
 */
#include "render/engine/escape/XLEscape.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/image/XLDirectJpeg.h"
#include "render/engine/paper/XLPaperGeometry.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/job/draw/draw_layer.h"
#include "render/shell/job/stream/job_layer.h"
#include "render/shell/bridges/oem_bridges.h"
#include "render/shell/job/pages/page_layout.h"

#include "platform/byte_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The header and footer parts the document-event side handed over, each kept within its slot.
struct XLHeaderFooterHolder
{
    // Slot sizes mirror the gaps between the offsets below, because CopyPart reads a full slot
    // from the input. For example, userName takes 64 * 2 = 128 bytes from 16 to 144, and text
    // takes 261 * 2 = 522 bytes from 210 to 732. Changing one side alone would read into the next
    // part.
    WCHAR userName[64];
    WCHAR userId[33];
    WCHAR text[261];
    BYTE part4[22];
    BYTE part5[12];
};

// Where each part lies in the 768 bytes exchanged.
constexpr size_t kModeOffset = 0;
// The selectors have the 12 bytes from 4 up to kUserNameOffset, and optionalValues is copied here
// by its own size, so it must not outgrow that gap.
constexpr size_t kSelectorsOffset = 4;
constexpr size_t kUserNameOffset = 16;
constexpr size_t kUserIdOffset = 144;
constexpr size_t kTextOffset = 210;
constexpr size_t kPageNumberOffset = 732;
constexpr size_t kPart4Offset = 734;
constexpr size_t kPart5Offset = 756;
// Tested in docSettings.flags. While it is set, XLEscSetHeaderFooter ignores new data but still
// returns 1, whereas setting the job owner returns -1.
constexpr BYTE kLockedFlag = 0x10;

bool AllOpen(const XLPDEV* pdev)
{
    // Comparing with the whole mask demands all three bits; a plain nonzero test would pass with
    // just one of them set.
    const DWORD open = kXLJobDocument | kXLJobSession | kXLJobPhysicalPage;
    return (pdev->jobFlags & open) == open;
}

bool LogicalPageOpen(const XLPDEV* pdev)
{
    return (pdev->jobFlags & kXLJobLogicalPage) != 0;
}

// Copies a part whose first unit is not 0 into its slot, cut at the slot and always ended there.
void CopyPart(WCHAR* slot, size_t units, const BYTE* source)
{
    // An empty part leaves the slot untouched, so a value stored by an earlier call survives.
    if (LoadU16LE(source) == 0) return;
    std::memcpy(slot, source, units * sizeof(WCHAR));
    slot[units - 1] = 0;
}

size_t WideLength(const WCHAR* text, size_t most)
{
    // The bound is tested before the character is read, so text without a terminator is not read
    // past most units.
    size_t n = 0;
    while (n < most && text[n]) ++n;
    return n;
}

// The effective text of a text parameter, null when it has none.
const WCHAR* ParamText(XLPDEV* pdev, WORD id)
{
    // The parameter value is itself the address of the text, so the unavailable marker and 0 must
    // be ruled out before it is dereferenced.
    const UINT_PTR value = XLGetEffectiveParam(pdev, id, kXLTypeText, 8);
    if (value == kXLParamUnavailable || value == 0) return nullptr;
    const auto* text = reinterpret_cast<const WCHAR*>(value);
    return text[0] ? text : nullptr;
}

UINT_PTR Effective(XLPDEV* pdev, WORD id)
{
    return XLGetEffectiveParam(pdev, id, kXLTypeByte, 1);
}

// The user identifier that the account settings ask to print instead of the one handed over;
// null when they ask for none.
const WCHAR* AccountUserId(XLPDEV* pdev)
{
    char capability[16] = {};
    const bool jba = pdev->deviceData &&
                     OemGetDeviceKeyword(pdev->pluginPdev, "*CapSupport_JBA:", sizeof capability, capability) &&
                     std::strcmp(capability, "True") == 0;
    // Chooses between two sets of account parameters. With the capability, any available nonzero
    // value picks the second set. Without it, 1 picks the second set, 0 or unavailable picks the
    // first, and any other value, such as 2, gives no identifier.
    const UINT_PTR config = Effective(pdev, 5163);
    bool second = false;
    if (jba) {
        second = config != 0 && config != kXLParamUnavailable;
    } else if (config == 1) {
        second = true;
    } else if (config != 0 && config != kXLParamUnavailable) {
        return nullptr;
    }
    // This choice comes first and is final: if 5174 has no text the result is null, without
    // falling through to the test below.
    if (jba && Effective(pdev, second ? 5165 : 5164) == 1) return ParamText(pdev, 5174);
    if (Effective(pdev, second ? 5178 : 5127) == 7) return ParamText(pdev, second ? 5150 : 5121);
    return nullptr;
}

XLHeaderFooterHolder* Holder(XLPDEV* pdev)
{
    return static_cast<XLHeaderFooterHolder*>(pdev->headerFooterData);
}

// The page counter of the page asked: the page being drawn (from 1) while a logical page is open.
DWORD PageCounter(const XLPDEV* pdev)
{
    // pagesWritten does not yet count the open page. With 3 pages written the result is 4 while a
    // logical page is open and 3 between pages.
    return pdev->pagesWritten + (LogicalPageOpen(pdev) ? 1 : 0);
}

// The header and footer page number: the one the stamp state holds, else the page being drawn.
WORD HeaderFooterPage(const XLPDEV* pdev)
{
    // 0 means that no stamp page number is set. The counter is capped because 65536 cast to a WORD
    // would come out as 0.
    if (pdev->stampPageNumber) return pdev->stampPageNumber;
    return static_cast<WORD>(std::min<DWORD>(PageCounter(pdev), 0xFFFF));
}

void PutFloat(BYTE* p, float v)
{
    // Copying bytes avoids any need for p to be aligned for a float.
    std::memcpy(p, &v, sizeof v);
}

// A paper record's imageable rectangle in pixels at resolution r (truncated to whole pixels).
void PaperRect(const XLPaperGeometry& paper, LONG r, float out[4])
{
    // 18432 paper units make r pixels: 1000 units at r = 600 give 32.55, cut to 32. The product is
    // formed in double, so large records do not overflow an integer.
    const DWORD values[4] = {paper.left, paper.top, paper.right, paper.bottom};
    for (int i = 0; i < 4; ++i)
        out[i] = std::trunc(static_cast<float>(static_cast<double>(values[i]) * r / 18432.0));
}

} // namespace

// Resetting the pointers matters as much as freeing: Holder() would otherwise hand out released
// memory, and a stale markingDataSize would announce data that is gone.
void XLFreeEscapeData(XLPDEV* pdev)
{
    if (!pdev) return;
    XLFreeBuffer(pdev->headerFooterData);
    pdev->headerFooterData = nullptr;
    XLFreeBuffer(pdev->markingData);
    pdev->markingData = nullptr;
    pdev->markingDataSize = 0;
    XLDropDirectJpeg(pdev);
}

// Fails unless document, session and physical page are all open. Turning the pass off leaves
// stampFlag as it was. Going from off to on needs stampModeA, stampModeB or optionalValuesSet,
// while a pass already on is not tested again.
int XLSetStampPass(XLPDEV* pdev, int on, int stampFlag)
{
    if (!pdev) return -1;
    if (!AllOpen(pdev)) return -1;
    if (!on) {
        pdev->stampPass = 0;
        return 0;
    }
    const bool was = pdev->stampPass != 0;
    pdev->stampPass = 1;
    const XLDocSettings& s = pdev->docSettings;
    if (!was && !s.stampModeA && !s.stampModeB && !s.optionalValuesSet) return -1;
    pdev->stampFlag = stampFlag ? 1 : 0;
    return 0;
}

LONG XLEscGetPageInfo(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output)
{
    if (!output || outputSize != kXLPageInfoSize) return -1;
    // A nonzero 4-byte input asks about the current page; anything else, including no input, asks
    // about the next one.
    const bool current = input && inputSize == 4 && LoadU32LE(input) != 0;
    if (!AllOpen(pdev)) {
        // Before everything is open, the answer is three zero flags and success; the rectangles
        // after byte 12 are not written.
        std::memset(output, 0, 12);
        return 1;
    }
    const XLDocSettings& s = pdev->docSettings;
    const DWORD n = s.pagesPerSheet;
    // n divides below, so 0 has to be turned away here.
    if (n == 0) return -1;
    DWORD c = PageCounter(pdev);
    if (!current) c = std::min<DWORD>(c + 1, 0xFFFF);
    const DWORD sheet = pdev->sheetsWritten + 1;
    // The page opens its sheet when it is the first of the sheet's cells.
    const bool start = c >= 1 && (c - 1) % n == 0 && (!s.option1334 || LogicalPageOpen(pdev));
    // The sense of v0 flips with the question: for the current page it is 1 when the page does not
    // open its sheet, for the next page when it does.
    LONG v0 = current ? (start ? 0 : 1) : (start ? 1 : 0);
    LONG v1 = current ? 0 : 1;
    if (!(s.stampModeB && LogicalPageOpen(pdev) && (!s.stampOption || c == 1))) v1 = 0;
    if (!(pdev->jobFlags & kXLJobPageContent)) v0 = 0;
    // v2 is settled before v0 is narrowed by stampModeA, so optionalValuesSet can be reported even
    // where v0 ends as 0.
    LONG v2 = v0;
    if (v0 == 1) {
        v2 = static_cast<LONG>(s.optionalValuesSet);
        if (!(s.stampModeA && (!s.stampOption || sheet == 1))) v0 = 0;
    }
    StoreU32LE(output, static_cast<DWORD>(v0));
    StoreU32LE(output + 4, static_cast<DWORD>(v1));
    StoreU32LE(output + 8, static_cast<DWORD>(v2));
    const LONG r = static_cast<LONG>(XLGetParam(pdev, 20, kXLTypeShort));
    if (r <= 0) return -1;
    float in[4], out[4];
    PaperRect(pdev->inputPaper, r, in);
    PaperRect(pdev->outputPaper, r, out);
    if (v1 || s.switchBookletHeaderFooter) {
        // Moved inwards by the cell's margins: the one cell of the sheet is the printable area.
        XLLayoutState layout{};
        XLCellRecord cell{};
        // The rectangle is intersected with the cell, so it can shrink but not grow. If either
        // layout call fails, the paper rectangle stands as computed.
        if (XLGetLayoutState(pdev, &layout) == 0 && XLComputeLayout(pdev, &cell, &layout) == 0) {
            in[0] = std::max(in[0], static_cast<float>(cell.cell.left));
            in[1] = std::max(in[1], static_cast<float>(cell.cell.top));
            in[2] = std::min(in[2], static_cast<float>(cell.cell.right));
            in[3] = std::min(in[3], static_cast<float>(cell.cell.bottom));
        }
    }
    // Only the output paper turns with the page; the input rectangle is reported unturned.
    if (XLIsPageRotated(pdev)) {
        std::swap(out[0], out[1]);
        std::swap(out[2], out[3]);
    }
    // The input rectangle fills bytes 12 to 27 and the output rectangle 28 to 43, each as left,
    // top, right, bottom.
    for (int i = 0; i < 4; ++i) PutFloat(output + 12 + 4 * i, in[i]);
    for (int i = 0; i < 4; ++i) PutFloat(output + 28 + 4 * i, out[i]);
    return 1;
}

LONG XLEscStampMode(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output)
{
    // Answered before the input is acted on, so the caller gets the state from before its own
    // request. Without a 4-byte input the call is a pure query.
    if (output && outputSize == 4) StoreU32LE(output, XLIsStampActive(pdev) ? 1 : 0);
    if (!input || inputSize != 4) return 1;
    const XLDocSettings& s = pdev->docSettings;
    if (LoadU32LE(input) != 1) return XLSetStampPass(pdev, 0, 0) == 0 ? 1 : -1;
    if ((s.stampModeA && s.switchBookletHeaderFooter) || (s.stampModeB && (s.booklet || s.pagesPerSheet > 1))) {
        // Keeps the page state that XLEscHeaderMode may store back later, so it has to be saved
        // before the stamp changes it.
        if (pdev->pageState) std::memcpy(pdev->stampPageState, pdev->pageState->sub, sizeof pdev->pageState->sub);
        XLLayoutState layout{};
        if (XLGetLayoutState(pdev, &layout) != 0 || XLSetClipToPage(pdev) != 0) return -1;
        // 254 cell units make one resolution's worth of pixels: 2100 units at 600 give 4960. The
        // long long product keeps large cells from overflowing a LONG.
        LONG w = static_cast<LONG>(static_cast<long long>(layout.cellWidth) * layout.resolutionX / 254);
        LONG h = static_cast<LONG>(static_cast<long long>(layout.cellHeight) * layout.resolutionY / 254);
        if (layout.landscape) std::swap(w, h);
        if (XLSetClipRectangle(pdev, POINTL{0, 0}, POINTL{w, h}) != 0) return -1;
    }
    // The pass is turned on last, so a layout or clip failure above returns with stampPass
    // unchanged.
    return XLSetStampPass(pdev, 1, 0) == 0 ? 1 : -1;
}

LONG XLEscHeaderMode(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output)
{
    if (output && outputSize == 4) StoreU32LE(output, pdev->stampFlag);
    if (!input || inputSize != 4) return 1;
    const XLDocSettings& s = pdev->docSettings;
    if (LoadU32LE(input) == 1) {
        if (s.switchBookletHeaderFooter && s.stampModeA) {
            // Stores back the record XLEscStampMode kept, under the same switchBookletHeaderFooter
            // and stampModeA pair that made it save one. This relies on the stamp call having come
            // first.
            XLMatrix kept{};
            std::memcpy(&kept, pdev->stampPageState, sizeof kept);
            if (XLStoreStateRecord(pdev, kept) != 0) return -1;
        }
        return XLSetStampPass(pdev, 0, 1) == 0 ? 1 : -1;
    }
    return XLSetStampPass(pdev, 0, 0) == 0 ? 1 : -1;
}

LONG XLEscSetPaperOffset(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*)
{
    // Input of any other size is accepted and ignored, without opening a page.
    if (!input || inputSize != 8) return 1;
    const LONG x = static_cast<LONG>(LoadU32LE(input)), y = static_cast<LONG>(LoadU32LE(input + 4));
    if (!LogicalPageOpen(pdev) && XLStartPage(pdev) != 0) return -1;
    // Pending images are flushed before the state record changes, so they go out ahead of the new
    // offset.
    if (XLFlushImages(pdev, 0) != 0) return -1;
    const XLDocSettings& s = pdev->docSettings;
    const bool stampCell = pdev->stampPass && s.pagesPerSheet > 1 && s.stampModeA;
    if (stampCell) {
        XLMatrix plain{};
        XLLayoutState layout{};
        XLCellRecord cell{};
        // A zero offset is stored first, so the clip to the cell is set up under the unshifted
        // record; the requested x and y follow in a second record below.
        if (XLApplyPaperOffset(pdev, &plain, 0, 0, XLIsPageRotated(pdev)) != 0 ||
            XLStoreStateRecord(pdev, plain) != 0 || XLGetLayoutState(pdev, &layout) != 0 ||
            XLComputeLayout(pdev, &cell, &layout) != 0 || XLSetClipToPage(pdev) != 0 ||
            XLSetClipRectangle(pdev, POINTL{cell.cell.left, cell.cell.top}, POINTL{cell.cell.right, cell.cell.bottom}) != 0)
            return -1;
    }
    XLMatrix shifted{};
    if (XLApplyPaperOffset(pdev, &shifted, x, y, XLIsPageRotated(pdev)) != 0 ||
        XLStoreStateRecord(pdev, shifted) != 0)
        return -1;
    // The stamp cell has just had its own clip set, and widening it to the page here would undo
    // that. The switched booklet case with stampModeA also keeps the clip it has.
    if (!stampCell && !(s.switchBookletHeaderFooter && s.stampModeA) && XLSetClipToPage(pdev) != 0) return -1;
    return 1;
}

LONG XLEscSetHeaderFooter(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*)
{
    if (pdev->docSettings.flags & kLockedFlag) return 1;
    if (!input || inputSize != kXLHeaderFooterSize) return -1;
    XLHeaderFooterHolder* holder = Holder(pdev);
    if (!holder) {
        // Zeroed memory makes parts that have not been handed over read as empty. The holder is
        // reused by later calls.
        holder = static_cast<XLHeaderFooterHolder*>(XLAllocZero(sizeof(XLHeaderFooterHolder)));
        if (!holder) return -1;
        pdev->headerFooterData = holder;
    }
    CopyPart(holder->userName, std::size(holder->userName), input + kUserNameOffset);
    CopyPart(holder->userId, std::size(holder->userId), input + kUserIdOffset);
    CopyPart(holder->text, std::size(holder->text), input + kTextOffset);
    if (LoadU16LE(input + kPart4Offset) != 0) std::memcpy(holder->part4, input + kPart4Offset, sizeof holder->part4);
    if (LoadU16LE(input + kPart5Offset) != 0) std::memcpy(holder->part5, input + kPart5Offset, sizeof holder->part5);
    // Runs after the copies so that the account's identifier wins over the one in the input. A
    // 40-character one is cut to 32, and clearing the slot first leaves unit 32 as the terminator
    // and removes remains of a longer name.
    if (const WCHAR* account = AccountUserId(pdev)) {
        const size_t units = std::min(WideLength(account, 260), std::size(holder->userId) - 1);
        std::memset(holder->userId, 0, sizeof holder->userId);
        std::memcpy(holder->userId, account, units * sizeof(WCHAR));
    }
    return 1;
}

LONG XLEscGetHeaderFooter(XLPDEV* pdev, ULONG, const BYTE*, ULONG outputSize, BYTE* output)
{
    if (!output || outputSize != kXLHeaderFooterSize) return -1;
    std::memset(output, 0, kXLHeaderFooterSize);
    const XLDocSettings& s = pdev->docSettings;
    StoreU32LE(output + kModeOffset, s.optionalValuesSet);
    std::memcpy(output + kSelectorsOffset, s.optionalValues, sizeof s.optionalValues);
    const XLHeaderFooterHolder* holder = Holder(pdev);
    // Mode, selectors and page number are filled in even though the result is -1. This page number
    // comes straight from the counter and does not consult stampPageNumber.
    if (!holder) {
        const WORD page = static_cast<WORD>(std::min<DWORD>(PageCounter(pdev), 0xFFFF));
        std::memcpy(output + kPageNumberOffset, &page, sizeof page);
        return -1;
    }
    // A selector of -1 switches its part off, which leaves the zeros from the memset above in the
    // output.
    if (s.optionalValues[0] != -1) std::memcpy(output + kUserNameOffset, holder->userName, sizeof holder->userName);
    if (s.optionalValues[1] != -1) std::memcpy(output + kUserIdOffset, holder->userId, sizeof holder->userId);
    if (s.optionalValues[2] != -1) {
        // The text part answers the document's name.
        const size_t units = WideLength(pdev->documentName, kXLDocumentNameChars);
        std::memcpy(output + kTextOffset, pdev->documentName, units * sizeof(WCHAR));
    }
    // Parts 4 and 5 are the date and the time: their selectors are the fifth and the sixth (the
    // fourth is the page number's, which is not a part).
    if (s.optionalValues[4] != -1) std::memcpy(output + kPart4Offset, holder->part4, sizeof holder->part4);
    if (s.optionalValues[5] != -1) std::memcpy(output + kPart5Offset, holder->part5, sizeof holder->part5);
    const WORD page = HeaderFooterPage(pdev);
    std::memcpy(output + kPageNumberOffset, &page, sizeof page);
    return 1;
}

namespace {

// Whether SETPESC_STATUS may take (gate, control, mode): closing the gate and clearing colour
// control always; opening the gate, switching colour control on and setting a page colour only
// as the gate and the page colour escapes would take the same request now.
bool StatusAllowed(XLPDEV* pdev, DWORD gate, DWORD control, WORD mode)
{
    const XLPrivateEscapeState& e = pdev->escapeState;
    // Judged by the gate value being requested, not the stored one, so a single request can open
    // the gate and switch colour control on together.
    const bool colourOffered = gate && XLCheckPrivateFunction(pdev, 4355, nullptr) == 0;
    if (gate > 1 || control > 1) return false;
    // Only the change from off to on is restricted; control that is already on may stay on after
    // the document has started.
    if (control && !e.colorControl &&
        (!colourOffered || (pdev->stateFlags & kXLStateDocumentStarted)))
        return false;
    if (mode != e.pageColorMode) {
        // Dropping the override goes with control off, and setting a mode goes with control on. A
        // new mode of 1 with control 0 is therefore refused.
        if (mode == kXLNoOverride) return !control;
        if (!colourOffered || !control) return false;
        if (mode != 1 && mode != 2 && mode != XLJobColorMode(pdev)) return false;
    }
    return true;
}

} // namespace

// Returns 1 when handled, -1 when the buffers or the request do not fit, and 0 for a code not
// listed here.
LONG XLEscSmallCode(XLPDEV* pdev, ULONG code, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output)
{
    XLPrivateEscapeState& e = pdev->escapeState;
    switch (code) {
    case kXLKvlGetHeaderFooterPageNum:
        if (!output || outputSize < 4) return -1;
        StoreU32LE(output, HeaderFooterPage(pdev));
        return 1;
    case kXLKvlGetPescStatus:
        if (!output || outputSize != 12) return -1;
        std::memset(output, 0, 12);
        StoreU32LE(output, e.gateOpen);
        StoreU32LE(output + 4, e.colorControl);
        std::memcpy(output + 8, &e.pageColorMode, sizeof e.pageColorMode);
        return 1;
    case kXLKvlSetPescStatus: {
        if (!input || inputSize != 12) return -1;
        const DWORD gate = LoadU32LE(input), control = LoadU32LE(input + 4);
        const WORD mode = LoadU16LE(input + 8);
        // The three values are judged together before any is stored, so a refused request changes
        // nothing.
        if (!StatusAllowed(pdev, gate, control, mode)) return -1;
        e.gateOpen = gate;
        e.colorControl = control;
        if (mode != e.pageColorMode) {
            e.pageColorMode = mode;
            e.pageColorRequested = mode != kXLNoOverride ? 1 : 0;
        }
        // Needed apart from the block above, because control can be cleared while the mode stays
        // the same.
        if (!control) e.pageColorRequested = 0;
        return 1;
    }
    case kXLKvlDisableFormFile:
        if (!input || inputSize != 4) return -1;
        pdev->docSettings.formFileDisabled = LoadU32LE(input);
        return 1;
    case kXLKvlGetNqdData: {
        if (!input || inputSize < 2) return -1;
        const WORD what = LoadU16LE(input);
        // The caller asks twice: 0 returns the size, then 1 returns the data into a buffer of
        // exactly that size. With no data stored, a zero-size request succeeds without a buffer.
        if (what == 0) {
            if (!output || outputSize < 4) return -1;
            StoreU32LE(output, pdev->markingDataSize);
            return 1;
        }
        if (what != 1 || outputSize != pdev->markingDataSize || (outputSize && (!output || !pdev->markingData)))
            return -1;
        if (outputSize) std::memcpy(output, pdev->markingData, outputSize);
        return 1;
    }
    case kXLKvlSetJobOwnerInfo: {
        if (!input || inputSize != kXLJobOwnerSize) return -1;
        if (pdev->docSettings.flags & kLockedFlag) return -1;
        BYTE info[kXLJobOwnerSize];
        // The passwords are unsealed in a local copy, so the caller's input stays as it was and
        // jobOwner is replaced in one step.
        std::memcpy(info, input, sizeof info);
        (void)XLUnsealOwnerPasswords(info);
        std::memcpy(pdev->jobOwner, info, sizeof info);
        explicit_bzero(info, sizeof info); // a plain memset of a dead buffer may be dropped
        return 1;
    }
    case kXLKvlGetJobOwnerInfo: {
        if (!input || inputSize < 2) return -1;
        const WORD what = LoadU16LE(input);
        if (what == 0) {
            if (!output || outputSize < 4) return -1;
            StoreU32LE(output, static_cast<DWORD>(kXLJobOwnerSize));
            return 1;
        }
        if (what != 1 || !output || outputSize != kXLJobOwnerSize) return -1;
        BYTE info[kXLJobOwnerSize];
        // Sealing is done on a copy, so jobOwner keeps its own form while the caller receives the
        // processed one.
        std::memcpy(info, pdev->jobOwner, sizeof info);
        (void)XLSealOwnerPasswords(info);
        std::memcpy(output, info, sizeof info);
        explicit_bzero(info, sizeof info); // a plain memset of a dead buffer may be dropped
        return 1;
    }
    case kXLKvlGetJobId:
        if (!output || outputSize < 4) return -1;
        StoreU32LE(output, pdev->jobId);
        return 1;
    case kXLKvlCallStartPage:
        // The old value is answered before the new one is taken, so one call can do both; either
        // buffer may be left out.
        if (output && outputSize >= 4) StoreU32LE(output, pdev->callStartPage);
        if (input && inputSize >= 4) pdev->callStartPage = LoadU32LE(input);
        return 1;
    default: return 0;
    }
}
