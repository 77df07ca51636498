#pragma once
// Items of the binding attributes of perfect-bound jobs.
//
// They hold their places in the job header's item order and write nothing yet.

#include "framework/jobheader/CPjlCommand.h"

namespace Zqpf {

class CPjlCommand_PERFECTBINDING : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

} // namespace Zqpf
