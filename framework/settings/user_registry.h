#pragma once
// The per-user registry store of the driver and of each printer.
//
// Everything lies below HKEY_CURRENT_USER:
//   B = GetDriverRegistryPath(printer)   "Software\<the description's *RegSubKey:>": the base
//                                        key of one printer description
//   B\WaterMark, B\CustomForms, B\TempFile   shared by every printer of that description
//   P = B\<PRNID>                        one printer's key, named by its identifier (printer
//                                        data "PRNID"), so that it follows the printer across
//                                        names and connections; its default value is the
//                                        printer's PRINTER_INFO_5 Attributes (REG_BINARY, 4
//                                        bytes), written when the key is created
//   P\Favorite\<WStringToHex(name)>      one key per favourite
//   P\DriverSettings, P\Printer Bidi     settings storage; values shared with the status program
// and "Software\Microsoft\Windows\CurrentVersion\Explorer\DontShowMeThisDialogAgain", where the
// driver keeps the answers to messages the user asked not to see again (REG_SZ values named by
// the printer's identifier and by the identifier followed by "IsInitialized").
//
// A printer's key comes into being at its first per-user write; readers never create keys.
// Keys are removed only when another printer's key is created (the keys of vanished printers),
// when the printer is deleted (ClearDontShowAgain), and when a favourite is deleted.
//
// The per-printer functions take a printer handle (borrowed for the call) and a sub key
// relative to P (empty: P itself); every join puts exactly one backslash between its parts.
// They answer false (or null) on any failure and leave out-parameters unchanged then. A
// printer without an identifier (its printer data not writable through this handle and no
// "PRNID" stored) has no per-user store: every per-printer function answers false. No lock:
// each call opens and closes its keys, and the registry orders concurrent access. Registry
// errors never throw; the description behind B is the process's one (CDXDSingleton), and a
// description that cannot be loaded throws its error (see GetDriverRegistryPath).

#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

// REG_DWORD `name` of the key `keyPath` below HKEY_CURRENT_USER (created when missing).
bool SetUserRegDword(const std::u16string& keyPath, const std::u16string& name, DWORD value);
// A value of up to 4 bytes of that key (CCurrentUserRegAccess::GetDword).
bool GetUserRegDword(const std::u16string& keyPath, const std::u16string& name, DWORD& out);

// P for the printer: GetDriverRegistryPath + "\" + its identifier (made when missing,
// GetPrinterID). False when the printer has no identifier.
bool GetPrinterUserKey(HANDLE printer, std::u16string& out);
// Makes sure the printer's key `keyPath` (P) exists: true at once when it opens for writing;
// otherwise the keys of vanished printers are removed first (CleanupVanishedPrinterKeys), the
// key is created and the printer's level-5 Attributes are written as its default value (true
// when that write succeeds). False when the key cannot be created or the printer's
// information cannot be had.
bool EnsurePrinterUserKey(HANDLE printer, const std::u16string& keyPath);

// Readers of P\subKey (never creating a key).
bool GetPrinterUserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::u16string& out);
bool GetPrinterUserDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                         DWORD& out);
// Reads the REG_BINARY value's size, then the value, and inserts its bytes at the front of
// `bytes`. False, `bytes` unchanged, for a missing or empty value.
bool GetPrinterUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::vector<BYTE>& bytes);
// The REG_BINARY value in a new buffer that the caller owns, its size in *size; null (and
// *size unchanged) for a missing or empty value.
std::unique_ptr<BYTE[]> GetPrinterUserBuffer(HANDLE printer, const std::u16string& subKey,
                                             const std::u16string& name, DWORD* size);
bool GetPrinterUserMultiSz(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                           std::vector<std::u16string>& out);

// Writers of P\subKey: GetPrinterUserKey and EnsurePrinterUserKey, then the value; nothing is
// written (false) when either fails.
bool SetPrinterUserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          const std::u16string& text);
bool SetPrinterUserDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                         DWORD value);
// The list is taken by value and released on return.
bool SetPrinterUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::vector<BYTE> bytes);
bool SetPrinterUserBuffer(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          const BYTE* data, DWORD size);
bool SetPrinterUserMultiSz(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                           const std::vector<std::u16string>& texts);
// Deletes the value `name` of P\subKey.
bool DeletePrinterUserValue(HANDLE printer, const std::u16string& subKey, const std::u16string& name);

// Removes the printer's user data, when the printer is deleted or its connection removed (and
// in a browser's protected mode): with the printer's stored identifier (not made; missing:
// false), deletes P with everything below it when its default value marks a local printer
// (DeleteLocalPrinterKeys), and when that answered true deletes the REG_SZ values named by the
// identifier and by the identifier + "IsInitialized" under "DontShowMeThisDialogAgain". True
// once the identifier was found.
bool ClearDontShowAgain(HANDLE printer);
// Delete B\WaterMark and B\CustomForms with all their content; true when the key was deleted.
bool DeleteUserWaterMarks(HANDLE printer);
bool DeleteUserCustomForms(HANDLE printer);

// B + "\" + the identifier (made when missing) + "\Favorite"; empty when the printer has no
// identifier.
std::u16string GetFavoriteKeyPath(HANDLE printer);
// "Favorite\" + WStringToHex(name): "My A4" gives "Favorite\004d0079002000410034".
std::u16string GetFavoriteSubKey(const std::u16string& favoriteName);

// Removes the keys of printers that no longer exist, below `printer`'s base key B:
// 1. lists the local printers (EnumPrintersW, level 4), opens each and reads its stored
//    identifier (none is made; a printer without one owns no key);
// 2. lists the child keys of B (EnumUserPrinterKeys);
// 3. drops every name that equals a listed identifier (without regard to case, as the registry
//    compares key names);
// 4. hands the rest to DeleteLocalPrinterKeys.
// When it cannot learn which printers exist (the enumeration, the opening of a listed printer
// or the reading of an identifier fails) it deletes nothing and answers false: only the keys
// of printers known to be gone are removed. True when the clean-up ran (B missing included).
bool CleanupVanishedPrinterKeys(HANDLE printer);
// For each name: opens B\name with KEY_QUERY_VALUE and reads its default value as 4 bytes;
// when that succeeds and the bit PRINTER_ATTRIBUTE_LOCAL (0x40) is set, deletes B\name with
// everything below it. Keys of network printers, keys without such a value and keys of other
// kinds (WaterMark, CustomForms, TempFile) stay. False when a readable default value without
// the local bit was found, true otherwise.
bool DeleteLocalPrinterKeys(const std::u16string& basePath, const std::vector<std::u16string>& names);
// Clears `out` and appends the names of the child keys of `basePath` (up to 259 characters; a
// longer one ends the listing). False when the key cannot be opened.
bool EnumUserPrinterKeys(const std::u16string& basePath, std::vector<std::u16string>& out);

} // namespace Zqpf
