#pragma once
// The trace log's dump of the private DEVMODE, read through the settings model (the public
// DEVMODE's dumps are CLog's own, in the foundation).

namespace Zqpf {

class CLog;
class IDeviceModelMgr;

// "<PrivateDevmode>", then for "OutputBin", "OutputMethod", "OutputColor" and "BypassPaperType"
// in this order a line with the name padded to 25 characters, "=  " and the option the manager
// answers, or the line "Failed to get the setting of " and the name when it answers none. The
// "BypassPaperType" line is left out when the "DefaultOption" of "PDLKind" is "PS". The value of
// a secret (a feature marked "*Security: Encrypt", or a password of the device portal) is
// written as "(hidden)". Nothing but the heading without a manager.
void DumpPrivateDevmode(CLog& log, IDeviceModelMgr* manager);

// True when the value of `keyword` is a secret that no trace, listing or message may show.
bool IsSecretFeature(IDeviceModelMgr* manager, const char* keyword);

} // namespace Zqpf
