#pragma once
// The resolution and rendering-mode item of the PCL XL and KVL header: the PJL variables
// RESOLUTION, BITSPERPIXEL and IMAGEADAPT and the attributes DRDM (rendering mode) and DDQM
// (quality mode), from the built-in resolution table of the device's imager type
// (header_tables.h) by the job's quality, colour, halftone and guarantee settings (current
// options only: a setting that cannot be read leaves its column 0, except the colour, which is
// then grey).
//
// Nothing in a PostScript, fax or form job, without a readable imager type, for an imager type
// without a table, or when no row accepts the settings. Barcode printing has fixed values.

#include "framework/jobheader/CPjlCommand.h"
#include "framework/jobheader/header_tables.h"

#include <span>
#include <string>

namespace Zqpf {

// The lines of the first row of `rows` that accepts `selector`, in this order: RESOLUTION and
// BITSPERPIXEL (each unless 0); IMAGEADAPT "ON" for the high-quality quality, else "OFF" with
// the guarantee on and "ON" with it off (no line for another guarantee); DRDM and DDQM when
// their codes have words. Nothing when no row accepts it.
void AppendResolutionAttributes(CPjlCommand& item, std::string& text, std::span<const ResolutionRow> rows,
                                const ResolutionSelector& selector);

class CPjlCommand_RESOLUTION : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
    ResolutionSelector MakeSelector() const;
};

} // namespace Zqpf
