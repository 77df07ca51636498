/*
 * Turns a link's target, description and arguments into the bytes of a link file and back, and
 * offers this as a COM object. The object's getters and setters work on a PlvShellLinkData in
 * memory. Save passes it to PlvWriteShellLink and writes the bytes out, while Load reads a file
 * whole and runs PlvParseShellLink, whose reads go through the bounds-checked CReader. Writer and
 * parser must agree on the order and size of each section, because the strings carry no tags. A
 * static initializer registers the class with its factory.
 */
#include "platform/shell_link.h"

#include "platform/codepage.h"
#include "platform/com_object.h"
#include "platform/combase.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/memory.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kHeaderSize = 0x4C;
constexpr DWORD kHasLinkTargetIdList = 0x01;
constexpr DWORD kHasLinkInfo = 0x02;
constexpr DWORD kHasName = 0x04;
constexpr DWORD kHasRelativePath = 0x08;
constexpr DWORD kHasWorkingDir = 0x10;
constexpr DWORD kHasArguments = 0x20;
constexpr DWORD kHasIconLocation = 0x40;
constexpr DWORD kIsUnicode = 0x80;
constexpr DWORD kVolumeIdAndLocalBasePath = 0x01;
// A link file is small; anything larger is not one.
constexpr size_t kMaxLinkFile = 1u << 20;

// The value is copied in the machine's own byte order, as CReader does when reading. The format's
// fields are little-endian, so both sides count on a little-endian machine.
void Put16(std::string& out, WORD v)
{
    out.append(reinterpret_cast<const char*>(&v), 2);
}
void Put32(std::string& out, DWORD v)
{
    out.append(reinterpret_cast<const char*>(&v), 4);
}
void PutWide(std::string& out, std::u16string_view text)
{
    out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(WCHAR));
}

// Converts in two passes, the first only asking for the size. The length is passed explicitly, so
// the result holds no terminating NUL and the writer adds it. A failed conversion gives an empty
// string.
std::string Ansi(std::u16string_view text)
{
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Reads from bytes it does not own, which must outlive it. A read that would pass the end answers
// false, and the numeric reads then leave their output unchanged.
class CReader
{
public:
    explicit CReader(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    // Comparing with the remainder avoids adding at and count, which could overflow. With 10
    // bytes, at 8 and count 3, the remainder is 2 and the answer is false; at 10 with count 0 is
    // still accepted.
    bool Has(size_t at, size_t count) const { return at <= m_bytes.size() && count <= m_bytes.size() - at; }
    bool U16(size_t at, WORD* v) const
    {
        if (!Has(at, 2)) return false;
        std::memcpy(v, m_bytes.data() + at, 2);
        return true;
    }
    bool U32(size_t at, DWORD* v) const
    {
        if (!Has(at, 4)) return false;
        std::memcpy(v, m_bytes.data() + at, 4);
        return true;
    }
    // A NUL-terminated wide text starting at `at` and ending before `limit`.
    bool WideZ(size_t at, size_t limit, std::u16string* text) const
    {
        text->clear();
        for (;; at += 2) {
            WORD unit = 0;
            // The whole two-byte unit must lie before the limit: with a limit of 10 a unit at 8 is
            // read and one at 10 is refused. On failure the text may hold the units read so far.
            if (at + 2 > limit || !U16(at, &unit)) return false;
            if (!unit) return true;
            text->push_back(static_cast<char16_t>(unit));
        }
    }
    bool AnsiZ(size_t at, size_t limit, std::u16string* text) const
    {
        size_t end = at;
        while (end < limit && end < m_bytes.size() && m_bytes[end]) ++end;
        // Reaching either bound means that no NUL was found, so the text is unterminated and
        // refused.
        if (end >= limit || end >= m_bytes.size()) return false;
        const int length = static_cast<int>(end - at);
        text->clear();
        // An empty text is valid, but MultiByteToWideChar reports a length of zero as an error, so
        // it must be answered here.
        if (!length) return true;
        const auto* s = reinterpret_cast<const char*>(m_bytes.data() + at);
        const int n = MultiByteToWideChar(CP_ACP, 0, s, length, nullptr, 0);
        if (n <= 0) return false;
        text->resize(static_cast<size_t>(n));
        MultiByteToWideChar(CP_ACP, 0, s, length, text->data(), n);
        return true;
    }
    // A counted string of the string data: its characters (wide or ANSI), moving `at` past it.
    bool Counted(size_t* at, bool unicode, std::u16string* text) const
    {
        // The count is in characters, not bytes. A wide "desc" has count 4 and 8 bytes, so the
        // position moves by 10. If the characters are missing, the position has already moved past
        // the count, and the caller has to give up.
        WORD count = 0;
        if (!U16(*at, &count)) return false;
        *at += 2;
        const size_t bytes = static_cast<size_t>(count) * (unicode ? 2 : 1);
        if (!Has(*at, bytes)) return false;
        text->clear();
        if (unicode) {
            for (size_t i = 0; i < count; ++i) {
                WORD unit = 0;
                // The result needs no check because the range of the whole string was tested
                // above.
                U16(*at + 2 * i, &unit);
                text->push_back(static_cast<char16_t>(unit));
            }
        } else {
            for (size_t i = 0; i < count; ++i) text->push_back(static_cast<char16_t>(m_bytes[*at + i]));
        }
        *at += bytes;
        return true;
    }

private:
    std::span<const BYTE> m_bytes;
};

class CShellLink final : public CPlvComObject<IShellLinkW, IPersistFile>
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        // IUnknown is answered with the IShellLinkW pointer whichever interface is asked, since
        // COM compares objects by their IUnknown pointer.
        if (std::memcmp(&iid, &IID_IUnknown, sizeof iid) == 0 || std::memcmp(&iid, &IID_IShellLinkW, sizeof iid) == 0)
            *object = static_cast<IShellLinkW*>(this);
        else if (std::memcmp(&iid, &IID_IPersistFile, sizeof iid) == 0)
            *object = static_cast<IPersistFile*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The pointer handed out carries its own reference, which the caller must release.
        AddRef();
        return S_OK;
    }

    HRESULT GetPath(LPWSTR file, int size, void*, DWORD) override { return Copy(m_link.target, file, size); }
    HRESULT GetDescription(LPWSTR name, int size) override { return Copy(m_link.description, name, size); }
    HRESULT SetDescription(LPCWSTR name) override { return Set(&m_link.description, name); }
    HRESULT GetArguments(LPWSTR args, int size) override { return Copy(m_link.arguments, args, size); }
    HRESULT SetArguments(LPCWSTR args) override { return Set(&m_link.arguments, args); }
    HRESULT SetPath(LPCWSTR file) override
    {
        // A null target is refused, whereas Set turns a null description or null arguments into an
        // empty text.
        if (!file) return E_INVALIDARG;
        return Set(&m_link.target, file);
    }

    HRESULT GetClassID(CLSID* clsid) override
    {
        if (!clsid) return E_POINTER;
        *clsid = CLSID_ShellLink;
        return S_OK;
    }
    HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT Load(LPCWSTR fileName, DWORD) override
    {
        if (!fileName) return E_INVALIDARG;
        const HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
        // The extra byte reveals an oversized file without asking for its size: a file of exactly
        // 1048576 bytes is accepted, while a larger one fills 1048577 and is refused below.
        std::vector<BYTE> bytes(kMaxLinkFile + 1);
        DWORD read = 0;
        const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        // Taken before CloseHandle, which may replace the thread's last error.
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (!ok) return HRESULT_FROM_WIN32(error);
        bytes.resize(read);
        // Parsing into a local keeps the object's present link, file name and dirty state when the
        // file is refused.
        PlvShellLinkData link;
        if (read > kMaxLinkFile || !PlvParseShellLink(bytes, &link)) return E_FAIL;
        m_link = std::move(link);
        m_file = fileName;
        m_dirty = false;
        return S_OK;
    }
    HRESULT Save(LPCWSTR fileName, BOOL remember) override
    {
        // A null name means the object's own file, known from an earlier Load or a remembered
        // Save. Without one the name stays empty and the call is refused.
        const std::u16string name = fileName ? std::u16string(fileName) : m_file;
        if (name.empty()) return E_INVALIDARG;
        const std::string bytes = PlvWriteShellLink(m_link);
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
        DWORD written = 0;
        const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        const DWORD error = GetLastError();
        CloseHandle(file);
        // A short write can succeed without setting an error, so it is reported as a full disk.
        if (!ok || written != bytes.size()) return HRESULT_FROM_WIN32(ok ? ERROR_DISK_FULL : error);
        // Saving under a given name without remember only writes a copy: the object keeps its file
        // name and stays dirty if it was.
        if (remember || !fileName) {
            m_file = name;
            m_dirty = false;
        }
        return S_OK;
    }
    HRESULT SaveCompleted(LPCWSTR) override { return S_OK; }
    // Answers S_FALSE and a null pointer while the object has no file. Otherwise the name is
    // copied, NUL included, into a new block that belongs to the caller.
    HRESULT GetCurFile(LPWSTR* fileName) override
    {
        if (!fileName) return E_POINTER;
        *fileName = nullptr;
        if (m_file.empty()) return S_FALSE;
        auto* block = static_cast<LPWSTR>(LocalAlloc(0, (m_file.size() + 1) * sizeof(WCHAR)));
        if (!block) return E_OUTOFMEMORY;
        std::memcpy(block, m_file.c_str(), (m_file.size() + 1) * sizeof(WCHAR));
        *fileName = block;
        return S_OK;
    }

private:
    ~CShellLink() = default;

    static HRESULT Copy(const std::u16string& text, LPWSTR buffer, int size)
    {
        if (!buffer || size <= 0) return E_INVALIDARG;
        // One place is kept for the NUL. With size 4, "/page 2" becomes "/pa" and the NUL goes to
        // index 3; a cut text still answers S_OK.
        const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
        buffer[n] = 0;
        return S_OK;
    }
    HRESULT Set(std::u16string* field, LPCWSTR text)
    {
        *field = text ? std::u16string(text) : std::u16string();
        m_dirty = true;
        return S_OK;
    }

    PlvShellLinkData m_link;
    std::u16string m_file;
    bool m_dirty = false;
};

// The object starts with a reference held here, and QueryInterface adds one for the caller.
// Releasing the first leaves the caller as sole owner, or destroys the object when the interface
// is not supported.
HRESULT CreateShellLink(REFIID iid, void** object)
{
    auto* link = new CShellLink();
    const HRESULT hr = static_cast<IShellLinkW*>(link)->QueryInterface(iid, object);
    static_cast<IShellLinkW*>(link)->Release();
    return hr;
}

} // namespace

std::string PlvWriteShellLink(const PlvShellLinkData& link)
{
    // A flag is set only for a section that is really written, so the tests for empty texts here
    // must match those made when the strings are appended.
    DWORD flags = kIsUnicode;
    if (!link.target.empty()) flags |= kHasLinkInfo;
    if (!link.description.empty()) flags |= kHasName;
    if (!link.arguments.empty()) flags |= kHasArguments;
    std::string out;
    // The fields up to the ten zero bytes add up to kHeaderSize: 4 + 16 + 4 + 4 + 24 + 4 + 4 + 4 +
    // 2 + 10 = 76. The parser finds the flags at offset 20, after the size and the class id.
    Put32(out, kHeaderSize);
    out.append(reinterpret_cast<const char*>(&CLSID_ShellLink), sizeof CLSID_ShellLink);
    Put32(out, flags);
    Put32(out, FILE_ATTRIBUTE_NORMAL);
    out.append(24, '\0'); // creation, access and write times
    Put32(out, 0);        // file size
    Put32(out, 0);        // icon index
    Put32(out, 1);        // show normally
    Put16(out, 0);        // hot key
    out.append(10, '\0');
    if (flags & kHasLinkInfo) {
        const std::string ansi = Ansi(link.target);
        constexpr DWORD kInfoHeader = 0x24;
        constexpr DWORD kVolumeSize = 0x11;
        // Offsets count from the start of this block and must match the bytes appended below. For
        // "C:\a\b.exe", ten ANSI bytes, basePath is 36 + 17 = 53, suffix 64, basePathUnicode 65,
        // suffixUnicode 65 + 22 = 87 and total 89.
        const DWORD basePath = kInfoHeader + kVolumeSize;
        const DWORD suffix = basePath + static_cast<DWORD>(ansi.size()) + 1;
        const DWORD basePathUnicode = suffix + 1;
        const DWORD suffixUnicode = basePathUnicode + static_cast<DWORD>(link.target.size() + 1) * 2;
        const DWORD total = suffixUnicode + 2;
        Put32(out, total);
        Put32(out, kInfoHeader);
        Put32(out, kVolumeIdAndLocalBasePath);
        Put32(out, kInfoHeader); // volume id
        Put32(out, basePath);
        Put32(out, 0); // no network path
        Put32(out, suffix);
        Put32(out, basePathUnicode);
        Put32(out, suffixUnicode);
        Put32(out, kVolumeSize);
        Put32(out, 3); // a fixed drive
        Put32(out, 0); // serial number
        // The label's offset within the volume block, after its four DWORDs. The single NUL of the
        // label brings the block to 17 bytes, which is kVolumeSize.
        Put32(out, 0x10);
        out.push_back('\0'); // empty label
        out += ansi;
        out.push_back('\0');
        out.push_back('\0'); // empty suffix
        PutWide(out, link.target);
        // The first zero ends the wide target, the second is the empty wide suffix.
        Put16(out, 0);
        Put16(out, 0);
    }
    // The description comes first because the parser tells the strings apart only by their order.
    for (const std::u16string* text : {&link.description, &link.arguments}) {
        if (text->empty()) continue;
        // The count field has 16 bits, so count and text are cut alike to 65535 units.
        Put16(out, static_cast<WORD>(std::min<size_t>(text->size(), 0xFFFF)));
        PutWide(out, std::u16string_view(*text).substr(0, 0xFFFF));
    }
    Put32(out, 0);
    return out;
}

// Walks the sections in file order with a running position. The output is assigned only after
// every section has parsed, so a refused file leaves the caller's data as it was.
bool PlvParseShellLink(std::span<const BYTE> bytes, PlvShellLinkData* link)
{
    const CReader r(bytes);
    DWORD headerSize = 0;
    DWORD flags = 0;
    // Checking the full header here covers the class id comparison and the unchecked read of the
    // flags that follow.
    if (!r.U32(0, &headerSize) || headerSize != kHeaderSize || !r.Has(0, kHeaderSize)) return false;
    if (std::memcmp(bytes.data() + 4, &CLSID_ShellLink, sizeof CLSID_ShellLink) != 0) return false;
    r.U32(20, &flags);
    PlvShellLinkData out;
    size_t at = kHeaderSize;
    // The item list is not used, but its size prefix is needed to step over it to the next
    // section.
    if (flags & kHasLinkTargetIdList) {
        WORD size = 0;
        if (!r.U16(at, &size) || !r.Has(at + 2, size)) return false;
        at += 2 + static_cast<size_t>(size);
    }
    if (flags & kHasLinkInfo) {
        DWORD total = 0;
        DWORD infoHeader = 0;
        DWORD infoFlags = 0;
        DWORD basePath = 0;
        // The block must fit in the file and hold at least the short 0x1C-byte header, so that the
        // offsets read here lie inside it.
        if (!r.U32(at, &total) || total < 0x1C || !r.Has(at, total) || !r.U32(at + 4, &infoHeader) ||
            infoHeader > total || infoHeader < 0x1C || !r.U32(at + 8, &infoFlags) || !r.U32(at + 16, &basePath))
            return false;
        const size_t limit = at + total;
        if (infoFlags & kVolumeIdAndLocalBasePath) {
            DWORD basePathUnicode = 0;
            // Only a header of 0x24 bytes or more has the wide path's offset. The wide path is
            // preferred because the ANSI one may have lost characters; with no offset or a zero
            // one, the ANSI path is used.
            if (infoHeader >= 0x24 && r.U32(at + 28, &basePathUnicode) && basePathUnicode) {
                if (basePathUnicode >= total || !r.WideZ(at + basePathUnicode, limit, &out.target)) return false;
            } else if (basePath >= total || !r.AnsiZ(at + basePath, limit, &out.target)) {
                return false;
            }
        }
        // Moves by the declared size, not to the end of the text, which also skips the suffixes
        // and any field not read.
        at = limit;
    }
    const bool unicode = (flags & kIsUnicode) != 0;
    std::u16string skipped;
    // This is the order of the strings in the file. Those without a place in the link are still
    // read, into skipped, because only their counts tell where the next one begins.
    for (DWORD bit : {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation}) {
        if (!(flags & bit)) continue;
        std::u16string* into = bit == kHasName ? &out.description : bit == kHasArguments ? &out.arguments : &skipped;
        if (!r.Counted(&at, unicode, into)) return false;
    }
    *link = std::move(out);
    return true;
}

// The declaration gives the constant external linkage, which a namespace-scope const otherwise
// lacks. Its initializer runs for the registration, and the comma operator drops that call's
// result and yields true.
extern const bool PlvShellLinkBuiltins;
const bool PlvShellLinkBuiltins = (PlvRegisterBuiltinClass(CLSID_ShellLink, &CreateShellLink), true);
