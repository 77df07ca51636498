#pragma once
// What the monitor's tests share: the program folder with its data files under the test's
// machine root, the printer's address in win.ini, and reading back what the monitor wrote.

#include "monitor/app/monitor_files.h"

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace monitortest {

inline const std::u16string kSettingsFile = u"C:\\Program Files\\ZORV\\K7WB\\RX7300LV_SMD_NET.DAT";
inline const std::u16string kMessageFile = u"C:\\Program Files\\ZORV\\K7WB\\RX7300LV_RES_NET.DAT";

// Makes the program folder; with `shipped`, copies the data files of the build into it.
inline void MakeProgramFolder(bool shipped)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Program Files\\ZORV\\K7WB")));
    if (!shipped) return;
    for (const std::u16string& file : {kSettingsFile, kMessageFile}) {
        const std::u16string name = file.substr(file.rfind(u'\\') + 1);
        bool read = false;
        const std::string bytes =
            plvtest::ReadHostFile(std::string(PLV_MONITOR_DIR "/") + PlvUtf16ToUtf8(name), &read);
        ASSERT_TRUE(read) << PlvUtf16ToUtf8(name);
        plvtest::WriteHostFile(PlvMapPath(file), bytes);
    }
}

// The printer's address for the monitor (null: none).
inline void SetPrinterAddress(const char16_t* address)
{
    ASSERT_TRUE(WriteProfileStringW(Stm::kPrinterSection, u"PrintPortInUse", address));
}

// A key of win.ini (null file) or of the settings file as UTF-8; "(missing)" when it is not there.
inline std::string Key(const std::u16string* file, const char16_t* section, const char16_t* key)
{
    const std::u16string value = Stm::ReadProfileText(file, section, key, u"(missing)", 255);
    return PlvUtf16ToUtf8(value);
}
inline std::string Setting(const char16_t* section, const char16_t* key)
{
    return Key(&kSettingsFile, section, key);
}
inline std::string WinIni(const char16_t* section, const char16_t* key)
{
    return Key(nullptr, section, key);
}
inline void Set(const char16_t* section, const char16_t* key, const char16_t* value)
{
    ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, kSettingsFile.c_str()));
}

} // namespace monitortest
