#pragma once
// The print processor's claim of a queued job, so that each job is rendered at most once.
//
// A claimed job shows as printing and is held (its spool file locked) by the claim's handle.
// A claim that ends with its process, before PlvEndClaimedJob, leaves the job printing without a
// holder, which the queue then shows as failed (JOB_STATUS_ERROR): no later print processor
// renders it again.

#include "platform/types.h"

#include <vector>

// Claims the job `jobId` of the printer of `hPrinter` and reads its whole spool file into
// `data`. The claim's handle, or null with the last error: ERROR_INVALID_PARAMETER for no such
// job, ERROR_BUSY for a job being spooled, printed, deleted or one that failed,
// ERROR_ACCESS_DENIED for a job the caller may not change, the file's error when it cannot be
// read (the job then shows as failed).
HANDLE PlvClaimSpooledJob(HANDLE hPrinter, DWORD jobId, std::vector<BYTE>* data);
// Ends a claim: the job leaves the queue with its spool file, and `claim` is closed.
BOOL PlvEndClaimedJob(HANDLE hPrinter, DWORD jobId, HANDLE claim);
