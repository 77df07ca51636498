#pragma once
// The items that frame the job and carry who prints it, how it is held and accounted, and the
// fax settings. Each decides by itself whether it writes anything; a setting that cannot be read
// removes the line concerned (or gives the replacement named below). No item reads another.
//
// Secrets: the job owner's and the billing passwords reach the header only as the accounting
// record holds them (scrambled, printable), the secure-print pass code and the mailbox password
// only through EncryptString; these are the forms the device's PJL takes. Nothing here logs.

#include "framework/jobheader/CPjlCommand.h"

#include "platform/types.h"

#include <string>

namespace Zqpf {

// ESC "%-12345X", without a line end.
class CPjlCommand_UEL : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};
inline constexpr std::string_view kUniversalExitLanguage = "\x1B%-12345X";

// "@PJL EOJ".
class CPjlCommand_EOJ : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// "@PJL JOB MODE=DIRECTFAX" for a fax job, else "@PJL JOB MODE=PRINTER".
class CPjlCommand_JOBMODE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// "@PJL ENTER LANGUAGE=" POSTSCRIPT, PCLXL or KVL by the PDL kind.
class CPjlCommand_ENTERLANGUAGE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// JCID, the client job id: the job-monitor client id when "UseDocumentMonitor" is on, else the
// option "JobID".
class CPjlCommand_JCID : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
    // The job-monitor client id (item ClientJobId) when "UseDocumentMonitor" can be read and is
    // not "Off"; false when that gives nothing.
    virtual bool FromDocumentMonitor(std::string& text);
    // The option "JobID" when it can be read and is not empty.
    virtual bool FromJobIdOption(std::string& text);
    // JCID = value; false when the value cannot stand in a PJL line.
    virtual bool WriteJobClientId(std::string& text, const std::string& value);
};

// The job-owner library's prepared JOBATTR text, as it is.
class CPjlCommand_JOBATTR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// CNAM, the client host name: the host name when it passes the limit of "PJLInfo"/"CNAM" and its
// character check, else "UnknownHost"; nothing when the option has no "*MaxLength:".
class CPjlCommand_CNAM : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// NLPP, pages per sheet: "1" for a form job; the poster tiles of "PosterMode" for a PCL or KVL
// poster job; else "N<n>" for n pages per sheet of 2 or more, or "1".
class CPjlCommand_NLPP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// JOAU, the job owner, when accounting is on (see the class's algorithm in the .cpp).
class CPjlCommand_JOAU : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// JOEP, the job owner's password (scrambled), when accounting is on.
class CPjlCommand_JOEP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// DAID, the department account id, when accounting is on.
class CPjlCommand_DAID : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// ACID and ACEP, the billing id and its password (scrambled), when accounting is on, the account
// id is used and the job is no fax.
class CPjlCommand_ACID : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// HOLD and its companions by the job kind: secure, sample, delayed and mailbox jobs.
class CPjlCommand_HOLD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// The PRTM value of a delayed job: the setting's high byte is the hour and its low byte the
// minute; a time earlier today than `now` (local time) means the same time tomorrow. The text is
// "%4d:%02d:%02d:%02d:%02d" (year, month, day, hour, minute).
std::string FormatDelayedPrintTime(const SYSTEMTIME& now, INT setting);

// USERNAME, the secure-print user id of a secure or sample job (quoted).
class CPjlCommand_USERNAME : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// BANR, the banner sheet: "OFF" for secure, delayed and mailbox jobs, nothing for fax and form
// jobs, else by "BannerSheet".
class CPjlCommand_BANR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// JCRQ, the completion notice's mail address.
class CPjlCommand_JCRQ : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// TABS, the tab margin shift (not for fax and form jobs).
class CPjlCommand_TABS : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// The fax settings and the fax destination lines of a fax job.
class CPjlCommand_FARE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// LUNA, the login user: the rendering side's override, else the user name ("UnknownUser" when it
// holds only blanks).
class CPjlCommand_LUNA : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

} // namespace Zqpf
