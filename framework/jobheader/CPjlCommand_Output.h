#pragma once
// Items of the output bin and page order, copies, face-up or face-down output, mixed sizes and
// tab stock.
//
//   PODR   variable OUTBIN with the "PJLOutputBin" keyword (one of the 19 bins the device
//          knows) and attribute PODR: INVERSE for the side tray with "PageOrder" "BackToFront",
//          else NORMAL
//   COPIES variables COPIES and QTY: the printer collates ("PJLCollate" not "Off") and makes
//          the copies itself only when "DeviceCollate" is "True"
//   FACE   attribute FACE from "OutputOption"; for "Auto" UP only for coil punching that the
//          paper type allows ("@CM_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto"
//          under the model switch of the same name), else OFF
//   MSDA   attribute MSDA: how sheets of mixed sizes are rotated, with the second mixed-size
//          pattern only
//   TABD   attribute TABD from "InterposerPaperType"
// PODR, COPIES and TABD write nothing in PostScript jobs; none writes for form jobs, and PODR,
// FACE and TABD nothing for fax jobs either.

#include "framework/jobheader/CPjlCommand.h"

#include <string>

namespace Zqpf {

class CPjlCommand_PODR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_COPIES : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_MSDA : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_FACE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_TABD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// The FACE attribute of the automatic output option: UP for coil punching the paper type
// allows, OFF in every other case.
void AppendFaceForAutoOutput(CPjlCommand& item, IDeviceModelMgr* model, std::string& text);
// Whether coil punching may deliver face up: true unless the model switch
// "SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto" is "True" and the current
// paper type is not among the macro's options (a failed evaluation allows it).
bool IsCoilPunchFaceUpAllowed(CPjlCommand& item, IDeviceModelMgr* model);

} // namespace Zqpf
