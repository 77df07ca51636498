#pragma once
// The administrator's pre-configuration of a printer driver, as the description loader sees it.
//
// An administrator may force, preset, show or hide settings in the driver's ".cfg" file. When
// the device description is built, that pre-configuration joins it as one more description
// text: CreateConstraintFile writes the text to a new temporary file, the loader reads the file
// into the description and deletes it. Until the ".cfg" file's pre-configuration is read, the
// object holds none, and CreateConstraintFile answers false.
//
// The virtual operations keep their declaration order (destructor, CreateConstraintFile).

#include "platform/types.h"

#include <functional>
#include <map>
#include <string>

namespace Zqpf {

class CPreConfigInfo
{
public:
    // The pre-configuration of `printer` (borrowed; it must stay open while the object is
    // used) from the configuration file `configPath`, or, when that is null or empty, from the
    // first dependent file of the printer's driver with the extension ".cfg".
    CPreConfigInfo(HANDLE printer, LPCWSTR configPath);
    CPreConfigInfo(const CPreConfigInfo&) = delete;
    CPreConfigInfo& operator=(const CPreConfigInfo&) = delete;
    virtual ~CPreConfigInfo();

    // Writes the pre-configuration as description text to a new file in the user's temporary
    // folder (GetTempFileNameW with the prefix "DXD") and sets `path` to it: true. The caller
    // owns the file and deletes it. False, `path` untouched and no file left behind, when there
    // is no text to write or the file cannot be created or fully written.
    virtual bool CreateConstraintFile(std::u16string& path);

    // The configuration file the object reads (empty when the driver has none).
    const std::u16string& GetConfigPath() const { return m_configPath; }

    // The administrator's option of a feature: the one enforced, the default one; true and the
    // option when the pre-configuration names one (none while it is not read).
    bool GetEnforcedOption(const std::string& feature, std::string& option) const;
    bool GetDefaultOption(const std::string& feature, std::string& option) const;
    // True when the pre-configuration shows the feature (its display setting is "SHOW").
    bool IsDisplayShown(const std::string& feature) const;

    // Test seam: while set, the text CreateConstraintFile writes comes from `source` (given
    // the printer and the configuration path; an empty text means none). An empty function
    // restores the object's own text. Cleared by PlvResetProcessState().
    using CConstraintTextSource =
        std::function<std::string(HANDLE printer, const std::u16string& configPath)>;
    static void SetConstraintTextSourceForTest(CConstraintTextSource source);

protected:
    // The description text of the pre-configuration; empty while none is read.
    virtual std::string BuildConstraintText() const;

    // The pre-configuration by feature: display setting, default option, enforced option.
    std::map<std::string, std::string> m_display;
    std::map<std::string, std::string> m_defaults;
    std::map<std::string, std::string> m_enforced;

private:
    HANDLE m_printer;
    std::u16string m_configPath;
};

} // namespace Zqpf
