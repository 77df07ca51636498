#include "render/shell/job/pages/session_paper.h"

#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/draw/XLSheetMarks.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/probes/device_probes.h"
#include "render/engine/probes/locks.h"
#include "render/shell/job/pages/page_layout.h"

#include <algorithm>

namespace {

constexpr WORD kNoSeparatorSource = 15; // parameter 13: the source comes from parameter 265
constexpr WORD kSameAsFirstSource = 258; // parameter 265: the source comes from parameter 13
constexpr DWORD kRevisionSizeRule = 0x200;

// Centres the printable area on the paper and makes the margins the offsets leave.
void Centre(XLPaperRecord& p)
{
    p.offsetLeft = static_cast<WORD>(p.width > p.printableWidth ? (p.width - p.printableWidth + 1) / 2 : 0);
    p.offsetTop = static_cast<WORD>(p.height > p.printableHeight ? (p.height - p.printableHeight + 1) / 2 : 0);
}

void Borderless(XLPaperRecord& p)
{
    p.offsetLeft = p.offsetTop = 0;
    p.printableWidth = p.width;
    p.printableHeight = p.height;
}

// The paper, its size and printable size of a context's paper record.
XLPaperRecord FromGeometry(const XLPaperGeometry& g, WORD code)
{
    XLPaperRecord p{};
    p.code = code;
    p.width = XLPaperUnitsToTenths(g.width);
    p.height = XLPaperUnitsToTenths(g.height);
    p.printableWidth = XLPaperUnitsToTenths(g.right > g.left ? g.right - g.left : 0);
    p.printableHeight = XLPaperUnitsToTenths(g.bottom > g.top ? g.bottom - g.top : 0);
    return p;
}

} // namespace

WORD XLPaperUnitsToTenths(DWORD units)
{
    const float tenths = (static_cast<float>(units) * 254.0f + 9216.0f) / 18432.0f;
    return static_cast<WORD>(std::clamp(tenths, 0.0f, 65535.0f));
}

int XLComputeLogicalPaper(XLPDEV* pdev, const XLJobSettings* settings, XLPaperRecord* paper, LONG* landscape,
                          LONG* custom)
{
    if (!pdev || !settings || !paper || !landscape || !custom) return -1;
    const XLPaperGeometry& in = pdev->inputPaper;
    const XLDddPaperNode* entry = in.devicePaper;
    XLPaperRecord p = FromGeometry(in, entry ? entry->key : 0);
    // The record keeps the paper as it is fed: a paper the context turned for landscape is
    // turned back, and the landscape flag says how the page lies on it.
    if (in.rotated) {
        std::swap(p.width, p.height);
        std::swap(p.printableWidth, p.printableHeight);
    }
    p.flag = 1;
    Centre(p);
    *custom = entry && entry->paperClass == 1 ? 1 : 0;
    const SHORT orientation = static_cast<SHORT>(XLGetParam(pdev, 7, kXLTypeShort));
    if (orientation != 1 && orientation != 2) return -1;
    *landscape = orientation == 2 ? 1 : 0;
    if (p.code != 256 && settings->option383) Borderless(p);
    p.marginLeft = p.offsetLeft;
    p.marginRight = static_cast<WORD>(std::max(0, p.width - p.offsetLeft - p.printableWidth));
    p.marginTop = p.offsetTop;
    p.marginBottom = static_cast<WORD>(std::max(0, p.height - p.offsetTop - p.printableHeight));
    if (settings->option387 && pdev->marginsGiven) {
        const XLMarginsRecord& m = pdev->margins;
        // Margins that leave no room for the page keep the paper's own.
        if (p.width > m.left + m.right && p.height > m.top + m.bottom) {
            p.marginLeft = m.left;
            p.marginRight = m.right;
            p.marginTop = m.top;
            p.marginBottom = m.bottom;
        }
    }
    *paper = p;
    return 0;
}

int XLGetPaperGeometry(XLPDEV* pdev, const XLJobSettings* settings, XLPaperRecord* paper)
{
    if (!pdev || !settings || !paper) return -1;
    const LONG kept = paper->flag;
    XLPaperRecord p = FromGeometry(pdev->outputPaper, static_cast<WORD>(XLGetParam(pdev, 262, kXLTypeUShort)));
    Centre(p);
    p.flag = kept;
    DWORD revision = 0;
    if (pdev->deviceData) {
        XLEnterLock(kXLLockDeviceData);
        revision = pdev->deviceData->keys.revision;
        XLLeaveLock(kXLLockDeviceData);
    }
    if (const XLDddPaperNode* entry = pdev->outputPaper.devicePaper; entry && revision >= kRevisionSizeRule) {
        if (entry->paperClass == 0)
            p.flag = 0;
        else if (entry->paperClass == 2)
            p.flag = XLDddPaperFits(*entry, p.width, p.height) ? 1 : 0;
        else
            p.flag = 1;
    }
    if (settings->option383) Borderless(p);
    p.marginLeft = p.marginRight = p.offsetLeft;
    p.marginTop = p.marginBottom = p.offsetTop;
    *paper = p;
    return 0;
}

int XLCheckSheetChange(XLPDEV* pdev, int* changed, int* automatic)
{
    if (!pdev || !changed || !automatic) return -1;
    *changed = *automatic = 0;
    XLJobSettings& s = pdev->docSettings;
    XLSessionPaper& paper = pdev->sessionPaper;
    const bool first = pdev->sheetsWritten == 0;
    if ((s.perSheetSource || s.separatorMode == 1) && !first) {
        WORD source = kXLAutoSource;
        if (XLChooseMediaSource(pdev, &s, &source) != 0) source = kXLAutoSource;
        if (source != paper.mediaSource) {
            paper.mediaSource = source;
            *changed = 1;
        }
    }
    // The sheet paper is the one the paper step took from the context's output paper, at the
    // session's start and again at each set-up change, also when the sheet follows the
    // document's paper: it is never replaced by the logical paper here, which would print a
    // sheet of the user's own size on the document's paper. So no sheet comes to the automatic
    // source through a paper change either.
    return 0;
}

int XLQueryDevice(XLPDEV* pdev, DWORD bit, LONG* flag)
{
    if (flag) *flag = bit == kXLQuerySourceRule ? 1 : XLHasCapSupport(pdev, bit);
    return 0;
}

int XLChooseMediaSource(XLPDEV* pdev, XLJobSettings* settings, WORD* source)
{
    if (!pdev || !settings || !source) return -1;
    LONG rule = 0;
    const int asked = XLQueryDevice(pdev, kXLQuerySourceRule, &rule);
    if (asked != 0) return asked;
    const WORD first = static_cast<WORD>(XLGetParam(pdev, 13, kXLTypeShort));
    const WORD second = static_cast<WORD>(XLGetParam(pdev, 265, kXLTypeUShort));
    WORD chosen = first;
    bool other = false;
    if (rule && XLGetParam(pdev, 457, kXLTypeByte) != 2) {
        if (first == kNoSeparatorSource) {
            chosen = second;
            other = true;
        }
    } else {
        chosen = second;
        if (second == kSameAsFirstSource) {
            chosen = first;
            other = true;
        }
    }
    // A source the other setting gave has no separator sheet of its own.
    if (other && settings->separatorMode == 1) settings->separatorMode = 0;
    XLSessionPaper& paper = pdev->sessionPaper;
    const DWORD side = paper.sidesChosen++;
    if (side == 0) {
        paper.firstMediaSource = chosen;
        if (settings->separatorMode == 1) {
            // The sheet of the job's paper type, as the layout gives it to every other check.
            const XLLayoutPaper sheet{static_cast<WORD>(XLGetParamUInt16(pdev, 266)), paper.sheet.width,
                                      paper.sheet.height};
            settings->bookletCover = XLCheckBypassPaperType(pdev, &sheet, settings->separatorTray) ? 1 : 0;
        }
    } else if (settings->booklet || settings->pagesPerSheet > 1) {
        chosen = paper.firstMediaSource;
    }
    // A separator sheet goes first: on the first side, and on the second of a two-sided job
    // without a booklet cover; then the separator is done.
    if (settings->separatorMode == 1) {
        if (side <= 1) chosen = settings->separatorTray;
        if (settings->duplexMode != 2 || settings->bookletCover || side >= 1) settings->separatorMode = 0;
    }
    *source = chosen;
    return 0;
}

int XLQueryPaperSize(const XLPaperRecord* paper, const XLDddPaperNode* entry, BYTE* sizeCode, WORD size[2])
{
    if (!paper || !sizeCode || !size) return -1;
    const bool own = !entry || entry->paperClass == 1 || XLDddPaperWidths(*entry).first != paper->width ||
                     XLDddPaperHeights(*entry).first != paper->height;
    size[0] = size[1] = 0;
    if (!own) {
        *sizeCode = static_cast<BYTE>(entry->firstAttribute);
        return 0;
    }
    if (paper->width == 2100 && paper->height == 2970) {
        *sizeCode = kXLMediaSizeA4;
        return 0;
    }
    *sizeCode = kXLCustomMediaSize;
    size[0] = paper->width;
    size[1] = paper->height;
    return 0;
}

int XLGetPaperSizeMM(XLPDEV* pdev, BYTE* sizeCode, float* width, float* height)
{
    if (!pdev || !width || !height) return -1;
    WORD size[2] = {};
    if (XLQueryPaperSize(&pdev->sessionPaper.sheet, pdev->outputPaper.devicePaper, sizeCode, size) != 0) return -1;
    *width = static_cast<float>(size[0]) / 10.0f;
    *height = static_cast<float>(size[1]) / 10.0f;
    return 0;
}

int XLSheetPaperSize(XLPDEV* pdev, LONG* mediaSize, float* width, float* height)
{
    if (!pdev || !mediaSize || !width || !height) return -1;
    *mediaSize = -1;
    *width = *height = 0;
    BYTE sizeCode = 0;
    const int result = XLGetPaperSizeMM(pdev, &sizeCode, width, height);
    if (result == 0 && sizeCode != kXLCustomMediaSize) *mediaSize = sizeCode;
    if (*mediaSize < 0 && (*width <= 0 || *height <= 0)) {
        *width = static_cast<float>(pdev->outputPaper.width * 25.4 / 18432.0);
        *height = static_cast<float>(pdev->outputPaper.height * 25.4 / 18432.0);
    }
    return result;
}

int XLGetTrayMediaCode(XLPDEV* pdev, WORD source, BYTE* code)
{
    if (!pdev || !code || !pdev->deviceData) return -1;
    XLDddNode* node = nullptr;
    WORD type = 0;
    const WORD status = XLDddGetValue(false, &pdev->deviceData->keys, &pdev->deviceData->values, kXLDddQueryValueA,
                                      &source, &type, &node);
    int result = -1;
    if (status == kXLDddOk && node && type == 5) {
        *code = static_cast<BYTE>(static_cast<const XLDddValueNode*>(node)->attribute);
        result = 0;
    }
    XLDddFreeNode(&node, -1);
    return result;
}
