#pragma once
// The platform's own printer installer: puts a printer driver from a folder of files on this
// machine into the spooler, with its port and a printer that uses it. Used by the tests and by
// the main job to make the printer they print on; the installer program of the package has its
// own steps.

#include "platform/types.h"

#include <string>
#include <vector>

enum class EPlvPortKind
{
    // A port of the Local Port monitor: "FILE:" (always there) or a file path.
    Local,
    // A Standard TCP/IP port that sends raw bytes to host:portNumber.
    StandardTcpRaw,
};

struct PlvPortSetup
{
    std::u16string name;
    EPlvPortKind kind = EPlvPortKind::Local;
    std::u16string host;     // StandardTcpRaw: host name or IPv4 address
    DWORD portNumber = 9100; // StandardTcpRaw
};

struct PlvPrinterSetup
{
    std::string sourceFolder; // host folder that holds every file named below
    std::u16string driverName;
    DWORD driverVersion = 3; // 3, or 2 or 0 for the older drivers of other driver families
    std::u16string driverFile; // the rendering plug-in's module
    std::u16string dataFile;
    std::u16string configFile;                  // the UI plug-in's module
    std::u16string helpFile;                    // may be empty
    std::vector<std::u16string> dependentFiles; // in the order the driver lists them
    // Files of the lists above that an administrator edits where they are installed (the
    // driver's configuration file): each is copied only when no installed copy stands, and an
    // installed copy, edited or not, is kept as it is, also when the rest of the driver is
    // installed again.
    std::vector<std::u16string> keptFiles;
    std::u16string monitorName;                 // may be empty
    std::u16string defaultDataType;             // may be empty
    PlvPortSetup port;
    std::u16string printerName;
    std::u16string comment;  // of a printer that is created
    std::u16string location; // of a printer that is created
};

// Installs the driver (its files copied from sourceFolder into the installed driver folder,
// its record registered at level 3 with the files in the given order, replacing an older
// record of that name), adds the port when no port of that name exists, and adds the printer
// on that driver and port when no printer of that name exists (an existing printer is left as
// it is). The driver is installed only when it is missing or differs from the setup: when its
// record names other files or values, an installed file's contents differ from its source
// (compared byte for byte), or a kept file has no installed copy (a kept file's contents are not
// compared); a driver that stands as the setup would make it is left untouched,
// files and times included, so that no right to change drivers is needed then. The whole runs
// under the machine-wide lock "printer-setup" (platform/machine_lock.h): processes that install
// at once take turns, and the later one finds the work done. Returns ERROR_SUCCESS, or the
// first failing step's Win32 error; the steps that succeeded before it stay done (running it
// again completes the rest).
DWORD PlvInstallPrinter(const PlvPrinterSetup& setup);
