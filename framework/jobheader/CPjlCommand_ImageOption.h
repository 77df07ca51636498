#pragma once
// Items of single image options (GREN gradation correction, EMOD the print mode of the fine
// screen, IDFT sharpness) and the comment lines at the top of PCL XL headers: the date and time
// the header was made and the document name.
//
// GREN and IDFT write in PCL XL and KVL jobs, EMOD in KVL jobs, the comments in PCL XL jobs; none
// writes for form jobs, IDFT not for fax jobs either. A setting that cannot be read, or whose
// option no mapping lists, gives no line.

#include "framework/jobheader/CPjlCommand.h"

#include "platform/types.h"

#include <string>

namespace Zqpf {

// GREN: "OFF" while the guarantee or the high-resolution quality is on, else "ON" or "OFF" by
// "GradationCorrection"; only for the imager types "Brak" and "BrakV2" (or an unreadable one).
class CPjlCommand_GREN : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// EMOD: "ON" or "OFF" by "Vireolume".
class CPjlCommand_EMOD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// IDFT: "1" to "4" by "Sharpness" ("None", "Low", "Medium", "High").
class CPjlCommand_IDFT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// "@PJL COMMENT DATE=MM/DD/YYYY" and "@PJL COMMENT TIME=HH:MM:SS" of the local time, taken once.
class CPjlCommand_COMMENTDATE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
    // The two lines for `time`, with the item's line end.
    void AppendAt(std::string& text, const SYSTEMTIME& time);
};

// "@PJL COMMENT DNAME=" and the job's document name, unquoted, in UTF-8 or the ANSI code page by
// the UTF-8 flag. The name is checked as the document-name comment's string limit says (empty,
// blank and unprintable names refused, longer ones cut to 260 characters or bytes) and by the
// character check of "PJLInfo"/"ACNA"; a name that could end the line (a control character or
// a double quote) is not written either.
class CPjlCommand_COMMENTDNAME : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

} // namespace Zqpf
