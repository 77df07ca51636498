/*
 * Provides the Win32 module functions (load, free, look up, name, resources) on top of the ELF
 * dynamic loader. Each module is a `Record`, kept in one table or embedded in a `Builtin`, and its
 * address or ELF header address serves as the handle. Public calls take one recursive lock and
 * turn a handle into a record with `Resolve`, which also makes records for objects that someone
 * else loaded. A load by bare name tries the built-ins, then loaded modules, then the search
 * folders; `LoadHostFile` then picks the loader from the file's first bytes. Static initialisation
 * creates the shared state, registers the loader's own functions as a built-in and adds the reset
 * hook that closes everything in the table.
 */
#include "platform/module.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/module_resources.h"
#include "platform/paths.h"
#include "platform/reset.h"
#include "platform/utf.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A bit outside this set makes `LoadLibraryExW` fail with ERROR_INVALID_PARAMETER. Of the accepted
// flags, only DONT_RESOLVE_DLL_REFERENCES and those in `kDataFileFlags` change what a load does;
// the search flags do not alter the search order.
constexpr DWORD kKnownLoadFlags =
    DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH |
    LOAD_IGNORE_CODE_AUTHZ_LEVEL | LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
    LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
// One of these bits is enough to make a load data-only.
constexpr DWORD kDataFileFlags =
    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
// The largest resource library or embedded resource section read into memory.
constexpr UINT64 kMaxResourceImageSize = 256u << 20;

// The kind also tells what the handle is: the address of the ELF header for `Elf` and `Program`,
// the address of the record itself for the others.
enum class Kind
{
    Elf,          // a shared object loaded with dlopen (or seen loaded by someone else)
    Program,      // the program itself
    ResourceFile, // a resource library in the resource image format
    ElfData,      // a shared object opened as a data file
    Builtin       // a built-in module of the system
};

// Records live on the heap and are not copied or moved, because for some kinds the record's
// address is the handle that callers keep.
struct Record
{
    Kind kind = Kind::Elf;
    HMODULE handle = nullptr;
    std::string hostPath; // canonical; empty for built-in modules
    std::u16string builtinName;
    void* dl = nullptr;     // dlopen handle whose references this layer holds
    // On an ELF record, a count above zero goes with a non-null `dl`, so the object cannot vanish
    // meanwhile. Zero means the object was only seen; `Resolve` then asks the dynamic loader again
    // before trusting the record.
    LONG refs = 0;          // references handed out by this layer
    bool attached = false;  // this layer called DllMain's process attach
    bool permanent = false; // the program, built-ins and pinned modules
    // Device and inode identify the file of a `ResourceFile` or `ElfData` record, so that two
    // paths to one file share a record. They stay zero for other kinds.
    dev_t dev = 0;
    ino_t ino = 0;
    // Set after the first attempt, successful or not, so that a module without resources is not
    // searched on disk again.
    bool resourcesRead = false;
    std::unique_ptr<CModuleResources> resources; // null when it has none
};

// The embedded record's address is the module's handle, so a `Builtin` must stay where it was
// allocated.
struct Builtin
{
    std::u16string name; // upper case, with extension
    std::map<std::string, FARPROC> procs;
    std::map<WORD, FARPROC> ordinals;
    Record record;
};

// Recursive because public functions call one another while holding it, and because a DllMain runs
// under it and may load or free further modules on the same thread.
std::recursive_mutex& Lock()
{
    static std::recursive_mutex m;
    return m;
}

// Kept in order of creation; `ResetModules` relies on this to unload the newest first.
std::vector<std::unique_ptr<Record>>& Table()
{
    static std::vector<std::unique_ptr<Record>> t;
    return t;
}

std::vector<std::unique_ptr<Builtin>>& Builtins()
{
    static std::vector<std::unique_ptr<Builtin>> b;
    return b;
}

// The one translation of the dynamic loader's messages into Win32 errors.
DWORD ErrorFromDlerror(const char* message)
{
    // A null message counts as empty and ends as ERROR_BAD_EXE_FORMAT, like any text not
    // recognised below. The first matching phrase decides.
    const std::string m = message ? message : "";
    if (m.find("cannot open shared object file") != std::string::npos) return ERROR_MOD_NOT_FOUND;
    if (m.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
    if (m.find("Permission denied") != std::string::npos) return ERROR_ACCESS_DENIED;
    return ERROR_BAD_EXE_FORMAT;
}

std::u16string Upper(std::u16string_view s)
{
    return PlvAsciiUpper(s);
}

// The last path component, after '\', '/' or a drive's ':'.
std::u16string_view BaseName(std::u16string_view path)
{
    // "C:foo.dll" gives "foo.dll"; a path that ends in a separator gives an empty name.
    const auto cut = path.find_last_of(u"\\/:");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

// Adds ".dll" to a name without an extension; a trailing '.' means "no extension".
std::u16string WithDefaultExtension(std::u16string_view name)
{
    std::u16string s(name);
    const std::u16string_view base = BaseName(s);
    if (!base.empty() && base.back() == u'.') {
        s.pop_back();
        return s;
    }
    // Only the last component is tested, so a dot in a folder name does not count: "C:\v1.2\foo"
    // becomes "C:\v1.2\foo.dll", while "foo.drv" stays as it is.
    if (base.find(u'.') == std::u16string_view::npos) s += u".dll";
    return s;
}

// A drive prefix counts as a folder too, so "C:foo.dll" is treated as a path and not searched for
// by name.
bool HasFolder(std::u16string_view name)
{
    return name.find_first_of(u"\\/:") != std::u16string_view::npos;
}

// Resolves links and relative parts so that one file has one spelling and host paths can be
// compared as text. If that fails, for example because the file does not exist, the path comes
// back unchanged and the later open reports the error.
std::string Canonical(const std::string& path)
{
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    return path;
}

std::string HostBaseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "kernel32" and "Kernel32.dll" both become the key "KERNEL32.DLL", the form in which
// `MakeBuiltin` stores names.
Builtin* FindBuiltin(std::u16string_view name)
{
    const std::u16string key = Upper(WithDefaultExtension(name));
    for (auto& b : Builtins())
        if (b->name == key) return b.get();
    return nullptr;
}

// The built-in module that a full path names: its place in the system folder.
Builtin* BuiltinAtPath(std::u16string_view path)
{
    // Compared as text without touching the disk, since a built-in module has no host file.
    const std::u16string upper = Upper(path);
    for (auto& b : Builtins())
        if (upper == u"C:\\WINDOWS\\SYSTEM32\\" + b->name) return b.get();
    return nullptr;
}

// Only compares `h` and does not dereference it, so a stale or made-up handle simply gives null.
Record* ByHandle(HMODULE h)
{
    for (auto& r : Table())
        if (r->handle == h) return r.get();
    for (auto& b : Builtins())
        if (b->record.handle == h) return &b->record;
    return nullptr;
}

// Destroys the record, so pointers to it dangle afterwards. It closes nothing: call `Release`
// first if the record still holds a `dlopen` reference. Built-ins are not in this table and are
// unaffected.
void Remove(Record* rec)
{
    auto& t = Table();
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it->get() == rec) {
            t.erase(it);
            return;
        }
}

// The loaded ELF object that contains `address`, as (header address, file name).
bool ElfObjectAt(const void* address, HMODULE& base, std::string& file)
{
    // Any address inside the object will do, not just its start. The outputs are written only on
    // success.
    Dl_info info;
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fbase) return false;
    base = static_cast<HMODULE>(info.dli_fbase);
    file = info.dli_fname ? info.dli_fname : "";
    return true;
}

std::string ProgramPath()
{
    return Canonical("/proc/self/exe");
}

// Made on first use and again after a reset has emptied the table. Null only if the program's own
// image cannot be located.
Record* ProgramRecord()
{
    for (auto& r : Table())
        if (r->kind == Kind::Program) return r.get();
    HMODULE base = nullptr;
    std::string ignored;
    // AT_PHDR is the address of the program headers, which lie inside the program's loaded image,
    // so looking it up yields the program's base. The file name found this way is ignored because
    // it may be just the name the program was started with.
    if (!ElfObjectAt(reinterpret_cast<const void*>(::getauxval(AT_PHDR)), base, ignored)) return nullptr;
    auto rec = std::make_unique<Record>();
    rec->kind = Kind::Program;
    rec->handle = base;
    rec->hostPath = ProgramPath();
    rec->permanent = true;
    Table().push_back(std::move(rec));
    return Table().back().get();
}

// The record of the ELF object whose header is at `base`, made when it was loaded by someone
// else (the system's loader, or another copy of this layer). A record of an object that has
// gone and been replaced by another at the same address is made afresh.
Record* ElfRecord(HMODULE base, const std::string& file)
{
    // The program is tested first, so that it does not get a second record of kind `Elf`, which
    // could be counted and freed.
    if (Record* prog = ProgramRecord(); prog && prog->handle == base) return prog;
    const std::string path = file.empty() ? file : Canonical(file);
    if (Record* r = ByHandle(base)) {
        // A held reference proves that the object is still the same one, even if the path is
        // spelled differently. Without one, another path at this address means that the earlier
        // object was unloaded and its address reused.
        if (r->kind != Kind::Elf || r->hostPath == path || r->refs > 0) return r;
        Remove(r);
    }
    auto rec = std::make_unique<Record>();
    rec->kind = Kind::Elf;
    rec->handle = base;
    rec->hostPath = path;
    Table().push_back(std::move(rec));
    return Table().back().get();
}

// The module that a handle names: one of ours, or a loaded ELF object whose header is there.
Record* Resolve(HMODULE h)
{
    // As in Win32, a null handle means the program. Callers for which null is an error, such as
    // `FreeLibrary`, must test for it first.
    if (!h) return ProgramRecord();
    HMODULE base = nullptr;
    std::string file;
    Record* r = ByHandle(h);
    // Only an ELF record without references needs the check below: nothing here keeps its object
    // loaded, so whoever loaded it may have closed it since.
    if (r && (r->kind != Kind::Elf || r->refs > 0)) return r;
    // The handle must be the header address itself; a pointer to somewhere inside the object is
    // refused.
    if (!ElfObjectAt(h, base, file) || base != h) {
        if (r) Remove(r); // an object seen before that has gone
        return nullptr;
    }
    return ElfRecord(base, file);
}

// Fills the whole span or fails: short reads are continued, interrupted ones repeated, and
// reaching the end of the file early is a failure. An empty span succeeds at once. The
// descriptor's own position is neither used nor moved.
bool ReadAt(int fd, UINT64 offset, std::span<BYTE> out)
{
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads the resources that an ELF file carries in its section, if any.
std::unique_ptr<CModuleResources> ReadElfResources(const std::string& path)
{
    // Null covers every failure alike: file not readable, no section, section too large or
    // contents that do not parse.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::unique_ptr<CModuleResources> res;
    auto section = PlvFindElfSection([fd](UINT64 off, std::span<BYTE> out) { return ReadAt(fd, off, out); },
                                     kResourceElfSection);
    // The size comes from the file, so it is checked before memory is reserved for it. The
    // candidate becomes the result only when both the read and the parse succeed.
    if (section && section->size <= kMaxResourceImageSize) {
        auto candidate = std::make_unique<CModuleResources>();
        candidate->image.resize(static_cast<size_t>(section->size));
        if (ReadAt(fd, section->offset, candidate->image) &&
            PlvParseResourceImage(candidate->image, candidate->directory))
            res = std::move(candidate);
    }
    ::close(fd);
    return res;
}

// The returned pointer stays valid while the table grows, because growth moves only the owning
// pointers and not the records.
Record* AddRecord(std::unique_ptr<Record> rec)
{
    Table().push_back(std::move(rec));
    return Table().back().get();
}

// The module's own exported DllMain, if it has one.
PLV_DLLMAIN FindDllMain(Record* rec)
{
    if (!rec->dl) return nullptr;
    void* sym = ::dlsym(rec->dl, "DllMain");
    HMODULE base = nullptr;
    std::string file;
    // `dlsym` also searches the object's dependencies, so the symbol may belong to another
    // library. Comparing the base keeps a module without its own DllMain from running someone
    // else's.
    if (!sym || !ElfObjectAt(sym, base, file) || base != rec->handle) return nullptr;
    PLV_DLLMAIN entry;
    std::memcpy(&entry, &sym, sizeof entry);
    return entry;
}

// Drops the references this layer holds on a record and closes what it opened.
void Release(Record* rec)
{
    // The detach call must come before `dlclose`, while the module's code is still mapped. The
    // record stays in the table; callers remove it themselves.
    if (rec->kind == Kind::Elf && rec->dl) {
        if (rec->attached) {
            // Cleared before the call, so that a nested release of this record from within DllMain
            // does not detach it twice.
            rec->attached = false;
            if (PLV_DLLMAIN entry = FindDllMain(rec)) entry(rec->handle, DLL_PROCESS_DETACH, nullptr);
        }
        // Done before the close, so that no reset hook tied to this handle remains once its code
        // may be unmapped.
        PlvForgetResetHooksOf(rec->handle);
        ::dlclose(rec->dl);
        rec->dl = nullptr;
    }
    rec->refs = 0;
}

// The caller keeps ownership of `fd`. A file that is already open through any path gets one more
// reference and gives the same handle again.
HMODULE LoadResourceFile(int fd, const struct stat& st, const std::string& canon)
{
    for (auto& r : Table())
        if (r->kind == Kind::ResourceFile && r->dev == st.st_dev && r->ino == st.st_ino) {
            ++r->refs;
            return r->handle;
        }
    // The limit is 256 * 1,048,576 = 268,435,456 bytes. A file of exactly that size still passes;
    // the test comes before the buffer is allocated.
    if (static_cast<UINT64>(st.st_size) > kMaxResourceImageSize) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    auto res = std::make_unique<CModuleResources>();
    res->image.resize(static_cast<size_t>(st.st_size));
    if (!ReadAt(fd, 0, res->image)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (!PlvParseResourceImage(res->image, res->directory)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    auto rec = std::make_unique<Record>();
    rec->kind = Kind::ResourceFile;
    rec->hostPath = canon;
    rec->dev = st.st_dev;
    rec->ino = st.st_ino;
    rec->refs = 1;
    // The resources are in memory already, so `PlvGetModuleResources` must not look for an ELF
    // section in this file.
    rec->resourcesRead = true;
    rec->resources = std::move(res);
    // The record's own address becomes the handle. It does not change when ownership passes to the
    // table on the next line.
    rec->handle = reinterpret_cast<HMODULE>(rec.get());
    return AddRecord(std::move(rec))->handle;
}

// Maps and runs nothing: it only records the file, and the resources are read from `hostPath` when
// first asked for. Loading the same object as code later makes a separate record with a different
// handle.
HMODULE LoadElfData(const struct stat& st, const std::string& canon)
{
    for (auto& r : Table())
        if (r->kind == Kind::ElfData && r->dev == st.st_dev && r->ino == st.st_ino) {
            ++r->refs;
            return r->handle;
        }
    auto rec = std::make_unique<Record>();
    rec->kind = Kind::ElfData;
    rec->hostPath = canon;
    rec->dev = st.st_dev;
    rec->ino = st.st_ino;
    rec->refs = 1;
    rec->handle = reinterpret_cast<HMODULE>(rec.get());
    return AddRecord(std::move(rec))->handle;
}

// Whichever `dlopen` call succeeds, this function owns one loader reference in `dl`, which each
// path below must either store in the record or close.
HMODULE LoadElf(const std::string& canon, DWORD flags)
{
    // RTLD_NOLOAD succeeds only if the object is in the process already. The result is kept
    // because it later decides whether DllMain has to run.
    void* existing = ::dlopen(canon.c_str(), RTLD_NOLOAD | RTLD_LAZY);
    void* dl = existing;
    if (!dl) {
        // RTLD_NOW makes an unresolved function fail the load here instead of at its first call.
        // DONT_RESOLVE_DLL_REFERENCES asks for the opposite, hence lazy binding.
        const int mode = ((flags & DONT_RESOLVE_DLL_REFERENCES) ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL;
        dl = ::dlopen(canon.c_str(), mode);
        if (!dl) {
            SetLastError(ErrorFromDlerror(::dlerror()));
            return nullptr;
        }
    }
    link_map* lm = nullptr;
    HMODULE base = nullptr;
    std::string file;
    // `l_ld` points to the dynamic section, which lies inside the object, so it leads to the
    // header address used as the handle.
    if (::dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm || !ElfObjectAt(lm->l_ld, base, file)) {
        ::dlclose(dl);
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    Record* rec = ElfRecord(base, canon);
    if (rec->kind == Kind::Program) {
        ::dlclose(dl); // the program is never unloaded; no reference to keep
        return rec->handle;
    }
    // A record holds one `dlopen` reference however high its count is: after three loads `refs` is
    // 3, but there is still one `dl` to close.
    if (rec->dl)
        ::dlclose(dl); // this layer holds the object already; count one more
    else
        rec->dl = dl;
    ++rec->refs;
    if (!existing && !(flags & DONT_RESOLVE_DLL_REFERENCES)) {
        // Loaded for the first time in the process: run its entry point.
        if (PLV_DLLMAIN entry = FindDllMain(rec)) {
            // DllMain may call back into the loader and so remove this record. The handle is
            // therefore copied first, and `rec` is looked up again after each call.
            const HMODULE handle = rec->handle;
            if (!entry(handle, DLL_PROCESS_ATTACH, nullptr)) {
                // The entry point refused: undo the load as the system does.
                entry(handle, DLL_PROCESS_DETACH, nullptr);
                rec = ByHandle(handle);
                // Gives back only the reference of this load. If DllMain took further references
                // to its own module, the count stays above zero and the object remains loaded.
                if (rec && --rec->refs <= 0) {
                    PlvForgetResetHooksOf(handle);
                    if (rec->dl) ::dlclose(rec->dl);
                    Remove(rec);
                }
                // Set after the detach call and the clean-up, which may have changed the last
                // error themselves.
                SetLastError(ERROR_DLL_INIT_FAILED);
                return nullptr;
            }
            rec = ByHandle(handle);
            // Marked only after DllMain accepted, so that `Release` sends the detach call only to
            // a module whose attach succeeded.
            if (rec) rec->attached = true;
            return handle;
        }
    }
    return rec->handle;
}

// Picks the loader by the file's contents, not by its extension. The descriptor is opened and
// closed here on every path.
HMODULE LoadHostFile(const std::string& hostPath, DWORD flags)
{
    const std::string canon = Canonical(hostPath);
    const int fd = ::open(canon.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because later calls may overwrite `errno`.
        const int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_MOD_NOT_FOUND : Win32ErrorFromErrno(err));
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        SetLastError(Win32ErrorFromErrno(err));
        return nullptr;
    }
    // A folder can be opened read-only as well, so a successful open does not prove that this is a
    // file.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        SetLastError(S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    BYTE head[8] = {};
    // A file shorter than the 8 header bytes fails this read and ends as ERROR_BAD_EXE_FORMAT.
    const bool haveHead = ReadAt(fd, 0, head);
    HMODULE result = nullptr;
    if (haveHead && PlvLooksLikeResourceImage(head)) {
        // A resource image is loaded this way whatever the flags are, since it contains no code to
        // run.
        result = LoadResourceFile(fd, st, canon);
    } else if (haveHead && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
        const bool dataOnly = (flags & kDataFileFlags) != 0;
        void* loaded = dataOnly ? ::dlopen(canon.c_str(), RTLD_NOLOAD | RTLD_LAZY) : nullptr;
        // The probe only answers whether the object is loaded. Its reference is dropped at once,
        // as `LoadElf` takes its own.
        if (loaded) ::dlclose(loaded);
        // A shared object that is loaded already gives its module also to a data-file load.
        result = (dataOnly && !loaded) ? LoadElfData(st, canon) : LoadElf(canon, flags);
    } else {
        SetLastError(ERROR_BAD_EXE_FORMAT);
    }
    ::close(fd);
    return result;
}

// The order is the search order, and the first folder with a match wins: the program's folder, the
// two system folders, then the current folder.
std::vector<std::string> SearchFolders()
{
    std::vector<std::string> dirs;
    const std::string prog = ProgramPath();
    const auto slash = prog.find_last_of('/');
    if (slash != std::string::npos) dirs.push_back(prog.substr(0, slash));
    dirs.push_back(PlvMapPath(u"C:\\Windows\\System32"));
    dirs.push_back(PlvMapPath(u"C:\\Windows"));
    dirs.push_back(".");
    return dirs;
}

// A loaded module with this file name, among ours and those the system loaded. Shared objects
// opened as data files count only when `withDataFiles` is set.
Record* LoadedByName(std::u16string_view fileName, bool withDataFiles)
{
    // Records without references are passed over because their objects may be gone; the walk over
    // the loaded objects below finds those that are still there.
    const std::u16string key = Upper(fileName);
    for (auto& r : Table())
        if (r->refs > 0 && (withDataFiles || r->kind != Kind::ElfData) &&
            Upper(PlvUtf8ToUtf16(HostBaseName(r->hostPath))) == key)
            return r.get();
    // Carries the key in and the match out through the callback's single `void*` argument.
    struct Search
    {
        std::u16string key;
        HMODULE base = nullptr;
        std::string file;
    } search{key, nullptr, {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // The program itself is reported with an empty name. Returning 0 continues the walk,
            // and returning 1 ends it.
            if (!info->dlpi_name || !*info->dlpi_name) return 0;
            if (Upper(PlvUtf8ToUtf16(HostBaseName(info->dlpi_name))) != s->key) return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                    // The load bias plus a segment's virtual address is a place inside the object,
                    // which is what `ElfObjectAt` needs to find the header.
                    const void* at =
                        reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                    if (ElfObjectAt(at, s->base, s->file)) return 1;
                }
            return 0;
        },
        &search);
    return search.base ? ElfRecord(search.base, search.file) : nullptr;
}

void AddReference(Record* rec)
{
    // These modules are not counted, and `FreeLibrary` ignores them in turn, so an unmatched free
    // does no harm to them.
    if (rec->permanent || rec->kind == Kind::Program || rec->kind == Kind::Builtin) return;
    if (rec->kind == Kind::Elf && !rec->dl) {
        // The object was loaded by someone else, so this layer takes a loader reference of its own
        // before counting. RTLD_NOLOAD makes sure that this cannot load anything new.
        rec->dl = ::dlopen(rec->hostPath.c_str(), RTLD_NOLOAD | RTLD_LAZY);
        if (!rec->dl) {
            rec->permanent = true; // cannot hold it; it is not ours to unload either
            return;
        }
    }
    ++rec->refs;
}

void ResetModules()
{
    std::lock_guard lock(Lock());
    // Newest first, so that a module loaded from another one's DllMain goes before it.
    auto& t = Table();
    while (!t.empty()) {
        // Taken out of the table before it is released, because its DllMain may call the loader
        // and change the table. For the same reason the loop tests for emptiness afresh each time
        // instead of using an iterator. Reference counts are disregarded, and built-ins stay
        // registered.
        std::unique_ptr<Record> rec = std::move(t.back());
        t.pop_back();
        Release(rec.get());
    }
}

FARPROC AsProc(void* p)
{
    // Copies the bytes because a plain conversion from an object pointer to a function pointer is
    // only conditionally supported in C++. The assertion guards the equal size that this needs.
    FARPROC f;
    static_assert(sizeof f == sizeof p);
    std::memcpy(&f, &p, sizeof f);
    return f;
}

// Declared early for the initialiser below. Its comma expression runs from left to right, so the
// lock and both tables exist before the hook and the built-in functions are registered.
void RegisterLoaderProcs();
// The loader's state is made here, at static initialisation, so that it outlives every object
// built later in the process: such an object may free its modules from its destructor at exit.
const bool kRegistered =
    (Lock(), Table(), Builtins(), PlvAddResetHook(&ResetModules), RegisterLoaderProcs(), true);

} // namespace

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags)
{
    return PlvGuardLastError<HMODULE>(nullptr, [&]() -> HMODULE {
        // `file` is a reserved parameter and must be null.
        if (!fileName || !*fileName || file || (flags & ~kKnownLoadFlags)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Held until the load is finished, DllMain included, so another thread cannot see a
        // half-loaded module.
        std::lock_guard lock(Lock());
        const std::u16string name = WithDefaultExtension(fileName);
        if (!HasFolder(name)) {
            // Built-ins come first, so a file of the same name in a search folder does not replace
            // them. They are permanent, and no reference is counted.
            if (Builtin* b = FindBuiltin(name)) return b->record.handle;
            if (Record* r = LoadedByName(name, true)) {
                if (r->kind == Kind::ElfData && !(flags & kDataFileFlags)) {
                    // Loaded as data before; load the code now by its path.
                    return LoadHostFile(r->hostPath, flags);
                }
                // A bare name matches a loaded module whatever folder it came from, and the search
                // folders are then not consulted.
                AddReference(r);
                return r->handle;
            }
            const std::string base = PlvUtf16ToUtf8(name);
            for (const auto& dir : SearchFolders()) {
                const std::string candidate = PlvMapPath(PlvUtf8ToUtf16(dir + "/" + base));
                struct stat st;
                // The first regular file ends the search even if loading it fails; a folder of
                // that name is passed over. With "foo", the name tested in each folder is
                // "foo.dll".
                if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    return LoadHostFile(candidate, flags);
            }
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        if (Builtin* b = BuiltinAtPath(name)) return b->record.handle;
        return LoadHostFile(PlvMapPath(name), flags);
    });
}

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    return LoadLibraryExW(fileName, nullptr, 0);
}

HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags)
{
    return PlvGuardLastError<HMODULE>(nullptr, [&]() -> HMODULE {
        // Passed on as null, so that the wide version reports the error in one place.
        if (!fileName) return LoadLibraryExW(nullptr, file, flags);
        const std::u16string wide = PlvUtf8ToUtf16(fileName);
        return LoadLibraryExW(wide.c_str(), file, flags);
    });
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
    return LoadLibraryExA(fileName, nullptr, 0);
}

// Gives -1 for a permanent module, and 0 for an unknown handle or a module that was seen but is
// not held by this layer. Null is not taken as the program here.
LONG PlvModuleReferences(HMODULE module)
{
    std::lock_guard lock(Lock());
    Record* rec = module ? Resolve(module) : nullptr;
    if (!rec) return 0;
    return rec->permanent ? -1 : rec->refs;
}

BOOL FreeLibrary(HMODULE module)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        std::lock_guard lock(Lock());
        // Null is tested first because `Resolve` would take it as the program, whereas here it is
        // an invalid handle.
        Record* rec = module ? Resolve(module) : nullptr;
        if (!rec) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Succeeds without any effect when there is no reference of ours to give back.
        if (rec->permanent || rec->refs <= 0) return TRUE;
        // After two loads the count is 2: the first call leaves 1 and returns here, the second
        // reaches 0 and goes on to unload.
        if (--rec->refs > 0) return TRUE;
        // `Release` needs the record for the detach call and the close, so it must come before
        // `Remove` destroys it.
        Release(rec);
        Remove(rec);
        return TRUE;
    });
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    return PlvGuardLastError<FARPROC>(nullptr, [&]() -> FARPROC {
        if (!procName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::lock_guard lock(Lock());
        Record* rec = Resolve(module);
        if (!rec) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // Values below 0x10000 are ordinals packed into the pointer, not strings, and must not be
        // dereferenced: `(LPCSTR)5` asks for ordinal 5. Only built-ins have an ordinal table; for
        // other modules this ends in ERROR_PROC_NOT_FOUND.
        if (reinterpret_cast<UINT_PTR>(procName) < 0x10000) {
            const auto ordinal = static_cast<WORD>(reinterpret_cast<UINT_PTR>(procName));
            if (rec->kind == Kind::Builtin) {
                for (auto& b : Builtins())
                    if (&b->record == rec) {
                        auto it = b->ordinals.find(ordinal);
                        if (it != b->ordinals.end()) return it->second;
                    }
            }
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        if (rec->kind == Kind::Builtin) {
            for (auto& b : Builtins())
                if (&b->record == rec) {
                    auto it = b->procs.find(procName);
                    if (it != b->procs.end()) return it->second;
                }
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        // Resource libraries and objects opened as data have no loaded code to look in.
        if (rec->kind != Kind::Elf && rec->kind != Kind::Program) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        void* dl = rec->dl;
        bool temporary = false;
        // The program, and objects loaded by someone else, have no `dl` here, so a handle is
        // borrowed for the lookup. A null name gives `dlopen`'s handle for the program.
        if (!dl) {
            dl = ::dlopen(rec->kind == Kind::Program ? nullptr : rec->hostPath.c_str(),
                          RTLD_NOLOAD | RTLD_LAZY);
            temporary = dl != nullptr;
        }
        void* sym = dl ? ::dlsym(dl, procName) : nullptr;
        if (temporary) ::dlclose(dl);
        HMODULE at = nullptr;
        std::string file;
        // `dlsym` also finds symbols of dependencies: asked for `printf`, a module linked to the C
        // library would yield that library's function. Win32 gives only the module's own exports,
        // so the symbol must lie in this very object.
        if (!sym || !ElfObjectAt(sym, at, file) || at != rec->handle) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        return AsProc(sym);
    });
}

// Loads nothing and counts no reference, so the handle is good only as long as something else
// keeps the module loaded.
HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    return PlvGuardLastError<HMODULE>(nullptr, [&]() -> HMODULE {
        std::lock_guard lock(Lock());
        if (!moduleName) {
            Record* prog = ProgramRecord();
            if (!prog) SetLastError(ERROR_MOD_NOT_FOUND);
            return prog ? prog->handle : nullptr;
        }
        const std::u16string name = WithDefaultExtension(moduleName);
        if (!HasFolder(name)) {
            if (Builtin* b = FindBuiltin(name)) return b->record.handle;
            // An object opened as a data file does not count as a loaded module here.
            if (Record* r = LoadedByName(name, false)) return r->handle;
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        const std::string canon = Canonical(PlvMapPath(name));
        for (auto& r : Table())
            if (r->hostPath == canon && r->kind != Kind::ElfData && (r->refs > 0 || r->kind == Kind::Program))
                return r->handle;
        // Catches objects loaded without this layer. The reference is needed only to find the base
        // and is closed again right after.
        if (void* dl = ::dlopen(canon.c_str(), RTLD_NOLOAD | RTLD_LAZY)) {
            link_map* lm = nullptr;
            HMODULE base = nullptr;
            std::string file;
            const bool found =
                ::dlinfo(dl, RTLD_DI_LINKMAP, &lm) == 0 && lm && ElfObjectAt(lm->l_ld, base, file);
            ::dlclose(dl);
            if (found) return ElfRecord(base, canon)->handle;
        }
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    });
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    return PlvGuardLastError<HMODULE>(nullptr, [&]() -> HMODULE {
        if (!moduleName) return GetModuleHandleW(nullptr);
        const std::u16string wide = PlvUtf8ToUtf16(moduleName);
        return GetModuleHandleW(wide.c_str());
    });
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        constexpr DWORD kKnown = GET_MODULE_HANDLE_EX_FLAG_PIN |
                                 GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                                 GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
        // Cleared before the arguments are checked, so that the caller finds null after every
        // failure that follows.
        if (module) *module = nullptr;
        if (!module || (flags & ~kKnown) ||
            ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) &&
             (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::lock_guard lock(Lock());
        Record* rec = nullptr;
        if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
            // With FROM_ADDRESS the parameter is not a string but an arbitrary address, so it must
            // not be read.
            const auto* address = reinterpret_cast<const BYTE*>(moduleName);
            // Resource images are kept in ordinary memory that the dynamic loader knows nothing
            // about. An address inside one is therefore matched to its module here, before the
            // loaded objects are asked.
            for (auto& r : Table())
                if (r->resources && !r->resources->image.empty() && address >= r->resources->image.data() &&
                    address < r->resources->image.data() + r->resources->image.size())
                    rec = r.get();
            HMODULE base = nullptr;
            std::string file;
            if (!rec && ElfObjectAt(address, base, file)) rec = ElfRecord(base, file);
        } else {
            // A null name gives the program. This call takes the lock a second time, which the
            // recursive mutex permits.
            const HMODULE h = GetModuleHandleW(moduleName);
            rec = h ? Resolve(h) : nullptr;
        }
        if (!rec) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        // Pinning makes later `FreeLibrary` calls leave the module alone. Without either flag the
        // caller gets a reference that it must give back with `FreeLibrary`.
        if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN)
            rec->permanent = true;
        else if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
            AddReference(rec);
        *module = rec->handle;
        return TRUE;
    });
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    return PlvGuardLastError<DWORD>(0, [&]() -> DWORD {
        // Copied while the lock is held, so the record is no longer needed when the caller's
        // buffer is written.
        std::u16string path;
        {
            std::lock_guard lock(Lock());
            Record* rec = Resolve(module);
            if (!rec) {
                SetLastError(ERROR_MOD_NOT_FOUND);
                return 0;
            }
            path = rec->kind == Kind::Builtin ? u"C:\\Windows\\System32\\" + rec->builtinName
                                              : PlvWindowsPath(rec->hostPath);
        }
        if (!fileName || size == 0) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // "C:\Windows\System32\KERNEL32.DLL" has 32 characters. A buffer of 33 takes it with its
        // terminator and 32 is returned; a buffer of 32 gets 31 characters and the terminator, and
        // 32 is returned with ERROR_INSUFFICIENT_BUFFER. A result equal to `size` thus means that
        // the name was cut.
        if (path.size() < size) {
            std::memcpy(fileName, path.data(), path.size() * sizeof(WCHAR));
            fileName[path.size()] = 0;
            return static_cast<DWORD>(path.size());
        }
        std::memcpy(fileName, path.data(), (size - 1) * sizeof(WCHAR));
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    });
}

namespace {

// Finds the module or creates it, so functions can be registered for one module from several
// places and in any order. The caller must hold the lock.
Builtin* MakeBuiltin(std::u16string_view moduleName)
{
    Builtin* b = FindBuiltin(moduleName);
    if (!b) {
        auto made = std::make_unique<Builtin>();
        made->name = Upper(WithDefaultExtension(moduleName));
        made->record.kind = Kind::Builtin;
        made->record.builtinName = made->name;
        made->record.permanent = true;
        made->record.handle = reinterpret_cast<HMODULE>(&made->record);
        Builtins().push_back(std::move(made));
        b = Builtins().back().get();
    }
    return b;
}

} // namespace

// Registering a name again replaces the earlier function. The name is copied into the map, and
// later lookups are case-sensitive.
void PlvRegisterBuiltinProc(std::u16string_view moduleName, const char* procName, FARPROC proc)
{
    std::lock_guard lock(Lock());
    MakeBuiltin(moduleName)->procs[procName] = proc;
}

void PlvRegisterBuiltinOrdinal(std::u16string_view moduleName, WORD ordinal, FARPROC proc)
{
    std::lock_guard lock(Lock());
    MakeBuiltin(moduleName)->ordinals[ordinal] = proc;
}

// The result belongs to the module's record and is valid only until that record is removed, so the
// caller must keep the module loaded while using it.
const CModuleResources* PlvGetModuleResources(HMODULE module)
{
    std::lock_guard lock(Lock());
    Record* rec = Resolve(module);
    if (!rec) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Read on first request only. Built-ins have no path and so do not get this far.
    if (!rec->resourcesRead && !rec->hostPath.empty()) {
        rec->resources = ReadElfResources(rec->hostPath);
        rec->resourcesRead = true;
    }
    if (!rec->resources) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return rec->resources.get();
}

// Finds the resources that own a directory entry from the entry's address alone. The pointer is
// only compared, not read, so a foreign one gives null.
const CModuleResources* PlvFindResourcesOfEntry(const void* entry)
{
    std::lock_guard lock(Lock());
    const auto* p = static_cast<const BYTE*>(entry);
    for (auto& r : Table()) {
        if (!r->resources || r->resources->directory.entries.empty()) continue;
        const auto& entries = r->resources->directory.entries;
        const auto* first = reinterpret_cast<const BYTE*>(entries.data());
        const auto* last = reinterpret_cast<const BYTE*>(entries.data() + entries.size());
        // The pointer must be at the start of an entry as well as in range: if an entry took 16
        // bytes, offset 32 would be the third entry and offset 40 would be refused.
        if (p >= first && p < last && (p - first) % sizeof(CResourceImageEntry) == 0)
            return r->resources.get();
    }
    return nullptr;
}

namespace {

template <typename F> FARPROC Proc(F* f)
{
    // Through the generic function pointer type, which any function pointer converts to.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

// Makes the loader's own functions available through `GetProcAddress` on the handle of
// "kernel32.dll", as programs expect. It runs during static initialisation, when the tables it
// fills have just been created.
void RegisterLoaderProcs()
{
    const std::u16string_view k = u"kernel32.dll";
    PlvRegisterBuiltinProc(k, "LoadLibraryA", Proc(&LoadLibraryA));
    PlvRegisterBuiltinProc(k, "LoadLibraryW", Proc(&LoadLibraryW));
    PlvRegisterBuiltinProc(k, "LoadLibraryExA", Proc(&LoadLibraryExA));
    PlvRegisterBuiltinProc(k, "LoadLibraryExW", Proc(&LoadLibraryExW));
    PlvRegisterBuiltinProc(k, "FreeLibrary", Proc(&FreeLibrary));
    PlvRegisterBuiltinProc(k, "GetProcAddress", Proc(&GetProcAddress));
    PlvRegisterBuiltinProc(k, "GetModuleHandleA", Proc(&GetModuleHandleA));
    PlvRegisterBuiltinProc(k, "GetModuleHandleW", Proc(&GetModuleHandleW));
    PlvRegisterBuiltinProc(k, "GetModuleHandleExW", Proc(&GetModuleHandleExW));
    PlvRegisterBuiltinProc(k, "GetModuleFileNameW", Proc(&GetModuleFileNameW));
}

} // namespace
