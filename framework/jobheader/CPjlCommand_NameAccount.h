#pragma once
// Items of single settings: the two name texts of "CHHYName" and "EGSIName" and the marker that
// one is there, the domain id of the accounting record, the device-side preview, the
// line-weight adjustment, the booklet directions and the character set of the header's texts.

#include "framework/jobheader/CPjlCommand.h"

#include <string>

namespace Zqpf {

// SFNA, the text of "CHHYName", when "pfsst_RQ4520" is on and "EGSIName" is not empty; cut to
// the feature's "*MaxLength:" by whole characters.
class CPjlCommand_SFNA : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// SSNA, the text of "EGSIName", likewise.
class CPjlCommand_SSNA : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// MSCF = "ON" when "EGSIName" is not empty (and "pfsst_RQ4520" is on; not for form jobs).
class CPjlCommand_MSCF : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// JOAD, the domain id of the accounting record (empty with "AccountIDSelection" "BillingID"),
// when accounting is on.
class CPjlCommand_JOAD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// TPIC, the device-side preview.
class CPjlCommand_TPIC : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// LWAD, the line-weight adjustment with its sign inverted (not for fax and form jobs).
class CPjlCommand_LWAD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// DIND, DIBB and DIBK, the booklet's orientation, binding edge and subsets ("OFF" for a job that
// is no booklet).
class CPjlCommand_DIND : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// STRINGCODESET, the character set of the header's texts: "UTF8", or the name of the device's
// code page (nothing for a page without a name).
class CPjlCommand_STRINGCODESET : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// The STRINGCODESET name of a code page; empty for a page without one.
std::string_view StringCodeSetName(UINT codePage);

} // namespace Zqpf
