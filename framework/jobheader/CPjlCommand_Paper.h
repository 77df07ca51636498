#pragma once
// Items of feed direction, paper types, trays, slip sheets, paper colour and duplex.
//
// They hold their places in the job header's item order and write nothing yet.

#include "framework/jobheader/CPjlCommand.h"

namespace Zqpf {

class CPjlCommand_TRCH : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_DUPLEX : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_SPSE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_MSIP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_APSP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_IEXT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_SBKP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_SPRT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_INPT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_SLIPSHEET : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_PAPERDIRECTION : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

class CPjlCommand_MEDIUMCOLOUR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
};

} // namespace Zqpf
