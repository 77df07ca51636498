#pragma once
// The escapes the document events send on the job's device context to the rendering plug-in
// of the same device context: the tag escapes (four characters, the first the most significant
// byte) and the renderer's numbered escapes this layer uses.
//
// Tag escapes answer 1 (or a size) when done, -1 for bad input and 0 when the renderer does not
// know them. Their inputs:
//   PESC_START_JOB     int32 1, int32 0: a job of this process is announced
//   PESC_QUERY_JOB     int32 query, int32 0 (exactly 8 bytes); the queries below
//   PESC_SEND_DATA     the render data block (CRenderSendData.h)
//   PESC_OPEN_CAPTURE  the job-information file's name, zero-ended UTF-16 (capture jobs only)
//   PESC_SEND_CHUNK    a PostScript text chunk (not taken by this renderer)
//   PESC_VENDOR_DATA   int32 'ZQPS', then a serialised job-information record

#include "platform/types.h"

namespace Zqpf {

inline constexpr INT PESC_SEND_DATA = 0x564B426A;    // 'VKBj'
inline constexpr INT PESC_START_JOB = 0x564B426C;    // 'VKBl'
inline constexpr INT PESC_QUERY_JOB = 0x564B426D;    // 'VKBm'
inline constexpr INT PESC_OPEN_CAPTURE = 0x564B426E; // 'VKBn'
inline constexpr INT PESC_SEND_CHUNK = 0x564B426F;   // 'VKBo'
inline constexpr INT PESC_VENDOR_DATA = 0x5A515056;  // 'ZQPV'
inline constexpr INT PESC_VENDOR_DATA_TAG = 0x5A515053; // 'ZQPS'

// PESC_QUERY_JOB queries.
inline constexpr INT kQueryAnnouncedJob = 2;  // 8 bytes: int32 2 while an announced job has not started
inline constexpr INT kQueryDevmodeUnidrv = 3; // the DEVMODE image of the Unidrv layout
inline constexpr INT kQueryDevmodePostScript = 4;
inline constexpr INT kQuerySettingsList = 5; // the settings list of the render data
inline constexpr INT kQueryJobStarted = 6;   // 8 bytes: int32 1 once the renderer's StartDoc ran

// The renderer's numbered escape that leaves the form file out of a form-registration job.
inline constexpr INT KVLESC_DISABLEFORMFILE = 20523;

// The least size of a DEVMODE image worth taking: the public DEVMODE alone.
inline constexpr DWORD kLeastDevmodeImage = 220;

} // namespace Zqpf
