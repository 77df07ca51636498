#pragma once
// The stamp that tells whether a description's cache file is still current.

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

// The cache stamp of the files that make a description, in their order (the description files,
// then the driver's configuration file). Each file gets a hash of its own (CMyHash from 0) over
// its name after the last backslash (nothing when the path holds none) as UTF-16 units, its
// attributes, the low 32 bits of its last-write time and the low 32 bits of its size; a file
// that cannot be found keeps the hash 0. The stamp is a hash from 0 over each file's hash as a
// double word. File contents are not read: an edit that keeps name, attributes, time and size
// goes unnoticed.
DWORD ComputeDescriptionStamp(const std::vector<std::u16string>& files);

} // namespace Zqpf
