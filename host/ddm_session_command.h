#pragma once
// The main job as a program of the settings-interface library: a settings session on the
// sample printer through plvddm.so, loaded by name and bound by name as any program loads it.
//
//   plvhost --ddm-session [user|printer] COMMAND...
//
// The host plays the print core in its process (driver_in_process.h: the UI plug-in with the
// Unidrv core's helper, the printer's default DEVMODE when it has none, the driver's document
// events), so that the device context that the library creates reaches the plug-in's receiver.
// The session is opened on the user's defaults (the default) or the printer's, the commands run
// in the order given on it, and it is closed. Commands:
//
//   get                        the setting table: each entry's identifier, type, size and
//                              value (a secret's value only as "(hidden)")
//   set ID=VALUE...            those settings changed in the session (ID decimal or 0x...;
//                              VALUE a whole number or a text)
//   devmode                    the session's DEVMODE size
//   fonts [FACE=DEVICE...]     the font substitution table; with pairs, those added or
//                              replaced first
//   extra [L,T,R,B]            the current paper-margin values (setting identifiers 545 left,
//                              547 top, 546 right, 548 bottom); with numbers, those set first
//   support                    the identifiers of the session's settings
//   watermarks                 the watermark names (the predefined ones first)
//   watermark access|apply|delete NAME
//   margins                    the paper-margin entry names ("0": every other paper size)
//   margin access|apply|delete NAME
//   save                       stores everything: for the user (user mode) or for the printer
//
// Every call's answer is printed with its result code. Nothing but "save" stores anything:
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
