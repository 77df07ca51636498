#pragma once
// The shell's bridges from the renderer into the settings model of a plug-in PDEV.
//
// The renderer reads device-description keywords, option attributes and the name of its
// resource-string library through these calls instead of holding the model itself. Each
// answers 0 and leaves its buffer untouched without a plug-in PDEV, without a settings model,
// when the value is missing, or when the value and its terminator do not fit the buffer (a
// value is never cut).

#include "platform/types.h"

#include <functional>
#include <string>
#include <vector>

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
// output drops the offset stacking ("OffsetStacking" "None"). A mailbox taken from the record
// changes the job's output: `resolve` then resolves the model's job settings again.
void PrepareHeaderSettings(Zqpf::IDeviceModelMgr* model, Zqpf::CJobInfo* record,
                           const std::function<void()>& resolve = {});

// The job type text (item 17) of the job-information record into `buffer` (256 bytes) with its
// terminator; 1, or 0 (the buffer untouched) without a record or when the text does not fit.
inline constexpr DWORD kOemJobTypeBytes = 256;
int OemGetJobTypeText(char* buffer, const Zqpf::CJobInfo* record);
// The record's host name, item 2, item 6, user name and item 4 as UTF-16 texts at their fixed
// places of the 2112-byte `out` (0/522, 522/522, 1044/32, 1076/514, 1590/522: offset and bytes);
// an item that is no text or does not fit its place is left out (its place zero). 0 without a
// record, else 1.
inline constexpr size_t kOemJobInfoStringsSize = 2112;
inline constexpr size_t kOemJobInfoUserName = 1076;
int OemGetJobInfoStrings(const Zqpf::CJobInfo* record, BYTE* out);

// The record of a font table whose UTF-16 name (from byte 128 of each 192-byte record) equals
// `name` (code page 932, or UTF-8 when it is no text of that page); the table ends at the first
// record with an empty name. Null when none matches, or for a null table or name.
inline constexpr size_t kOemFontRecordSize = 192;
inline constexpr size_t kOemFontRecordNameOffset = 128;
const BYTE* OemFindFontEntry(const BYTE* table, const char* name);

// --- paper ----------------------------------------------------------------------------------
// Paper codes are the DEVMODE paper numbers, a "PaperSize" option's "*DdmMap:" (256 for a size
// the user gives, 267 for no separate output paper).
inline constexpr WORD kOemPaperUserSize = 256;
inline constexpr WORD kOemPaperCustomEntry = 262;
inline constexpr WORD kOemPaperNoOutputSize = 267;
// The paper code OemGetDefaultPaperSize answers when the default cannot be read (A4).
inline constexpr WORD kOemPaperDefaultCode = 9;
// The room of a paper option keyword, with its terminator.
inline constexpr DWORD kOemPaperKeywordBytes = 32;
// The room of a form name, in characters with the terminator.
inline constexpr size_t kOemFormNameChars = 32;

// The current "PaperSize" option keyword into `buffer` (32 bytes); 1 on success.
int OemGetPaperSizeOption(COemPDEVUni* pdev, char* buffer);
// The current "OutputPaperSize" option keyword into `buffer` (32 bytes); "INITIAL" and
// "SameAsPaperSize" (no separate output paper) give the "PaperSize" option. 1 on success.
int OemGetOutputPaperSizeOption(COemPDEVUni* pdev, char* buffer);
// The spooler form name of the "PaperSize" option `keyword` into `buffer` (32 characters with
// the terminator); 1, or 0 when the option has none (or its "FormType" is neither 0 nor 1).
int OemGetPaperFormName(COemPDEVUni* pdev, const char* keyword, WCHAR* buffer);
// The "PaperDimension" of the option `keyword` of "PaperSize" (or of "OutputPaperSize", else
// the "PaperSize" option of that name) in micrometres; 1 on success, 0 for a null argument.
int OemGetPaperDimension(COemPDEVUni* pdev, const char* keyword, LONG* width, LONG* height);
int OemGetOutputPaperDimension(COemPDEVUni* pdev, const char* keyword, LONG* width, LONG* height);
// The "ImageableArea" of the "PaperSize" option `keyword` in micrometres, measured from the
// left and top edges of the sheet (the model measures top and bottom upward from the bottom
// edge; the renderer's paper records from the top edge); 1 on success, 0 for a null argument.
int OemGetImageableArea(COemPDEVUni* pdev, const char* keyword, LONG* left, LONG* top, LONG* right,
                        LONG* bottom);
// The code of the description's default "PaperSize" option, kOemPaperDefaultCode when it
// cannot be found; its keyword ("A4" when not found) into `keyword` when it fits the `size`
// bytes. Without a settings model "A4" is written when the buffer has room for it.
WORD OemGetDefaultPaperSize(COemPDEVUni* pdev, char* keyword, DWORD size);

// The user's margins into the record when "SpecifyMargins" is "On" and the margins read
// (CVZJPaperUtility::GetPaperSelection); else 0 (the record zeroed when a margin failed).
struct XLMarginsRecord;
int OemGetMarginsPaperInfo(COemPDEVUni* pdev, XLMarginsRecord* margins);
// 1 when the administrator's pre-configuration of the printer holds a value for "OutputColor".
int OemIsOutputColorPreConfigured(HANDLE printer);
// The "MailboxNumber" setting's text into `buffer` (at most 512 characters with the
// terminator); nonzero on success.
int OemGetMailboxNumber(COemPDEVUni* pdev, WCHAR* buffer);

// The paper utility of the shell: the paper of the job in DEVMODE terms, read from a settings
// model (not owned). The bridges above make one over the plug-in PDEV's model for each call.
// Every query answers 0, false or an empty text when a setting or keyword is missing.
class CVZJPaperUtility
{
public:
    explicit CVZJPaperUtility(Zqpf::IDeviceModelMgr* model) : m_model(model) {}
    virtual ~CVZJPaperUtility();

    // "SpecifyMargins" is "On".
    bool IsSpecifyMarginsOn() const;
    // The code of the current "PaperSize" option: 256 for "SpecifySize", else its "*DdmMap:"
    // ("0x" hexadecimal or decimal); 0 when the paper or its number cannot be read.
    WORD GetPaperSizeCode() const;
    // The code of the current "OutputPaperSize" option: 267 for "INITIAL" (and
    // "SameAsPaperSize"), 256 for "SpecifySize", else the "*DdmMap:" of the "PaperSize" option of
    // the same name; 0 when unreadable.
    WORD GetOutputPaperSizeCode() const;
    // The code of the first "PaperSize" option in list order whose "PaperDimension" lies less
    // than 1000 micrometres from (width, height) on both axes and whose number is neither 0 nor
    // 256; 0 when none.
    WORD FindPaperSizeByDimension(LONG width, LONG height) const;
    // The first "*DefaultOption:" of "PaperSize" and that option's decimal "*DdmMap:"; true when
    // both were found (the outputs are written only then).
    bool GetDefaultPaperSize(WORD* code, std::string* keyword) const;
    // The option's "FormName" when its "FormType" is 0 or 1; empty otherwise.
    std::u16string GetFormName(const char* option) const;
    // The margins the job asks for: those of the first of the six margin entries that names the
    // current paper while "SpecifyMarginsPaperSize" is "On", else the general margins with paper
    // code 256. False, the record zeroed, when a margin cannot be read.
    bool GetPaperSelection(XLMarginsRecord* record) const;
    // The first two values of the option's "PaperDimension" as decimal integers; false for a
    // null argument or a missing keyword.
    bool GetPaperDimension(const char* option, LONG* width, LONG* height) const;
    // The same of the "OutputPaperSize" option, else of the "PaperSize" option of that name.
    bool GetOutputPaperDimension(const char* option, LONG* width, LONG* height) const;
    // The four values of the option's "ImageableArea" (top, bottom, right, left as the model
    // keeps them) into b, d, c and a: a left, b top, c right, d bottom.
    bool GetImageableArea(const char* option, LONG* a, LONG* b, LONG* c, LONG* d) const;

private:
    bool Option(const char* feature, std::string& option) const;
    bool Numbers(const char* feature, const std::string& option, const char* attribute,
                 std::vector<LONG>& numbers) const;
    WORD PaperCode(const std::string& option) const;

    Zqpf::IDeviceModelMgr* m_model;
};
