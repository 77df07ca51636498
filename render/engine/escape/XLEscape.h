#pragma once
// The renderer's numbered escapes: what applications and the UI plug-in's document-event side
// send on a printer device context (ExtEscape), after the shell's hook has let its own tagged
// escapes go first.
//
// XLDrvEscape answers the standard escapes (QUERYESCSUPPORT, SETCOPYCOUNT, PASSTHROUGH,
// GETTECHNOLOGY), the private family behind a gate that a program opens first (page colour,
// N-up and duplex overrides, direct JPEG images, document-marking data, the job-owner fields),
// and the document-event family (page information, the stamp pass, the paper offset, header and
// footer texts, status, job-owner information, the job identifier). Answers: greater than 0
// done, 0 not supported or not allowed now, -1 (or a code listed with the escape) for bad
// arguments. Every handler reads no more than the input size and writes no more than the output
// size; a wrong size changes nothing.
//
// Escapes arrive on the thread that owns the device context, between drawing calls: no lock.

#include "platform/ddi.h"
#include "platform/types.h"

struct XLPDEV;
struct XLPrivateEscapeState;
struct XLSessionState;

// Standard escapes.
inline constexpr ULONG kXLEscQuerySupport = 8;
inline constexpr ULONG kXLEscSetCopyCount = 17;
inline constexpr ULONG kXLEscPassThrough = 19;
inline constexpr ULONG kXLEscGetTechnology = 20;
// The private family.
inline constexpr ULONG kXLPescPrivateGate = 4209;
inline constexpr ULONG kXLPescDirectBlt = 4210;
inline constexpr ULONG kXLPescSetPageColorMode = 4211;
inline constexpr ULONG kXLPescLayout = 4212;
inline constexpr ULONG kXLPescNqdInteraction = 4216;
inline constexpr ULONG kXLPescJobOwner = 4224;
inline constexpr ULONG kXLPescAccountId = 4225;
inline constexpr ULONG kXLPescJobOwnerPassword = 4226;
inline constexpr ULONG kXLPescBillingId = 4227;
inline constexpr ULONG kXLPescBillingIdPassword = 4228;
inline constexpr ULONG kXLPescLoginName = 4229;
inline constexpr ULONG kXLPescDocName = 4230;
// The document-event family.
inline constexpr ULONG kXLKvlGetPageInfo = 20481;
inline constexpr ULONG kXLKvlStampMode = 20483;
inline constexpr ULONG kXLKvlSetPaperOffset = 20484;
inline constexpr ULONG kXLKvlGetHeaderFooter = 20486;
inline constexpr ULONG kXLKvlSetHeaderFooter = 20487;
inline constexpr ULONG kXLKvlHeaderMode = 20488;
inline constexpr ULONG kXLKvlGetHeaderFooterPageNum = 20493;
inline constexpr ULONG kXLKvlGetPescStatus = 20520;
inline constexpr ULONG kXLKvlSetPescStatus = 20521;
inline constexpr ULONG kXLKvlDisableFormFile = 20523;
inline constexpr ULONG kXLKvlGetNqdData = 20526;
inline constexpr ULONG kXLKvlSetJobOwnerInfo = 20531;
inline constexpr ULONG kXLKvlGetJobOwnerInfo = 20532;
inline constexpr ULONG kXLKvlGetJobId = 20547;
inline constexpr ULONG kXLKvlCallStartPage = 20548;

// Sub-commands of the private gate.
inline constexpr WORD kXLGateOpen = 1;
inline constexpr WORD kXLGateClose = 2;
inline constexpr WORD kXLGateDescribe = 3;
inline constexpr WORD kXLGateIdentify = 25989;
// What the gate's identification answers: the driver family's four characters "ZQXL" as they lie
// in memory (a little-endian u32). Programs that use the private gate check for it.
inline constexpr DWORD kXLDriverFamilyId = 0x4C58515A;

// The names of the escapes the renderer knows, in the order the trace looks them up.
struct XLEscapeName
{
    DWORD code;
    WCHAR name[53];
};
inline constexpr size_t kXLEscapeNameCount = 30;
extern const XLEscapeName kXLEscapeNames[kXLEscapeNameCount];
// The name of `code`, or null when the table has none.
const WCHAR* XLEscapeNameOf(DWORD code);

// The renderer's escape entry: the context is found from the surface. A missing or damaged
// context sets ERROR_INVALID_PARAMETER and answers 0 (QUERYESCSUPPORT answers for itself).
LONG XLDrvEscape(SURFOBJ* surface, ULONG code, ULONG inputSize, const void* input, ULONG outputSize, void* output);
// The same on a context (null when the surface has none).
LONG XLEscapeOnContext(XLPDEV* pdev, ULONG code, ULONG inputSize, const void* input, ULONG outputSize, void* output);

// QUERYESCSUPPORT: whether (and for some codes what) the escape of the code in the input's low 16
// bits is supported; -1 without an input of at least 2 bytes.
LONG XLQueryEscSupport(XLPDEV* pdev, ULONG inputSize, const void* input);
// SETCOPYCOUNT: the u32 count, held to "*MaxValue:" of "Copies", 0 taken as 1, stored as dmCopies
// (and answered in an output of 4 bytes); -1 when the device takes no copy count (parameter 1333).
LONG XLSetCopyCount(XLPDEV* pdev, ULONG inputSize, const void* input, ULONG outputSize, void* output);

// A private function's row: the function, the escape that carries it, the lowest protocol
// version and the three capability words the gate reports.
struct XLPrivateFunction
{
    WORD function;
    WORD escape;
    DWORD lowestVersion;
    DWORD capabilities[3];
};
// 0 when function `function` is available on this context (*row then the row that allows it,
// with the capability words as reported), -1 when not.
int XLCheckPrivateFunction(XLPDEV* pdev, WORD function, XLPrivateFunction* row);

// The handlers of the private family: (context, input size, input, output size, output, query).
// In query mode each answers whether it is offered now.
using XLEscapeHandler = LONG (*)(XLPDEV*, ULONG, const BYTE*, ULONG, BYTE*, bool);
LONG XLPescPrivateGate(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output, bool query);
LONG XLPescDirectBlt(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output, bool query);
LONG XLPescSetPageColorMode(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output,
                            bool query);
LONG XLPescLayout(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output, bool query);
LONG XLPescNqdInteraction(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output,
                          bool query);
LONG XLPescJobOwner(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output, bool query);
LONG XLPescAccountId(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output, bool query);
LONG XLPescJobOwnerPassword(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output,
                            bool query);
LONG XLPescBillingId(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output, bool query);
LONG XLPescBillingIdPassword(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output,
                             bool query);
LONG XLPescLoginName(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output, bool query);
LONG XLPescDocName(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output, bool query);

// The direct transfer of a JPEG in pieces (header: total bytes, offset of this piece, bytes in
// this piece, transfer identifier): the transfer's identifier while it goes on or when it ends,
// 0 when the piece does not continue the transfer in progress.
WORD XLDirectBltSequence(XLPDEV* pdev, DWORD total, DWORD offset, DWORD bytes, WORD identifier);

// --- application overrides and job attributes ------------------------------------------------
// Applies the overrides of the private escapes to the settings model at a session start (before
// the settings snapshot): duplex, N-up count, image order and orientation (each only when the
// feature may be customised), page composition, parameter 296, and the page colour mode while
// the gate is open and page colour is available. 0, or -1 without a session or an override set.
int XLApplyParamOverrides(XLSessionState* session, XLPDEV* pdev, XLPrivateEscapeState* overrides);
// 1 when parameter `id` may be overridden: always while the gate is closed; else 0 when its
// feature ("ImageOrder" 264, "NupOrientation" 294, "MultipleUp" 295) says "*CustomizeFlag:"
// "NotChange".
int XLIsCustomizable(XLPDEV* pdev, WORD id);
// Whether the administrator fixed `feature`: its "*CustomizeFlag:" is "NotChange".
bool XLIsNotChangeable(XLPDEV* pdev, const char* feature);
// The output colour mode (parameter 270) of the job's dual-colour choice: red 4, blue 6, green 5,
// cyan 7, magenta 8, yellow 9, else 0.
WORD XLJobColorMode(XLPDEV* pdev);
// Copies the text (ended by a NUL or the input's end) cut to `fieldSize` - 1 bytes and always
// terminated into the field, zero-filling it; 1 when stored, 0 for a missing text or field or an
// input size of 0.
int XLCopyLimitedText(ULONG inputSize, const char* text, ULONG fieldSize, char* field);

// The job-owner information: flags and seven fields.
inline constexpr size_t kXLOwnerFieldSize = 65;
inline constexpr size_t kXLOwnerJobOwner = 2;
inline constexpr size_t kXLOwnerPassword = 67;
inline constexpr size_t kXLOwnerBillingId = 132;
inline constexpr size_t kXLOwnerBillingPassword = 197;
inline constexpr size_t kXLOwnerAccountId = 262;
inline constexpr size_t kXLOwnerLoginName = 327;
inline constexpr size_t kXLOwnerLoginNameSize = 261;
inline constexpr size_t kXLOwnerDocName = 588;
inline constexpr size_t kXLOwnerDocNameSize = 262;
inline constexpr WORD kXLOwnerHasJobOwner = 0x1;
inline constexpr WORD kXLOwnerHasPassword = 0x2;
inline constexpr WORD kXLOwnerHasBillingId = 0x4;
inline constexpr WORD kXLOwnerHasBillingPassword = 0x8;
inline constexpr WORD kXLOwnerHasAccountId = 0x10;
inline constexpr WORD kXLOwnerHasLoginName = 0x20;
inline constexpr WORD kXLOwnerHasDocName = 0x40;
// The longest password text kept, before it is encoded.
inline constexpr size_t kXLOwnerPasswordChars = 12;

// The two password fields leave the renderer only sealed: authenticated encryption under a key
// made at random when the renderer is loaded, so that only this process can open them again.
// Seals the password fields of `info` (850 bytes) in place (an empty field stays empty).
bool XLSealOwnerPasswords(BYTE* info);
// Opens the sealed password fields of `info` in place; a flagged field that does not open is
// cleared with its flag bit. True when every flagged field opened.
bool XLUnsealOwnerPasswords(BYTE* info);

// --- the document-event family ---------------------------------------------------------------
// The header and footer data exchanged (768 bytes).
inline constexpr ULONG kXLHeaderFooterSize = 768;
// The page information (eleven 4-byte values).
inline constexpr ULONG kXLPageInfoSize = 44;
LONG XLEscGetPageInfo(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output);
LONG XLEscStampMode(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output);
LONG XLEscSetPaperOffset(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output);
LONG XLEscGetHeaderFooter(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output);
LONG XLEscSetHeaderFooter(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output);
LONG XLEscHeaderMode(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output);
// The small codes of the family (20493 to 20548).
LONG XLEscSmallCode(XLPDEV* pdev, ULONG code, ULONG inputSize, const BYTE* input, ULONG outputSize, BYTE* output);
// Starts (on) or ends the stamp pass; `stampFlag` becomes the context's stamp flag. 0 or -1.
int XLSetStampPass(XLPDEV* pdev, int on, int stampFlag);
// Frees the header and footer holder and the document-marking data of a context.
void XLFreeEscapeData(XLPDEV* pdev);
