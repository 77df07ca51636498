#pragma once
// XLPDEV: the renderer context of one printer device context.
//
// Every renderer function takes the context first. It holds what the renderer knows of its
// device context: the printer and engine handles, the device data, the paper geometry, the
// parameter overrides, the document settings, the job and page flags, the output stream and the
// per-job blocks. XLDrvEnablePDEV makes it, zero-filled, on a private heap of its own; the
// context and its long-lived data (the work buffer) come from that heap, and destroying the
// heap frees them. Whatever moves with a job to a newer context on ResetPDEV (the stream, the
// page-state record, the spool cache, the image queue, the job-information collector, the
// device-data entry of the output paper) is never taken from the private heap: it comes from
// the process's memory and is freed by whichever context holds it last, so that destroying the
// old context frees nothing the new one uses.
//
// A context whose magic is wrong at either end is no context: XLIsValidPDEV says so, and the
// functions that check it treat such a record as missing.

#include "render/engine/paper/XLPaperGeometry.h"

#include "platform/ddi.h"
#include "platform/types.h"

#include <cstddef>

class COemPDEVUni;
struct XLDeviceData;
struct XLDddFile;
struct XLStream;
struct XLSpoolCache;
struct XLJobInfo;
struct XLFontSubTable;
struct XLDeviceFontTables;

// 'QMVD' at both ends once the context is set up.
inline constexpr DWORD kXLPDEVMagic = 0x514D5644;

// State flags of the context (XLPDEV::stateFlags).
inline constexpr DWORD kXLStateDocumentStarted = 0x4;      // a document was started here
inline constexpr DWORD kXLStatePageFailed = 0x8;           // a page could not be started
inline constexpr DWORD kXLStateOverridesCaptured = 0x1000; // the override table holds values
inline constexpr DWORD kXLStateNoSession = 0x4000;         // DrvStartPage found no session
inline constexpr DWORD kXLStateInPage = 0x8000;            // between DrvStartPage and DrvSendPage
inline constexpr DWORD kXLStateFromReset = 0x100000;       // made by ResetPDEV
inline constexpr DWORD kXLStateReplaced = 0x80000000;      // replaced by a newer context

// Job and page flags (XLPDEV::jobFlags).
inline constexpr DWORD kXLJobDocument = 0x1;      // document open
inline constexpr DWORD kXLJobSession = 0x2;       // the PCL XL session has begun
inline constexpr DWORD kXLJobPhysicalPage = 0x4;  // a sheet side is open
inline constexpr DWORD kXLJobLogicalPage = 0x8;   // a logical page is open
inline constexpr DWORD kXLJobSheetHeader = 0x10;  // the header of a blank sheet side is being written
inline constexpr DWORD kXLJobResetContinued = 0x40; // the job goes on in a context made by ResetPDEV
inline constexpr DWORD kXLJobPageContent = 0x80;  // a drawing call reached the page
inline constexpr DWORD kXLJobAborted = 0x8000;    // every later step answers -1
// Job-layer flags (XLPDEV::jobLayerFlags), the page store's state.
inline constexpr DWORD kXLLayerPageStore = 0x8000;  // pages go to the page store
inline constexpr DWORD kXLLayerStoringPage = 0x0001; // a page is being stored
inline constexpr DWORD kXLLayerReplay = 0x8001;     // stored sets are being replayed
// The recording mask of the page being stored: what the page store keeps as records.
inline constexpr DWORD kXLRecordKeep = 0x02;       // keep the page until the job end
inline constexpr DWORD kXLRecordHeader = 0x04;     // the page header
inline constexpr DWORD kXLRecordPageEnd = 0x08;    // the page end
inline constexpr DWORD kXLRecordSheetEnd = 0x10;   // the sheet-end marker
inline constexpr DWORD kXLRecordTransforms = 0x20; // the page transforms
inline constexpr DWORD kXLRecordMask = 0x3E;

// The snapshot of the job's settings, cleared and refilled at StartDoc.
struct XLDocSettings
{
    DWORD protocolVersion;   // 0x2000000 or 0x2010000
    WORD deferJobStart;      // the job start is written at EndDoc
    WORD formJob;            // parameter 336 is 1: a form-registration job (no session, no trailer)
    WORD jobInfoTrailer;     // 1 once the snapshot ran whole
    WORD newSectionCommand;  // "*CapSupport_PCL_NEWSECTION_COMMAND:" is "True"
    SHORT deviceAttrSR1;     // parameter 1293 is 1; -1 unset
    SHORT deviceAttrSR2;     // parameter 1294 is 1; -1 unset
    DWORD emphasisMode;      // "UniversalEmphasisPrint"
    WORD transparentMethod;  // "TransparentProcessMethod"
    BYTE flags;              // 0x10 locks the application's header, footer and job-owner data
    WCHAR printerName[64];
    WORD copies;             // effective parameter 12
    DWORD driverCollate;     // the renderer makes the collated copies itself
    LONG reverseOrder;       // effective parameter 1312: the pages go out last first
    DWORD replayAtJobEnd;    // the pages are kept in the page store and written at job end
    // Dual-colour printing: the printing colour (1 red, 2 blue, 3 green, 4 cyan, 5 magenta,
    // 6 yellow; 0 off) and whether its saturation variant is chosen.
    DWORD dualColor;
    DWORD dualColorSaturation;
    // The output colour: 0 decided page by page by the colour detection, 1 gray, 2 colour; and
    // whether that detection takes near-gray pixels as gray (parameter 1289).
    LONG colorMode;
    LONG grayTolerance;
    WORD pagesPerSheet;      // parameter 295 (the N-up count)
    DWORD booklet;           // parameter 321 is 2
    DWORD stampModeA;        // a stamp text is chosen and parameter 1288 is nonzero
    DWORD stampModeB;        // a stamp text is chosen and parameter 1288 is zero
    LONG stampOption;        // parameter 1286: the stamp on the first sheet only
    DWORD option1334;        // parameter 1334: blank pages are skipped
    SHORT optionalValues[6]; // the header and footer parts (parameters 351-356), -1 when off
    DWORD optionalValuesSet; // the header and footer mode: at least one part is on
    DWORD switchBookletHeaderFooter;
    DWORD formFileDisabled;  // the form file of the job is not kept
    DWORD dualColorPrint;    // "DualColorPrint" is "On"
    // The system's version (left as it was when it cannot be read).
    WORD osMajorVersion, osMinorVersion;
    WORD duplexMode;             // parameter 16: 1 one-sided, 2 two-sided
    // Poster (parameter 321 is 1): tiles across and down, always equal (parameter 296).
    LONG poster;
    WORD posterColumns, posterRows;
    LONG posterOption;           // parameter 1285
    LONG bookletKind;            // 1-byte parameter 446: 0, 1 or 2
    WORD sheetsPerSignature;     // parameter 4364 for kind 1, 323 for kind 2
    LONG imposeSwap;             // set when a booklet store starts
    LONG bookletCover;           // a separator sheet comes first in the booklet
    LONG deviceBookletFinishing; // the device folds and staples the booklet
    LONG stampMode;              // parameter 1287
    LONG outputSizeIsInitial;    // the output paper (parameter 262) is "INITIAL"; 0 with N-up or booklet
    LONG perSheetSource;         // the media source is chosen for every sheet
    LONG formOverlay;            // parameter 339 is 1 and the form name (340) is not empty
    LONG separatorMode;          // separator or interposer sheets: 0 none, 1, 2
    LONG formOverlayAtPageStart; // always 1
    WORD stapleEdge, punchEdge;  // effective parameters 326 and 344
    LONG option383, option387;   // effective parameters 383 and 387 are 1
    LONG markingActive;          // effective parameter 1339 and the marking data is there
    WORD separatorTray;          // the effective tray parameter of the separator mode (333 or 407)
    LONG option5149;             // 1-byte parameter 5149 is 1 outside a form-registration job
    LONG collate;                // effective parameter 18 is 1
    LONG option1320;             // effective parameter 1320 is 1 (toner save)
    // 0 normal, 1 secure print, 2 sample print, 3 save to mailbox, 4 fax, 5 delayed print.
    LONG jobKind;
    LONG option1313;             // slip sheets: 0 off, 1 empty, 2 copies (parameter 441)
    LONG markingEnabled, markingOutputCount;
    LONG interposerEndSheet, interposerInsert;
    WORD interposerEndSheetTray, interposerInsertTray; // effective parameters 408 and 409
    WORD interposerInsertSheets[20];                    // 1 = the first sheet (1834 to 1853)
    LONG trimImagesToClip;       // effective parameter 29253
    LONG stapleInMenu;           // "StapleInMenu" is not "Off"
    LONG punchInMenu;            // "PunchHoleInMenu" is not "None"
    LONG sessionFaceCode;        // the session's face code
    // The extended job-information comment ("pfsst_PJLJobInfoCommentExtention" is "On") and
    // what only it reads.
    LONG biFoldStaple;           // "FoldingType" is "BiFoldAndStapleMultiple"
    WORD stapleCode;             // the staple position code
    BYTE option445;              // effective parameter 445: the punch holes
    WORD punchCode;              // the punch position code
    LONG mixSizeCode;            // 1, 2 or 3
    LONG jobInfoExtension;
};
// The record's name in the job layer.
using XLJobSettings = XLDocSettings;

// The settings part of the layout state that the session's snapshot fills (the page layer
// keeps it in every XLLayoutState it hands out).
struct XLLayoutSettings
{
    BYTE flipMode;           // effective parameter 437: 0 to 3
    LONG duplexDirection;    // 0 simplex, 1 short edge (tumble), 2 long edge
    LONG offsetMode;         // the binding margin: 0 none, 1 left, 2 right, 3 bottom, 4 top
    WORD offsetValue1, offsetValue2; // parameters 268 and 269 with a binding margin
    LONG zoomOn;             // parameter 1281
    WORD zoomPercent;        // 25..400
    LONG zoomExtra;
    WORD scaleX, scaleY;     // hundredths of a percent, 2500..40000
    LONG option1283;
    LONG nupOrder;           // parameter 264: 0 to 6
    WORD pagesPerSheet;      // parameter 295
    LONG nupRotated;         // 2, 8 or 32 pages a sheet: the cells lie across the sheet
    WORD nupColumns, nupRows;
    LONG landscape;          // parameter 294, else 7: 1 portrait (0), 2 landscape (1)
    LONG cellLandscape;      // landscape exclusive-or nupRotated
    WORD resolutionX, resolutionY;
    LONG creepOn;            // parameter 1363 (booklet)
    LONG bookletNup;         // a booklet of more than one page a sheet
    LONG option1291, option1292;
    WORD value324;
    LONG bookletBinding;     // parameter 322: 0 gives 1, 1 gives 2 (booklet)
    WORD creepSize, creepMargin;
    WORD posterColumns, posterRows;
    LONG option382, option387, option459;
    WORD value460, value461;
};

// The paper of a layout: its code, size and printable size, the printable area's offset (centred),
// the margins and a flag (the logical paper's is always 1; the sheet paper's says that the device
// takes its size). Tenths of a millimetre; 32 bytes.
struct XLPaperRecord
{
    WORD code;
    WORD width, height;
    WORD printableWidth, printableHeight;
    WORD offsetLeft, offsetTop;
    WORD reserved[2];
    WORD marginLeft, marginRight, marginTop, marginBottom;
    LONG flag;
};
static_assert(sizeof(XLPaperRecord) == 32);

// The papers of the session's layout, set at session start: the logical paper the document is
// laid out on, whether the sheet is landscape, the sheet paper it is printed on and the media
// source chosen for it, with the job's first source and the sheet sides chosen for so far.
struct XLSessionPaper
{
    XLPaperRecord logical;
    LONG sheetLandscape;
    LONG logicalCustom;      // the logical paper is a size the user gives
    XLPaperRecord sheet;
    WORD mediaSource;
    WORD firstMediaSource;
    DWORD sidesChosen;
};

// State the session set-up builds (the protocol version and what the overrides decide).
struct XLSessionState
{
    DWORD protocolVersion;
    DWORD prepared;
};

// The page-state record of a job: a back pointer to its context and the stream, and a small
// sub-record whose first word is 1.
struct XLPageState
{
    XLPDEV* context;
    XLStream* stream;
    DWORD sub[4];
};

// The queue of images waiting for the colour plug-in (image/XLImage.h).
struct XLImageQueue;
struct XLRotationBuffer;

// The clip that XLSelectClip last wrote on the page: its state (0 the page, 1 a rectangle, 2 a
// path, 3 a clip written past the selection, to be reset to the page first; a page starts at 3),
// the kept rectangle (left, top, right, bottom), the clip path's copy on the private heap and its
// size and record count.
struct XLClipRecord
{
    DWORD kind;
    DWORD words[4];
    void* block;
    DWORD counters[2];
};

// The text state of the graphics-state cache.
struct XLTextState
{
    DWORD unknown;
    float angle;
    float scaleX, scaleY;
    float shearX, shearY;
    float bold;
    DWORD subMode;
    DWORD writingMode;
    char fontName[96];
    float charSize;
    WORD symbolSet;
};

// The raster pattern last selected as brush or pen: its colour space (255 unknown), palette
// (length 0xFFFF when longer than the 768 bytes kept) and data (length 0 when longer than the
// 192 bytes kept, so that such a pattern never matches).
struct XLPatternCache
{
    BYTE colorSpace;
    BYTE paletteDepth;
    WORD paletteLength;
    BYTE palette[768];
    WORD dataLength;
    BYTE data[192];
};

// The graphics-state cache: what the printer was last told, so that an operator writer sends a
// value only when it changed. XLResetGraphicsState marks every field unknown.
struct XLGraphicsState
{
    BYTE colorSpace;
    BYTE paletteDepth;
    WORD paletteLength;
    BYTE palette[768];
    BYTE brushKind, penKind;
    XLPatternCache brushPattern, penPattern;
    BYTE brushRgb[3], penRgb[3];
    BYTE brushGray, penGray;
    BYTE clipState;
    BYTE clipMode;
    BYTE clipStale;
    LONG clipRect[4];
    BYTE pageTransform;
    BYTE fillMode, lineCap, lineJoin;
    WORD miterLimit;
    float miterLimitReal;
    WORD dashCount;
    WORD dashEntries[20];
    WORD dashOffset;
    WORD penWidth;
    BYTE paintTransfer, sourceTransfer;
    WORD rop3;
    XLTextState text;
};

// The page matrix last written with the page transform (valid 0 when none is known).
struct XLPageMatrixCache
{
    DWORD valid;
    float m[6];
};

// The private escape state: the gate, the protocol version and device facts its functions
// depend on, the direct transfer in progress, and the overrides that the next session start
// applies (XLApplyParamOverrides). XLInitPrivateEscapeState resets it.
inline constexpr WORD kXLNoOverride = 0xFFFF;
struct XLPrivateEscapeState
{
    DWORD gateOpen;
    DWORD protocolVersion;
    DWORD param4103;
    DWORD colorDevice;
    WORD directCounter;   // the last transfer identifier handed out, 1 to 0x3FFF
    WORD currentTransfer; // the transfer in progress, 0 when none
    DWORD transferTotal;
    DWORD transferDone;
    SHORT nupOverride;            // parameter 295, -1 when none
    SHORT imageOrderOverride;     // parameter 264, -1 when none
    SHORT nupOrientationOverride; // parameter 294, -1 when none
    WORD pageCompositionOverride; // parameter 321, kXLNoOverride when none
    WORD override296;             // kXLNoOverride when none
    WORD duplexOverride;          // parameter 16, kXLNoOverride when none
    WORD pageColorMode;           // parameter 270, kXLNoOverride when none
    DWORD colorControl;
    DWORD pageColorRequested;
    DWORD applied;
};

// The user's margins when the document asks for them: the public DEVMODE's paper code (0 when it
// cannot be read), the paper code the margins were chosen for (256 for the general margins), and
// the margins in tenths of a millimetre.
struct XLMarginsRecord
{
    WORD devmodePaper;
    WORD paperCode;
    WORD left, right, top, bottom;
};
static_assert(sizeof(XLMarginsRecord) == 12 && offsetof(XLMarginsRecord, left) == 4 &&
              offsetof(XLMarginsRecord, bottom) == 10);

inline constexpr size_t kXLWorkBufferSize = 6148;
inline constexpr size_t kXLJobOwnerSize = 850;
inline constexpr size_t kXLDocumentNameChars = 260;

// The form overlay of the job (render/shell/job/pages/form_overlay.h): whether its form file was looked
// at, its size (0: none to draw) and whether "MACRO" was defined in the current output.
struct XLFormOverlayState
{
    DWORD checked;
    DWORD size;
    DWORD defined;
};

// The form-overlay request of a page: the sheet orientation, the paper (the sheet paper, or
// the logical paper for paper code 267), the media source, the form selector (effective 1-byte
// parameter 438), the pages per sheet (2 for a booklet) and the finishing edges (the staple
// edge, then the punch edge). Pointers borrow from the context.
struct XLFormOverlayRequest
{
    LONG orientation;
    const XLPaperRecord* paper;
    WORD mediaSource;
    WORD formSelector;
    DWORD reserved1;
    WORD pagesPerSheet;
    DWORD reserved2;
    const WORD* finishingEdges;
};

// The sets of a direct-fax job, as the document-event side announced them: the set data (a
// checked copy, process memory, freed with the job's resources; its format in
// render/shell/job/stream/fax_sets.h) and how the sets are written.
struct XLFaxSets
{
    BYTE* block;                // null when no set data was received
    DWORD blockLength;
    DWORD useDevicePaper;       // the generated page uses the device data's paper
    DWORD setsHaveSettings;     // every set carries its own settings and gets a generated page
    DWORD pageContentKind;      // 1 the driver-folder file data, 2 the file-name stamp
    WORD setCount;
    DWORD paperGiven;           // the paper below was received; no set is written without it
    XLPaperRecord paper;
    BYTE mediaCode;
    float paperSizeMM[2];
    DWORD replayHeld;           // the sets hold one count of escapeReplayCount
};

// One captured renderer parameter (XLParamOverride of the parameter engine): active flag (1 =
// captured), identifier, parameter type, and the value's bytes from the start.
struct XLParamOverride
{
    DWORD active;
    WORD id;
    WORD type;
    DWORD value;
};
static_assert(sizeof(XLParamOverride) == 12);
static_assert(offsetof(XLParamOverride, id) == 4);
static_assert(offsetof(XLParamOverride, value) == 8);

// Twelve captured parameters and the terminator (identifier 0).
inline constexpr size_t kXLOverrideCount = 12;

struct XLPDEV
{
    DWORD leadingMagic;
    // The spooler job of the document (0 before StartDoc).
    DWORD jobId;
    XLSessionState session;
    // kXLWorkBufferSize bytes of the private heap.
    BYTE* workBuffer;
    HANDLE heap;
    // The printer's spooler handle (not owned).
    HANDLE printer;
    // Dots per inch given to the engine: the print quality times the scale / 100.
    LONG logicalResolution;
    LONG copyCount;
    HANDLE engine;
    HPALETTE defaultPalette;
    // kXLState... bits.
    DWORD stateFlags;
    XLPaperGeometry inputPaper;
    XLPaperGeometry outputPaper;
    // The model's device data (XLLoadDeviceData) and its two files, the ".ddd" (key tree) and
    // the ".cdd" (value area), as lookups take them; null without device data.
    XLDeviceData* deviceData;
    XLDddFile* deviceKeys;
    XLDddFile* deviceValues;
    // Device fonts offered to the engine, and the font tables (XLLoadDeviceFonts; null for a
    // model without device fonts), from the private heap.
    WORD deviceFontCount;
    XLDeviceFontTables* deviceFonts;
    // The printer's font substitution table, freed with the context.
    XLFontSubTable* fontSubTable;
    // The job's output stream, from StartDoc to EndDoc or DisablePDEV.
    XLStream* stream;
    XLDocSettings docSettings;
    // The printer handle the job's stream writes to (cleared when the stream is freed).
    HANDLE jobPrinter;
    WCHAR documentName[kXLDocumentNameChars + 1];
    // The layout of the current sheet: cells per sheet and cells used (one page a sheet here).
    DWORD layoutCells;
    DWORD layoutCellsUsed;
    DWORD layoutChangePending;
    // kXLJob... and kXLLayer... bits, with the job's counters.
    DWORD jobFlags;
    DWORD jobLayerFlags;
    DWORD pagesWritten;
    DWORD sheetsWritten;
    // The sides written on the current sheet (a sheet is full at the job's duplex mode: 1 or 2)
    // and the paper of the last side begun: its media size code (-1 custom), size (1/18432
    // inch) and media source, by which a side on another paper starts a sheet of its own.
    WORD sheetSidesDone;
    // The sheets begun before the current one (0 on the job's first sheet).
    WORD sheetsBegun;
    // Set for a page that needs a sheet of its own with one page on it: the page layer keeps
    // the layout settings of the job in `savedLayout` (`layoutSaved`) while that page is laid
    // out, and the page's end puts them back.
    DWORD singlePageLayout;
    DWORD layoutSaved;
    XLLayoutSettings savedLayout;
    LONG sheetMediaSize, sheetMediaSource;
    DWORD sheetPaperWidth, sheetPaperHeight;
    DWORD documentsDone;
    // Stamp state.
    DWORD stampPass;
    DWORD stampFlag;
    WORD stampPageNumber;
    DWORD callStartPage;
    XLMarginsRecord margins;
    DWORD marginsGiven;
    DWORD outputColorPreconfigured;
    void* headerFooterData;
    DWORD directFax;
    XLPrivateEscapeState escapeState;
    // What the escapes ask to be written again at the job's end: while above 0, every session
    // keeps its pages in the page store and writes them when the document ends.
    DWORD escapeReplayCount;
    BYTE jobOwner[kXLJobOwnerSize];
    // Per-job blocks (process memory; they move with the job on ResetPDEV).
    XLPageState* pageState;
    DWORD* pageCounter;
    XLSpoolCache* spoolCache;
    XLImageQueue* imageQueue;
    XLJobInfo* jobInfo;
    void* colorConverter;
    void* clipCache;
    XLSessionState savedSession;
    XLGraphicsState graphicsState;
    DWORD markingDataSize;
    void* markingData;
    // The direct JPEG transfer being gathered (an XLDirectTransfer of image/XLDirectJpeg), null
    // when none.
    void* directTransfer;
    DWORD stampPageState[6];
    XLClipRecord clip;
    XLPageMatrixCache pageMatrix;
    // The page's orientation for the page transform: 1 portrait, 2 turned upside down, 3 a
    // quarter turn clockwise, 4 a quarter turn counter-clockwise.
    DWORD orientation;
    // Fonts downloaded in this job.
    WORD downloadedFontCount;
    LONG downloadedFontBytes;
    void* downloadedFonts;
    // The pending session data block the job header keeps for the session start.
    const BYTE* pendingSessionData;
    // The tick count of the last progress mark.
    DWORD traceMark;
    // The shell's per-PDEV object: the settings-interface manager of this device context.
    COemPDEVUni* pluginPdev;
    // The parameter overrides (XLInitParamOverrides).
    XLParamOverride overrides[kXLOverrideCount + 1];
    // From "*RMColorDevice:": 1 BW, 2 COLOR, 18 COLORONLY; 0 when the keyword is missing.
    BYTE colorDevice;
    // The buffer of quarter-turned images (only when page rotation is configured) and the page's
    // rotate-images flag.
    XLRotationBuffer* rotationBuffer;
    DWORD rotateImages;
    // The alpha pattern of a constant-alpha blend is the brush of the blit under way.
    DWORD alphaPatternSelected;
    // The page's colour as the detection found it: mode 0 undecided, 1 gray, 2 colour (set at
    // each sheet side from the job's colour mode); decided 2 once a colour was seen.
    LONG pageColorMode;
    LONG pageColorDecided;
    // The number of distinct colours of the page where they were counted (0 when not), as the
    // replay of a stored page finds it in the page entries.
    WORD pageColorCount;
    // The census of the page's distinct colours, kept while the detection is asked to collect
    // (an XLColorList, freed with the job's resources).
    void* colorCensus;
    // The layout settings of the session and the face code of the current sheet (0 to 4).
    XLLayoutSettings layoutSettings;
    LONG faceCode;
    // The pending session data block's length, beside its pointer, and its paper code.
    DWORD pendingSessionLength;
    LONG pendingSessionPaper;
    // The papers and the media source of the session (XLPrepareSession).
    XLSessionPaper sessionPaper;
    // Document marking: the settings and data blocks of the render data, copied at the
    // session start (process memory, freed with the job's resources); the file the job stream
    // goes into for the marking library at the document's end; the per-output job records
    // received for the job (68-byte entries; null when none came); the job's four texts for
    // the library while the marking runs.
    BYTE* markingSettingsBlock;
    DWORD markingSettingsLength;
    BYTE* markingDataBlock;
    DWORD markingDataLength;
    WCHAR markingJobFile[kXLDocumentNameChars + 1];
    BYTE* markingJobRecords;
    DWORD markingJobRecordCount;
    const WCHAR* markingJobTexts[4];
    // Direct fax: the sets of the job, and the job-monitor client of the output being written
    // (run and released after each set).
    XLFaxSets faxSets;
    HANDLE jobMonitorClient;
    // The form overlay of the job and the request of the last page start.
    XLFormOverlayState formOverlay;
    XLFormOverlayRequest formOverlayRequest;
    DWORD trailingMagic;
};

// True when `pdev` is not null and carries the magic value at both ends.
inline bool XLIsValidPDEV(const XLPDEV* pdev)
{
    return pdev && pdev->leadingMagic == kXLPDEVMagic && pdev->trailingMagic == kXLPDEVMagic;
}
