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

#include <cstddef>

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

// PESC_SEND_CHUNK (CDocEventPS.h): the chunk's size, the most text bytes it carries, its
// version, and the PostScript core's injection points.
inline constexpr size_t kPostScriptChunkSize = 65548;
inline constexpr size_t kPostScriptChunkText = 65535;
inline constexpr INT32 kPostScriptChunkVersion = 0x00010000;
inline constexpr WORD kInjectDocumentSetup = 17;
inline constexpr WORD kInjectPageSetup = 102;
inline constexpr WORD kInjectBeforeShowpage = 105;

// The renderer's numbered escapes: the page's stamps (which are due, the stamp and header
// passes, where the next copy lies), the header and footer record, the escape status, the
// document-marking and job-owner data, the job's identifier and the pages this layer opens.
inline constexpr INT KVLESC_GETPAGEINFO = 20481;            // int32 final -> 44 bytes
inline constexpr INT KVLESC_GETSETSTAMPMODE = 20483;        // int32 1/0 -> int32
inline constexpr INT KVLESC_SETPAPEROFFSET = 20484;         // int32 x, int32 y
inline constexpr INT KVLESC_GETHEADERFOOTER = 20486;        // -> 768 bytes
inline constexpr INT KVLESC_SETHEADERFOOTER = 20487;        // 768 bytes
inline constexpr INT KVLESC_GETSETHEADERMODE = 20488;       // int32 1/0 -> int32
inline constexpr INT KVLESC_GETHEADERFOOTERPAGENUM = 20493; // -> int32
inline constexpr INT KVLESC_GETPESC_STATUS = 20520;         // -> 12 bytes
// Leaves the form file out of a form-registration job.
inline constexpr INT KVLESC_DISABLEFORMFILE = 20523;
inline constexpr INT KVLESC_GET_NQDDATA = 20526;         // uint16 0 -> uint32 size; uint16 1 -> data
inline constexpr INT KVLESC_GET_JOBOWNERINFO = 20532;    // the same, 850 bytes
inline constexpr INT KVLESC_GET_JOBID = 20547;           // -> int32
inline constexpr INT KVLESC_GETSETCALLSTARTPAGE = 20548; // int32 1/0

// The least size of a DEVMODE image worth taking: the public DEVMODE alone.
inline constexpr DWORD kLeastDevmodeImage = 220;

} // namespace Zqpf
