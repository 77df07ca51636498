#pragma once
// Test support: the stand-in of the device configuration library in the driver folder of the
// test's machine root ("AURADC.DLL", as the sample names it), its answer file "AURADC.ini"
// written by the test and its call log "AURADC.log" read back (format: the README of
// framework/ddm/deviceconfig/testdata).

#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/foundation/testhelpers/test_printer.h"

#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace plvtest {

inline std::string AdcFile(const char16_t* name)
{
    return PlvMapPath(std::u16string(kInstalledDriverFolder) + name);
}

// Copies the stand-in (`built`: "AURADC.DLL", or "AURADC_plain.DLL" without the extended tray
// entries) into the driver folder as "AURADC.DLL", with `answers` as its answer file.
inline ::testing::AssertionResult InstallAdcStandIn(const std::string& answers,
                                                    const std::string& built = "AURADC.DLL")
{
    auto installed = InstallBuiltFile("modules/" + built, std::u16string(kInstalledDriverFolder) + u"AURADC.DLL");
    if (!installed) return installed;
    WriteHostFile(AdcFile(u"AURADC.ini"), answers);
    std::error_code ec;
    std::filesystem::remove(AdcFile(u"AURADC.log"), ec);
    return ::testing::AssertionSuccess();
}

inline void WriteAdcAnswers(const std::string& answers)
{
    WriteHostFile(AdcFile(u"AURADC.ini"), answers);
}

// The calls the stand-in took, one a line, and the log emptied.
inline std::vector<std::string> TakeAdcLog()
{
    std::vector<std::string> lines;
    std::istringstream in(ReadHostFile(AdcFile(u"AURADC.log")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::error_code ec;
    std::filesystem::remove(AdcFile(u"AURADC.log"), ec);
    return lines;
}

// The lines of `log` that begin with `entry`.
inline std::vector<std::string> AdcCalls(const std::vector<std::string>& log, const std::string& entry)
{
    std::vector<std::string> calls;
    for (const std::string& line : log)
        if (line.rfind(entry, 0) == 0) calls.push_back(line);
    return calls;
}

} // namespace plvtest
