#pragma once
// Resources of modules: finding them, their data, strings and version information.
//
// Every module of platform/module.h may hold resources: a resource library holds those the
// resource compiler wrote, a shared object or the program those in its ".plvrsrc" section.
// A null module handle means the program. Resource data lives as long as its module: the
// pointers handed out below stay valid until the module's last FreeLibrary.
//
// Names and types are integers (MAKEINTRESOURCEW) or strings, which compare without regard to
// ASCII case; a string "#123" means the integer 123. Where a resource exists in several
// languages, FindResourceW takes the neutral language (0) first, then the user's and the
// system's default (0x0400, 0x0800), then the lowest language id it has.
//
// Failures set the thread's last error: ERROR_INVALID_HANDLE for a handle that names no module
// or resource, ERROR_RESOURCE_DATA_NOT_FOUND for a module without resources,
// ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND and ERROR_RESOURCE_LANG_NOT_FOUND
// when that part of the lookup fails, ERROR_INVALID_PARAMETER for bad arguments.

#include "platform/types.h"

inline LPCWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id)); }
inline bool IS_INTRESOURCE(const void* p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }

inline const LPCWSTR RT_CURSOR = MAKEINTRESOURCEW(1);
inline const LPCWSTR RT_BITMAP = MAKEINTRESOURCEW(2);
inline const LPCWSTR RT_ICON = MAKEINTRESOURCEW(3);
inline const LPCWSTR RT_MENU = MAKEINTRESOURCEW(4);
inline const LPCWSTR RT_DIALOG = MAKEINTRESOURCEW(5);
inline const LPCWSTR RT_STRING = MAKEINTRESOURCEW(6);
inline const LPCWSTR RT_FONTDIR = MAKEINTRESOURCEW(7);
inline const LPCWSTR RT_FONT = MAKEINTRESOURCEW(8);
inline const LPCWSTR RT_ACCELERATOR = MAKEINTRESOURCEW(9);
inline const LPCWSTR RT_RCDATA = MAKEINTRESOURCEW(10);
inline const LPCWSTR RT_MESSAGETABLE = MAKEINTRESOURCEW(11);
inline const LPCWSTR RT_GROUP_CURSOR = MAKEINTRESOURCEW(12);
inline const LPCWSTR RT_GROUP_ICON = MAKEINTRESOURCEW(14);
inline const LPCWSTR RT_VERSION = MAKEINTRESOURCEW(16);
inline const LPCWSTR RT_DLGINCLUDE = MAKEINTRESOURCEW(17);
inline const LPCWSTR RT_HTML = MAKEINTRESOURCEW(23);
inline const LPCWSTR RT_MANIFEST = MAKEINTRESOURCEW(24);
inline constexpr WORD VS_VERSION_INFO = 1;

// Languages.
inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
inline constexpr WORD SUBLANG_SYS_DEFAULT = 0x02;
inline constexpr WORD MAKELANGID(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }
inline constexpr WORD PRIMARYLANGID(WORD lang) { return static_cast<WORD>(lang & 0x3FF); }
inline constexpr WORD SUBLANGID(WORD lang) { return static_cast<WORD>(lang >> 10); }

// Finds a resource; the handle (owned by the module) is valid until the module is freed.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The same in one language (note the order of type and name). Language 0 picks as
// FindResourceW does; any other must exist exactly (ERROR_RESOURCE_LANG_NOT_FOUND).
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);

// The resource's data, read-only, owned by the module (LockResource gives the same pointer).
// `module` may be null; when given it must be the module the resource belongs to.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
// The size of the resource's data in bytes; 0 with the last error on a bad handle.
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Does nothing and answers FALSE, as the system's has done since resources became mapped.
BOOL FreeResource(HGLOBAL data);

// Reads string `id` from the module's RT_STRING block id / 16 + 1 into `buffer`: at most
// bufferMax - 1 characters and a terminator; answers the number of characters copied. With
// bufferMax 0 it copies nothing and writes instead, into the memory at `buffer`, a read-only
// pointer to the string inside the resource (not terminated), and answers its length. An empty
// string answers 0 (and is written as an empty string); so does a string missing from its
// block, which the block's form cannot tell from an empty one. A missing block answers 0 and
// writes nothing. A block whose lengths run past its end holds only the strings before the
// damage.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax);

// Calls `callback` with each distinct name of the module's resources of one type, in directory
// order (an integer name as MAKEINTRESOURCEW, a string name as a terminated text valid during
// the call), until it answers FALSE (then FALSE with ERROR_RESOURCE_ENUM_USER_STOP). FALSE with
// ERROR_RESOURCE_TYPE_NOT_FOUND when the module has no resource of that type.
using ENUMRESNAMEPROCW = BOOL (*)(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);
BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR param);

// Version information (the RT_VERSION resource 1, a VS_VERSIONINFO tree).
struct VS_FIXEDFILEINFO
{
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

// The size of a file's version information (the file is opened as a data file: a resource
// library or a shared object). `*handle` is set to 0. 0 with ERROR_FILE_NOT_FOUND for a missing
// file, ERROR_RESOURCE_DATA_NOT_FOUND for a file that holds no resources, and
// ERROR_RESOURCE_TYPE_NOT_FOUND for one without version information.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// Copies the version information into `data` (at most `length` bytes; `handle` is ignored).
// A copy cut short, like one whose stored length exceeds its resource, has its root length
// lowered to what was copied, so that VerQueryValueW never reads past the copy. A `length`
// below 6 (not even a node header) fails with ERROR_INSUFFICIENT_BUFFER.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
// Looks up a value in version information that GetFileVersionInfoW copied: "\" gives the
// VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the language and code-page pairs,
// "\StringFileInfo\<lang><codepage>\<name>" a text. `*buffer` points into `block`; `*length`
// is in characters for a text (its terminator included) and in bytes otherwise. FALSE when the
// value is missing or the block is damaged on the way to it.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);
