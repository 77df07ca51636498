/*
 * Builds the paths of the data files and wraps the Windows profile calls and the ANSI code page
 * conversions. The profile functions share one rule for the file pointer: null goes on to Windows,
 * which then uses win.ini, while a pointer to an empty path stops before any profile call.
 * DataFilePath gives just such an empty path when the folder lookup fails, so that failure reaches
 * callers as the fallback on a read and as false on a write.
 */
#include "monitor/app/monitor_files.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/ini.h"
#include "platform/shell_folders.h"

#include <string>
#include <vector>

namespace Stm {

std::u16string ProgramFolder()
{
    WCHAR programFiles[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles)))
        return {};
    return std::u16string(programFiles) + u"\\ZORV\\K7WB";
}

std::u16string DataFilePath(std::u16string_view name)
{
    const std::u16string folder = ProgramFolder();
    if (folder.empty()) return {};
    return folder + u"\\" + std::u16string(name);
}

std::u16string ReadProfileText(const std::u16string* file, const char16_t* section, const char16_t* key,
                               std::u16string_view fallback, DWORD width, bool* tooLong)
{
    if (tooLong) *tooLong = false;
    // A data file without a path (a system without a Program Files folder) reads as missing.
    if (file && file->empty()) return std::u16string(fallback.substr(0, width));
    // One character more than the width tells a longer value from one that fits.
    std::vector<WCHAR> buffer(static_cast<size_t>(width) + 2, 0);
    // The view need not end in a terminator, which the profile call requires, hence the copy.
    const std::u16string fallbackText(fallback);
    // The call returns the characters copied without the terminator, at most the buffer size less
    // one. With width 62 the buffer holds 64, so a value of 63 or more characters gives n = 63,
    // which is over the width. A fallback takes the same path and is cut and reported the same
    // way.
    const DWORD n =
        GetPrivateProfileStringW(section, key, fallbackText.c_str(), buffer.data(),
                                 static_cast<DWORD>(buffer.size()), file ? file->c_str() : nullptr);
    if (tooLong) *tooLong = n > width;
    return std::u16string(buffer.data(), n > width ? width : n);
}

int ReadProfileInt(const std::u16string* file, const char16_t* section, const char16_t* key, int fallback)
{
    if (file && file->empty()) return fallback;
    // Windows answers the fallback only for a missing key; text that does not start with a number
    // reads as 0. The cast turns the unsigned result back into a negative number where one was
    // stored.
    return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, file ? file->c_str() : nullptr));
}

bool WriteProfileText(const std::u16string* file, const char16_t* section, const char16_t* key,
                      std::u16string_view value)
{
    if (file && file->empty()) return false;
    const std::u16string text(value);
    return WritePrivateProfileStringW(section, key, text.c_str(), file ? file->c_str() : nullptr) != FALSE;
}

bool WriteProfileInt(const std::u16string* file, const char16_t* section, const char16_t* key, int value)
{
    const std::string digits = std::to_string(value);
    // Decimal digits and the minus sign are ASCII, so widening each char gives the right text
    // without a code page.
    return WriteProfileText(file, section, key, std::u16string(digits.begin(), digits.end()));
}

std::u16string FromAnsi(std::string_view bytes)
{
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    // The first call only measures. Because the length is passed explicitly, no terminator is
    // counted and the string gets exactly n characters.
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (n <= 0) return {};
    std::u16string text(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, text.data(), n);
    return text;
}

std::string ToAnsi(std::u16string_view text)
{
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // Measures first, as FromAnsi does. A character the code page lacks is replaced, and the null
    // last argument means nobody is told.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, bytes.data(), n, nullptr, nullptr);
    return bytes;
}

} // namespace Stm
