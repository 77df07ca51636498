#pragma once
// The profile functions: settings kept in INI files (the driver's configuration file, the
// document settings file, the favourites export file, the status monitor's data files, win.ini).
//
// Files. A file name is a Windows path mapped by PlvMapPath (platform/paths.h); a name without
// a folder ("x.ini") means that file in the Windows folder, "C:\Windows". A null file name means
// win.ini. Every call reads the file afresh, so a change made by another process is seen by the
// next call. The format, the encodings and the rules for duplicates are those of
// CPlvIniDocument (platform/ini_document.h): sections and keys compare without regard to ASCII
// case and keep the spelling first written; the first of duplicate sections or keys is read and
// changed; lines starting with ';' are comments; blanks around names and values do not count.
// Section and key names given by the caller are trimmed of blanks as well.
//
// Encodings. A file that starts with a UTF-16LE byte-order mark is read and rewritten as
// UTF-16LE, one with a UTF-8 mark as UTF-8 (keeping the mark); any other file, and every file
// the functions create, is text in the ANSI code page (GetACP); characters that the code page
// cannot hold are written as its default character ('?').
//
// Writers. Each write reads the file, changes it in memory and replaces it whole: the new text
// goes to a temporary file in the same folder, which is then renamed over the old one, so a
// reader or a process killed in the middle never meets a torn file. Writers of several threads
// or processes are serialised by an exclusive lock on the file's folder around the whole
// read-change-write, so no write is lost. A write that changes nothing leaves the file as it is
// (and creates no file). A missing folder is not created (ERROR_PATH_NOT_FOUND), except the
// Windows folder itself; a read-only file is not written (ERROR_ACCESS_DENIED). A section, key
// or value that holds a CR or LF is refused with ERROR_INVALID_PARAMETER: the system would
// write it and so let the text add lines of its own to the file.
//
// Buffers. Sizes are in characters (W forms) or bytes (A forms) and include the terminators. A
// text that does not fit is cut to size - 1 characters and a NUL, and the call returns size - 1.
// A list (section names, key names, a section's lines) is a sequence of NUL-terminated strings
// ending with one more NUL; when it does not fit, the last string that fits in part is cut,
// followed by two NULs, and the call returns size - 2. A size of 0 returns 0 and writes
// nothing. The A forms convert texts with the ANSI code page and never cut a double-byte
// character in two (the rest of the cut buffer is then NULs; the return value stays size - 1 or
// size - 2, so callers can still tell a cut).
//
// Errors. A missing file reads as an empty one, and the reading call sets ERROR_FILE_NOT_FOUND;
// so does a value read whose section or key is missing (the system reports the default text
// given back that way). Successful reads leave the last-error value as it is. Bad arguments set
// ERROR_INVALID_PARAMETER; a file above kPlvMaxIniFileBytes reads as missing with
// ERROR_NOT_ENOUGH_MEMORY.

#include "platform/types.h"

// Reads a value, or a listing:
// - section and key given: the key's value; surrounding double or single quotes are removed
//   (when the value starts and ends with the same one). When the file, the section or the key is
//   missing, the default instead (null: the empty text) without its trailing blanks.
// - key null: the keys of the section, as a list (empty when the section is missing).
// - section null: the names of the file's sections, as a list.
// Returns the characters copied without the final NUL (see Buffers above for cut texts and
// lists). A null buffer returns 0 with ERROR_INVALID_PARAMETER.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultText, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName);
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size,
                               LPCSTR fileName);

// Writes key=value into the section, creating the file and the section when missing, replacing
// the key's value in place when it exists. A null value deletes the key; a null key deletes the
// section with its keys. TRUE on success (also when a deletion found nothing); FALSE with the
// error code otherwise: a null section (which also covers the system's cache-flush form with
// all three null, since nothing is cached here) is ERROR_INVALID_PARAMETER.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The key's value (quotes removed) read as a decimal integer: an optional sign, then digits;
// reading stops at the first other character (so "0x10" reads as 0) and wraps modulo 2^32, a
// minus sign negating the result. A value without leading digits gives 0; a missing file,
// section or key, or an empty value, gives the default.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// The lines of the section as a list: "key=value" for each entry (blanks around both removed,
// quotes kept), the text of each line without "="; comments and blank lines are left out. An
// empty or missing section gives an empty list and returns 0. A null section or buffer returns 0
// with ERROR_INVALID_PARAMETER.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);

// Replaces the lines of the section by `lines`, a list of NUL-terminated strings ended by an
// empty one, written as given; creates the file and the section when missing. Null lines
// delete the section. TRUE on success.
BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName);

// The names of the file's sections as a list; the same as GetPrivateProfileStringW with a null
// section.
DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName);

// Binary data under a key, in the system's structure format: each byte as two upper-case
// hexadecimal digits, followed by a checksum byte, the sum of the bytes modulo 256.
// Writing with null data deletes the key. Reading succeeds only when the value has exactly
// 2 * (size + 1) hexadecimal digits (of either case) and the checksum matches; `data` receives
// the bytes only then (a failed read leaves it untouched) and the call fails otherwise with
// ERROR_FILE_NOT_FOUND (missing file, section or key) or ERROR_INVALID_DATA (wrong length,
// a character that is not a hexadecimal digit, wrong checksum).
BOOL GetPrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR fileName);
BOOL WritePrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPCVOID data, UINT size, LPCWSTR fileName);

// The same on win.ini in the Windows folder.
DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultText, LPWSTR buffer, DWORD size);
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size);
BOOL WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);
UINT GetProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue);
