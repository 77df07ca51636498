#pragma once
// The one device description of the process.
//
// Every part of the framework that needs the description (device models, layout and resource
// handlers, the per-user registry store, document events, capabilities) asks the singleton with
// a printer handle and gets the same description back. The first request builds it: from the
// cache file when the cache is still current, else by parsing every description file of the
// printer's driver, adding the administrator pre-configuration, compiling the tree into an image
// and writing a new cache file. The description is then kept until the process ends and serves
// every printer: a later request for the printer of another model gets the first model's
// description and only records its handle. Files changed while the process runs are not
// noticed. Code that needs the printer's own data (printer data, DEVMODE, registry) reads it
// through its own printer handle.
//
// Threads: Get runs under one process-wide critical section, so concurrent first requests load
// once; the description handed out never changes afterwards and is read without the lock (it
// guards its own lookups). Tests: PlvResetProcessState() destroys the singleton with its
// description, so the next request loads again, as a new process would.
//
// The virtual operations keep their declaration order (destructor, Get, ComputeStamp).

#include "platform/types.h"

#include <memory>
#include <string>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class CDxdFileInfo;
class CDxdImage;

class CDXDSingleton
{
public:
    // The process-wide instance, made at the first call; never null.
    static CDXDSingleton* GetInstance();

    CDXDSingleton(const CDXDSingleton&) = delete;
    CDXDSingleton& operator=(const CDXDSingleton&) = delete;
    // Deletes the description, under the critical section.
    virtual ~CDXDSingleton();

    // The description, loaded for `printer` (borrowed for the call) by LoadDescription when
    // there is none yet. Records the handle in any case. Never null: a description that cannot
    // be loaded throws (std::invalid_argument with the parser's message, for instance
    // "<path> is not found" or "too many close braces"; std::bad_alloc); nothing is stored
    // then, and the next request tries again. The description is owned by the singleton.
    virtual CDeviceDescription_PlugIn* Get(HANDLE printer);

    // The cache stamp of the description files of `files`, in their order, followed by the
    // included files (".dxh") the driver of the files' printer lists, in its order, and the
    // configuration file `configPath` (ComputeDescriptionStamp; an empty path counts as a
    // missing file).
    virtual DWORD ComputeStamp(const CDxdFileInfo& files, const std::u16string& configPath) const;

    // Writes `image` as the cache file with `stamp`: to the cache path of place 0 (the
    // description folder), else of place 1 (the user's temporary folder). True when one of them
    // was written. False when neither can be (also for an image that does not fit the stored
    // format); the description is then used from memory and the next process parses again.
    [[nodiscard]] bool WriteCache(const CDxdFileInfo& files, const CDxdImage& image, DWORD stamp) const;

    // The printer handle of the latest request (null before the first).
    HANDLE GetPrinter() const;

private:
    CDXDSingleton();

    // Builds the description for the recorded printer handle (see the header comment): the
    // cache of place 0, then of place 1, when it loads valid with the current stamp; else the
    // files parsed in order, the pre-configuration's file loaded and deleted, the tree compiled
    // and the cache written (a failed write is ignored). Throws as Get.
    std::unique_ptr<CDeviceDescription_PlugIn> LoadDescription() const;

    std::unique_ptr<CDeviceDescription_PlugIn> m_description;
    HANDLE m_printer = nullptr;
};

// The root of the driver's per-user registry store, below HKEY_CURRENT_USER: "Software" + "\" +
// the value of the description's top-level "*RegSubKey:" (UTF-8 to wide); "Software" followed by
// "\Undefined\Print Driver Data" when the description has no such entry or its value is empty. The
// description is the process's one (CDXDSingleton::Get with `printer`), so every printer of the process
// shares this root. Throws what Get throws when the description cannot be loaded.
std::u16string GetDriverRegistryPath(HANDLE printer);
// The same root for the "*RegSubKey:" value `subKey` (empty: missing).
std::u16string DriverRegistryPathOf(const std::string& subKey);

} // namespace Zqpf
