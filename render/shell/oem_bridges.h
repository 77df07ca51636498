#pragma once
// The shell's bridges from the renderer into the settings model of a plug-in PDEV.
//
// The renderer reads device-description keywords, option attributes and the name of its
// resource-string library through these calls instead of holding the model itself. Each
// answers 0 and leaves its buffer untouched without a plug-in PDEV, without a settings model,
// when the value is missing, or when the value and its terminator do not fit the buffer (a
// value is never cut).

#include "platform/types.h"

class COemPDEVUni;

namespace Zqpf {
class CJobInfo;
class IDeviceModelMgr;
}

// The value of the device-description keyword `keyword` (ANSI, "*RMColorDevice:" for example;
// the model's global attribute text) copied into `buffer` (`size` bytes) with its terminator;
// 1 on success.
int OemGetDeviceKeyword(COemPDEVUni* pdev, const char* keyword, DWORD size, char* buffer);

// The value of the attribute `key` ("*MinValue:", "*MaxValue:", "*CustomizeFlag:") of the
// current option of `feature`, its first value copied into `buffer` (`size` bytes) with its
// terminator; 1 on success.
int OemGetOptionKeyword(COemPDEVUni* pdev, const char* feature, const char* key, DWORD size, char* buffer);

// The current option keyword of `feature` into `buffer` (`size` bytes) with its terminator; 1 on
// success, 0 (the buffer untouched) without a settings model or when the feature has none.
int OemGetCurrentOption(COemPDEVUni* pdev, const char* feature, WORD size, char* buffer);

// The decimal "*MaxLength:" of the option `option` of the feature "PJLInfo" into *value; 1 on
// success, 0 when the option or its attribute is missing or not a whole number.
int OemGetPjlMaxLength(COemPDEVUni* pdev, const char* option, LONG* value);

// The password `text` in the form passwords travel in (scrambled, then Base64) into `field`
// (`size` bytes, 17 in the job-owner information), zero-filled after its terminator; 1, or 0 when
// the encoded text does not fit (callers pass at most 12 characters, which encode to 16).
int OemBase64Field(const char* text, char* field, DWORD size);

// 1 when `option` is among the paper types that the description's macro
// "@CM_PaperType_CanSelectWhen_Duplex" allows for the feature "BypassPaperType" (exact
// comparison); 0 otherwise, and without a settings model or a macro of that name.
int OemIsBypassPaperTypeAllowed(COemPDEVUni* pdev, const char* option);

// The file name of the resource-string library into `buffer` (260 characters with the
// terminator): the printer's data value "ResourseStringdll" when it holds a text, else the
// first library of the description's default string library list. 1 on success. The name is
// handed on as found; the loader accepts only a bare file name (XLLoadResourceModule).
int OemGetResourceStringDll(COemPDEVUni* pdev, WCHAR* buffer);

// The room of OemGetResourceStringDll's buffer, in characters with the terminator.
inline constexpr size_t kOemResourceDllChars = 260;

// --- the job header -------------------------------------------------------------------------
// The job header (`which` 1) or the job trailer (0) of the plug-in PDEV's job, made by the
// framework's job-header maker, in new heap memory (*bytes, freed with std::free; *length
// bytes, no terminator). `sheets` is the booklet sheet count the header tells the device.
// `record` is the document's job-information record and `received` whether the render data
// delivered it; a record that was not delivered (or none: a fresh one is used) is collected for
// the printer first. 1 on success; 0, and nothing handed out, without a settings model or when
// the maker made nothing.
int OemMakeJclHeader(COemPDEVUni* pdev, BYTE** bytes, DWORD* length, int which, const INT* sheets,
                     Zqpf::CJobInfo* record = nullptr, bool received = false);
// The header's settings: nothing for a PostScript model (or without "PDLKind"); else the output
// that the record asks for (item 25) is taken when the system chooses the mailbox, and a mailbox
// output drops the offset stacking ("OffsetStacking" "None").
void PrepareHeaderSettings(Zqpf::IDeviceModelMgr* model, Zqpf::CJobInfo* record);

// The job type text (item 17) of the job-information record into `buffer` (256 bytes) with its
// terminator; 1, or 0 (the buffer untouched) without a record or when the text does not fit.
inline constexpr DWORD kOemJobTypeBytes = 256;
int OemGetJobTypeText(char* buffer, const Zqpf::CJobInfo* record);
// The record's host name, item 2, item 6, user name and item 4 as UTF-16 texts at their fixed
// places of the 2112-byte `out` (0/522, 522/522, 1044/32, 1076/514, 1590/522: offset and bytes);
// an item that is no text or does not fit its place is left out (its place zero). 0 without a
// record, else 1.
inline constexpr size_t kOemJobInfoStringsSize = 2112;
int OemGetJobInfoStrings(const Zqpf::CJobInfo* record, BYTE* out);

// The record of a font table whose UTF-16 name (from byte 128 of each 192-byte record) equals
// `name` (code page 932, or UTF-8 when it is no text of that page); the table ends at the first
// record with an empty name. Null when none matches, or for a null table or name.
inline constexpr size_t kOemFontRecordSize = 192;
inline constexpr size_t kOemFontRecordNameOffset = 128;
const BYTE* OemFindFontEntry(const BYTE* table, const char* name);

// --- paper ----------------------------------------------------------------------------------
// Paper codes are the numbers of the settings interface: an option's "FormID" (256 for a size
// the user gives, 267 for no separate output paper).
inline constexpr WORD kOemPaperUserSize = 256;
inline constexpr WORD kOemPaperCustomEntry = 262;
inline constexpr WORD kOemPaperNoOutputSize = 267;
// The paper code OemGetDefaultPaperSize answers when the default cannot be read (A4).
inline constexpr WORD kOemPaperDefaultCode = 9;
// The room of a paper option keyword, with its terminator.
inline constexpr DWORD kOemPaperKeywordBytes = 32;

// The current "PaperSize" option keyword into `buffer` (32 bytes); 1 on success.
int OemGetPaperSizeOption(COemPDEVUni* pdev, char* buffer);
// The current "OutputPaperSize" option keyword into `buffer` (32 bytes); "INITIAL" and
// "SameAsPaperSize" (no separate output paper) fall back to the "PaperSize" option. 1 on
// success.
int OemGetOutputPaperSizeOption(COemPDEVUni* pdev, char* buffer);
// The spooler form name of the "PaperSize" option `keyword` into `buffer` (32 characters with
// the terminator); 1, or 0 when the option has none.
int OemGetPaperFormName(COemPDEVUni* pdev, const char* keyword, WCHAR* buffer);
// The "PaperDimension" of the option `keyword` of "PaperSize" (or of "OutputPaperSize") in
// micrometres; 1 when both are positive.
int OemGetPaperDimension(COemPDEVUni* pdev, const char* keyword, LONG* width, LONG* height);
int OemGetOutputPaperDimension(COemPDEVUni* pdev, const char* keyword, LONG* width, LONG* height);
// The "ImageableArea" of the "PaperSize" option `keyword` in micrometres, measured from the
// left and top edges of the sheet; 1 on success.
int OemGetImageableArea(COemPDEVUni* pdev, const char* keyword, LONG* left, LONG* top, LONG* right,
                        LONG* bottom);
// The code of the description's default "PaperSize" option (its keyword into `keyword`, of
// `size` bytes, when given); kOemPaperDefaultCode when it cannot be read.
WORD OemGetDefaultPaperSize(COemPDEVUni* pdev, char* keyword, DWORD size);

// The user's margins into the 12-byte record (left, right, top, bottom in tenths of a
// millimetre at bytes 4, 6, 8 and 10) when "SpecifyMargins" is "On"; else 0 and the record
// untouched.
struct XLMarginsRecord;
int OemGetMarginsPaperInfo(COemPDEVUni* pdev, XLMarginsRecord* margins);
// 1 when the administrator's pre-configuration of the printer holds a value for "OutputColor".
int OemIsOutputColorPreConfigured(HANDLE printer);
// The "MailboxNumber" setting's text into `buffer` (at most 512 characters with the
// terminator); nonzero on success.
int OemGetMailboxNumber(COemPDEVUni* pdev, WCHAR* buffer);

// The paper utility of the shell over the plug-in PDEV's settings model.
class CVZJPaperUtility
{
public:
    // The code of the current "PaperSize" option (256 for a user size); 0 when unreadable.
    static WORD GetPaperSizeCode(COemPDEVUni* pdev);
    // The code of the current "OutputPaperSize" option: 267 for "INITIAL" (and for
    // "SameAsPaperSize"), 256 for a user size; 0 when unreadable.
    static WORD GetOutputPaperSizeCode(COemPDEVUni* pdev);
    // The code of the "PaperSize" option whose "PaperDimension" is (width, height) in
    // micrometres; 0 when none.
    static WORD FindPaperSizeByDimension(COemPDEVUni* pdev, LONG width, LONG height);
};
