#pragma once
// The main job's run of the UI plug-in as the print core runs it: the shared object plvui loaded
// by path, its exports checked, its objects made through its class factory.
//
//   plvhost --devmode
//       Publishes the Unidrv core's helper (the host's stand-in over the sample GPD) to the UI
//       plug-in object and makes the four DEVMODE requests for the sample printer: the size of
//       the private part, its default (copied from the stored default, or built from the
//       description and then stored), and the merge of an application's DEVMODE that carries a
//       part of the older version 6.2.0.0 (its values four bytes lower, with 3 copies and 4-up),
//       which the plug-in converts to the current layout. Each part is shown with its header and
//       the values of its features (secrets hidden).
//   plvhost --ticket <in.xml> [<out.xml>]
//       Loads the PrintTicket `in.xml` into an XML document of the core's, hands it to the
//       plug-in's PrintTicket provider as the core does after it made a ticket from a DEVMODE,
//       and writes the edited ticket to `out.xml` (standard output without it), UTF-8.
//
// The plug-in's file is the build's plvui.so, or the setting "UiModule" (PLV_UIMODULE) when it
// is set.

#include <string>

namespace plvhost {

// 0 when every request succeeded; 1 (the reason on standard error) otherwise.
int RunDevmodeCommand();
int RunTicketCommand(const std::string& ticketPath, const std::string& outputPath);

} // namespace plvhost
