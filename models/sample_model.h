#pragma once
// Installs the sample printer model, the PLV Aurora C4530 MFP, on this machine (the current
// machine root, PLV_ROOT), so that tests and the main job have a printer on which the driver's
// description, settings and job stream can be tried.

#include "platform/types.h"

#include <string>
#include <vector>

namespace plvmodels {

// The driver's and the printer's name.
inline constexpr const WCHAR* kSampleModelName = u"PLV Aurora C4530 MFP";
// The port the sample printer prints to.
inline constexpr const WCHAR* kSampleModelPort = u"FILE:";

// The host folder of the model's own files in the source tree (PLV_MODELS_DIR/aurora_c4530).
// The build stages the installable model, these files beside the compiled resource libraries,
// in PLV_SAMPLE_MODEL_DIR; StagedSampleModelFolder() names it.
std::string SampleModelFolder();
std::string StagedSampleModelFolder();

// The files of `sourceFolder` that the driver lists as dependent files, in their order: the
// main description "AURC4530.dxd" first (also when it is missing), then every other file of
// the folder that is a description or include (".dxd", ".dxh"), the driver configuration file
// (".cfg"), a library (".dll"), the device data pair (".ddd", ".cdd"), a core driver's
// description (".gpd", ".ppd") or the help file (".chm"), in the order of their upper-cased
// names. Other files (the
// resource scripts, for instance) are left out.
std::vector<std::u16string> SampleModelDependentFiles(const std::string& sourceFolder);

// Installs the driver "PLV Aurora C4530 MFP" from `sourceFolder` (a host folder; by default
// the model's folder in the source tree; the staged folder adds the compiled libraries) and,
// when it is missing, the printer of the same name on the port "FILE:". The driver's files are
// SampleModelDependentFiles, copied into the installed driver folder; the main description is
// also the record's driver, data and configuration file (the print core is played in-process by
// the host, so the record names no core modules). An existing printer is left as it is; its
// driver's record and files are replaced from the source folder when they differ from it (an
// edited model reaches a machine root that is kept between runs) and left untouched otherwise,
// so that a run that finds everything in place writes nothing, needs no administrator and keeps
// the description's cache current (PlvInstallPrinter: machine-wide lock, content comparison,
// copies that keep the source's last-write time). The driver's configuration file (".cfg") is
// the one exception: it is copied only when the driver folder has none, and an installed one,
// which the administrator edits in place, is kept as it stands. Returns ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND when the main description is missing from the source folder, or the
// first failing step's Win32 error (the steps before it stay done; calling again completes the
// rest).
DWORD InstallSampleModel(const std::string& sourceFolder = SampleModelFolder());
// The same under another driver and printer name (a second printer of the model, served by
// another core).
DWORD InstallSampleModelAs(const std::u16string& name, const std::string& sourceFolder);

} // namespace plvmodels
