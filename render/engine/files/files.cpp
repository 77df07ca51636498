/*
 * Wraps file and spooler calls for the renderer, turning their results into booleans, status
 * codes, handles or newly allocated buffers, and keeps nothing between calls. Spooler data is
 * asked for twice: a call without a buffer learns the size, XLAllocZero supplies the memory and a
 * second call fills it. XLEnumForms and XLGetFormByIndex both draw on FetchForms, while
 * XLGetFormNameByIndex, XLIsBuiltinForm and XLGetFormInfo take a single form from the lookups and
 * free it before returning. Buffers handed out belong to the caller, who releases them with
 * XLFreeBuffer.
 */
#include "render/engine/files/files.h"

#include "framework/foundation/CDriverInfo.h"
#include "render/engine/global_memory.h"

#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/file_hold.h"
#include "platform/handles.h"
#include "platform/ini.h"

#include <cstring>
#include <string>

namespace {

constexpr DWORD kPathChars = 260;

WCHAR* CopyText(std::u16string_view text)
{
    // The extra character is the terminator; the memory arrives zeroed, so only the text itself is
    // copied. Without memory the result is null.
    auto* copy = static_cast<WCHAR*>(XLAllocZero((text.size() + 1) * sizeof(WCHAR)));
    if (copy) std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
    return copy;
}

// A new file of PlvCreateTempFileW in `folder`: its name in `buffer`, closed again.
bool MakeTempFileIn(const WCHAR* folder, WCHAR* buffer)
{
    // The name is built here first, so a failed attempt leaves `buffer` as it was. Success copies
    // the whole array, so `buffer` must hold MAX_PATH characters however short the name is.
    WCHAR name[MAX_PATH] = {};
    const HANDLE file = PlvCreateTempFileW(folder, u"ZQP", name);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    std::memcpy(buffer, name, sizeof name);
    return true;
}

// Level 1 of the printer's forms, or a status.
int FetchForms(HANDLE printer, FORM_INFO_1W** forms, DWORD* bytes, DWORD* count)
{
    DWORD needed = 0;
    DWORD returned = 0;
    // This call is expected to fail for want of a buffer; only the size it leaves in `needed`
    // counts.
    EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
    if (needed == 0) return kXLFormSpoolerFailed;
    auto* buffer = static_cast<BYTE*>(XLAllocZero(needed));
    if (!buffer) return kXLFormInvalid;
    // An empty list counts as a spooler failure, so kXLFormOk promises at least one form.
    if (!EnumFormsW(printer, 1, buffer, needed, &needed, &returned) || returned == 0) {
        XLFreeBuffer(buffer);
        return kXLFormSpoolerFailed;
    }
    *forms = reinterpret_cast<FORM_INFO_1W*>(buffer);
    if (bytes) *bytes = needed;
    *count = returned;
    return kXLFormOk;
}

void FillRecord(const FORM_INFO_1W& form, XLFormRecord* record)
{
    record->width = XLFormTenths(form.Size.cx);
    record->height = XLFormTenths(form.Size.cy);
    record->left = XLFormTenths(form.ImageableArea.left);
    record->top = XLFormTenths(form.ImageableArea.top);
    record->right = XLFormTenths(form.ImageableArea.right);
    record->bottom = XLFormTenths(form.ImageableArea.bottom);
    std::memset(record->name, 0, sizeof record->name);
    // Stopping at 31 leaves the last of the 32 characters zero from the memset, so a cut name is
    // still terminated. A form without a name gives an empty one.
    for (size_t i = 0; form.pName && form.pName[i] && i < 31; ++i) record->name[i] = form.pName[i];
}

} // namespace

HANDLE XLCreateFile(const WCHAR* path, DWORD flags)
{
    if (!path) return INVALID_HANDLE_VALUE;
    const DWORD access = (flags & kXLFileReadOnly) ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = (flags & kXLFileCreate) ? CREATE_ALWAYS : OPEN_ALWAYS;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    // Read access was settled above and still holds here: flags 0x6 open an existing temporary
    // file for reading only.
    if (flags & kXLFileOwnTemp) {
        disposition = OPEN_EXISTING;
        attributes |= FILE_FLAG_OPEN_REPARSE_POINT | PLV_FILE_FLAG_HOLD;
    }
    return CreateFileW(path, access, 0, nullptr, disposition, attributes, nullptr);
}

bool XLReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done)
{
    // Tested before the handle and the buffer, so a zero count succeeds even with an invalid
    // handle.
    if (count == 0) {
        if (done) *done = 0;
        return true;
    }
    if (file == INVALID_HANDLE_VALUE || !file || !buffer) return false;
    DWORD n = 0;
    const bool ok = ReadFile(file, buffer, count, &n, nullptr) != FALSE;
    // Reading at the end of the file is a success with 0 bytes, so callers must compare *done with
    // `count` to notice a short read.
    if (done) *done = ok ? n : 0;
    return ok;
}

bool XLWriteFile(HANDLE file, const void* data, DWORD count, DWORD* done)
{
    if (count == 0) {
        if (done) *done = 0;
        return true;
    }
    if (!data) return false;
    DWORD n = 0;
    const bool ok = WriteFile(file, data, count, &n, nullptr) != FALSE;
    if (done) *done = n;
    return ok;
}

LONGLONG XLSeekFileEnd(HANDLE file)
{
    LARGE_INTEGER distance{};
    LARGE_INTEGER position{};
    // A zero distance from FILE_END gives the size and also moves the file pointer: after a 3-byte
    // file answers 3, the next write appends.
    if (!SetFilePointerEx(file, distance, &position, FILE_END)) return -1;
    return position.QuadPart;
}

int XLGetTempFileName(WCHAR* buffer)
{
    if (!buffer) return 0;
    buffer[0] = 0;
    WCHAR folder[kPathChars + 1] = {};
    const DWORD temp = GetTempPathW(kPathChars, folder);
    // When the folder does not fit, GetTempPathW returns the size it needs instead of a length, so
    // the upper bound rejects a path that was never filled in.
    if (temp > 0 && temp < kPathChars && MakeTempFileIn(folder, buffer)) return 1;
    if (GetWindowsDirectoryW(folder, kPathChars) > 0 && MakeTempFileIn(folder, buffer)) return 1;
    if (GetSystemDirectoryW(folder, kPathChars) > 0 && MakeTempFileIn(folder, buffer)) return 1;
    // The current folder by its full name, so that the name stays right when the folder changes.
    if (GetFullPathNameW(u".", kPathChars, folder, nullptr) > 0 && MakeTempFileIn(folder, buffer)) return 1;
    buffer[0] = 0;
    return 0;
}

HANDLE XLOpenDirectPrinter(HANDLE jobPrinter, const WCHAR* documentName)
{
    DWORD needed = 0;
    GetPrinterW(jobPrinter, 1, nullptr, 0, &needed);
    if (needed == 0) return nullptr;
    CXLBufferPtr<BYTE> info(static_cast<BYTE*>(XLAllocZero(needed)));
    if (!info) return jobPrinter;
    if (!GetPrinterW(jobPrinter, 1, info.get(), needed, &needed)) return nullptr;
    const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_1W*>(info.get());
    // Copied into a string of its own because it may be cut to 255 characters before the printer
    // is opened by it.
    std::u16string name(printerInfo->pName ? printerInfo->pName : u"");
    if (name.size() > 255) name.resize(255);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return nullptr;
    std::u16string document(documentName ? documentName : u"");
    if (document.size() > 255) document.resize(255);
    std::u16string datatype = u"RAW";
    // The structure takes non-const pointers, hence the local strings, which must outlive
    // StartDocPrinterW. The null member names no output file, so the job goes to the printer.
    DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
    if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) != 0) StartPagePrinter(printer);
    return printer;
}

bool XLWritePrinterChunks(HANDLE printer, const void* data, DWORD length, DWORD* written)
{
    if (written) *written = 0;
    if (length == 0) return true;
    if (!data) return false;
    const auto* bytes = static_cast<const BYTE*>(data);
    DWORD offset = 0;
    // The strict comparison always leaves a last piece of 1 to kXLPrinterChunk bytes: 1000000
    // skips the loop, while 2500000 takes two rounds and leaves 500000. As `offset` stays below
    // `length`, the subtraction cannot wrap.
    while (length - offset > kXLPrinterChunk) {
        DWORD done = 0;
        if (!WritePrinter(printer, const_cast<BYTE*>(bytes + offset), kXLPrinterChunk, &done) ||
            done != kXLPrinterChunk)
            return false;
        offset += kXLPrinterChunk;
    }
    DWORD done = 0;
    const bool ok = WritePrinter(printer, const_cast<BYTE*>(bytes + offset), length - offset, &done) != FALSE;
    if (ok && written) *written = offset + done;
    return ok;
}

WCHAR* XLReadIniSection(const WCHAR* path, const WCHAR* section)
{
    if (!path || !section) return nullptr;
    // Opened only to learn the size; sharing lets others keep the file open for reading or writing
    // meanwhile.
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    CloseHandle(file);
    // The limit keeps the arithmetic below in range: 0x3FFFFFFF + 1 characters of two bytes are
    // 0x80000000 bytes, which still fits 32 bits.
    if (size == 0 || size == INVALID_FILE_SIZE || high != 0 || size > 0x3FFFFFFF) return nullptr;
    // One character per byte of the file is enough for any section in it: a 30-byte file gets 31
    // characters, or 62 bytes.
    const DWORD characters = size + 1;
    auto* buffer = static_cast<WCHAR*>(XLAllocZero(static_cast<SIZE_T>(characters) * sizeof(WCHAR)));
    if (!buffer) return nullptr;
    if (GetPrivateProfileSectionW(section, buffer, characters, path) == 0) {
        XLFreeBuffer(buffer);
        return nullptr;
    }
    return buffer;
}

WCHAR* XLFindDddFile(HANDLE printer)
{
    const std::u16string path = Zqpf::GetDependentFileByExt(printer, u".ddd");
    return path.empty() ? nullptr : CopyText(path);
}

int XLGetFormByName(HANDLE printer, const WCHAR* name, FORM_INFO_1W** form)
{
    if (!name || !form) return kXLFormInvalid;
    *form = nullptr;
    DWORD needed = 0;
    // The error code is read only when no size came back, and before any other call can replace
    // it. That is how an unknown form is told from a spooler failure.
    if (!GetFormW(printer, name, 1, nullptr, 0, &needed) && needed == 0)
        return GetLastError() == ERROR_INVALID_FORM_NAME ? kXLFormNotFound : kXLFormSpoolerFailed;
    auto* buffer = static_cast<BYTE*>(XLAllocZero(needed));
    if (!buffer) return kXLFormInvalid;
    if (!GetFormW(printer, name, 1, buffer, needed, &needed)) {
        XLFreeBuffer(buffer);
        return kXLFormSpoolerFailed;
    }
    *form = reinterpret_cast<FORM_INFO_1W*>(buffer);
    return kXLFormOk;
}

int XLEnumForms(HANDLE printer, FORM_INFO_1W** forms, DWORD* bytes, DWORD* count)
{
    // `bytes` may be null. FetchForms sets the outputs only on success, so after a failure the
    // list is null and the count 0.
    if (!forms || !count) return kXLFormInvalid;
    *forms = nullptr;
    *count = 0;
    return FetchForms(printer, forms, bytes, count);
}

int XLGetFormByIndex(HANDLE printer, DWORD index, FORM_INFO_1W** form)
{
    // Positions start at 1; a zero would wrap in `index - 1` below.
    if (!form || index == 0) return kXLFormInvalid;
    *form = nullptr;
    FORM_INFO_1W* forms = nullptr;
    DWORD count = 0;
    const int status = FetchForms(printer, &forms, nullptr, &count);
    if (status != kXLFormOk) return status;
    // Frees the whole list on every return from here on. `chosen` and `name` point into it, so
    // what the caller gets must be copied out first.
    CXLBufferPtr<FORM_INFO_1W> all(forms);
    if (index > count) return kXLFormNotFound;
    const FORM_INFO_1W& chosen = forms[index - 1];
    const std::u16string_view name(chosen.pName ? chosen.pName : u"");
    // One block holds the structure and then its name, so a single XLFreeBuffer releases both. A
    // form named "A4" takes the structure plus 6 bytes, the last two being the zeroed terminator.
    auto* copy = static_cast<BYTE*>(XLAllocZero(sizeof(FORM_INFO_1W) + (name.size() + 1) * sizeof(WCHAR)));
    if (!copy) return kXLFormInvalid;
    auto* out = reinterpret_cast<FORM_INFO_1W*>(copy);
    *out = chosen;
    auto* text = reinterpret_cast<WCHAR*>(copy + sizeof(FORM_INFO_1W));
    std::memcpy(text, name.data(), name.size() * sizeof(WCHAR));
    // The structure copy still points at the name in the list that is about to be freed, so it is
    // redirected to the copied text.
    out->pName = text;
    *form = out;
    return kXLFormOk;
}

int XLGetFormNameByIndex(HANDLE printer, DWORD index, WCHAR** name)
{
    if (!name) return kXLFormInvalid;
    *name = nullptr;
    FORM_INFO_1W* form = nullptr;
    const int status = XLGetFormByIndex(printer, index, &form);
    if (status != kXLFormOk) return status;
    // The form's name lies inside this buffer and goes with it, which is why the caller gets a
    // separate copy.
    CXLBufferPtr<FORM_INFO_1W> owned(form);
    *name = CopyText(form->pName ? form->pName : u"");
    return *name ? kXLFormOk : kXLFormInvalid;
}

int XLIsBuiltinForm(HANDLE printer, DWORD index)
{
    FORM_INFO_1W* form = nullptr;
    // Any failed lookup also answers 0, so 0 alone does not prove that the form exists.
    if (XLGetFormByIndex(printer, index, &form) != kXLFormOk) return 0;
    const bool builtin = (form->Flags & FORM_BUILTIN) != 0;
    XLFreeBuffer(form);
    return builtin ? 1 : 0;
}

int XLGetFormInfo(HANDLE printer, const WCHAR* name, DWORD index, XLFormRecord* record)
{
    // A given name wins and `index` is then ignored; without a name the index must be at least 1.
    // The record is written only after a successful lookup.
    if (!record || (!name && index == 0)) return kXLFormInvalid;
    FORM_INFO_1W* form = nullptr;
    const int status = name ? XLGetFormByName(printer, name, &form) : XLGetFormByIndex(printer, index, &form);
    if (status != kXLFormOk) return status;
    FillRecord(*form, record);
    XLFreeBuffer(form);
    return kXLFormOk;
}
