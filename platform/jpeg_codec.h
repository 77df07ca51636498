#pragma once
// JPEG encoding and decoding over the system's JPEG library (its release 6b interface). This is
// the one place that includes the library's header; everything else calls these two functions.
//
// The library reports an error by calling a handler that must not return; here the handler
// leaves the coder by a jump back into the function that called it, which then destroys the
// coder and answers the library's error code. An error therefore never ends the process and
// never leaves a half-run coder behind.

#include "platform/types.h"

#include <string>
#include <vector>

// Receives the encoded bytes in order, in pieces of at most 4096 bytes. FALSE stops encoding
// with the library's file-write error (kPlvJpegWriteError).
using PFN_PlvJpegWrite = BOOL (*)(void* context, const BYTE* data, DWORD length);

// The library's code for a write that failed (JERR_FILE_WRITE).
inline constexpr int kPlvJpegWriteError = 37;

struct PlvJpegEncodeRequest
{
    const BYTE* pixels = nullptr;
    DWORD width = 0;
    DWORD rows = 0;
    // Distance from one row to the next; at least width x components.
    DWORD rowBytes = 0;
    // 3: colour pixels of three bytes in blue, green, red order; 1: gray.
    int components = 3;
    int quality = 75;
    bool baseline = true;
    bool optimizeHuffman = false;
};

// Encodes the rows into a baseline JFIF stream handed to `write`. 0 on success with *emitted the
// number of bytes handed over; otherwise the library's error code (a missing argument, a size
// of 0 or more than 65500 pixels, or a component count other than 1 and 3 gives -1).
int PlvJpegEncode(const PlvJpegEncodeRequest& request, PFN_PlvJpegWrite write, void* context, DWORD* emitted);

// A decoded image: rows top first, three bytes a pixel in red, green, blue order.
struct PlvJpegImage
{
    DWORD width = 0;
    DWORD height = 0;
    std::vector<BYTE> rgb;
};

// Decodes a JPEG file's bytes (gray, colour or CMYK data all become red, green, blue). False with
// the library's message in *error for data it cannot read, or for an image of more than
// `maxPixels` pixels.
bool PlvJpegDecode(const BYTE* data, size_t length, size_t maxPixels, PlvJpegImage* image, std::string* error);
