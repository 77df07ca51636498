#pragma once
// Start-menu shortcuts of the model: the folder "RX7300LV" in the user's "Programs" folder and
// the ".lnk" files in it, made through the shell's link object.

#include "platform/types.h"

#include <string>

namespace Setup {

inline constexpr char16_t kModelMenuFolder[] = u"RX7300LV";
inline constexpr char16_t kManualShortcut[] = u"使用说明书";
inline constexpr char16_t kNetworkMonitorShortcut[] = u"RX7300LV_NET打印机状态监视";
inline constexpr char16_t kNetworkScanShortcut[] = u"RX7300LV网络扫描";
inline constexpr char16_t kNetworkLogShortcut[] = u"查看网络打印日志";

// The user's "Programs" folder: the value "Programs" of HKEY_CURRENT_USER
// "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders", or the shell's own answer when the value is missing (the
// shell writes the value at logon, which this machine does not have); empty when neither knows.
std::u16string ProgramsFolder();

// The model's Start-menu folder ("<Programs>\RX7300LV"), empty when there is no Programs folder.
std::u16string ModelMenuFolder();

// "<folder>\<name>.lnk".
std::u16string ShortcutPath(std::u16string_view folder, std::u16string_view name);

// Writes a shortcut to `target` with the description; the COM result.
HRESULT CreateShortcut(LPCWSTR target, LPCWSTR shortcutPath, LPCWSTR description);

} // namespace Setup
