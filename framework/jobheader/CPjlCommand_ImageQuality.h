#pragma once
// Items of rendering, toner saving, colour balance, grey printing, smoothing, image enhancement,
// grey guarantee, trapping, sharpness, barcodes and transparency processing.
//
//   RENDERMODE  variable RENDERMODE from "OutputColor": COLOR for "Auto" and the dual colours,
//               GRAYSCALE for "Gray" and when "OutputColor" cannot be read (every PDL kind)
//   ECONOMODE   variable ECONOMODE from "TonerSave"
//   AJCH        attributes AJCH to AJKL: the twelve density settings plus 3, with "AdjustColorBalance"
//               "On"; only the black rows with "ColorSwitch" "Mono"; a fax job's colour rows are 3;
//               a value outside -3 to 3 ends the item at its row
//   PBLK        attribute PBLK from "PrintAsGray" (KVL header)
//   TGRT, GGRT, TRAP, DSHP, AOTB  ON/OFF attributes of "TextSmoothing", "LineSmoothing",
//               "Trapping", "MTFCorrection", "BarcodeMode" (AOTB only in KVL jobs)
//   IREC        attribute IREC from "BitmapSmoothing": ON only for "On" while the feature is enabled
//   RET         variable RET from "ImageEnhancement"
//   GRGU        attribute GRGU from "GrayGuaranteed" on the imagers that have the guarantee
//   FSCM        attribute FSCM from "TransparentProcessing"
// PBLK and RET write "ON" for "On" only while the constraint rules neither dim nor hide the
// feature (the device model manager's levels, which the job header maker refreshes before the
// first item; a model without constraint handler counts every feature as enabled). All but
// RENDERMODE write nothing in PostScript jobs.

#include "framework/jobheader/CPjlCommand.h"

#include <array>
#include <string_view>

namespace Zqpf {

// The colour-balance rows: attribute code and density feature; rows 0 to 8 are the colour rows,
// 9 to 11 the black ones.
struct ColorBalanceRow
{
    std::string_view code;
    std::string_view feature;
};
inline constexpr std::array<ColorBalanceRow, 12> kColorBalanceTable = {{
    {"AJCH", "HighDensity_Cyan"},
    {"AJCM", "MiddleDensity_Cyan"},
    {"AJCL", "LowDensity_Cyan"},
    {"AJMH", "HighDensity_Magenta"},
    {"AJMM", "MiddleDensity_Magenta"},
    {"AJML", "LowDensity_Magenta"},
    {"AJYH", "HighDensity_Yellow"},
    {"AJYM", "MiddleDensity_Yellow"},
    {"AJYL", "LowDensity_Yellow"},
    {"AJKH", "HighDensity_Black"},
    {"AJKM", "MiddleDensity_Black"},
    {"AJKL", "LowDensity_Black"},
}};

// Whether the constraint rules let `feature` be used (its level below DIMOUT); true for a model
// that is no device model manager of the framework.
bool IsFeatureEnabled(IDeviceModelMgr* model, const std::string& feature);

class CPjlCommand_RENDERMODE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_ECONOMODE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_RET : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_AJCH : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_IREC : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_TRAP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_DSHP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_TGRT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_GGRT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_AOTB : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_GRGU : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_FSCM : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_PBLK : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

} // namespace Zqpf
