#pragma once
// The main job as a program of the settings-interface library sees the driver: a settings
// session on a printer device context of the sample printer, through escape 4608.
//
//   plvhost --ddm-session [user|printer] COMMAND...
//
// The host plays the print core: it loads the UI plug-in plvui by path (ui_plugin.h), publishes
// the Unidrv core's helper (its stand-in over the sample GPD) to the plug-in object, and gives
// the platform the driver's document-event entry, which passes each event to the object's
// DocumentEvent. When the printer has no default DEVMODE yet, one is built as the core builds
// it (the public part, the core's part, the plug-in's default part) and stored as the printer's
// global default. Then, as the settings-interface library does, it creates a device context of
// the printer (CreateDCW), opens the session in the user's mode (the user's default DEVMODE,
// the default) or the printer's (its global default), confirms it, runs the commands in the
// order given on the same session, and deletes the device context. Commands:
//
//   get                        the setting table: each entry's interface identifier, type,
//                              size and value (a secret's value only as "(hidden)")
//   set ID=VALUE...            those entries of the table changed (ID decimal or 0x...;
//                              VALUE a whole number or a text), the table sent back
//   devmode                    the session's DEVMODE size
//   fonts [FACE=DEVICE...]     the font substitution table; with pairs, those added or
//                              replaced first
//   extra [L,T,R,B]            the four extra values (setting identifiers 545 to 548); with
//                              numbers, those set first
//   support                    the support lists of kinds 2 and 4 and the support information
//   watermarks                 the watermark names (the predefined ones first)
//   watermark access|apply|delete NAME
//   margins                    the paper-margin entry names ("0": every other paper size)
//   margin access|apply|delete NAME
//   save                       stores everything: for the user (user mode) or for the printer
//
// Every packet's answer is printed with its result code. Nothing but "save" stores anything:
// the session's DEVMODE and settings are its own until then.

#include <string>
#include <vector>

namespace plvhost {

// What is wrong with the arguments after "--ddm-session" as the user is told it; empty when they
// are a mode and commands it takes.
std::string DdmSessionMistake(const std::vector<std::string>& arguments);

// 0 when every packet answered success; 1 when the printer, the plug-in or the session cannot
// be set up or a packet failed (each reported, the later commands still run).
int RunDdmSessionCommand(const std::vector<std::string>& arguments);

} // namespace plvhost
