// The spooler's forms database: the built-in forms of the system and the forms added to it.
#include "platform/api_guard.h"
#include "platform/byte_reader.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/spooler.h"
#include "platform/spooler_internal.h"
#include "platform/utf.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace plvspl {

namespace {

// Marks a value of the forms key as a form record of this spooler, and the record's format.
constexpr DWORD kFormRecordTag = 0x46564C50; // "PLVF"
constexpr DWORD kFormRecordVersion = 1;
constexpr size_t kFormRecordFixed = 52;

bool ValidFlags(DWORD flags)
{
    return flags == FORM_USER || flags == FORM_PRINTER;
}

// A positive sheet whose imageable area is a non-empty rectangle inside it.
bool ValidShape(const SIZEL& size, const RECTL& area)
{
    return size.cx > 0 && size.cy > 0 && area.left >= 0 && area.top >= 0 && area.left < area.right &&
           area.top < area.bottom && area.right <= size.cx && area.bottom <= size.cy;
}

bool ValidStringType(DWORD type)
{
    return type == STRING_NONE || type == STRING_MUIDLL || type == STRING_LANGPAIR;
}

void PutU32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void PutWide(std::vector<BYTE>& out, std::u16string_view text)
{
    PutU32(out, static_cast<DWORD>(text.size()));
    for (char16_t c : text) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
}

bool ReadWide(CByteReader& r, std::u16string* out)
{
    const UINT64 units = r.ReadU32();
    if (r.Failed() || units > r.Remaining() / 2) return false;
    const std::span<const BYTE> bytes = r.ReadBytes(units * 2);
    std::u16string text(static_cast<size_t>(units), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    *out = std::move(text);
    return !r.Failed();
}

} // namespace

std::vector<BYTE> BuildFormRecord(const CFormRecord& f)
{
    std::vector<BYTE> out;
    PutU32(out, kFormRecordTag);
    PutU32(out, kFormRecordVersion);
    PutU32(out, f.flags);
    for (LONG v : {f.size.cx, f.size.cy, f.area.left, f.area.top, f.area.right, f.area.bottom})
        PutU32(out, static_cast<DWORD>(v));
    PutU32(out, f.stringType);
    PutU32(out, f.resourceId);
    PutU32(out, f.langId);
    PutU32(out, static_cast<DWORD>(f.keyword.size()));
    out.insert(out.end(), f.keyword.begin(), f.keyword.end());
    PutWide(out, f.muiDll);
    PutWide(out, f.displayName);
    return out;
}

bool ParseFormRecord(std::span<const BYTE> bytes, CFormRecord* out)
{
    CByteReader r(bytes);
    if (bytes.size() < kFormRecordFixed || r.ReadU32() != kFormRecordTag || r.ReadU32() != kFormRecordVersion)
        return false;
    CFormRecord f;
    f.flags = r.ReadU32();
    f.size.cx = static_cast<LONG>(r.ReadU32());
    f.size.cy = static_cast<LONG>(r.ReadU32());
    f.area.left = static_cast<LONG>(r.ReadU32());
    f.area.top = static_cast<LONG>(r.ReadU32());
    f.area.right = static_cast<LONG>(r.ReadU32());
    f.area.bottom = static_cast<LONG>(r.ReadU32());
    f.stringType = r.ReadU32();
    f.resourceId = r.ReadU32();
    const DWORD lang = r.ReadU32();
    const UINT64 keywordSize = r.ReadU32();
    if (r.Failed() || lang > 0xFFFF || keywordSize > r.Remaining()) return false;
    f.langId = static_cast<LANGID>(lang);
    const std::span<const BYTE> keyword = r.ReadBytes(keywordSize);
    f.keyword.assign(keyword.begin(), keyword.end());
    if (!ReadWide(r, &f.muiDll) || !ReadWide(r, &f.displayName) || r.Remaining() != 0) return false;
    if (!ValidFlags(f.flags) || !ValidShape(f.size, f.area) || !ValidStringType(f.stringType)) return false;
    *out = std::move(f);
    return true;
}

namespace {

struct CBuiltinForm
{
    const char16_t* name;
    LONG cx, cy;
};

// The system's forms in the order of the DEVMODE paper codes 1 to 118.
constexpr CBuiltinForm kBuiltinForms[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600},
    {u"E size sheet", 863600, 1117600},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"US Std Fanfold", 377825, 279400},
    {u"German Std Fanfold", 215900, 304800},
    {u"German Legal Fanfold", 215900, 330200},
    {u"B4 (ISO)", 250000, 353000},
    {u"Japanese Postcard", 100000, 148000},
    {u"9x11", 228600, 279400},
    {u"10x11", 254000, 279400},
    {u"15x11", 381000, 279400},
    {u"Envelope Invite", 220000, 220000},
    {u"Reserved48", 215900, 279400},
    {u"Reserved49", 215900, 279400},
    {u"Letter Extra", 241300, 304800},
    {u"Legal Extra", 241300, 381000},
    {u"Tabloid Extra", 296926, 457200},
    {u"A4 Extra", 235458, 322326},
    {u"Letter Transverse", 215900, 279400},
    {u"A4 Transverse", 210000, 297000},
    {u"Letter Extra Transverse", 241300, 304800},
    {u"Super A", 227000, 356000},
    {u"Super B", 305000, 487000},
    {u"Letter Plus", 215900, 322326},
    {u"A4 Plus", 210000, 330000},
    {u"A5 Transverse", 148000, 210000},
    {u"B5 (JIS) Transverse", 182000, 257000},
    {u"A3 Extra", 322000, 445000},
    {u"A5 Extra", 174000, 235000},
    {u"B5 (ISO) Extra", 201000, 276000},
    {u"A2", 420000, 594000},
    {u"A3 Transverse", 297000, 420000},
    {u"A3 Extra Transverse", 322000, 445000},
    {u"Japanese Double Postcard", 200000, 148000},
    {u"A6", 105000, 148000},
    {u"Japanese Envelope Kaku #2", 240000, 332000},
    {u"Japanese Envelope Kaku #3", 216000, 277000},
    {u"Japanese Envelope Chou #3", 120000, 235000},
    {u"Japanese Envelope Chou #4", 90000, 205000},
    {u"Letter Rotated", 279400, 215900},
    {u"A3 Rotated", 420000, 297000},
    {u"A4 Rotated", 297000, 210000},
    {u"A5 Rotated", 210000, 148000},
    {u"B4 (JIS) Rotated", 364000, 257000},
    {u"B5 (JIS) Rotated", 257000, 182000},
    {u"Japanese Postcard Rotated", 148000, 100000},
    {u"Double Japan Postcard Rotated", 148000, 200000},
    {u"A6 Rotated", 148000, 105000},
    {u"Japanese Envelope Kaku #2 Rotated", 332000, 240000},
    {u"Japanese Envelope Kaku #3 Rotated", 277000, 216000},
    {u"Japanese Envelope Chou #3 Rotated", 235000, 120000},
    {u"Japanese Envelope Chou #4 Rotated", 205000, 90000},
    {u"B6 (JIS)", 128000, 182000},
    {u"B6 (JIS) Rotated", 182000, 128000},
    {u"12x11", 304800, 279400},
    {u"Japanese Envelope You #4", 105000, 235000},
    {u"Japanese Envelope You #4 Rotated", 235000, 105000},
    {u"PRC 16K", 146000, 215000},
    {u"PRC 32K", 97000, 151000},
    {u"PRC 32K(Big)", 97000, 151000},
    {u"PRC Envelope #1", 102000, 165000},
    {u"PRC Envelope #2", 102000, 176000},
    {u"PRC Envelope #3", 125000, 176000},
    {u"PRC Envelope #4", 110000, 208000},
    {u"PRC Envelope #5", 110000, 220000},
    {u"PRC Envelope #6", 120000, 230000},
    {u"PRC Envelope #7", 160000, 230000},
    {u"PRC Envelope #8", 120000, 309000},
    {u"PRC Envelope #9", 229000, 324000},
    {u"PRC Envelope #10", 324000, 458000},
    {u"PRC 16K Rotated", 215000, 146000},
    {u"PRC 32K Rotated", 151000, 97000},
    {u"PRC 32K(Big) Rotated", 151000, 97000},
    {u"PRC Envelope #1 Rotated", 165000, 102000},
    {u"PRC Envelope #2 Rotated", 176000, 102000},
    {u"PRC Envelope #3 Rotated", 176000, 125000},
    {u"PRC Envelope #4 Rotated", 208000, 110000},
    {u"PRC Envelope #5 Rotated", 220000, 110000},
    {u"PRC Envelope #6 Rotated", 230000, 120000},
    {u"PRC Envelope #7 Rotated", 230000, 160000},
    {u"PRC Envelope #8 Rotated", 309000, 120000},
    {u"PRC Envelope #9 Rotated", 324000, 229000},
    {u"PRC Envelope #10 Rotated", 458000, 324000},
};
static_assert(std::size(kBuiltinForms) == 118);

constexpr LANGID kBuiltinLanguage = 0x0409;

CFormRecord BuiltinRecord(const CBuiltinForm& b)
{
    CFormRecord f;
    f.name = b.name;
    f.flags = FORM_BUILTIN;
    f.size = SIZEL{b.cx, b.cy};
    f.area = RECTL{0, 0, b.cx, b.cy};
    f.keyword = PlvUtf16ToUtf8(f.name);
    f.stringType = STRING_LANGPAIR;
    f.displayName = f.name;
    f.langId = kBuiltinLanguage;
    return f;
}

bool IsBuiltinName(std::u16string_view name)
{
    for (const auto& b : kBuiltinForms)
        if (PlvEqualsNoCase(name, b.name)) return true;
    return false;
}

// The forms key, or 0 while no form was ever added.
DWORD FormsKey(CRegStore& store, bool create, RegKeyId* id)
{
    if (create) {
        bool created = false;
        return store.Create(CRegStore::kMachineRoot, kFormsPath, u"", id, &created);
    }
    const DWORD err = store.Open(CRegStore::kMachineRoot, kFormsPath, id);
    if (err == ERROR_FILE_NOT_FOUND) {
        *id = 0;
        return ERROR_SUCCESS;
    }
    return err;
}

// The added form of that name: *found false when there is none (or its value is no form).
DWORD FindAddedForm(CRegStore& store, RegKeyId key, std::u16string_view name, CFormRecord* out, bool* found)
{
    *found = false;
    if (key == 0 || IsBuiltinName(name)) return ERROR_SUCCESS;
    DWORD type = 0;
    std::vector<BYTE> data;
    const DWORD err = store.GetValue(key, name, &type, &data);
    if (err == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (err != ERROR_SUCCESS) return err;
    if (type == REG_BINARY && ParseFormRecord(data, out)) *found = true;
    return ERROR_SUCCESS;
}

// Every form in database order.
DWORD LoadForms(CRegStore& store, std::vector<CFormRecord>* out)
{
    std::vector<CFormRecord> forms;
    forms.reserve(std::size(kBuiltinForms));
    for (const auto& b : kBuiltinForms) forms.push_back(BuiltinRecord(b));
    RegKeyId key = 0;
    DWORD err = FormsKey(store, false, &key);
    if (err != ERROR_SUCCESS) return err;
    if (key != 0) {
        std::vector<CRegValueEntry> values;
        err = store.Values(key, &values);
        if (err != ERROR_SUCCESS) return err;
        for (auto& v : values) {
            CFormRecord f;
            if (v.type != REG_BINARY || IsBuiltinName(v.name) || !ParseFormRecord(v.data, &f)) continue;
            f.name = std::move(v.name);
            forms.push_back(std::move(f));
        }
    }
    *out = std::move(forms);
    return ERROR_SUCCESS;
}

// A handle through which forms are reached; ERROR_INVALID_HANDLE for any other.
std::shared_ptr<CPrinterHandle> FormsHandle(HANDLE hPrinter)
{
    auto h = FindHandle(hPrinter);
    if (!h || (h->kind != EHandleKind::Printer && h->kind != EHandleKind::Server)) return nullptr;
    return h;
}

// Runs `body` in one transaction after checking that a printer handle's printer still exists.
template <typename Body> DWORD WithForms(CPrinterHandle& h, EDbMode mode, Body&& body)
{
    return PlvDbTransact(mode, [&](CDbConnection& c) -> DWORD {
        CRegStore store(c);
        if (h.kind == EHandleKind::Printer) {
            bool exists = false;
            const DWORD e = store.Exists(h.printer, &exists);
            if (e != ERROR_SUCCESS) return e;
            if (!exists) return ERROR_INVALID_HANDLE;
        }
        return body(store);
    });
}

size_t FormInfoSize(DWORD level)
{
    return level == 1 ? sizeof(FORM_INFO_1W) : level == 2 ? sizeof(FORM_INFO_2W) : 0;
}

void FillForm(CPacker& p, size_t index, DWORD level, const CFormRecord& f)
{
    if (level == 1) {
        FORM_INFO_1W info{};
        info.Flags = f.flags;
        info.pName = p.String(f.name);
        info.Size = f.size;
        info.ImageableArea = f.area;
        p.Put(index, info);
        return;
    }
    FORM_INFO_2W info{};
    info.Flags = f.flags;
    info.pName = p.String(f.name);
    info.Size = f.size;
    info.ImageableArea = f.area;
    std::vector<BYTE> keyword(f.keyword.begin(), f.keyword.end());
    keyword.push_back(0);
    info.pKeyword = reinterpret_cast<LPCSTR>(p.Bytes(keyword));
    info.StringType = f.stringType;
    if (f.stringType == STRING_MUIDLL) {
        info.pMuiDll = p.String(f.muiDll);
        info.dwResourceId = f.resourceId;
    }
    if (f.stringType == STRING_LANGPAIR) {
        info.pDisplayName = p.String(f.displayName);
        info.wLangId = f.langId;
    }
    p.Put(index, info);
}

// The caller's record at level 1 or 2 (the name only when asked for), checked as AddFormW
// documents; *out is complete only on success.
DWORD ReadCallerForm(DWORD level, const BYTE* record, bool withName, CFormRecord* out)
{
    if (!record) return ERROR_INVALID_PARAMETER;
    CFormRecord f;
    FORM_INFO_2W info{};
    std::memcpy(&info, record, level == 1 ? sizeof(FORM_INFO_1W) : sizeof(FORM_INFO_2W));
    if (withName) {
        if (!info.pName || !*info.pName) return ERROR_INVALID_PARAMETER;
        f.name = info.pName;
    }
    if (!ValidFlags(info.Flags)) return ERROR_INVALID_PARAMETER;
    f.flags = info.Flags;
    if (level == 2) {
        if (!info.pKeyword || !ValidStringType(info.StringType)) return ERROR_INVALID_PARAMETER;
        f.keyword = info.pKeyword;
        f.stringType = info.StringType;
        if (info.StringType == STRING_MUIDLL) {
            if (!info.pMuiDll) return ERROR_INVALID_PARAMETER;
            f.muiDll = info.pMuiDll;
            f.resourceId = info.dwResourceId;
        }
        if (info.StringType == STRING_LANGPAIR) {
            if (!info.pDisplayName) return ERROR_INVALID_PARAMETER;
            f.displayName = info.pDisplayName;
            f.langId = info.wLangId;
        }
    } else {
        f.keyword = PlvUtf16ToUtf8(f.name);
    }
    if (!ValidShape(info.Size, info.ImageableArea)) return ERROR_INVALID_FORM_SIZE;
    f.size = info.Size;
    f.area = info.ImageableArea;
    *out = std::move(f);
    return ERROR_SUCCESS;
}

} // namespace

} // namespace plvspl

using plvspl::BuildFormRecord;
using plvspl::BuiltinRecord;
using plvspl::CFormRecord;
using plvspl::CPacker;
using plvspl::CPrinterHandle;
using plvspl::Fail;
using plvspl::FillForm;
using plvspl::FindAddedForm;
using plvspl::FormInfoSize;
using plvspl::FormsHandle;
using plvspl::FormsKey;
using plvspl::IsBuiltinName;
using plvspl::kBuiltinForms;
using plvspl::LoadForms;
using plvspl::PackOut;
using plvspl::ReadCallerForm;
using plvspl::UserIsAdmin;
using plvspl::WithForms;

BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                LPDWORD pcReturned)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FormsHandle(hPrinter);
        if (!h) return Fail(ERROR_INVALID_HANDLE);
        if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
        *pcReturned = 0;
        const size_t fixed = FormInfoSize(Level);
        if (fixed == 0) return Fail(ERROR_INVALID_LEVEL);
        std::vector<CFormRecord> forms;
        {
            std::lock_guard guard(h->lock);
            const DWORD err =
                WithForms(*h, EDbMode::Read, [&](CRegStore& store) { return LoadForms(store, &forms); });
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        const BOOL ok = PackOut(pForm, cbBuf, pcbNeeded, fixed * forms.size(), [&](CPacker& p) {
            for (size_t i = 0; i < forms.size(); ++i) FillForm(p, i, Level, forms[i]);
        });
        if (ok) *pcReturned = static_cast<DWORD>(forms.size());
        return ok;
    });
}

BOOL GetFormW(HANDLE hPrinter, LPCWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FormsHandle(hPrinter);
        if (!h) return Fail(ERROR_INVALID_HANDLE);
        if (!pcbNeeded || !pFormName) return Fail(ERROR_INVALID_PARAMETER);
        const size_t fixed = FormInfoSize(Level);
        if (fixed == 0) return Fail(ERROR_INVALID_LEVEL);
        CFormRecord form;
        {
            std::lock_guard guard(h->lock);
            const DWORD err = WithForms(*h, EDbMode::Read, [&](CRegStore& store) -> DWORD {
                for (const auto& b : kBuiltinForms) {
                    if (PlvEqualsNoCase(pFormName, b.name)) {
                        form = BuiltinRecord(b);
                        return ERROR_SUCCESS;
                    }
                }
                RegKeyId key = 0;
                DWORD e = FormsKey(store, false, &key);
                if (e != ERROR_SUCCESS) return e;
                bool found = false;
                e = FindAddedForm(store, key, pFormName, &form, &found);
                if (e != ERROR_SUCCESS) return e;
                if (!found) return ERROR_INVALID_FORM_NAME;
                // The name as it was added, not as the caller spelled it.
                std::vector<CRegValueEntry> values;
                e = store.Values(key, &values);
                if (e != ERROR_SUCCESS) return e;
                for (auto& v : values)
                    if (PlvEqualsNoCase(v.name, pFormName)) form.name = std::move(v.name);
                return ERROR_SUCCESS;
            });
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        return PackOut(pForm, cbBuf, pcbNeeded, fixed, [&](CPacker& p) { FillForm(p, 0, Level, form); });
    });
}

BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FormsHandle(hPrinter);
        if (!h) return Fail(ERROR_INVALID_HANDLE);
        if (FormInfoSize(Level) == 0) return Fail(ERROR_INVALID_LEVEL);
        if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
        CFormRecord form;
        DWORD err = ReadCallerForm(Level, pForm, true, &form);
        if (err != ERROR_SUCCESS) return Fail(err);
        std::lock_guard guard(h->lock);
        err = WithForms(*h, EDbMode::Write, [&](CRegStore& store) -> DWORD {
            if (IsBuiltinName(form.name)) return ERROR_FILE_EXISTS;
            RegKeyId key = 0;
            DWORD e = FormsKey(store, true, &key);
            if (e != ERROR_SUCCESS) return e;
            CFormRecord existing;
            bool found = false;
            e = FindAddedForm(store, key, form.name, &existing, &found);
            if (e != ERROR_SUCCESS) return e;
            if (found) return ERROR_FILE_EXISTS;
            return store.SetValue(key, form.name, REG_BINARY, BuildFormRecord(form));
        });
        return err == ERROR_SUCCESS ? TRUE : Fail(err);
    });
}

BOOL SetFormW(HANDLE hPrinter, LPCWSTR pFormName, DWORD Level, LPBYTE pForm)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FormsHandle(hPrinter);
        if (!h) return Fail(ERROR_INVALID_HANDLE);
        if (FormInfoSize(Level) == 0) return Fail(ERROR_INVALID_LEVEL);
        if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
        if (!pFormName || !*pFormName) return Fail(ERROR_INVALID_PARAMETER);
        CFormRecord change;
        DWORD err = ReadCallerForm(Level, pForm, false, &change);
        if (err != ERROR_SUCCESS) return Fail(err);
        std::lock_guard guard(h->lock);
        err = WithForms(*h, EDbMode::Write, [&](CRegStore& store) -> DWORD {
            if (IsBuiltinName(pFormName)) return ERROR_INVALID_PARAMETER;
            RegKeyId key = 0;
            DWORD e = FormsKey(store, false, &key);
            if (e != ERROR_SUCCESS) return e;
            CFormRecord form;
            bool found = false;
            e = FindAddedForm(store, key, pFormName, &form, &found);
            if (e != ERROR_SUCCESS) return e;
            if (!found) return ERROR_INVALID_FORM_NAME;
            form.flags = change.flags;
            form.size = change.size;
            form.area = change.area;
            if (Level == 2) {
                form.keyword = std::move(change.keyword);
                form.stringType = change.stringType;
                form.muiDll = std::move(change.muiDll);
                form.resourceId = change.resourceId;
                form.displayName = std::move(change.displayName);
                form.langId = change.langId;
            }
            // The value keeps its place and its spelling: the registry replaces data in place.
            return store.SetValue(key, pFormName, REG_BINARY, BuildFormRecord(form));
        });
        return err == ERROR_SUCCESS ? TRUE : Fail(err);
    });
}

BOOL DeleteFormW(HANDLE hPrinter, LPCWSTR pFormName)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FormsHandle(hPrinter);
        if (!h) return Fail(ERROR_INVALID_HANDLE);
        if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
        if (!pFormName || !*pFormName) return Fail(ERROR_INVALID_PARAMETER);
        std::lock_guard guard(h->lock);
        const DWORD err = WithForms(*h, EDbMode::Write, [&](CRegStore& store) -> DWORD {
            if (IsBuiltinName(pFormName)) return ERROR_INVALID_PARAMETER;
            RegKeyId key = 0;
            DWORD e = FormsKey(store, false, &key);
            if (e != ERROR_SUCCESS) return e;
            CFormRecord form;
            bool found = false;
            e = FindAddedForm(store, key, pFormName, &form, &found);
            if (e != ERROR_SUCCESS) return e;
            if (!found) return ERROR_INVALID_FORM_NAME;
            return store.DeleteValue(key, pFormName);
        });
        return err == ERROR_SUCCESS ? TRUE : Fail(err);
    });
}
