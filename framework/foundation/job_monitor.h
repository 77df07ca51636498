#pragma once
// The job-monitor client: an optional document-monitor component that the maker's client
// software installs, which follows the driver's jobs.
//
// The component is found through the machine registry: the key
// HKEY_LOCAL_MACHINE "SOFTWARE\Ordell\Stelwick\Client\DocMon" (32-bit view), whose default value
// names the monitor program (it must exist) and whose value "WybApi" names the component's
// library. The library is loaded by that path, which must be fully qualified (a bare or
// relative name is never handed to the search path; the component is then absent). On first
// use the library is loaded and its seventeen entry points bound: the fourteen required ones
// ("WybSetGroupStyle" ... "WybSetWybData"; one missing releases the library at once) and the
// three optional "WybExecDocMonWithStatus", "WybExecDocMonPreferencesWithStatus" and
// "WybSetWybDataEx".
//
// Each successful JobMonitorLoadApi or JobMonitorInitialize adds a user of the library; each
// JobMonitorUninitialize removes one; the last releases the library and clears the table. A
// failed initialise leaves the count as it was.
//
// When the component is missing (no key, no monitor program, no library, a required entry
// missing) every call answers null or 0 and the driver prints without the monitor; nothing is
// shown. The state is process-wide and not locked: every call runs on its caller's thread.
//
// The job-monitor record (JobMonitorData, built by the job header's job-monitor record) is a
// 608-byte head followed by its destination entries of 812 bytes each. A component without
// "WybSetWybDataEx" receives it converted into the older compact layout (JobMonitorDataLegacy):
// a 536-byte head followed by entries of 660 bytes (ConvertJobMonitorRecord).

#include "platform/types.h"

#include <cstddef>
#include <span>
#include <vector>

namespace Zqpf {

// The extended record: head and entry sizes, and the head fields the conversion reads.
inline constexpr std::size_t kJobMonitorHeadSize = 608;
inline constexpr std::size_t kJobMonitorEntrySize = 812;
// The compact record of older components.
inline constexpr std::size_t kJobMonitorLegacyHeadSize = 536;
inline constexpr std::size_t kJobMonitorLegacyEntrySize = 660;
// The most destination entries a record may carry.
inline constexpr int kMaxJobMonitorEntries = 4096;
// JobMonitorLoadApi's error when a required entry point is missing.
inline constexpr int kJobMonitorMissingEntry = -996;

// Finds and binds the component (on first use) and calls "WybInitializeDocMon" (argument);
// the client handle it answers, or null. `*error` (may be null) becomes kJobMonitorMissingEntry
// when a required entry is missing, else 0.
HANDLE JobMonitorLoadApi(int argument, int* error);
// JobMonitorLoadApi without the error.
HANDLE JobMonitorInitialize(int argument);
// "WybUnInitializeDocMon" (client) and one user less; its result, or 0 when it is not bound.
int JobMonitorUninitialize(HANDLE client);
// "WybExecDocMon" (client), when bound: opens the monitor window.
void JobMonitorExec(HANDLE client);
// "WybCreateJobId" / "WybCreateClientId" (client, argument: the caller's text buffer that the
// component fills); their pointer-sized result, or 0 when not bound.
INT_PTR JobMonitorCreateJobId(HANDLE client, void* argument);
INT_PTR JobMonitorCreateClientId(HANDLE client, void* argument);
// Hands the job-monitor record to the component: as it is to "WybSetWybDataEx" when the
// component has it, else converted to "WybSetWybData"; the entry's result. 0 when neither is
// bound, when the head's entry count is negative or above kMaxJobMonitorEntries, or when the
// compact block cannot be made. The record is read as its head and the head's number of
// entries after it; the caller's block must hold them all.
int JobMonitorSetData(HANDLE client, const void* record);

// The compact form of an extended record of `record.size()` bytes: 536 + 660 x count bytes,
// zero-filled, whose head at offset 528 holds the address of its first entry (the block's start
// + 536; the block must not move while it is used). Head: the count (extended offset 4), 2 when
// the job kind (offset 8) is 3 else 0, the value at 12, the texts at 16 (260 bytes) and 276
// (256). Each entry: size 660, 1 for destination kind 6 else 0, the value at 8, the texts at 12
// (260), 272 (64), 336 (260), 596 (32) and 628 (32), each copied to its field's size and
// zero-padded (a text that fills its field has no terminator). False, `out` unchanged, when the
// record is shorter than its head and its entries, or the count is out of range.
bool ConvertJobMonitorRecord(std::span<const BYTE> record, std::vector<BYTE>& out);

} // namespace Zqpf
