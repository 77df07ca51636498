#pragma once
// The device data files of a printer model and their reader.
//
// A model's renderer data is a pair of binary files beside the driver's files, a ".ddd" and a
// ".cdd" of the same base name: paper sizes, value lists, device fonts and a block of fixed
// fields. The ".ddd" holds the index of everything; an index record can point into either
// file, so the two are opened together and form one data set. All integers are little-endian
// unless a field says otherwise. Both files begin alike:
//
//   offset  size     content
//   0       64       title, ANSI, zero-padded
//   64      24       version text, ANSI: anything, ':', then major, minor and build in decimal,
//                    each separated by one non-digit ("V:1.02.0034" is 1, 2, 34); major and
//                    minor at most 255, build at most 65535
//   88      4        reserved
//   92      4        format revision, big-endian (0x200, 0x400 and 0x500 add node fields)
//   96      64       model name, ANSI, zero-padded
//   160     64       not read
//   224     ...      fixed fields 0 to 41 in order (kXLDddFixedFields gives each one's record
//                    count and size; 0: a 16-bit count before the records, or a 16-bit size
//                    before each record); field 0 is a 32-bit length L of fields 3 to 41
//   234+L   23 x 7   in the ".ddd": the node-type directory, one entry per type in the order
//                    3, 4, 5, 6, 17, 7, 8, ..., 16, 18, ..., 25: 3 bytes not read, then the
//                    32-bit offset T of the type's index table. At T + 4: a 16-bit count and
//                    that many 7-byte records: source (2 = the node lies in the ".ddd", else in
//                    the ".cdd"), 16-bit key, 32-bit offset of the node record in its file.
//
// A text field outside the header is a 16-bit byte length n and n bytes (n = 0: no text). The
// bytes are a string reference when the last byte is 0 and n > 5: the 16-bit library number at
// byte n - 5 and the string id at n - 3, both nonzero; library 1 is the first entry of fixed
// field 35 of the ".ddd", library k the k-th entry of field 35 of the file being read. Any other
// text is ANSI with every byte complemented. A library name is outside input: only a bare file
// name (no separator, drive or "..") is loaded, as data, from the renderer module's own folder;
// a refused or missing library, a missing string or a library number beyond field 35 decode
// the field as complemented text. Library 1 stays loaded with the data set; when it cannot be
// loaded no reference of the data set is tried again. Strings are at most 511 characters.
//
// The files are outside input. Every position, offset, length and count is checked against
// the file's size before it is used, counts against the bytes left before anything is
// allocated, and a record that would reach past its file fails with status 1.
//
// Status codes (16 bits): kXLDddOk 0; kXLDddBad 1 (bad argument, file not loaded, format error);
// kXLDddNotFound 2 (key, ordinal or entry); kXLDddNoMemory 4. A data set is used by one thread
// at a time: lookups move the files' shared read positions and use the shared scratch buffers.
// Mapping and copying a file and storing the format revision take renderer lock 0.

#include "platform/types.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

inline constexpr WORD kXLDddOk = 0;
inline constexpr WORD kXLDddBad = 1;
inline constexpr WORD kXLDddNotFound = 2;
inline constexpr WORD kXLDddNoMemory = 4;

// The role of a ".ddd" file object.
inline constexpr WORD kXLDddRoleKeys = 2;
// The source byte of an index record, and a node's source, for the ".ddd".
inline constexpr WORD kXLDddSourceKeys = 2;

// Limits of the reader: the largest file copied into memory, the string of a reference.
inline constexpr DWORD kXLDddMaxFileSize = 64u * 1024 * 1024;
inline constexpr size_t kXLDddMaxStringChars = 511;

// The first fixed field, the first after the table, and the fields the renderer reads.
inline constexpr size_t kXLDddFixedFieldOffset = 224;
inline constexpr int kXLDddFieldCount = 42;
inline constexpr int kXLDddFieldValues = 27;    // 16-bit values
inline constexpr int kXLDddFieldTexts = 28;     // text fields
inline constexpr int kXLDddFieldLibraries = 35; // file names of string libraries

struct XLDddFieldShape
{
    WORD count; // 0: a 16-bit count precedes the records
    WORD size;  // 0: a 16-bit size precedes each record
};
extern const XLDddFieldShape kXLDddFixedFields[kXLDddFieldCount];

// The node types of the directory, in its order.
inline constexpr WORD kXLDddDirectoryTypes[23] = {3,  4,  5,  6,  17, 7,  8,  9,  10, 11, 12, 13,
                                                  14, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25};

// One of the four scratch buffers of a data set's pool.
struct XLDddScratch
{
    std::vector<BYTE> bytes;
    bool inUse = false;
};

// Shared by a ".ddd" and its ".cdd": the scratch buffers, whether string references are tried,
// and string library 1.
struct XLDddPool
{
    XLDddScratch scratch[4];
    bool referencesEnabled = true;
    HMODULE library1 = nullptr;
    bool library1Tried = false;
    ~XLDddPool();
};

// One open device data file.
struct XLDddFile
{
    bool loaded = false;
    std::vector<BYTE> buffer; // a copy of the whole file
    DWORD position = 0;       // the shared read position
    WORD role = 0;            // kXLDddRoleKeys for the ".ddd"
    DWORD version = 0;        // (major x 256 + minor) x 65536 + build
    DWORD revision = 0;
    XLDddFile* partner = nullptr; // the ".cdd"'s ".ddd"
    std::shared_ptr<XLDddPool> pool;
    bool ownsPool = false;
    std::u16string fileName; // after the last backslash
};

// Node types the renderer reads.
inline constexpr WORD kXLDddNodeHeader = 1;
inline constexpr WORD kXLDddNodeValueA = 5; // value descriptions of query 0x8002
inline constexpr WORD kXLDddNodeValueB = 6; // value descriptions of query 0x8003
inline constexpr WORD kXLDddNodePaper = 10;
inline constexpr WORD kXLDddNodeFont = 11;
inline constexpr WORD kXLDddNodeRange = 17;

// The head of every parsed node.
struct XLDddNode
{
    WORD key = 0;
    WORD type = 0;
    WORD source = 0; // kXLDddSourceKeys for the ".ddd", else the ".cdd"
    XLDddFile* file = nullptr;
};

struct XLDddHeaderNode : XLDddNode
{
    std::u16string title;
    std::u16string modelName;
    std::u16string fileName;
    WORD major = 0;
    WORD minor = 0;
    WORD build = 0;
    DWORD revision = 0;
};

// A decoded text field: the text, and its byte length with the terminator (2 x characters + 2).
struct XLDddText
{
    std::u16string text;
    DWORD bytes = 0;
};

// Opening, fixed fields, nodes and texts.

// Opens `path` (its text after the last '.' must be "DDD" in any case) into `ddd` and the
// ".cdd" of the same name into `cdd`, which shares the ".ddd"'s pool; both are required.
// Stores the ".ddd"'s format revision as the process's (XLDddFormatRevision). On failure both
// file objects are closed again.
WORD XLOpenDeviceData(const WCHAR* path, XLDddFile* ddd, XLDddFile* cdd);
// The same over bytes already in memory (the tests and the fuzz target): the ".ddd" and ".cdd"
// contents and the files' names.
WORD XLOpenDeviceDataBytes(std::span<const BYTE> dddBytes, std::span<const BYTE> cddBytes,
                           const std::u16string& dddName, XLDddFile* ddd, XLDddFile* cdd);
// 0 when the file was loaded, else 1: releases the buffer, and the pool (its scratch buffers and
// library 1) with its last owner; close the ".cdd" and then the ".ddd".
WORD XLDddCloseFile(XLDddFile* file);
// The format revision of the last data set opened in the process (lock 0).
DWORD XLDddFormatRevision();

// The header as a new node of type 1 in *node (free it with XLDddFreeNode).
WORD XLDddReadHeaderNode(XLDddFile* file, XLDddHeaderNode** node);

// Record `index` (0-based) of fixed field `field`, `recordSize` (1 to 4) bytes, zero-extended;
// an index at or beyond the count reads record 0. 0 on any failure.
DWORD XLDddGetFieldU32(XLDddFile* file, int field, DWORD recordSize, DWORD index);
// Entry `index` (0-based) of the text list field `field` as a new text (freed with
// XLFreeBuffer); null for an index at or beyond the count or any failure.
WCHAR* XLDddGetEntry(XLDddFile* file, int field, DWORD index);
// The same as status and text.
WORD XLDddReadFieldText(XLDddFile* file, int field, DWORD index, XLDddText* text);
// The record count of fixed field `field` (from the table or the file); 0 on failure.
DWORD XLDddGetFieldCount(XLDddFile* file, int field);

// Finds a node in the ".ddd"'s index by key (or by 1-based ordinal) and sets the read position
// of its source file at its record; *source receives its source. Ordinal 0 is refused (1), an
// ordinal beyond the count or a missing key answers 2, a type the directory does not list 2.
WORD XLDddLocate(bool byOrdinal, XLDddFile* ddd, XLDddFile* cdd, WORD type, WORD keyOrOrdinal, WORD* source);
// The count of a type's index (0 for a type the directory does not list or that has none).
WORD XLDddIndexCount(XLDddFile* ddd, WORD type);

// Decodes the text field at the read position of `file` and advances past it.
WORD XLDddReadText(XLDddFile* file, XLDddText* text);
// Decodes the bytes of a text field (without its length) read from `file`, whose field 35
// names the libraries of its references.
WORD XLDddDecodeText(XLDddFile* file, std::span<const BYTE> bytes, XLDddText* text);

// Frees the node and what it owns (`type` -1 or the node's own type) and clears *node;
// 1 for a null pointer.
WORD XLDddFreeNode(XLDddNode** node, int type);

// Owns a node.
struct CXLDddNodeFree
{
    void operator()(XLDddNode* node) const { XLDddFreeNode(&node, -1); }
};
template <typename T> using CXLDddNodePtr = std::unique_ptr<T, CXLDddNodeFree>;
