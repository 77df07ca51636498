/*
 * Keeps a printer's status values in the user's registry and starts the outside status program.
 * Both counter functions hold a named mutex from their read to their write, so sheets in other
 * processes cannot slip in between. The remaining values are copied from the data manager one by
 * one, without that lock. For the program, Initialize gathers the printer's name and the path, and
 * Execute turns them into a command line, so Initialize has to succeed first.
 */
#include "ui/sheets/bidi/printer_bidi.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/settings/user_registry.h"

#include "platform/handles.h"
#include "platform/mutex.h"
#include "platform/shell_execute.h"
#include "platform/threads.h"

#include <algorithm>

namespace Zqpf {

namespace {

constexpr char16_t kReferenceCounter[] = u"ReferenceCounter";

// Holds the printer's counter lock for one read and write; when the lock cannot be had (no
// user key, no mutex) the update goes on alone, as it would without other sheets.
class CCounterLock
{
public:
    explicit CCounterLock(HANDLE printer)
    {
        std::u16string key;
        if (!GetPrinterUserKey(printer, key)) return;
        // The mutex namespace has no folders: the key's separators become part of the name.
        std::replace(key.begin(), key.end(), u'\\', u'_');
        // The cut keeps the name below the system's limit of MAX_PATH characters: 21 of prefix and
        // at most 200 of key. "Local\" makes the lock common to the processes of one session only.
        const std::u16string name = u"Local\\PlvPrinterBidi_" + key.substr(0, 200);
        m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (!m_mutex) return;
        const DWORD wait = WaitForSingleObject(m_mutex, INFINITE);
        // An abandoned wait also gives ownership: the former holder ended without releasing. It
        // must count as owned, or the destructor would not release the mutex.
        m_owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ~CCounterLock()
    {
        if (m_owned) (void)ReleaseMutex(m_mutex);
        if (m_mutex) (void)CloseHandle(m_mutex);
    }
    // A copy would release the mutex and close its handle a second time.
    CCounterLock(const CCounterLock&) = delete;
    CCounterLock& operator=(const CCounterLock&) = delete;

private:
    HANDLE m_mutex = nullptr;
    bool m_owned = false;
};

} // namespace

bool IncrementBidiReferenceCounter(const PrinterUserSubKey& record)
{
    CCounterLock lock(record.printer);
    DWORD count = 0;
    if (!GetPrinterUserDword(record.printer, record.subKey, kReferenceCounter, count)) count = 0;
    return SetPrinterUserDword(record.printer, record.subKey, kReferenceCounter, count + 1);
}

bool DecrementBidiReferenceCounter(const PrinterUserSubKey& record)
{
    CCounterLock lock(record.printer);
    DWORD count = 0;
    // A count of 0 is refused because the unsigned value would wrap to 4294967295.
    if (!GetPrinterUserDword(record.printer, record.subKey, kReferenceCounter, count) || count == 0)
        return false;
    return SetPrinterUserDword(record.printer, record.subKey, kReferenceCounter, count - 1);
}

} // namespace Zqpf

namespace Zqpf {

namespace {

constexpr char16_t kHelpFileSuffix[] = u",11250";
constexpr DWORD kPollingInterval = 10;

} // namespace

bool WriteBidiRegistryValues(const PrinterUserSubKey& record, IDataMgr* data)
{
    if (!data) return false;
    const auto write = [&record](const char16_t* name, const std::string& text) {
        return SetPrinterUserString(record.printer, record.subKey, name, Utf8ToWString(text));
    };
    std::string value;
    if (FAILED(data->GetOptionString("NetworkAddress", value)) || !write(u"DeviceAddress", value)) return false;
    // The community never leaves the driver in the clear.
    if (FAILED(data->GetOptionString("CommunityName", value)) ||
        !write(u"SNMPCNString", value.empty() ? std::string() : EncryptString(value)))
        return false;
    if (FAILED(data->GetGlobalAttributeString("*BidiDAT:", value)) || !write(u"DataFileName", value)) return false;
    if (FAILED(data->GetGlobalAttributeString("*DeviceDLL:", value)) || !write(u"IldamarFileName", value))
        return false;
    // Only the part after the last backslash is stored, so "C:\d\A.CHM" becomes "A.CHM,11250"; a
    // path without a backslash counts as a failure.
    const std::u16string help = GetDependentFileByExt(record.printer, u".chm");
    const size_t slash = help.rfind(u'\\');
    if (help.empty() || slash == std::u16string::npos ||
        !SetPrinterUserString(record.printer, record.subKey, u"HelpFileID", help.substr(slash + 1) + kHelpFileSuffix))
        return false;
    return SetPrinterUserDword(record.printer, record.subKey, u"PollingInterval", kPollingInterval);
}

std::u16string QuoteCommandLineArgument(std::u16string_view argument)
{
    std::u16string quoted = u"\"";
    // Backslashes are held back until the next character shows whether they need doubling.
    size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            // One backslash before a quote becomes 2 * 1 + 1 = 3: two that read back as one, and
            // one that escapes the quote.
            quoted.append(2 * backslashes + 1, u'\\');
        } else {
            quoted.append(backslashes, u'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows, so a trailing run is doubled: a name ending in one backslash gets
    // two, and the quote still closes the argument.
    quoted.append(2 * backslashes, u'\\');
    quoted += u'"';
    return quoted;
}

bool IsBareFileName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..") return false;
    // The colon is refused as well because "C:x.exe" names a drive without holding any separator.
    return name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

bool CBidiExe::Initialize(IDataMgr* data)
{
    m_printer = data ? data->GetContext() : nullptr;
    if (!m_printer) return false;
    CPrinterInfo info(m_printer, 4);
    m_printerName = info.Update() && info.GetInfo4() && info.GetInfo4()->pPrinterName
                        ? std::u16string(info.GetInfo4()->pPrinterName)
                        : std::u16string();
    if (m_printerName.empty()) return false;
    std::string program;
    IDeviceModelMgr* model = data->GetDeviceModelMgr();
    CDeviceDescription_PlugIn* description = model ? model->GetPlugInDescription() : nullptr;
    // Only a program of the driver's own folder is started.
    if (!description || FAILED(data->GetGlobalAttributeString("*BidiEXE:", program)) ||
        !IsBareFileName(Utf8ToWString(program)))
        return false;
    std::u16string folder = description->GetDescriptionFolder();
    if (folder.empty()) return false;
    if (folder.back() != u'\\') folder += u'\\';
    // Set last, after all checks, so a new object whose Initialize failed has no program and
    // Execute refuses it.
    m_program = folder + Utf8ToWString(program);
    return true;
}

bool CBidiExe::Execute(bool userStart)
{
    if (m_program.empty()) return false;
    const std::u16string parameters = QuoteCommandLineArgument(m_printerName) + (userStart ? u" -u" : u"");
    const HINSTANCE started = ShellExecuteW(nullptr, nullptr, m_program.c_str(), parameters.c_str(), nullptr, SW_SHOW);
    // ShellExecuteW returns no real handle: a value above 32 means success, a lower one is an
    // error code.
    return reinterpret_cast<INT_PTR>(started) > 32;
}

void OpenStatusProgram(IDataMgr* data)
{
    CBidiExe program;
    if (program.Initialize(data)) (void)program.Execute(true);
}

} // namespace Zqpf
