#pragma once
// The main job's settings by identifier: the sample printer's settings-interface manager
// (CDeviceModelMgrDdm), built as the rendering plug-in builds one for a PDEV.
//
//   plvhost --ddm                 lists every identifier the adapters serve
//   plvhost --ddm ID=VALUE ...    writes values through their adapters
//
// The manager is bound as for the user's printing preferences (CSampleSettings,
// sample_settings.h): the printer, its description from the description singleton, the Unidrv
// core's helper over the GPD and the user's default DEVMODE with its private part; Initialize,
// then the settings transfer of the user's stored settings, which builds the adapters.
//
// The listing follows GetSupportedIds: adapter by adapter in registration order, each
// identifier the adapter lists, duplicates kept. A line gives the identifier, the adapter that
// lists it (and the one that serves it, when an earlier adapter took the identifier), the kind
// and size of its value and its current value in the DEVMODE; a password's value is shown only
// as "(hidden)", a value that cannot be read as "(no value: <answer>)". After the list, one line
// for each identifier two adapters list where the second cannot be reached under it (a
// collision of the registry, CDeviceModelMgrDdm::GetIdCollisions).
//
// Each ID=VALUE (ID decimal or "0x" hexadecimal; VALUE a whole number for integer settings, a
// text, in double quotes or not, for text settings) is written through the identifier's adapter
// into the DEVMODE of this run, in the order given; each prints the adapter's answer and the
// feature options that changed. Nothing is saved. LOGFONT settings are not written here.

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {
class CDeviceModelMgrDdm;
}

namespace plvhost {

// Whether the setting `id` of `manager` is a secret (a password, or a declared setting of a
// feature kept encrypted), whose value is never shown.
bool IsSecretSetting(Zqpf::CDeviceModelMgrDdm& manager, WORD id);

// 0 when the listing was printed or every write answered S_OK; 1 when the printer cannot be
// installed or opened, the manager cannot be built, an identifier is not served, a value does
// not fit its setting or an adapter refused a write (each reported, the others still written).
int RunDdmCommand(const std::vector<std::string>& assignments);

// Whether `argument` is an ID=VALUE the command takes (an identifier of 1 to 65535).
bool IsDdmAssignment(const std::string& argument);

} // namespace plvhost
