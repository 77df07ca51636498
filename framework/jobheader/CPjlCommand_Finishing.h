#pragma once
// Items of staple, punch, fold, booklet and trim.
//
// They hold their places in the job header's item order and write nothing yet.

#include "framework/jobheader/CPjlCommand.h"

namespace Zqpf {

class CPjlCommand_FINISH : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_STAPLE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_PUNCH : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_PNHN : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_FOLD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_BKSG : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_BKLT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_BKDN : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_BKTP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_TRMR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_SQFD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

} // namespace Zqpf
