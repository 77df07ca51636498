#pragma once
// Header and footer stamps on a printer of the Unidrv kind: the user name, a user ID, the
// document name, the page number, the date and the time, each at one of six positions of the
// page in one font and colour. The renderer learns the settings from the DEVMODE; this side
// adds what only the printing program's process knows (the user, the document's name, the
// local time) in the 768-byte record it hands the renderer at the job's start and after each
// ResetDC. At the end of each page it asks the renderer for the page's record (positions and
// page number) and draws the texts with the text stamp painter in the renderer's header pass.
// When the renderer gives no record back, the record is built from the spooler's job instead,
// with the positions of the six position settings.
//
// A position code is column (1 left, 2 centre, 3 right) x 256 + row (1 top, 3 bottom); -1 is
// an item not printed.

#include "ui/docevent/stamps/stamp_painters.h"

#include "platform/gdi.h"
#include "platform/types.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

// The record exchanged with the renderer (texts UTF-16, zero-terminated).
struct HEADER_FOOTER_RECORD
{
    INT32 enabled;      // 1 when at least one item is printed
    SHORT positions[6]; // user name, user ID, document name, page number, date, time
    WCHAR userName[64]; // at most 63 characters
    WCHAR userId[33];
    WCHAR documentName[261];
    WORD pageNumber;
    WCHAR date[11];
    WCHAR time[6]; // "hh:mm"
};
static_assert(sizeof(HEADER_FOOTER_RECORD) == 768);
static_assert(offsetof(HEADER_FOOTER_RECORD, userName) == 16 &&
              offsetof(HEADER_FOOTER_RECORD, userId) == 144 &&
              offsetof(HEADER_FOOTER_RECORD, documentName) == 210 &&
              offsetof(HEADER_FOOTER_RECORD, pageNumber) == 732 &&
              offsetof(HEADER_FOOTER_RECORD, date) == 734 && offsetof(HEADER_FOOTER_RECORD, time) == 756);

inline constexpr SHORT kItemNotPrinted = -1;

// One per Unidrv-kind document-event object; the model, description, DEVMODE and printer are
// the object's (borrowed).
struct HeaderFooterContext
{
    IDeviceModelMgr* model = nullptr;
    CDeviceDescription_PlugIn* description = nullptr;
    DEVMODEW* devmode = nullptr;
    std::unique_ptr<HEADER_FOOTER_RECORD> record; // zero-filled at creation
    HANDLE printer = nullptr;
    std::u16string documentName; // at most 260 characters
    // Whether the record's positions are the settings' (it was built from the job or took
    // them for want of the renderer's).
    bool positionsKnown = false;

    // Whether the feature's option is exactly `value`.
    bool IsOption(const char* feature, const char* value) const;
    // The code of the feature's option in the keyword table; false for an unknown keyword.
    bool GetKeywordCode(const char* feature, SHORT* code) const;
    // "HFFontColor" as a GDI colour; false (black) for a name outside the table.
    bool GetHeaderFooterColor(COLORREF* color) const;
    // The header and footer font at the DEVMODE's resolution; true.
    bool GetHeaderFooterFont(LOGFONTW* font) const;
    // `text` into `field` (limit + 1 units) as the job texts can carry it: cut to `limit`
    // characters without splitting a pair for UTF-8 job texts, else to what the ANSI code page
    // expresses in at most `limit` bytes; the length kept.
    size_t CopyStampText(std::u16string_view text, WCHAR* field, size_t limit) const;
    // The job owner of job-based accounting; false when the settings name none.
    bool GetOwnerName(std::u16string& name) const;
};

// Makes the context of a printer's object with an empty record; null when memory is short.
std::unique_ptr<HeaderFooterContext> CreateHeaderFooterContext(IDeviceModelMgr* model,
                                                               CDeviceDescription_PlugIn* description,
                                                               DEVMODEW* devmode, HANDLE printer);

// The record from the settings at the job's start (positions untouched); 1, or -1 when a user
// ID was wanted and none could be found.
INT BuildHeaderFooterRecord(HeaderFooterContext& context);
// The record from the spooler's job when the renderer gives none back; false without the job.
bool BuildHeaderFooterRecordFromJob(HeaderFooterContext& context, HDC dc, HEADER_FOOTER_RECORD* out);
// Draws the page's items; 1, 0 (booklet page information lost) or -1.
INT StampHeaderFooter(HeaderFooterContext& context, HDC dc, KVL_PAGEINFO* info, INT32 final);

// The user who prints, into `buffer` of *size characters (at most 1024): GetUserNameW, else
// (none, or "SYSTEM") "DefaultUserName" of the machine's logon settings; a name of nothing but
// spaces becomes "UnknownUser". False with an empty name when none could be read.
bool GetStampUserName(WCHAR* buffer, DWORD* size);

// The page-number text: `format` with its one "%d" filled; a text with any other "%" form, or
// none, as it stands.
std::u16string FormatPageNumber(std::u16string_view format, unsigned number);

// The arguments of FormatDateTimeText: integers and wide texts.
using CStampArgument = std::variant<INT, std::u16string>;
// A pattern of "%d" (integer) and "%s" (text) fields, each optionally numbered 1 to 9 ("%2s")
// after the "%", filled from `arguments` by index; an upper-case field takes its argument and
// prints nothing; "%%" is one "%". At most 19 fields; a segment that would make the text reach
// `capacity` characters is left out. The text is always terminated; its length.
size_t FormatDateTimeText(WCHAR* out, size_t capacity, std::u16string_view pattern,
                          std::initializer_list<CStampArgument> arguments);

} // namespace Zqpf
