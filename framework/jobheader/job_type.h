#pragma once
// The job type a job of the printer really gets: the type the user chose, as the administrator's
// presets and the printer's installed options let it stand. Both the print road's document
// start and the main job's look at the job header ask it, so the header shown is the header sent.
//
// Reads the settings model and the printer's pre-configuration only; thread safety is the
// model's.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDeviceModelMgr;

struct CJobTypeChoice
{
    std::string jobType;
    // The type comes from the administrator (an enforced preset or a feature not to change).
    bool fixed = false;
    // A type that keeps the job on the printer (a mailbox, delayed, sample or secure print) is
    // printed at once for want of a hard disk (or RAM disk) to keep it.
    bool storedPrintedNormally = false;
    // A fax is printed for want of a fax unit ("FaxModule") or fax kit ("FaxKit2").
    bool faxPrintedNormally = false;
};

// Fills `choice` from "JobType": the administrator's enforced option, else the value as it is
// when the feature may not be changed, else the value checked against the installed options
// ("SaveToMailBox" needs "HardDisk"; "DelayedPrint", "SamplePrint" and "SecurePrint" need
// "HardDisk" or "RamDisk"; "Fax" needs "FaxModule" or "FaxKit2"; each missing one makes the job a
// "NormalPrint"). False, with `choice` holding no type, when "JobType" cannot be read.
bool ChooseJobType(IDeviceModelMgr& model, HANDLE printer, CJobTypeChoice& choice);

} // namespace Zqpf
