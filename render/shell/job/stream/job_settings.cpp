// The settings snapshot: what the job and page layer need of the settings, copied into the
// context at document start and again at session start, so that nothing asks the settings model
// while the job is drawn.

#include "render/shell/job/stream/job_layer.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/color/XLColorConv.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/printer/XLPrinterInfo.h"
#include "render/engine/probes/device_probes.h"
#include "render/engine/probes/resource_module.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/job/stream/marking_run.h"
#include "render/shell/bridges/oem_bridges.h"
#include "render/shell/plugin/DocumentInfo.h"
#include "render/shell/job/pages/session_paper.h"

#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/paper/margin_shift.h"

#include "platform/version.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kVersionLow = 0x2000000;
constexpr DWORD kVersionHigh = 0x2010000;

// Reads of the parameter engine: the stored value, and the effective one (0 when unavailable).
UINT64 Param(XLPDEV* pdev, WORD id, WORD type)
{
    return XLGetParam(pdev, id, type);
}

UINT_PTR Effective(XLPDEV* pdev, WORD id, WORD type, DWORD size)
{
    const UINT_PTR value = XLGetEffectiveParam(pdev, id, type, size);
    return value == kXLParamUnavailable ? 0 : value;
}

bool NonEmptyText(XLPDEV* pdev, WORD id)
{
    const auto* text = reinterpret_cast<const WCHAR*>(XLGetParam(pdev, id, kXLTypeText));
    return text && text[0];
}

// The current option of a feature; empty when the model has none.
std::string Option(COemPDEVUni* device, const char* feature)
{
    char buffer[256] = {};
    return OemGetCurrentOption(device, feature, sizeof buffer, buffer) ? std::string(buffer) : std::string();
}

// A capability counts only when its keyword reads exactly "True".
bool Capability(COemPDEVUni* device, const char* keyword)
{
    char buffer[32] = {};
    return OemGetDeviceKeyword(device, keyword, sizeof buffer, buffer) && std::strcmp(buffer, "True") == 0;
}

bool IsLargeMixedSize(const std::string& size)
{
    return size == "A3" || size == "B4" || size == "Tabloid" || size == "8KAI" || size == "8KAI_GCO";
}

struct FinishingTerms
{
    bool large;
    bool second;
    bool portrait;
    std::string staple;
};

WORD StapleCodeOf(WORD edge, const FinishingTerms& t, COemPDEVUni* device)
{
    if (edge == 0x0306) {
        const std::string up = Option(device, "MultipleUp");
        const bool across = up == "2Up" || up == "6Up" || up == "8Up" || up == "32Up";
        return (t.portrait != across) ? 0x0103 : 0x0203;
    }
    if (edge != 0x0606 && edge != 0x0707) return edge;
    const bool staple1 = t.staple == "Staple1";
    if (t.second) {
        const bool pattern1 = Option(device, "BindPosition") == "Pattern1";
        if (pattern1) return t.large ? (staple1 ? 0x0103 : 0x0303) : (staple1 ? 0x0104 : 0x0101);
        return t.large ? (staple1 ? 0x0203 : 0x0303) : (staple1 ? 0x0103 : 0x0101);
    }
    if (staple1) return t.portrait ? 0x0103 : 0x0203;
    if (t.staple == "Staple2") return t.large ? 0x0303 : t.portrait ? 0x0101 : 0x0202;
    if (t.staple == "Staple4") return t.large ? 0x0B0B : t.portrait ? 0x0909 : 0x0A0A;
    return edge;
}

LONG DualColorOf(const std::string& color)
{
    static constexpr const char* kColors[] = {"DualColorRed", "DualColorBlue", "DualColorGreen",
                                              "DualColorCyan", "DualColorMagenta", "DualColorYellow"};
    for (LONG i = 0; i < 6; ++i)
        if (color == kColors[i]) return i + 1;
    return 0;
}

bool ValidPagesPerSheet(UINT64 n)
{
    return n == 1 || n == 2 || n == 4 || n == 8 || n == 9 || n == 16 || n == 32;
}

} // namespace

int XLReadJobSettings(XLJobSettings* settings, XLPDEV* pdev, DWORD protocolVersion, COemPDEVUni* device,
                      const DEVMODEW* devmode)
{
    if (!settings || !pdev || !device) return -1;
    XLJobSettings& s = *settings;
    // 1. The version, and the system's.
    if (protocolVersion < kVersionLow || protocolVersion > kVersionHigh) return -1;
    s.protocolVersion = protocolVersion;
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof os;
    if (GetVersionExW(&os)) {
        s.osMajorVersion = static_cast<WORD>(os.dwMajorVersion);
        s.osMinorVersion = static_cast<WORD>(os.dwMinorVersion);
    }
    // 2. The output colour.
    const UINT64 output = Param(pdev, 270, kXLTypeUShort);
    s.grayTolerance = Param(pdev, 1289, kXLTypeFlag) != 0 ? 1 : 0;
    if (output == 0 || (output >= 4 && output <= 9)) s.colorMode = 0;
    else if (output == 1) s.colorMode = 1;
    else if (output == 2) s.colorMode = 2;
    else if (output == 3) s.colorMode = s.grayTolerance ? 0 : 2;
    else return -1;
    // 3. Duplex and pages per sheet.
    const UINT64 duplex = Param(pdev, 16, kXLTypeUShort);
    if (duplex == 1) s.duplexMode = 1;
    else if (duplex == 2 || duplex == 3) s.duplexMode = 2;
    else return -1;
    const UINT64 nup = Param(pdev, 295, kXLTypeUShort);
    if (!ValidPagesPerSheet(nup)) return -1;
    s.pagesPerSheet = static_cast<WORD>(nup);
    // 4. The page composition.
    s.poster = s.posterOption = 0;
    s.posterColumns = s.posterRows = 0;
    s.booklet = 0;
    s.bookletKind = 0;
    s.sheetsPerSignature = 0;
    s.deviceBookletFinishing = 0;
    const UINT64 composition = Param(pdev, 321, kXLTypeUShort);
    if (composition == 1) s.poster = 1;
    else if (composition == 2) s.booklet = 1;
    else if (composition != 0) return -1;
    // 5. Poster tiles.
    if (s.poster) {
        const UINT64 tiles = Param(pdev, 296, kXLTypeUShort);
        if (tiles != 0x202 && tiles != 0x303 && tiles != 0x404) return -1;
        s.posterColumns = s.posterRows = static_cast<WORD>(tiles & 0xFF);
        s.posterOption = Param(pdev, 1285, kXLTypeFlag) != 0 ? 1 : 0;
    }
    // 6. Booklet kind, signatures and finishing by the device.
    if (s.booklet) {
        const UINT64 kind = Param(pdev, 446, kXLTypeByte);
        if (kind > 2) return -1;
        s.bookletKind = static_cast<LONG>(kind);
        if (kind == 1) s.sheetsPerSignature = static_cast<WORD>(Param(pdev, 4364, kXLTypeUShort));
        if (kind == 2) s.sheetsPerSignature = static_cast<WORD>(Param(pdev, 323, kXLTypeUShort));
        if (Capability(device, "*CapSupport_KVOR_BKTP:") && kind == 1) {
            if (Capability(device, "*CapSupport_COMBO_BKLT_FINISHING:"))
                s.deviceBookletFinishing = Effective(pdev, 465, kXLTypeByte, 1) == 2 ? 1 : 0;
            else
                s.deviceBookletFinishing = Param(pdev, 1328, kXLTypeFlag) != 0 ? 1 : 0;
        }
    }
    // 7. Stamps.
    s.stampModeA = s.stampModeB = 0;
    s.stampOption = s.stampMode = 0;
    if (NonEmptyText(pdev, 297) && (NonEmptyText(pdev, 299) || NonEmptyText(pdev, 1857))) {
        if (Param(pdev, 1288, kXLTypeFlag)) s.stampModeA = 1;
        else s.stampModeB = 1;
        s.stampOption = static_cast<LONG>(Param(pdev, 1286, kXLTypeFlag));
        s.stampMode = static_cast<LONG>(Param(pdev, 1287, kXLTypeUShort));
    }
    // 8. The output paper and the per-sheet source.
    s.outputSizeIsInitial = Param(pdev, 262, kXLTypeUShort) == 267 ? 1 : 0;
    s.perSheetSource = 1;
    s.option1334 = Param(pdev, 1334, kXLTypeFlag) ? 1 : 0;
    if (s.pagesPerSheet > 1 || s.booklet) s.outputSizeIsInitial = s.perSheetSource = 0;
    // 9. Device attributes, form registration and overlay.
    s.deviceAttrSR1 = static_cast<SHORT>(Param(pdev, 1293, kXLTypeFlag) == 1 ? 1 : 0);
    s.deviceAttrSR2 = static_cast<SHORT>(Param(pdev, 1294, kXLTypeFlag) == 1 ? 1 : 0);
    s.formJob = Param(pdev, 336, kXLTypeUShort) == 1 ? 1 : 0;
    s.formOverlay = Param(pdev, 339, kXLTypeUShort) == 1 && NonEmptyText(pdev, 340) ? 1 : 0;
    // 10. Separator sheets.
    const bool interposer = Capability(device, "*CapSupport_INTERPOSER_BY_PDL:");
    WORD trayParam = 333;
    if (interposer && Effective(pdev, 404, kXLTypeUShort, 2) == 1) {
        s.separatorMode = Effective(pdev, 1340, kXLTypeULong, 4) == 0 ? 2 : 1;
        trayParam = 407;
    } else {
        const UINT_PTR mode = Effective(pdev, 332, kXLTypeUShort, 2);
        if (mode > 2) return -1;
        s.separatorMode = static_cast<LONG>(mode);
    }
    s.separatorTray = static_cast<WORD>(Effective(pdev, trayParam, kXLTypeUShort, 2));
    // 11. Interposer sheets.
    if (interposer) {
        if (Effective(pdev, 405, kXLTypeUShort, 2) == 1) {
            s.interposerEndSheet = 1;
            s.interposerEndSheetTray = static_cast<WORD>(Effective(pdev, 408, kXLTypeUShort, 2));
        }
        if (Effective(pdev, 406, kXLTypeUShort, 2) == 1) {
            s.interposerInsert = 1;
            s.interposerInsertTray = static_cast<WORD>(Effective(pdev, 409, kXLTypeUShort, 2));
            std::memset(s.interposerInsertSheets, 0, sizeof s.interposerInsertSheets);
            for (WORD i = 0; i < 20; ++i)
                s.interposerInsertSheets[i] =
                    static_cast<WORD>(Effective(pdev, static_cast<WORD>(1834 + i), kXLTypeUShort, 2));
        }
    }
    // 12. The header and footer parts.
    s.optionalValuesSet = s.switchBookletHeaderFooter = 0;
    for (WORD i = 0; i < 6; ++i) {
        s.optionalValues[i] = -1;
        if (Param(pdev, static_cast<WORD>(1296 + i), kXLTypeByte) == 1) {
            s.optionalValues[i] = static_cast<SHORT>(Param(pdev, static_cast<WORD>(351 + i), kXLTypeShort));
            s.optionalValuesSet = 1;
        }
    }
    if (s.optionalValuesSet && Effective(pdev, 321, kXLTypeUShort, 2) == 2)
        s.switchBookletHeaderFooter = Effective(pdev, 295, kXLTypeUShort, 2) == 1 &&
                                              Capability(device, "*CapSupport_SWITCH_BOOKLET_HEADERFOOTER:")
                                          ? 1
                                          : 0;
    // 13. Margins, overlays, finishing edges and copies.
    s.option383 = Effective(pdev, 383, kXLTypeUShort, 2) == 1 ? 1 : 0;
    s.formOverlayAtPageStart = 1;
    s.option387 = Effective(pdev, 387, kXLTypeUShort, 2) == 1 ? 1 : 0;
    s.stapleEdge = static_cast<WORD>(Effective(pdev, 326, kXLTypeUShort, 2));
    s.punchEdge = static_cast<WORD>(Effective(pdev, 344, kXLTypeUShort, 2));
    const UINT_PTR copies = Effective(pdev, 12, kXLTypeShort, 2);
    s.copies = copies == 0 ? 1 : static_cast<WORD>(copies);
    // 14. Copies made by the driver, page order and document marking.
    const bool collate = Effective(pdev, 18, kXLTypeShort, 2) == 1;
    // The job's DEVMODE is read through its settings model: a model counts as the DEVMODE given.
    const bool devmodeGiven = devmode || device->m_pDeviceModel;
    // Collated copies the device makes itself ("DeviceCollate", which the job header tells it)
    // are not made here as well: the copies are made once, by the device or by the driver.
    const bool deviceCollates = Option(device, "DeviceCollate") == "True";
    s.driverCollate =
        s.copies != 1 && collate && devmodeGiven && Param(pdev, 8206, kXLTypeFlag) == 0 && !deviceCollates ? 1 : 0;
    s.reverseOrder = static_cast<LONG>(Effective(pdev, 1312, kXLTypeULong, 4));
    s.markingActive = Effective(pdev, 1339, kXLTypeUShort, 2) != 0 && s.markingEnabled ? 1 : 0;
    // A form-registration job keeps its pages until its end, which captures the first of them
    // into the form file.
    s.replayAtJobEnd = s.formJob || s.driverCollate || s.reverseOrder || s.markingActive ? 1 : 0;
    // 15.
    s.option5149 = Param(pdev, 5149, kXLTypeByte) == 1 && !s.formJob ? 1 : 0;
    s.jobInfoTrailer = 1;
    s.collate = collate ? 1 : 0;
    s.option1320 = Effective(pdev, 1320, kXLTypeULong, 4) == 1 ? 1 : 0;
    s.trimImagesToClip = Effective(pdev, 29253, kXLTypeULong, 4) != 0 ? 1 : 0;
    // 16. The job's kind from its job type: the one the UI plug-in resolved at the job's start
    // (the job-information record of the render data), which the user's answers may have
    // changed from the settings' (a secure print with too short a pass code printed as a normal
    // one). A job whose record came without one keeps the settings' job type.
    const DocumentInfoUni* document = device->GetDocumentInfo();
    std::string jobType;
    if (document && document->m_jobInfoReceived)
        jobType = document->m_jobInfo.GetItemString(Zqpf::CJobInfo::JobType);
    if (jobType.empty()) jobType = Option(device, "JobType");
    s.jobKind = jobType == "SecurePrint"     ? 1
                : jobType == "SamplePrint"   ? 2
                : jobType == "SaveToMailBox" ? 3
                : jobType == "Fax"           ? 4
                : jobType == "DelayedPrint"  ? 5
                                             : 0;
    // 17. Slip sheets, the new-section command and the emphasis.
    s.option1313 = Effective(pdev, 1313, kXLTypeUShort, 2) == 0 ? 0 : Param(pdev, 441, kXLTypeByte) != 0 ? 2 : 1;
    s.newSectionCommand = Capability(device, "*CapSupport_PCL_NEWSECTION_COMMAND:") ? 1 : 0;
    const std::string emphasis = Option(device, "UniversalEmphasisPrint");
    s.emphasisMode = emphasis == "ShadeRedTextLight"  ? 1
                     : emphasis == "ShadeRedTextDark" ? 2
                     : emphasis == "UnderlineRedText" ? 3
                                                      : 0;
    // 18. Two-colour printing.
    s.dualColor = 0;
    if (Option(device, "DualColorPrint") == "On") {
        s.dualColorPrint = 1;
        s.dualColor = static_cast<DWORD>(DualColorOf(Option(device, "OutputColor")));
    }
    s.dualColorSaturation = Option(device, "DualColorMode") == "Saturation" ? 1 : 0;
    // 19. The job start waits for the stored pages when the device finishes the booklet or the
    // job is marked.
    s.deferJobStart = s.deviceBookletFinishing || s.markingActive ? 1 : 0;
    // 20. Transparency (an unknown method keeps what was read before) and finishing.
    const std::string transparency = Option(device, "TransparentProcessMethod");
    if (transparency == "Type1") s.transparentMethod = 1;
    else if (transparency == "Type2") s.transparentMethod = 3;
    else if (transparency == "Type3") s.transparentMethod = 2;
    else if (transparency == "Type4") s.transparentMethod = 0;
    const std::string staple = Option(device, "StapleInMenu");
    s.stapleInMenu = !staple.empty() && staple != "Off" ? 1 : 0;
    const std::string punch = Option(device, "PunchHoleInMenu");
    s.punchInMenu = !punch.empty() && punch != "None" ? 1 : 0;
    s.jobInfoExtension = Option(device, "pfsst_PJLJobInfoCommentExtention") == "On" ? 1 : 0;
    // 21. What only the extended job information reads.
    if (s.jobInfoExtension) {
        s.biFoldStaple = Option(device, "FoldingType") == "BiFoldAndStapleMultiple" ? 1 : 0;
        FinishingTerms terms;
        terms.large = IsLargeMixedSize(Option(device, "MixPageSize_RM"));
        terms.second = Option(device, "pfsst_MixSizeSettingPattern") == "Second" &&
                       Option(device, "FitToOrientation") == "On";
        terms.portrait = Option(device, "Orientation") == "Portrait";
        terms.staple = staple;
        s.stapleCode = StapleCodeOf(s.stapleEdge, terms, device);
        s.option445 = static_cast<BYTE>(Effective(pdev, 445, kXLTypeByte, 1));
        s.punchCode = s.punchEdge;
        if (s.punchEdge == 0x0606)
            s.punchCode = terms.large ? 0x0303 : terms.second ? 0x0101 : terms.portrait ? 0x0101 : 0x0202;
        s.mixSizeCode = Effective(pdev, 1330, kXLTypeULong, 4) == 0 ? 1 : terms.second ? 3 : 2;
    }
    return 0;
}

int XLReadLayoutSettings(XLLayoutSettings* layout, XLPDEV* pdev, const XLJobSettings* settings, COemPDEVUni* device,
                         const DEVMODEW*)
{
    if (!layout || !pdev || !settings || !device) return -1;
    XLLayoutSettings& l = *layout;
    const XLJobSettings& s = *settings;
    const bool posterOrBooklet = s.poster || s.booklet;
    // 1. Flip, duplex direction and binding margin.
    const UINT_PTR flip = Effective(pdev, 437, kXLTypeByte, 1);
    if (flip > 3) return -1;
    l.flipMode = static_cast<BYTE>(flip);
    const UINT64 duplex = Param(pdev, 16, kXLTypeUShort);
    l.duplexDirection = duplex == 2 ? 2 : duplex == 3 ? 1 : 0;
    if (posterOrBooklet || s.jobKind == 3) l.duplexDirection = 0;
    // The margin's edge as the page shows it: 3 is the bottom edge, 4 the top.
    switch (Param(pdev, 267, kXLTypeUShort)) {
    case 1: case 3: l.offsetMode = 1; break;
    case 2: case 7: l.offsetMode = 2; break;
    case 4: case 8: l.offsetMode = 4; break;
    case 5: case 6: l.offsetMode = 3; break;
    default: l.offsetMode = 0; break;
    }
    // Without a device code (where the settings interface serves one, it is read through the
    // edge the preferences chose), that choice itself: named as the job header names it, on the
    // sheet as it is fed, and turned onto the page's own axes for a landscape page.
    if (l.offsetMode == 0)
        l.offsetMode =
            Zqpf::PageEdgeOfSheetEdge(Zqpf::MarginShiftSheetEdge(Option(device, "MarginShiftPosition")),
                                      Param(pdev, 7, kXLTypeShort) == 2);
    if (posterOrBooklet || (Capability(device, "*CapSupport_CONST_BOXPRINT:") && s.jobKind == 3)) l.offsetMode = 0;
    l.offsetValue1 = l.offsetMode ? static_cast<WORD>(Param(pdev, 268, kXLTypeUShort)) : 0;
    l.offsetValue2 = l.offsetMode ? static_cast<WORD>(Param(pdev, 269, kXLTypeUShort)) : 0;
    // 2. Margin offsets, zoom and scale.
    const UINT_PTR margin = Effective(pdev, 459, kXLTypeByte, 1);
    l.option459 = margin == 1 || margin == 2 ? static_cast<LONG>(margin) : 0;
    l.value460 = l.option459 == 1 ? static_cast<WORD>(Param(pdev, 460, kXLTypeUShort)) : 0;
    l.value461 = l.option459 == 1 ? static_cast<WORD>(Param(pdev, 461, kXLTypeUShort)) : 0;
    l.option387 = s.option387;
    l.zoomExtra = 0;
    l.scaleX = l.scaleY = 10000;
    l.zoomOn = static_cast<LONG>(Param(pdev, 1281, kXLTypeFlag));
    l.zoomPercent = l.zoomOn ? static_cast<WORD>(Param(pdev, 263, kXLTypeUShort)) : 100;
    if (l.zoomPercent < 25 || l.zoomPercent > 400) return -1;
    if (l.scaleX < 2500 || l.scaleX > 40000 || l.scaleY < 2500 || l.scaleY > 40000) return -1;
    // 3. The N-up grid.
    l.option1283 = static_cast<LONG>(Param(pdev, 1283, kXLTypeFlag));
    const UINT64 order = Param(pdev, 264, kXLTypeUShort);
    if (order > 6) return -1;
    l.nupOrder = static_cast<LONG>(order);
    const UINT64 nup = Param(pdev, 295, kXLTypeUShort);
    if (!ValidPagesPerSheet(nup)) return -1;
    l.pagesPerSheet = static_cast<WORD>(nup);
    struct Grid
    {
        WORD pages, columns, rows;
    };
    static constexpr Grid kGrids[] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {8, 2, 4}, {9, 3, 3}, {16, 4, 4}, {32, 4, 8}};
    for (const Grid& g : kGrids)
        if (g.pages == l.pagesPerSheet) {
            l.nupColumns = g.columns;
            l.nupRows = g.rows;
        }
    // 4. Orientation.
    UINT64 orientation = Param(pdev, 294, kXLTypeUShort);
    if (orientation == 0) orientation = Param(pdev, 7, kXLTypeUShort);
    if (orientation != 1 && orientation != 2) return -1;
    l.landscape = orientation == 2 ? 1 : 0;
    l.nupRotated = l.pagesPerSheet == 2 || l.pagesPerSheet == 8 || l.pagesPerSheet == 32 ? 1 : 0;
    l.cellLandscape = l.landscape ^ l.nupRotated;
    const UINT_PTR option382 = Effective(pdev, 382, kXLTypeUShort, 2);
    l.option382 = option382 >= 1 && option382 <= 4 ? static_cast<LONG>(option382) : 0;
    // 5. A poster is one page a sheet; N-up drops the zoom.
    if (s.poster) {
        l.nupOrder = 0;
        l.pagesPerSheet = 1;
        l.nupColumns = l.nupRows = 1;
    }
    if (l.pagesPerSheet != 1) {
        l.zoomOn = 0;
        l.zoomPercent = 100;
        l.zoomExtra = 0;
        l.scaleX = l.scaleY = 10000;
    }
    if (l.zoomOn || l.zoomExtra) l.option1283 = 0;
    // 6. Poster tiles.
    if (!s.poster) {
        l.posterColumns = l.posterRows = 1;
    } else {
        if (s.posterColumns < 1 || s.posterColumns > 4 || s.posterRows < 1 || s.posterRows > 4) return -1;
        l.posterColumns = s.posterColumns;
        l.posterRows = s.posterRows;
        l.option382 = 0;
    }
    // 7. The booklet fields.
    l.creepOn = l.bookletNup = l.option1291 = l.option1292 = 0;
    l.value324 = 0;
    l.bookletBinding = 0;
    l.creepSize = l.creepMargin = 0;
    if (!s.booklet) return 0;
    // 8. Binding and creep.
    l.option1291 = static_cast<LONG>(Param(pdev, 1291, kXLTypeFlag));
    if (l.option1291) {
        l.value324 = static_cast<WORD>(Param(pdev, 324, kXLTypeUShort));
        l.option1292 = static_cast<LONG>(Param(pdev, 1292, kXLTypeFlag));
    }
    const UINT64 binding = Param(pdev, 322, kXLTypeUShort);
    if (binding > 1) return -1;
    l.bookletBinding = binding == 0 ? 1 : 2;
    l.bookletNup = l.pagesPerSheet > 1 ? 1 : 0;
    l.creepOn = static_cast<LONG>(Param(pdev, 1363, kXLTypeFlag));
    if (!l.creepOn) return 0;
    // 9. The creep size by the paper's thickness, clamped to its feature's range.
    l.option1292 = static_cast<LONG>(Param(pdev, 1292, kXLTypeFlag));
    const UINT64 thickness = Param(pdev, 480, kXLTypeByte);
    const char* rangeFeature = "NormalPaperCreepSize";
    LONG size = 0;
    if (thickness == 0) size = static_cast<LONG>(Param(pdev, 4370, kXLTypeUShort));
    else if (thickness == 1) {
        size = static_cast<LONG>(Param(pdev, 4371, kXLTypeUShort));
        rangeFeature = "ThickPaperCreepSize";
    } else if (thickness == 2) {
        size = static_cast<LONG>(Param(pdev, 481, kXLTypeUShort));
        rangeFeature = "CreepSize";
    }
    if (LONG low = 0, high = 0; XLGetOptionMinMax(device, rangeFeature, &low, &high))
        size = std::clamp(size, low, std::max(low, high));
    l.creepSize = static_cast<WORD>(size);
    // 10. The creep margin must lie in its range.
    if (!l.option1292) return 0;
    l.creepMargin = static_cast<WORD>(Param(pdev, 482, kXLTypeUShort));
    if (LONG low = 0, high = 0; XLGetOptionMinMax(device, "CreepMarginSize", &low, &high) &&
                                (l.creepMargin < low || l.creepMargin > high))
        return -1;
    return 0;
}

int XLComputeFaceCode(const XLJobSettings* settings, const XLLayoutSettings* layout, LONG* faceCode, int nup)
{
    if (!settings || !layout || !faceCode) return 0;
    const bool many = settings->booklet ? layout->bookletNup != 0 : layout->pagesPerSheet >= 2;
    const LONG sheet = many ? layout->cellLandscape : layout->landscape;
    if (settings->booklet) {
        if (!nup) return 0;
        if (layout->bookletBinding == 1) *faceCode = sheet == 0 ? 3 : 2;
        else if (layout->bookletBinding == 2) *faceCode = sheet == 0 ? 4 : 1;
        else *faceCode = 0;
        return 0;
    }
    if (layout->pagesPerSheet >= 2 && !nup) return 0;
    *faceCode = sheet == 0 ? 1 : sheet == 1 ? 3 : 0;
    return 0;
}

int XLResetSheetColor(XLPDEV* pdev)
{
    if (!pdev) return -1;
    const XLPrivateEscapeState& e = pdev->escapeState;
    LONG mode = pdev->docSettings.colorMode;
    if (e.pageColorRequested && e.pageColorMode != kXLNoOverride) {
        const WORD asked = e.pageColorMode;
        if (asked == 0 || (asked >= 4 && asked <= 9)) mode = 0;
        else if (asked <= 3) mode = asked;
        else return -1;
    }
    pdev->pageColorMode = mode;
    pdev->pageColorDecided = mode != 0 ? 2 : 0;
    const int reset = XLResetPageStateCache(pdev);
    (void)XLComputeFaceCode(&pdev->docSettings, &pdev->layoutSettings, &pdev->faceCode, 0);
    return reset;
}

int XLPrepareSession(XLPDEV* pdev, XLSessionState* session, BYTE* workBuffer)
{
    if (!pdev || !session || !pdev->pluginPdev) return -1;
    int result = 0;
    // 1. The application's overrides go into the settings model before the session reads it.
    // When one was set the captured parameters are taken again, so that the whole session sees
    // what was applied.
    const XLPrivateEscapeState& e = pdev->escapeState;
    const bool overridden = e.duplexOverride != kXLNoOverride || e.nupOverride != -1 || e.imageOrderOverride != -1 ||
                            e.nupOrientationOverride != -1 || e.pageCompositionOverride != kXLNoOverride ||
                            e.override296 != kXLNoOverride || e.pageColorRequested;
    (void)XLApplyParamOverrides(session, pdev, &pdev->escapeState);
    if (overridden && (pdev->stateFlags & kXLStateOverridesCaptured)) XLInitParamOverrides(pdev, true);
    // 2. The document's job-information record learns the model and the job-owner fields the
    // application handed in, so that the job header carries them.
    if (DocumentInfoUni* document = pdev->pluginPdev->GetDocumentInfo()) {
        Zqpf::CJobInfo& record = document->m_jobInfo;
        Zqpf::CDeviceModelMgr* model = pdev->pluginPdev->m_pDeviceModel;
        record.SetDeviceModelMgr(model);
        record.SetUtf8(Zqpf::IsPJLUTF8(model));
        if (!record.SetOverrides(std::span<const BYTE>(pdev->jobOwner, sizeof pdev->jobOwner))) result = -1;
    }
    // 3. The protocol version; 4. the document-marking blocks, whose data block turns marking
    // on for the snapshot (parameter 1339 is put back afterwards); 5. the job settings again,
    // over what document start read.
    session->protocolVersion = XLGetProtocolVersion(pdev, session, workBuffer);
    session->prepared = 1;
    const bool markingData = XLTakeMarkingBlocks(pdev);
    const DWORD marking1339 = static_cast<DWORD>(Param(pdev, 1339, kXLTypeUShort));
    const DWORD on = 1;
    if (markingData) (void)XLSetParam(1339, pdev, &on);
    if (XLReadJobSettings(&pdev->docSettings, pdev, session->protocolVersion, pdev->pluginPdev, nullptr) != 0)
        result = -1;
    if (markingData) (void)XLSetParam(1339, pdev, &marking1339);
    // 6. Pages the escapes ask to have written again at the job's end are kept in the page
    // store, as for the driver's copies (a form-registration job still never stores its pages).
    if (pdev->escapeReplayCount > 0 && !pdev->docSettings.formJob) pdev->docSettings.replayAtJobEnd = 1;
    // 7. The resolution; 8. the logical paper and the sheet's orientation, the sheet paper and
    // the media source of the first side, then the layout settings.
    const LONG resolution = static_cast<LONG>(static_cast<SHORT>(Param(pdev, 20, kXLTypeShort)));
    XLLayoutSettings& l = pdev->layoutSettings;
    XLSessionPaper& paper = pdev->sessionPaper;
    paper.sidesChosen = 0;
    if (XLComputeLogicalPaper(pdev, &pdev->docSettings, &paper.logical, &paper.sheetLandscape,
                              &paper.logicalCustom) != 0)
        result = -1;
    if (XLGetPaperGeometry(pdev, &pdev->docSettings, &paper.sheet) != 0) result = -1;
    if (XLChooseMediaSource(pdev, &pdev->docSettings, &paper.mediaSource) != 0) result = -1;
    if (XLReadLayoutSettings(&l, pdev, &pdev->docSettings, pdev->pluginPdev, nullptr) != 0) result = -1;
    l.resolutionX = l.resolutionY = static_cast<WORD>(resolution > 0 ? resolution : 600);
    // 9. The page counters start again with the session.
    pdev->pagesWritten = pdev->sheetsWritten = 0;
    pdev->sheetsBegun = 0;
    // 10. The session's face code, turned over for a flipped sheet.
    (void)XLComputeFaceCode(&pdev->docSettings, &l, &pdev->faceCode, 1);
    LONG face = pdev->faceCode;
    const LONG sheet = l.pagesPerSheet > 1 ? l.landscape : (pdev->inputPaper.rotated ? 1 : l.landscape);
    const bool flipped = sheet == 0 ? (l.flipMode == 2 || l.flipMode == 3) : (l.flipMode == 1 || l.flipMode == 3);
    if (flipped) face = face == 1 ? 2 : face == 2 ? 1 : face == 3 ? 4 : face == 4 ? 3 : face;
    pdev->docSettings.sessionFaceCode = face;
    // 11. The job's colour conversion, made again for every session.
    auto* existing = static_cast<XLColorConv*>(pdev->colorConverter);
    XLColorConvDestroy(&existing);
    XLColorConv* cc = nullptr;
    const int made =
        XLColorConvCreate(&cc, pdev, &pdev->docSettings, XLGetResourceModule(), pdev->docSettings.printerName);
    pdev->colorConverter = cc;
    if (made != 0) result = -1;
    return result;
}
