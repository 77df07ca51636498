/*
 * Starts fax dialogs through an entry table bound once at construction, and turns what the library
 * answers into data the caller owns. Each job start first hands over the help file, then prepares
 * the per-user data key, places it in a shared in/out buffer, computes the option bits and calls
 * the library. The extended start also receives a record of library-owned pointers, which is
 * flattened into one self-contained block before that memory is given back. The destination list
 * can later be read from the block alone.
 */
#include "framework/model/outside/CDFaxHandlerProxy.h"

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/outside_library.h"
#include "framework/foundation/strings.h"
#include "framework/model/outside/CDefaultFolder.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/devcaps/device_caps.h"

#include "platform/errors.h"
#include "platform/module.h"
#include "platform/shell_folders.h"

#include <algorithm>
#include <cstring>
#include <list>

namespace Zqpf {

namespace {

using SetHelpFaxFn = int (*)(LPCWSTR helpFile);
using PhonebookFn = int (*)(HWND parent, LPCWSTR key);
using StartDocFaxFn = int (*)(LPVOID reserved, HWND parent, BYTE* buffer, UINT options);
using StartDocFaxExFn = int (*)(LPVOID reserved, HWND parent, BYTE* buffer, UINT options, HANDLE printer,
                                FaxAddressRecord* record);
using FreeMemoryFn = void (*)(FaxAddressRecord* record);

// The length of a zero-terminated text of the library, in units without the terminator; false
// when no terminator comes within `limit` units.
bool TextLength(const WCHAR* text, size_t limit, size_t& length)
{
    // The terminator itself must lie within the limit, so a limit of 32768 admits at most 32767
    // characters before it.
    for (length = 0; length < limit; ++length)
        if (text[length] == 0) return true;
    return false;
}

// The units of a multi-string with every terminator and the closing empty string; false when
// it does not end within `limit` units.
bool MultiSzUnits(const WCHAR* list, size_t limit, size_t& units)
{
    // Adds up string by string until an empty one ends the list. For "12" and "3" the count goes
    // 3, then 5, then 6 with the closing zero; an empty list counts 1.
    units = 0;
    for (;;) {
        size_t length = 0;
        // Testing the bound first keeps `limit - units` from wrapping and shrinks the window for
        // each further string.
        if (units >= limit || !TextLength(list + units, limit - units, length)) return false;
        units += length + 1;
        if (length == 0) return true;
    }
}

void WritePointer(BYTE* at, const void* pointer)
{
    // Copying the bytes stores a pointer at a plain byte address without treating that place as a
    // pointer object.
    std::memcpy(at, &pointer, sizeof pointer);
}

std::string ReadBufferText(const std::vector<BYTE>& buffer)
{
    // The same buffer carried the key in as UTF-16; the answer is read back as narrow text.
    return BoundedText(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

} // namespace

struct CDFaxHandlerProxy::FaxLibrary
{
    CModulePtr module;
    // Becomes 1 once the module is held, even if some entries are null, so each call still tests
    // its own entry.
    int loaded = 0;
    SetHelpFaxFn setHelpFax = nullptr;
    PhonebookFn uiPhonebook = nullptr;
    StartDocFaxFn startDocFax = nullptr;
    StartDocFaxExFn startDocFaxEx = nullptr;
    FreeMemoryFn freeAllocatedMemory = nullptr;
};

bool PackFaxAddressRecord(const FaxAddressRecord& record, CFaxAddressBlock& block)
{
    // Works in two passes: the first measures and checks every string, the second copies. Emptying
    // the block first means an early false leaves no old data behind.
    block.Reset();
    constexpr size_t kHead = sizeof(FaxAddressRecord);
    size_t destinationUnits = 0;
    if (record.destinations && !MultiSzUnits(record.destinations, kMaxFaxDestinationUnits, destinationUnits))
        return false;
    size_t textUnits[7] = {};
    // A null list adds nothing here, while an empty but non-null list still takes one unit, which
    // keeps the two cases apart in the block.
    size_t total = kHead + destinationUnits * sizeof(WCHAR);
    for (int i = 0; i < 7; ++i) {
        if (!record.texts[i]) continue;
        size_t length = 0;
        if (!TextLength(record.texts[i], kMaxFaxTextUnits, length)) return false;
        textUnits[i] = length + 1;
        total += textUnits[i] * sizeof(WCHAR);
    }

    auto data = std::make_unique<BYTE[]>(total);
    // The zero fill leaves the padding and the pointers of absent strings null, since only present
    // members are written below.
    std::memset(data.get(), 0, total);
    BYTE* head = data.get();
    std::memcpy(head + offsetof(FaxAddressRecord, filled), &record.filled, sizeof record.filled);
    std::memcpy(head + offsetof(FaxAddressRecord, fields), record.fields, sizeof record.fields);
    // With the list "12" (4 units) and one text "A" (2 units), the list lands at offset 72, the
    // text at 80, and the total is 84 bytes.
    size_t at = kHead;
    if (record.destinations) {
        std::memcpy(head + at, record.destinations, destinationUnits * sizeof(WCHAR));
        WritePointer(head + offsetof(FaxAddressRecord, destinations), head + at);
        at += destinationUnits * sizeof(WCHAR);
    }
    for (int i = 0; i < 7; ++i) {
        if (!record.texts[i]) continue;
        std::memcpy(head + at, record.texts[i], textUnits[i] * sizeof(WCHAR));
        WritePointer(head + offsetof(FaxAddressRecord, texts) + i * sizeof(WCHAR*), head + at);
        at += textUnits[i] * sizeof(WCHAR);
    }
    // Moving the owner does not move the bytes, so the inner pointers stay valid. A byte copy of
    // the block elsewhere would still point into this one.
    block.data = std::move(data);
    // The bounds cap the total at 72 + 2097152 + 458752 = 2555976 bytes, so the narrowing loses
    // nothing.
    block.size = static_cast<DWORD>(total);
    return true;
}

bool MultiSzToVector(const CFaxAddressBlock& block, std::vector<std::u16string>& destinations)
{
    destinations.clear();
    if (!block.data || block.size < sizeof(FaxAddressRecord)) return false;
    const BYTE* begin = block.data.get();
    const BYTE* list = nullptr;
    std::memcpy(&list, begin + offsetof(FaxAddressRecord, destinations), sizeof list);
    if (!list) return false;
    // The pointer is the block's own; still, nothing outside the block is read.
    const BYTE* end = begin + block.size;
    if (list < begin + sizeof(FaxAddressRecord) || list > end) return false;
    size_t units = static_cast<size_t>(end - list) / sizeof(WCHAR);
    // Takes everything up to the block's end, including texts packed after the list; the closing
    // empty string stops the loop before those.
    std::u16string all(units, u'\0');
    if (units) std::memcpy(all.data(), list, units * sizeof(WCHAR));
    for (size_t pos = 0; pos < all.size();) {
        const size_t zero = all.find(u'\0', pos);
        // Equal positions mean the closing empty string; no zero at all means an unterminated
        // tail, which is dropped. An empty list gives true with no destinations.
        if (zero == std::u16string::npos || zero == pos) break;
        destinations.push_back(all.substr(pos, zero - pos));
        pos = zero + 1;
    }
    return true;
}

CDFaxHandlerProxy::CDFaxHandlerProxy(IHelpProvider* help, IDataMgr* dataMgr)
    : m_help(help), m_dataMgr(dataMgr), m_library(std::make_unique<FaxLibrary>())
{
    Load();
}

CDFaxHandlerProxy::~CDFaxHandlerProxy() = default;

bool CDFaxHandlerProxy::IsLibraryLoaded() const
{
    return m_library && m_library->loaded == 1;
}

void CDFaxHandlerProxy::Load()
{
    IDeviceModelMgr* model = m_dataMgr ? m_dataMgr->GetDeviceModelMgr() : nullptr;
    if (!model) return;
    std::string name;
    if (FAILED(model->GetGlobalAttributeString("*DFaxDLL:", name))) return;
    const std::u16string path = PathBesidePlugIn(Utf8ToWString(name));
    if (path.empty()) return;
    // The local owner releases nothing until the handle is moved into the table, so the entries
    // are looked up while it still holds the module.
    CModulePtr module(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) return;
    FaxLibrary& library = *m_library;
    library.setHelpFax = GetProcAs<SetHelpFaxFn>(module.get(), "SetHelpFax");
    library.uiPhonebook = GetProcAs<PhonebookFn>(module.get(), "uiPhonebook");
    library.startDocFax = GetProcAs<StartDocFaxFn>(module.get(), "StartDocFax");
    library.startDocFaxEx = GetProcAs<StartDocFaxExFn>(module.get(), "StartDocFaxEx");
    library.freeAllocatedMemory = GetProcAs<FreeMemoryFn>(module.get(), "FreeAllocatedMemory_Fax");
    library.module = std::move(module);
    library.loaded = 1;
}

int CDFaxHandlerProxy::SetHelpFax()
{
    if (!m_library || !m_library->setHelpFax || !m_help) return 0;
    std::u16string path;
    if (!m_help->GetHelpFile(path) || path.empty()) return 0;
    // One extra zero unit supplies the terminator that the byte copy leaves out.
    std::vector<WCHAR> copy(path.size() + 1, 0);
    std::memcpy(copy.data(), path.data(), path.size() * sizeof(WCHAR));
    return m_library->setHelpFax(copy.data());
}

void CDFaxHandlerProxy::GetFaxDataFolderKey(std::u16string& key)
{
    key.clear();
    if (!m_dataMgr) return;
    IDeviceModelMgr* model = m_dataMgr->GetDeviceModelMgr();
    std::u16string folder =
        CDefaultFolder(model ? model->GetPlugInDescription() : nullptr, kDataFolderString).GetCommonFolder();
    if (!folder.empty()) {
        const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        // A folder that already exists counts as success, so repeated calls reach the registry
        // write again.
        if (made != static_cast<int>(ERROR_SUCCESS) && made != static_cast<int>(ERROR_ALREADY_EXISTS))
            folder.clear();
    }
    if (folder.empty()) return;
    std::u16string keyText;
    if (!m_dataMgr->GetPlugInString(kDataKeyString, keyText) || keyText.empty()) return;
    // The key is handed out only after the folder was written under it; every earlier exit leaves
    // it empty.
    if (CCurrentUserRegAccess(keyText).SetString(u"", folder)) key = keyText;
}

bool CDFaxHandlerProxy::CallPhonebook(HWND parent, const std::u16string& key)
{
    if (!m_library || !m_library->uiPhonebook) return false;
    std::vector<WCHAR> copy(key.size() + 1, 0);
    if (!key.empty()) std::memcpy(copy.data(), key.data(), key.size() * sizeof(WCHAR));
    m_library->uiPhonebook(parent, copy.data());
    return true;
}

std::vector<BYTE> CDFaxHandlerProxy::MakeBuffer(const std::u16string& key) const
{
    std::vector<BYTE> buffer(kFaxBufferSize, 0);
    // The zero fill ends the key; a key too long for the buffer is cut so that it still ends.
    const size_t bytes = std::min(key.size() * sizeof(WCHAR), kFaxBufferSize - sizeof(WCHAR));
    std::memcpy(buffer.data(), key.data(), bytes);
    return buffer;
}

int CDFaxHandlerProxy::StartDocFax(HWND parent, std::string& text, BOOL* cancelled)
{
    // The help file call comes first and acts as a gate: its 0 ends the start before any folder or
    // key is prepared.
    if (!m_library || SetHelpFax() == 0) return 0;
    std::u16string key;
    GetFaxDataFolderKey(key);
    // An empty key does not stop this form, unlike the extended one; the library then gets an
    // all-zero buffer.
    std::vector<BYTE> buffer = MakeBuffer(key);
    const UINT options = GetFaxFlags();
    int result = 0;
    if (m_library->startDocFax) result = m_library->startDocFax(nullptr, parent, buffer.data(), options);
    // Results other than 0 and 1 are passed on with both outputs left alone.
    if (result == 0 && cancelled) *cancelled = TRUE;
    if (result == 1) text = ReadBufferText(buffer);
    return result;
}

int CDFaxHandlerProxy::StartDocFaxEx(HWND parent, std::string& text, CFaxAddressBlock& block, BOOL* cancelled)
{
    if (!m_library || SetHelpFax() == 0) return 0;
    // Starts all null, so members the library leaves alone are packed as absent.
    FaxAddressRecord record{};
    std::u16string key;
    GetFaxDataFolderKey(key);
    if (key.empty()) return 0;
    std::vector<BYTE> buffer = MakeBuffer(key);
    const UINT options = GetFaxFlagsEx();
    int result = 0;
    if (m_library->startDocFaxEx)
        result = m_library->startDocFaxEx(nullptr, parent, buffer.data(), options,
                                          m_help ? m_help->GetPrinterHandle() : nullptr, &record);
    if (result == 0 && cancelled) *cancelled = TRUE;
    if (result == 1) {
        // Must precede the release below, because the record's pointers refer to the library's
        // memory until then. A record that cannot be packed still gets released, and the result
        // stays 1.
        PackFaxAddressRecord(record, block);
        if (m_library->freeAllocatedMemory) m_library->freeAllocatedMemory(&record);
        text = ReadBufferText(buffer);
    }
    return result;
}

UINT CDFaxHandlerProxy::GetFaxFlags()
{
    UINT flags = kAlways20 | kAlways100000;
    if (!m_dataMgr) return flags;
    // Matches the exact, case-sensitive option text; a failed read counts as no match.
    const auto is = [this](const char* keyword, const char* value) {
        std::string option;
        return SUCCEEDED(m_dataMgr->GetOptionString(keyword, option)) && option == value;
    };
    // With "PDLKind" at "PS" and "Speeddial" chosen, and no other match, 0x100020 becomes
    // 0x140030.
    if (is("PhonebookExpansion", "True")) flags |= kPhonebookExpansion;
    if (is("PDLKind", "PS")) flags |= kPostScript;
    if (is("ReentryFaxAddress", "On")) flags |= kReentryFaxAddress;
    if (is("RestrictMultiaddressSend", "On")) flags |= kRestrictMultiaddressSend;
    if (is("AddressSpecifyingMethod", "Speeddial")) flags |= kSpeedDial;
    if (is("AddressSpecifyingMethod", "Addressbook")) flags |= kAddressBook;
    if (IsPJLUTF8Model(m_dataMgr)) flags |= kPjlUtf8;
    return flags;
}

UINT CDFaxHandlerProxy::GetFaxFlagsEx()
{
    UINT flags = GetFaxFlags() | kExtendedStart;
    std::list<std::string> values;
    // Looks at the feature's default, not the paper now selected, and only at the first value.
    // Added to the example above, "Letter" gives 0x14003C.
    if (m_dataMgr && SUCCEEDED(m_dataMgr->GetFeatureAttributeString("PaperSize", "DefaultOption", values)) &&
        !values.empty() && values.front() == "Letter")
        flags |= kLetterDefaultPaper;
    return flags;
}

} // namespace Zqpf
