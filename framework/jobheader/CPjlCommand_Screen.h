#pragma once
// Items of the screen and colour-profile attributes from the built-in tables.
//
// They hold their places in the job header's item order and write nothing yet.

#include "framework/jobheader/CPjlCommand.h"

namespace Zqpf {

class CPjlCommand_TSCR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_TCPR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

} // namespace Zqpf
