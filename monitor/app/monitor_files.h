#pragma once
// Where the monitor keeps what it shares with the driver, the installer and the printer's other
// tools: the two data files in the program folder and the sections of win.ini, and the bounded
// profile reads every key goes through (each data file is outside input in every key).

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Stm {

// The data files, in the program folder.
inline constexpr char16_t kSettingsFileName[] = u"RX7300LV_SMD_NET.DAT";
inline constexpr char16_t kMessageFileName[] = u"RX7300LV_RES_NET.DAT";

// Sections of win.ini.
inline constexpr char16_t kMonitorSection[] = u"DRVSTM";
inline constexpr char16_t kPrinterSection[] = u"DRVSTM_RX7300LV";

// Sections of the settings data file.
inline constexpr char16_t kSpoolSection[] = u"DRVSPA";
inline constexpr char16_t kMessageSection[] = u"DRVMSG";
inline constexpr char16_t kSetSection[] = u"DRVSET";
inline constexpr char16_t kDriverSection[] = u"DRVDRV";
inline constexpr char16_t kGetSection[] = u"DRVGET";
inline constexpr char16_t kCommandSection[] = u"DRVCMD";
inline constexpr char16_t kJobInfoSection[] = u"JobInfo";

// The program folder: "ZORV\K7WB" in the machine's Program Files folder (SHGetFolderPathW); empty
// when the system has none.
std::u16string ProgramFolder();

// A data file of the program folder ("%s\%s\%s\%s" of the Program Files folder, "ZORV", "K7WB" and
// the name); empty when there is no Program Files folder.
std::u16string DataFilePath(std::u16string_view name);

// The value of a key (null file: win.ini), read with room for `width` characters, or `fallback`
// when the file, the section or the key is missing. A value longer than `width` is cut to it and
// *tooLong (when given) says so. A file of an empty path reads as missing and is never written.
std::u16string ReadProfileText(const std::u16string* file, const char16_t* section, const char16_t* key,
                               std::u16string_view fallback, DWORD width, bool* tooLong = nullptr);
// The value read as a decimal integer (as GetPrivateProfileIntW reads it), or `fallback`.
int ReadProfileInt(const std::u16string* file, const char16_t* section, const char16_t* key, int fallback);
// Writes the value (a number in decimal); false when the file cannot be written.
bool WriteProfileText(const std::u16string* file, const char16_t* section, const char16_t* key,
                      std::u16string_view value);
bool WriteProfileInt(const std::u16string* file, const char16_t* section, const char16_t* key, int value);

// Text of the ANSI code page as the profile functions read it, and back: the bytes of a reply and
// of the message data file cross here.
std::u16string FromAnsi(std::string_view bytes);
std::string ToAnsi(std::u16string_view text);

} // namespace Stm
