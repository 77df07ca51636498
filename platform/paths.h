#pragma once
// The machine root and the mapping of Windows paths onto it.
//
// Every persistent thing of the system lives under one folder, the machine root, named by the
// environment variable PLV_ROOT (default: ~/.local/state/plv). Windows paths map onto it:
//   "C:\Windows\System32\x.dll"  -> <root>/c/Windows/System32/x.dll   (any drive but Z)
//   "\Users\me\a.txt"            -> <root>/c/Users/me/a.txt           (the current drive is C)
//   "\\server\share\a"           -> <root>/unc/server/share/a
//   "Z:\work\a.txt"              -> /work/a.txt                       (Z is the host's own /)
//   "/work/a.txt"                -> /work/a.txt                       (a host path as it is)
//   "rel\a.txt"                  -> rel/a.txt                         (relative to the cwd)
// "." and ".." are resolved as the system resolves them: a relative path's ".." climbs from the
// cwd ("..\m\a.dxd" -> ../m/a.dxd), and ".." never climbs above the root of its drive or share ("C:\Windows\..\..\etc" is "C:\etc", "\\srv\share\..\x" is
// "\\srv\share\x"), so a Windows path on a drive other than Z always stays under the machine
// root. (On drive Z, the host's own /, it climbs to / at most.)
// Names compare without regard to ASCII case, as on Windows: each component that does not
// exist with the exact spelling is looked up case-insensitively in its folder, so a name written
// by the project is found again however a later caller spells it. Components that do not exist
// at all are kept as written (for creation).

#include "platform/types.h"

#include <string>
#include <string_view>

// The machine root as an absolute host path without a trailing slash; the folder is created,
// owner-only, when it does not exist yet. Read from the environment on every call, so a test can point it
// at a fresh folder.
std::string PlvMachineRoot();

// The host path for a Windows path (see above). Forward slashes are accepted as separators.
std::string PlvMapPath(std::u16string_view windowsPath);

// The Windows form of a host path: under the machine root as its drive path
// ("<root>/c/Windows" -> "C:\Windows"), elsewhere through drive Z ("/work" -> "Z:\work").
std::u16string PlvWindowsPath(std::string_view hostPath);

// Creates a host folder and its parents; true when it exists afterwards.
bool PlvCreateHostFolders(const std::string& hostPath);
// The same for a folder that only its owner may enter (mode 0700 when this call makes it; its
// parents as PlvCreateHostFolders makes them). A folder that exists is left as it is. The machine
// root and the spool folder are made so.
bool PlvCreateOwnerOnlyFolder(const std::string& hostPath);
