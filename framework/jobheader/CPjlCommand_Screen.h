#pragma once
// The screen and colour-profile items of the PCL XL and KVL header: the halftone screens (TSCR,
// GSCR, ISCR) and the colour-conversion profiles (TCPR, GCPR, ICPR and the under-colour removal
// TUCR, GUCR, IUCR) that the device is to use for text, graphics and images, taken from the
// built-in tables of the device's imager type (header_tables.h) by the job's image options.
//
// Neither writes anything in a PostScript, fax or form job, for an imager type that has no such
// table, or when no row accepts the job's options. Barcode printing ("BarcodeMode" "On") has
// fixed values of its own. The image options are read as the current option, else the
// feature's default option.

#include "framework/jobheader/CPjlCommand.h"
#include "framework/jobheader/header_tables.h"

#include <span>
#include <string>

namespace Zqpf {

// Writes the TSCR, GSCR and ISCR attributes of the first row of `rows` that accepts `selector`,
// in that order, each value in decimal, leaving out every 0; nothing when no row does.
void AppendScreenAttributes(CPjlCommand& item, std::string& text, std::span<const ScreenRow> rows,
                            const ScreenSelector& selector);
// The same for TCPR, GCPR, ICPR, TUCR, GUCR and IUCR.
void AppendProfileAttributes(CPjlCommand& item, std::string& text, std::span<const ProfileRow> rows,
                             const ProfileSelector& selector);

// The screens: "12" for all three in barcode mode, whatever the imager type; else by the
// selector of adjustment, colour (grey when "OutputColor" gives no option), quality, image type,
// screen ("Vireolume" "On" makes "Auto" "Fineness"), guarantee (off for the high-quality and
// high-resolution qualities) and halftone.
class CPjlCommand_TSCR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
    // The selector of the job's options.
    ScreenSelector MakeSelector() const;
};

// The profiles: "14" for TCPR, GCPR and ICPR in barcode mode unless the job prints grey (then
// nothing); else by the selector of adjustment, colour, quality, image type and guarantee.
class CPjlCommand_TCPR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
    ProfileSelector MakeSelector() const;
};

} // namespace Zqpf
