#pragma once
// The UI plug-in's private escapes to the rendering plug-in of the same device context, named by
// four-character tags (most significant character first), and the data tag of the vendor-data
// escape. CEscapeBase answers them before the renderer's numbered escapes.

#include "platform/types.h"

constexpr DWORD MakeEscapeTag(char a, char b, char c, char d)
{
    return DWORD(BYTE(a)) << 24 | DWORD(BYTE(b)) << 16 | DWORD(BYTE(c)) << 8 | DWORD(BYTE(d));
}

// The render data block (the job's data from the UI plug-in), or a block for the capture file.
inline constexpr DWORD PESC_SEND_DATA = MakeEscapeTag('V', 'K', 'B', 'j');
// The UI plug-in announces the job before its StartDoc.
inline constexpr DWORD PESC_START_JOB = MakeEscapeTag('V', 'K', 'B', 'l');
// The job state, the renderer's DEVMODE image and its settings list.
inline constexpr DWORD PESC_QUERY_JOB = MakeEscapeTag('V', 'K', 'B', 'm');
// Opens the capture file of a job the UI plug-in made itself.
inline constexpr DWORD PESC_OPEN_CAPTURE = MakeEscapeTag('V', 'K', 'B', 'n');
// A chunk of PostScript text, which this renderer does not take.
inline constexpr DWORD PESC_SEND_CHUNK = MakeEscapeTag('V', 'K', 'B', 'o');
// A serialised job-information record after the data tag PESC_VENDOR_DATA_TAG.
inline constexpr DWORD PESC_VENDOR_DATA = MakeEscapeTag('Z', 'Q', 'P', 'V');
inline constexpr DWORD PESC_VENDOR_DATA_TAG = MakeEscapeTag('Z', 'Q', 'P', 'S');

static_assert(PESC_SEND_DATA == 0x564B426A && PESC_START_JOB == 0x564B426C && PESC_QUERY_JOB == 0x564B426D &&
              PESC_OPEN_CAPTURE == 0x564B426E && PESC_SEND_CHUNK == 0x564B426F && PESC_VENDOR_DATA == 0x5A515056 &&
              PESC_VENDOR_DATA_TAG == 0x5A515053);

// The queries of PESC_QUERY_JOB (int32 query, int32 0).
inline constexpr LONG kQueryJobAnnounced = 2;    // 8 bytes: 2 while the announced job has not started
inline constexpr LONG kQueryDevmodeUnidrv = 3;   // the DEVMODE image, Unidrv layout
inline constexpr LONG kQueryDevmodePostScript = 4; // the DEVMODE image, PostScript layout
inline constexpr LONG kQuerySettingsList = 5;    // the settings list of the render data
inline constexpr LONG kQueryJobStarted = 6;      // 8 bytes: 1 once StartDoc has run
