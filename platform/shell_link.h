#pragma once
// Shell links: the shell's link object (CLSID_ShellLink, made by CoCreateInstance without a
// registered module) with its IShellLinkW and IPersistFile interfaces, and the ".lnk" file it
// saves and loads.
//
// The file is the system's shell-link format: the 76-byte header, a LinkInfo block with the
// target's local path (ANSI and UTF-16), and the string data of the description and the
// arguments, ended by an empty extra-data block. A file that does not parse as one is refused by
// Load with E_FAIL; nothing is read past its end.

#include "platform/types.h"
#include "platform/unknwn.h"

#include <span>
#include <string>

inline constexpr CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

inline constexpr DWORD STGM_READ = 0x00000000;
inline constexpr DWORD SLGP_RAWPATH = 0x4;

// The link's target, description and arguments. GetPath fills the target (the find data is not
// filled); the texts are cut to the buffer's size (in characters, NUL included).
struct IShellLinkW : IUnknown
{
    virtual HRESULT GetPath(LPWSTR file, int size, void* findData, DWORD flags) = 0;
    virtual HRESULT GetDescription(LPWSTR name, int size) = 0;
    virtual HRESULT SetDescription(LPCWSTR name) = 0;
    virtual HRESULT GetArguments(LPWSTR args, int size) = 0;
    virtual HRESULT SetArguments(LPCWSTR args) = 0;
    virtual HRESULT SetPath(LPCWSTR file) = 0;

protected:
    ~IShellLinkW() = default;
};

// Save writes the ".lnk" file (a Windows path; `remember` makes it the object's file); Load
// reads one. Paths of the caller, errors as HRESULT_FROM_WIN32 of the file calls.
struct IPersistFile : IUnknown
{
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(LPCWSTR fileName, DWORD mode) = 0;
    virtual HRESULT Save(LPCWSTR fileName, BOOL remember) = 0;
    virtual HRESULT SaveCompleted(LPCWSTR fileName) = 0;
    virtual HRESULT GetCurFile(LPWSTR* fileName) = 0;

protected:
    ~IPersistFile() = default;
};

// The content of a link file, and its two conversions (the parser is what Load runs).
struct PlvShellLinkData
{
    std::u16string target;
    std::u16string description;
    std::u16string arguments;
};
std::string PlvWriteShellLink(const PlvShellLinkData& link);
bool PlvParseShellLink(std::span<const BYTE> bytes, PlvShellLinkData* link);
