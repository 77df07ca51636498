#pragma once
// Helpers of the settings tests that look at the real media of the stores: private parts, the
// stored packages, the user's per-printer key, and a second process that reads values back.

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/private_part.h"
#include "framework/settings/stored_package.h"
#include "framework/settings/testhelpers/descriptions.h"
#include "framework/settings/user_registry.h"

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace plvtest {

// A private part of `valueBytes` bytes of values behind its 32-byte header.
inline std::vector<BYTE> MakePrivatePart(DWORD valueBytes)
{
    std::vector<BYTE> part(Zqpf::kPrivatePartHeaderSize + valueBytes, 0);
    const DWORD size = DWORD(part.size());
    std::memcpy(part.data(), &size, 4);
    std::memcpy(part.data() + 4, &Zqpf::kPrivatePartSignature, 4);
    return part;
}

inline std::string GetValue(Zqpf::CPrinterDriverSettings& settings, const char* feature)
{
    const char* text = nullptr;
    return SUCCEEDED(settings.GetValue(nullptr, 0, feature, &text)) ? text : "<failed>";
}

// The unmasked bytes of a package (or any masked binary value) in the printer's data; empty when
// it is missing.
inline std::vector<BYTE> StoredPackage(HANDLE printer, std::u16string_view subKey, std::u16string_view name)
{
    std::vector<BYTE> bytes;
    if (!Zqpf::GetPrinterDataBinary(printer, subKey, name, bytes)) return {};
    Zqpf::MaskBytes(bytes, Zqpf::GetPrinterDataMask());
    return bytes;
}

// The same for a value of the user's per-printer key.
inline std::vector<BYTE> UserPackage(HANDLE printer, const std::u16string& subKey, const std::u16string& name)
{
    std::vector<BYTE> bytes;
    if (!Zqpf::GetPrinterUserBinary(printer, subKey, name, bytes)) return {};
    Zqpf::MaskBytes(bytes, Zqpf::GetPrinterDataMask());
    return bytes;
}

// A REG_SZ value of the printer's per-user key P\subKey; "<missing>" without one.
inline std::string UserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name)
{
    std::u16string text;
    return Zqpf::GetPrinterUserString(printer, subKey, name, text) ? Zqpf::WStringToUtf8(text) : "<missing>";
}

// A REG_SZ value of the printer's data; "<missing>" without one.
inline std::string PrinterString(HANDLE printer, std::u16string_view subKey, std::u16string_view name)
{
    std::u16string text;
    return Zqpf::GetPrinterDataString(printer, subKey, name, text) ? Zqpf::WStringToUtf8(text) : "<missing>";
}

// The bytes of a UTF-16 text and its terminator.
inline std::vector<BYTE> WideBytes(std::u16string_view text)
{
    std::vector<BYTE> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
}

// Runs the value probe, a second process, over the sample description with `stamp`: it loads
// with `kind` and prints "Feature=value" lines for `arguments` (features, and "--devmode N=V").
inline std::string ProbeValues(DWORD stamp, int kind, const std::vector<std::string>& arguments)
{
    const std::string out = Root() + "/values.txt";
    std::string command = "PLV_ROOT='" + Root() + "' '" +
                          BuiltProgram("framework/settings/settings_value_probe") + "' '" +
                          SampleModelPath() + "' " + std::to_string(stamp) + " " + std::to_string(kind);
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadHostFile(out);
}

} // namespace plvtest
