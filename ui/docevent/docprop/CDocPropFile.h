#pragma once
// CDocPropFile: the temporary files through which the document-properties sheet hands its
// settings on ("DocPropFileName"), and their clean-up.
//
// Each file is made empty in the user's temporary folder under the prefix "zq" and registered
// under HKEY_CURRENT_USER\<driver's per-user root>\TempFile as a REG_BINARY value named by the
// file's full path: 8 bytes of the top-level window that owned the sheet, 8 bytes of that
// window's instance handle. A file is stale when that window has gone (no longer a window, or a
// window of another instance now) and it was last written more than 1000 units of 2^32 x 100 ns
// (about 4.97 days) ago; DeleteStaleFiles removes those with their values and drops the values
// whose file has gone.
//
// The values are outside input (any program of the user may write them), so a value deletes a
// file only when it names a file of this object's making: directly in the user's temporary
// folder with the "zq" prefix and the shape GetTempFileNameW gives. Any other value is removed
// without its file being touched. No lock: the registry and the file system are the shared
// state. Callers make it on the stack. The virtual operations keep their order.

#include "platform/types.h"
#include "platform/window.h"

#include <string>

namespace Zqpf {

class CDocPropFile
{
public:
    // The key path for the printer's description (empty when it cannot be loaded: nothing is
    // made or cleaned then).
    explicit CDocPropFile(HANDLE printer);
    virtual ~CDocPropFile() = default;

    // The path of a new empty file registered for `window`'s top-level window; empty text, no
    // file left, when there is no temporary folder of fewer than 260 characters, the file cannot
    // be made or it cannot be registered.
    virtual std::u16string CreateTempFile(HWND window);
    // Deletes the stale files and their values (above). Failures of single deletions are ignored.
    virtual void DeleteStaleFiles();

    const std::u16string& KeyPath() const { return m_key; }

    // The age beyond which a file whose window went is deleted, in high halves of FILETIME.
    static constexpr DWORD kStaleAge = 1000;

private:
    std::u16string m_key;
};

// Lets the opening of a sheet delete the stale files of its printer (CDocPropFile's
// DeleteStaleFiles); the plug-in calls it at start-up.
void RegisterDocPropFileSweeper();

} // namespace Zqpf
