/*
 * Turns a DIB header and its pixel bits into an engine bitmap and the colour translation that goes
 * with it. The header is read and checked against both buffer sizes first, then the translation is
 * made, then the bitmap. The caller's outputs start as null and are filled only once both steps
 * succeeded, while a failure sets the last error.
 */
#include "platform/ddi_draw.h"

#include "platform/errors.h"
#include "platform/gdi/dib.h"

#include <vector>

BOOL PlvEngCreateDibSurface(const BYTE* info, size_t infoBytes, const BYTE* bits, size_t bitsBytes, HSURF* surface,
                            XLATEOBJ** xlate)
{
    if (surface) *surface = nullptr;
    if (xlate) *xlate = nullptr;
    if (!info || !bits || !surface || !xlate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CDibHeader header;
    DWORD error = 0;
    if (!PlvReadDibHeader(std::span<const BYTE>(info, infoBytes), &header, &error)) {
        SetLastError(error);
        return FALSE;
    }
    // The rows must fit the caller's buffer: a stride of 12 with 10 rows needs 120 bytes.
    if (header.headerBytes > infoBytes || header.stride == 0 ||
        header.stride * static_cast<size_t>(header.height) > bitsBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ULONG format = 0;
    switch (header.bitCount) {
    case 1: format = BMF_1BPP; break;
    case 4: format = BMF_4BPP; break;
    case 8: format = BMF_8BPP; break;
    case 16: format = BMF_16BPP; break;
    case 24: format = BMF_24BPP; break;
    case 32: format = BMF_32BPP; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    XLATEOBJ* made = nullptr;
    if (header.bitCount <= 8) {
        // A table shorter than the depth's leaves the other indexes black.
        std::vector<ULONG> table(1u << header.bitCount, 0);
        for (size_t i = 0; i < header.colours.size() && i < table.size(); ++i) {
            const COLORREF c = header.colours[i];
            // Swaps red and blue, as COLORREF keeps red in the low byte: 0x00332211 becomes
            // 0x00112233.
            table[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
        made = PlvXlateCreate(table.data(), static_cast<ULONG>(table.size()));
    } else if (header.bitCount != 24) {
        made = PlvXlateCreateBitfields(header.masks[0], header.masks[1], header.masks[2]);
    }
    // A 24-bit bitmap succeeds with a null translation, so null means failure at the other depths
    // only.
    if (header.bitCount != 24 && !made) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const HSURF bitmap = EngCreateBitmap(SIZEL{header.width, header.height}, static_cast<LONG>(header.stride), format,
                                         header.topDown ? BMF_TOPDOWN : 0, const_cast<BYTE*>(bits));
    if (!bitmap) {
        // The caller has not received the translation yet, so it would leak if not deleted here.
        PlvXlateDelete(made);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *surface = bitmap;
    *xlate = made;
    return TRUE;
}
