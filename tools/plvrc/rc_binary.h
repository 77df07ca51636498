#pragma once
// The binary forms that the resource compiler writes: string blocks, DLGTEMPLATEEX dialogs,
// VS_VERSIONINFO trees and icon groups, in the layout the system's own readers expect.

#include "platform/types.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A name or an ordinal as dialog templates hold them (menu, class, title fields).
struct CRcNameOrOrdinal
{
    enum class Kind
    {
        None,
        Ordinal,
        Name
    };
    Kind kind = Kind::None;
    WORD ordinal = 0;
    std::u16string name;

    static CRcNameOrOrdinal Ordinal(WORD v) { return {Kind::Ordinal, v, {}}; }
    static CRcNameOrOrdinal Name(std::u16string v) { return {Kind::Name, 0, std::move(v)}; }
};

struct CRcDialogItem
{
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    CRcNameOrOrdinal windowClass;
    CRcNameOrOrdinal title;  // None is written as an empty string
};

struct CRcDialog
{
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    CRcNameOrOrdinal menu;
    CRcNameOrOrdinal windowClass;
    std::u16string title;
    // Written when the style has DS_SETFONT (DS_SHELLFONT includes it).
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::u16string typeface;
    std::vector<CRcDialogItem> items;
};

inline constexpr DWORD kRcDsSetFont = 0x40;

// DLGTEMPLATEEX followed by its items, each item aligned to 4 bytes from the start.
std::vector<BYTE> RcEncodeDialog(const CRcDialog& dialog);

// One RT_STRING block: 16 strings, each a 16-bit length and its UTF-16 units; a missing string
// is written with length 0.
std::vector<BYTE> RcEncodeStringBlock(const std::array<std::optional<std::u16string>, 16>& strings);

// A node of a VS_VERSIONINFO tree. Text values are UTF-16 with a terminator and count their
// length in characters; binary values count bytes.
struct CRcVersionNode
{
    std::u16string key;
    bool isText = false;
    std::vector<BYTE> value;
    WORD valueLength = 0;
    std::vector<CRcVersionNode> children;
};
// Answers false when a node would exceed the 16-bit length fields.
[[nodiscard]] bool RcEncodeVersion(const CRcVersionNode& root, std::vector<BYTE>& out);

// VS_FIXEDFILEINFO from the fixed statements of a VERSIONINFO resource.
struct CRcFixedFileInfo
{
    DWORD fileVersionMS = 0, fileVersionLS = 0;
    DWORD productVersionMS = 0, productVersionLS = 0;
    DWORD fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
};
std::vector<BYTE> RcEncodeFixedFileInfo(const CRcFixedFileInfo& info);

// An .ico file split into its images and the group directory that names them by id (the
// first image gets `firstId`, the next firstId + 1, ...). False with a message for a file that
// is not an icon file or whose directory points outside it.
struct CRcIconFile
{
    std::vector<std::vector<BYTE>> images;
    std::vector<BYTE> group;
};
[[nodiscard]] bool RcSplitIconFile(std::span<const BYTE> file, WORD firstId, CRcIconFile& out, std::string& error);

// A .bmp file without its BITMAPFILEHEADER. False with a message when it is not a bitmap file.
[[nodiscard]] bool RcBitmapFromFile(std::span<const BYTE> file, std::vector<BYTE>& out, std::string& error);
