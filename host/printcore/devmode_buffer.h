#pragma once
// The whole DEVMODE buffers that the host owns as the print core: the public part, the core's
// private part, the plug-in's part.

#include "platform/devmode.h"
#include "platform/types.h"

#include <string_view>
#include <vector>

namespace plvcore {

// A buffer of sizeof(DEVMODEW) + coreSize + plugInSize bytes: the public part with dmSize,
// dmDriverExtra (coreSize + plugInSize) and the device name (cut to 31 characters) set and the
// sample printer's defaults in the public fields the core keeps (portrait A4 from automatic
// source, one collated copy at 100 %, colour, one-sided, 600 by 600 dots per inch, TrueType as
// device fonts where substituted, no colour matching method of the system, standard media, the
// form "A4"), each named in dmFields; the core's and the plug-in's parts zero for their owners
// to write (CCoreSettings::WriteDefaultPart for the core's).
std::vector<BYTE> MakeDevmodeBuffer(std::u16string_view deviceName, WORD coreSize, WORD plugInSize);

} // namespace plvcore
