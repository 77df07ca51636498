#pragma once
// Items of the remaining image options and the date, time and document-name comments.
//
// They hold their places in the job header's item order and write nothing yet.

#include "framework/jobheader/CPjlCommand.h"

namespace Zqpf {

class CPjlCommand_COMMENTDATE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_COMMENTDNAME : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_EMOD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_GREN : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_IDFT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

} // namespace Zqpf
