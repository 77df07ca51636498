#pragma once
// The registry: HKEY_LOCAL_MACHINE and the current user's hive HKEY_CURRENT_USER, kept in the
// machine database (platform/db.h), so that every process of the machine sees one registry and
// no committed change is lost when a process dies. Each call that changes something is one
// transaction.
//
// Names: key and value names compare without regard to ASCII case and keep the spelling they
// were created with (a later write under another spelling changes the data, not the name).
// Key paths separate their components with backslashes; a path that starts with a backslash is
// refused (ERROR_BAD_PATHNAME), empty components (a trailing backslash) are ignored.
//
// Enumeration order, fixed so that every process sees the same: sub keys in the ordinal order of
// their upper-cased names (UTF-16 code units), values in the order they were first created (a
// value deleted and set again moves to the end).
//
// Last-write times (FILETIME, UTC) change on a key when it is created, when one of its values
// is set or deleted, and when a sub key is created below it or deleted from it.
//
// Handles: an HKEY from RegCreateKeyExW or RegOpenKeyExW belongs to this process, carries the
// access it was opened with (generic rights and MAXIMUM_ALLOWED stand for KEY_READ, KEY_WRITE,
// KEY_EXECUTE and KEY_ALL_ACCESS) and stays valid until RegCloseKey. Writes through a handle opened
// without KEY_SET_VALUE (or, for creating sub keys, KEY_CREATE_SUB_KEY) fail with
// ERROR_ACCESS_DENIED. Calls on a handle whose key was deleted (by any process) fail with
// ERROR_KEY_DELETED; an unknown or closed handle gives ERROR_INVALID_HANDLE. The predefined
// HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CLASSES_ROOT carry every right and need no closing.
//
// Every call returns a Win32 error code (ERROR_SUCCESS on success) and does not change the
// thread's last-error value. Volatile keys (REG_OPTION_VOLATILE) are kept like others, and keys
// have no security: the access a handle carries is the only check.

#include "platform/errors.h"
#include "platform/types.h"

#include <string>

struct SECURITY_ATTRIBUTES;
using LSTATUS = LONG;

// The machine's "SOFTWARE\Classes" key, where COM classes and file types are registered.
inline const HKEY HKEY_CLASSES_ROOT =
    reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000000)));
inline const HKEY HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000001)));
inline const HKEY HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000002)));

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;
inline constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Access rights of a key handle.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
// KEY_READ and KEY_EXECUTE include READ_CONTROL (0x20000); KEY_WRITE too; KEY_ALL_ACCESS
// includes the standard rights DELETE, READ_CONTROL, WRITE_DAC and WRITE_OWNER (0xF0000).
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_EXECUTE = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Options and dispositions of RegCreateKeyExW.
inline constexpr DWORD REG_OPTION_RESERVED = 0x0;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;
inline constexpr DWORD REG_OPTION_VOLATILE = 0x1;
inline constexpr DWORD REG_OPTION_CREATE_LINK = 0x2;
inline constexpr DWORD REG_OPTION_BACKUP_RESTORE = 0x4;
inline constexpr DWORD REG_OPTION_OPEN_LINK = 0x8;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Creates the key `lpSubKey` below `hKey` with every missing level, or opens it when it exists,
// in one transaction. An empty or null sub key opens `hKey` itself again. Creating a key needs
// KEY_CREATE_SUB_KEY on `hKey` (opening an existing one does not). On success *phkResult is a
// new handle with `samDesired` (the caller closes it) and *lpdwDisposition, when given, says
// whether the key was created. The class text is kept and reported by RegQueryInfoKeyW;
// `lpSecurityAttributes` is ignored. On failure *phkResult is set to null and nothing is created.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPCWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
// RegCreateKeyExW with KEY_ALL_ACCESS and no class.
LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);

// Opens an existing key: ERROR_FILE_NOT_FOUND when any level is missing (*phkResult is then
// null). An empty or null sub key opens `hKey` itself again. `ulOptions` is ignored.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// RegOpenKeyExW with KEY_ALL_ACCESS.
LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);

// Closes a handle; ERROR_INVALID_HANDLE for one that is not open. Closing a predefined key
// does nothing and succeeds.
LSTATUS RegCloseKey(HKEY hKey);

// Reads a value (null or empty name: the key's default value); needs KEY_QUERY_VALUE.
// - lpData null, lpcbData given: *lpcbData receives the size in bytes (the size query).
// - lpData given: *lpcbData is the buffer's size on entry; when the value does not fit the
//   result is ERROR_MORE_DATA with the needed size in *lpcbData and the buffer unchanged;
//   otherwise the bytes are copied as stored (strings keep or lack their NUL as written) and
//   *lpcbData is their number. lpData without lpcbData is ERROR_INVALID_PARAMETER.
// - lpType, when given, receives the type whenever the value exists (also with ERROR_MORE_DATA).
// A missing value gives ERROR_FILE_NOT_FOUND.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);

// Writes a value of any type with the given bytes (stored as they are; the type is not checked
// against the size), creating it at the end of the key's value order or replacing the data and
// type of the existing one in place. Needs KEY_SET_VALUE. lpData may be null only with
// cbData 0.
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);

// Deletes a value; ERROR_FILE_NOT_FOUND when missing. Needs KEY_SET_VALUE.
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);

// Deletes the sub key `lpSubKey` with its values. A key with sub keys of its own is not
// deleted: ERROR_ACCESS_DENIED. A missing key gives ERROR_FILE_NOT_FOUND. An empty name deletes
// the key of `hKey` itself (never a predefined root: ERROR_ACCESS_DENIED). As on the system,
// the rights of `hKey` do not matter.
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);

// Deletes `lpSubKey` with everything below it; with a null or empty sub key, deletes every sub
// key and value of `hKey` but keeps the key. Needs DELETE, KEY_ENUMERATE_SUB_KEYS and
// KEY_QUERY_VALUE on `hKey` (KEY_ALL_ACCESS has them); one transaction, so it happens whole or
// not at all.
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

// The shell's key deleter: deletes `pszSubKey` and everything below it, whatever the rights
// of `hKey`. ERROR_FILE_NOT_FOUND when it is missing.
LSTATUS SHDeleteKeyW(HKEY hKey, LPCWSTR pszSubKey);

// The sub key at `dwIndex` in enumeration order; needs KEY_ENUMERATE_SUB_KEYS.
// *lpcchName is the buffer's size in characters on entry and the name's length without its
// NUL on return. A name that does not fit gives ERROR_MORE_DATA (buffer and count unchanged).
// The class works the same way when lpClass is given. lpftLastWriteTime receives the sub key's
// last-write time. An index past the end gives ERROR_NO_MORE_ITEMS.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
// RegEnumKeyExW with the buffer's size in characters given by value.
LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName);

// The value at `dwIndex` in enumeration order; needs KEY_QUERY_VALUE. The name is returned as
// for RegEnumKeyExW (ERROR_MORE_DATA when it does not fit). The data follows RegQueryValueExW:
// null lpData with lpcbData gives the size; a buffer too small gives ERROR_MORE_DATA with the
// name stored and the needed size in *lpcbData. ERROR_NO_MORE_ITEMS past the end.
LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                      LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

// Facts about a key; each out-parameter may be null. Counts of sub keys and values; the longest
// sub key name, class and value name in characters without the NUL; the largest value in
// bytes; the security descriptor size (always 0); the last-write time. Needs KEY_QUERY_VALUE.
// The class is returned as for RegEnumKeyExW.
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                         LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                         LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                         LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime);

// The hive of HKEY_CURRENT_USER is that of PlvCurrentUserName() (platform/system.h).
