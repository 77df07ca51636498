#pragma once
// Items of output bin and page order, copies, face-up or face-down output, mixed sizes and tabs.
//
// They hold their places in the job header's item order and write nothing yet.

#include "framework/jobheader/CPjlCommand.h"

namespace Zqpf {

class CPjlCommand_PODR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_COPIES : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_MSDA : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_FACE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_TABD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

} // namespace Zqpf
