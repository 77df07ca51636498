#pragma once
// The file-expansion library's open and close, over plain files: a file that was not compressed
// is read as it is, which is all that a caller asking whether a file can be opened for reading
// needs. Compressed files are not expanded.

#include "platform/types.h"

inline constexpr WORD OF_READ = 0x0000;
inline constexpr INT LZERROR_BADINHANDLE = -1;
inline constexpr INT LZERROR_BADVALUE = -7;

struct OFSTRUCT
{
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[128];
};
static_assert(sizeof(OFSTRUCT) == 136);
using LPOFSTRUCT = OFSTRUCT*;

// Opens the file for reading (only OF_READ is supported: LZERROR_BADVALUE otherwise) and answers
// a handle of zero or more for LZClose, or LZERROR_BADINHANDLE with the open's Win32 error in
// ofStruct->nErrCode (and as the last error).
INT LZOpenFileW(LPCWSTR fileName, LPOFSTRUCT ofStruct, WORD style);
void LZClose(INT file);
