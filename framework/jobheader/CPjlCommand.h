#pragma once
// CPjlCommand: the base of the PJL job header's items. Each item is a small class whose one
// operation Append adds its lines to a narrow text; the job header maker constructs an item,
// runs it once, appends what it wrote and destroys it before the next.
//
// Every line an item writes has one of five forms, each but the last followed by the item's
// line end ("\r\n" in PostScript jobs, "\n" in PCL XL and KVL jobs):
//   1. a JOBATTR line            @PJL SET JOBATTR="@CODE=value"
//   2. a raw JOBATTR line        @PJL SET JOBATTR="prepared text"
//   3. a PJL variable line       @PJL SET NAME=value   or   @PJL SET NAME="value"
//   4. a fixed line of the item  (@PJL EOJ, @PJL JOB MODE=PRINTER, ...)
//   5. the universal exit language, ESC "%-12345X", without a line end.
// A value taken from a wide text is written in UTF-8 when "pfsst_PJLUTF8" reads "On", else in
// the ANSI code page; narrow option texts and job-information texts are written as they are.
//
// No value can start a PJL command of its own: a value holding a double quote, CR, LF, ESC or
// any other control character (U+0000 to U+001F, U+007F to U+009F) would end the line or the
// quoted text, so the writers refuse it and write nothing (they answer false); an item that has
// a replacement for an unreadable value checks the value first (IsPjlSafeValue) and writes the
// replacement. The rule is on the characters the device reads, whichever writer and encoding:
// a wide value is checked as it is, a narrow one as the job's encoding reads it (UTF-8, where a
// sequence that is no UTF-8 is refused too, or the ANSI code page). Lines are built whole, never
// in a fixed buffer: a value is cut only by the string limits, before it is formatted, and never
// inside a character.

#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/user_texts.h"

#include "platform/types.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class IDeviceModelMgr;

// The PDL kinds of a job.
inline constexpr INT kPdlPostScript = 0;
inline constexpr INT kPdlPcl = 1; // PCL XL
inline constexpr INT kPdlKvl = 2;

// The job kinds as the items see them, from the job-information item JobType.
enum class JobKind : INT
{
    NormalPrint = 0,
    SecurePrint = 1,
    SamplePrint = 2,
    DelayedPrint = 3,
    Fax = 4,
    SaveToMailBox = 5,
    Form = 6,
};

// One entry of the string limit table: flags as in user_texts.h, lengths in UTF-16 units (UTF-8
// form) or ANSI bytes (ANSI form).
struct PjlStringLimit
{
    WORD id;
    DWORD flags;
    WORD minimum;
    WORD maximum;
};

// Ids of the string limit table.
inline constexpr WORD kLimitHostName = 1;     // CNAM
inline constexpr WORD kLimitJobOwnerName = 2; // JOAU
inline constexpr WORD kLimitAccountName = 7;  // ACNA
inline constexpr WORD kLimitJobName = 8;      // JOBNAME
inline constexpr WORD kLimitDocumentName = 9; // the document-name comment

// The table every item starts from: five entries and the end entry (id 0), which also serves
// an unknown id. The items that use ids 1, 2, 7 and 8 replace the maximum from their option's
// "*MaxLength:"; id 9 keeps 260.
inline constexpr std::array<PjlStringLimit, 6> kPjlStringLimits = {{
    {kLimitHostName, 0x0008000F, 0, 32},
    {kLimitJobOwnerName, 0x000C000F, 0, 32},
    {kLimitAccountName, 0x000E000F, 0, 64},
    {kLimitJobName, 0x000E000F, 0, 64},
    {kLimitDocumentName, 0x000E000F, 0, 260},
    {0, 0, 0, 0},
}};

class CPjlCommand
{
public:
    // Borrows both (either may be null: no option reads, or an empty record). PDL kind 0, line
    // end "\r\n", its own copy of the limit table, the UTF-8 flag from "pfsst_PJLUTF8".
    CPjlCommand(IDeviceModelMgr* model, CJobInfo* jobInfo);
    virtual ~CPjlCommand();
    CPjlCommand(const CPjlCommand&) = delete;
    CPjlCommand& operator=(const CPjlCommand&) = delete;

    // Appends the item's lines to `text`. The base writes nothing.
    virtual void Append(std::string& text);

    // Sets the PDL kind and its line end, appends the item's lines to an empty text and returns it.
    std::string Run(INT pdlKind);
    // The same, handing the item the job's booklet sheet count (borrowed; may be null).
    std::string RunWithSheetCount(INT pdlKind, const INT* sheetCount);
    // The PostScript form: PDL kind 0 and "\r\n" as after construction.
    std::string RunPostScript();

    JobKind GetJobKind() const;

    // The line writers. Each appends one whole line and answers true, or writes nothing and
    // answers false when the value is not safe in a PJL line (see above).
    // "@PJL SET name=value" or "@PJL SET name=\"value\"".
    bool WriteSetLine(std::string& text, std::string_view name, std::string_view value, bool quoted);
    // "@PJL SET JOBNAME=\"value\"", the value encoded by the UTF-8 flag.
    bool WriteJobNameLine(std::string& text, std::u16string_view value);
    // "@PJL SET JOBATTR=\"@code=value\""; an empty value still gives the line.
    bool WriteAttribute(std::string& text, std::string_view code, std::string_view value);
    // The same with a wide value, encoded by the UTF-8 flag.
    bool WriteAttributeW(std::string& text, std::string_view code, std::u16string_view value);
    // The same for a value whose line is written in any case: a value that cannot stand in the
    // line (or be encoded) gives the line with an empty value, as an unreadable one does.
    void WriteAttributeWOrEmpty(std::string& text, std::string_view code, std::u16string_view value);
    // "@PJL SET JOBATTR=\"prepared\""; an empty text writes nothing (and answers false).
    bool WriteRawAttribute(std::string& text, std::string_view prepared);
    // A fixed line of the item, with the line end.
    void WriteLine(std::string& text, std::string_view line);

    // True when a value can stand inside a PJL line, quoted or not: the narrow form read in the
    // job's encoding (see above), the wide form as it is.
    bool IsPjlSafeValue(std::string_view value) const;
    static bool IsPjlSafeValueW(std::u16string_view value);
    // `value` in characters as the device reads it (see IsPjlSafeValue); false when it does not
    // read as text there.
    bool ReadAsDevice(std::string_view value, std::u16string& characters) const;
    // The first character that keeps a value out of a PJL line, named for a user ("a double
    // quote", "CR (U+000D)", "U+0085"); empty for a safe value. The narrow form reads UTF-8.
    static std::string UnsafeCharacterName(std::string_view value);
    static std::string UnsafeCharacterNameW(std::u16string_view value);
    // Why IsPjlSafeValue refuses `value`, read as the device reads it: its first unsafe
    // character, or "bytes that do not read as text"; empty for a safe value.
    std::string UnsafeReason(std::string_view value) const;

    // A line a writer left out because its value was not safe: the line's start ("@PJL SET
    // USERNAME", "@PJL SET JOBATTR=\"@JOEP") and the character that kept it out.
    struct CLeftOutLine
    {
        std::string line;
        std::string character;
    };
    const std::vector<CLeftOutLine>& GetLeftOutLines() const { return m_leftOut; }

    // Checks `text` by the limit entry of `id` (the end entry for an unknown id), cutting it in
    // place where the entry says so; `code` receives the result code. True when it may be written.
    bool CheckLimitedString(WORD id, std::u16string& text, INT& code) const;
    // Sets the maximum of the entry `id`; false when no entry has it.
    bool SetLimitMax(WORD id, WORD maximum);
    // The entry of `id`, or the end entry.
    const PjlStringLimit& GetLimit(WORD id) const;

    // True when the text converts to the ANSI code page (no best fit) into bytes that are all
    // printable: 0x20 to 0x7E or 0xA1 to 0xFF, double-byte characters passing whole. A text that
    // gives no bytes passes.
    static bool IsPrintableInAnsiCodePage(std::u16string_view text);

    // The current option of `feature`, else the first "DefaultOption" value; false when neither.
    bool GetOptionOrDefault(const std::string& feature, std::string& value) const;
    // True when the current option of `feature` can be read and equals `expected` exactly.
    bool IsOptionValue(const std::string& feature, std::string_view expected) const;

    // The accounting tests the job control and accounting items share: accounting is on when
    // "AccountingSystem" can be read and is not "None"; the account id is used unless
    // "AccountingSystem" is "UseTool" when "AccountIDSelection" is "BillingID" or "UseAll"; the
    // pop-up values are used when bit 1 of the accounting record's flags word is set.
    bool IsAccountingEnabled() const;
    bool UsesAccountId() const;
    bool UsesSecondAccountSet() const;

    INT GetPdlKind() const { return m_pdlKind; }
    const std::string& GetLineEnd() const { return m_lineEnd; }
    bool IsUtf8() const { return m_utf8; }

protected:
    // The wide value (up to a NUL) in the encoding of the job (UTF-8 or ANSI), without best-fit
    // mapping; false when it cannot be converted.
    bool Encode(std::u16string_view value, std::string& bytes) const;
    // The job's accounting record; zeros when the record has none (or there is no record).
    accounting::Record GetAccountingRecord() const;
    // An override of the rendering side (ids 27 to 33) that may be written: no bigger than
    // `maxBytes`, allowed by GetOverrideItemW and safe in a PJL line. False otherwise (`text` empty).
    bool GetUsableOverride(UINT id, size_t maxBytes, std::u16string& text) const;
    // The option as text; false when it cannot be read (the text is then empty).
    bool ReadOption(const std::string& feature, std::string& value) const;
    // The option as text when it can be read and is not empty: an empty answer counts as a
    // setting the model does not have.
    bool ReadSetting(const std::string& feature, std::string& value) const;
    bool ReadOptionW(const std::string& feature, std::u16string& value) const;

    // The UTF-8 form of a limit check (lengths in UTF-16 units).
    bool CheckLimitedStringUtf8(std::u16string& text, DWORD flags, WORD minimum, WORD maximum,
                                INT& code) const;

    IDeviceModelMgr* m_model;
    CJobInfo* m_jobInfo;
    INT m_pdlKind = kPdlPostScript;
    const INT* m_sheetCount = nullptr;
    std::string m_lineEnd = "\r\n";
    bool m_utf8 = false;
    std::array<PjlStringLimit, kPjlStringLimits.size()> m_limits = kPjlStringLimits;

private:
    // Records a line left out for `character`; false, the writers' answer for it.
    bool LeftOut(std::string line, std::string character);
    std::vector<CLeftOutLine> m_leftOut;
};

} // namespace Zqpf
