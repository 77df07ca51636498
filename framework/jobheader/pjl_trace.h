#pragma once
// The PJL header as a trace may show it: the values that carry a secret (the job owner's and the
// billing passwords, the secure-print and mailbox keys, all of them in their scrambled form) are
// replaced by "(hidden)". The device gets them; a log, a trace or a screen never does.

#include <string>
#include <string_view>

namespace Zqpf {

// `pjl` with the non-empty values of the JOBATTR codes JOEP and ACEP and of the variables
// HOLDENCRYPTKEY and BOXENCRYPTKEY replaced by "(hidden)"; every other byte as it was.
std::string HidePjlSecrets(std::string_view pjl);

} // namespace Zqpf
