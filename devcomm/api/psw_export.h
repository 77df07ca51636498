#pragma once
// The mark of what the device-communication library exports to the programs that load it:
// the PSW functions, their records and the device option classes. The library is built with
// hidden visibility, so everything else stays inside it.

#define PSW_EXPORT_CLASS __attribute__((visibility("default")))
