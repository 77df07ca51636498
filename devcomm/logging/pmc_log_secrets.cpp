/*
 * Keeps counted copies of secret byte strings in one process-wide list and replaces their
 * occurrences in log lines. remember and forget add and drop registrations under the registry's
 * lock, and the key variants do the same for the raw bytes and both hexadecimal texts. mask scans
 * a line against the list under the same lock, but first reads an atomic copy of the list's size,
 * so that logging takes no lock while nothing is remembered. Each forget needs the same bytes as
 * its remember, because entries are found by content.
 */
#include "devcomm/logging/pmc_log_secrets.h"

#include "devcomm/pmc_status.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace NPmcLogSecrets {

namespace {

struct CSecret
{
    // Owned by the registry and freed with delete[]; a CSecret is copied freely by the vector, so
    // it has no destructor of its own.
    unsigned char* bytes;
    size_t length;
    unsigned registrations;
};

class CRegistry
{
public:
    std::mutex lock;
    std::vector<CSecret> secrets; // guarded by lock
    // Mirrors secrets.size(): written under the lock, read without it by mask.
    std::atomic<size_t> count{0};
};

// Never destroyed, so that a line logged while the process ends still finds it: it lives in
// static storage, not on the heap.
CRegistry& Registry()
{
    alignas(CRegistry) static unsigned char storage[sizeof(CRegistry)];
    static CRegistry* registry = new (storage) CRegistry;
    return *registry;
}

// When the library is unloaded (the shared object plvcomm is, at its last FreeLibrary), the
// copies of the secrets go with it: nothing can log after its code is gone.
struct CRegistryRelease
{
    ~CRegistryRelease()
    {
        CRegistry& r = Registry();
        std::lock_guard<std::mutex> guard(r.lock);
        for (CSecret& secret : r.secrets) {
            std::memset(secret.bytes, 0, secret.length);
            delete[] secret.bytes;
        }
        // Swapping with an empty vector also gives back the vector's storage, which clear() would
        // keep.
        std::vector<CSecret>().swap(r.secrets);
        r.count = 0;
    }
} g_registryRelease;

// The caller must hold the lock, and the pointer is good only until the vector next changes.
CSecret* Find(CRegistry& r, const void* bytes, size_t length)
{
    for (CSecret& s : r.secrets) {
        if (s.length == length && std::memcmp(s.bytes, bytes, length) == 0) return &s;
    }
    return nullptr;
}

// A hexadecimal text of the bytes; null when memory runs out. Freed with delete[].
char* HexText(const void* bytes, size_t length, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Keeps length * 2 + 1 from wrapping round to a small allocation.
    if (length > (static_cast<size_t>(-1) - 1) / 2) return nullptr;
    char* text = new (std::nothrow) char[length * 2 + 1];
    if (!text) return nullptr;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        text[2 * i] = digits[b[i] >> 4];
        text[2 * i + 1] = digits[b[i] & 0x0F];
    }
    text[length * 2] = '\0';
    return text;
}

} // namespace

void wipe(void* bytes, size_t length)
{
    // Stores through a volatile pointer count as observable, so they stay even when the buffer is
    // freed right afterwards.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) p[i] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

int remember(const void* bytes, size_t length)
{
    if (!bytes || length == 0) return NPmcStatus::kOk;
    CRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    if (CSecret* s = Find(r, bytes, length)) {
        ++s->registrations;
        return NPmcStatus::kOk;
    }
    unsigned char* copy = new (std::nothrow) unsigned char[length];
    if (!copy) return NPmcStatus::kNoMemory;
    std::memcpy(copy, bytes, length);
    // push_back may throw while growing; the copy is not in the list yet, so it is wiped and freed
    // here.
    try {
        r.secrets.push_back(CSecret{copy, length, 1});
    } catch (const std::bad_alloc&) {
        wipe(copy, length);
        delete[] copy;
        return NPmcStatus::kNoMemory;
    }
    r.count.store(r.secrets.size(), std::memory_order_release);
    return NPmcStatus::kOk;
}

void forget(const void* bytes, size_t length)
{
    if (!bytes || length == 0) return;
    CRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    CSecret* s = Find(r, bytes, length);
    // With registrations left, the entry stays and goes on being masked; only the last forget goes
    // further.
    if (!s || --s->registrations != 0) return;
    wipe(s->bytes, s->length);
    delete[] s->bytes;
    // s points into the vector, so its distance from data() is the index to erase.
    r.secrets.erase(r.secrets.begin() + (s - r.secrets.data()));
    r.count.store(r.secrets.size(), std::memory_order_release);
}

int remember_key(const void* bytes, size_t length)
{
    if (!bytes || length == 0) return NPmcStatus::kOk;
    char* lower = HexText(bytes, length, false);
    char* upper = HexText(bytes, length, true);
    // Both texts must exist before anything is remembered. After that, a failing step takes back
    // the earlier ones, so the key is remembered in all its forms or in none.
    int status = lower && upper ? remember(bytes, length) : NPmcStatus::kNoMemory;
    if (status == NPmcStatus::kOk) {
        status = remember(lower, length * 2);
        if (status == NPmcStatus::kOk) {
            // A key whose hexadecimal text has no letters gives the same text twice: bytes 12 34
            // give "1234" with two registrations, which forget_key drops again with its two calls.
            status = remember(upper, length * 2);
            if (status != NPmcStatus::kOk) forget(lower, length * 2);
        }
        if (status != NPmcStatus::kOk) forget(bytes, length);
    }
    // The texts spell out the key, so they are wiped before they are freed.
    if (lower) wipe(lower, length * 2);
    if (upper) wipe(upper, length * 2);
    delete[] lower;
    delete[] upper;
    return status;
}

void forget_key(const void* bytes, size_t length)
{
    if (!bytes || length == 0) return;
    char* lower = HexText(bytes, length, false);
    char* upper = HexText(bytes, length, true);
    forget(bytes, length);
    if (lower) forget(lower, length * 2);
    if (upper) forget(upper, length * 2);
    if (lower) wipe(lower, length * 2);
    if (upper) wipe(upper, length * 2);
    delete[] lower;
    delete[] upper;
}

size_t mask(char* line, size_t from, size_t length, size_t capacity, bool cut)
{
    if (!line || capacity == 0) return 0;
    if (length >= capacity) length = capacity - 1;
    CRegistry& r = Registry();
    // The release stores of count pair with this acquire load; zero means there is nothing to
    // mask, and the line is only terminated.
    if (from >= length || r.count.load(std::memory_order_acquire) == 0) {
        line[length] = '\0';
        return length;
    }
    constexpr size_t kMaskLength = sizeof(kMask) - 1;
    std::lock_guard guard(r.lock);
    size_t i = from;
    while (i < length) {
        const size_t rest = length - i;
        size_t matched = 0;
        // The longest match at i wins. With "abc" and "abcdef" remembered, "abcdef" is replaced as
        // a whole, not as "****def".
        for (const CSecret& s : r.secrets) {
            const bool whole =
                s.length <= rest && s.length > matched && std::memcmp(line + i, s.bytes, s.length) == 0;
            // The end of a cut line that begins a secret hides the secret's first bytes.
            const bool tail =
                cut && s.length > rest && rest > matched && std::memcmp(line + i, s.bytes, rest) == 0;
            if (whole)
                matched = s.length;
            else if (tail)
                matched = rest;
        }
        if (matched == 0) {
            ++i;
            continue;
        }
        // Replace `matched` bytes at i by the mask; the tail moves and the line stays in its buffer.
        const size_t tailStart = i + matched;
        // The mask may be longer than the secret, so the text can outgrow the buffer and lose its
        // end. With capacity 10, "abXYcdefg" and the secret "XY", i is 2 and the tail 5 bytes; 2 +
        // 4 + 5 exceeds 9, so 3 tail bytes stay and the line becomes "ab****cde".
        size_t tailLength = length - tailStart;
        if (i + kMaskLength + tailLength > capacity - 1) {
            tailLength = capacity - 1 > i + kMaskLength ? capacity - 1 - i - kMaskLength : 0;
        }
        // Near the end of the buffer even the mask is shortened: at i = 7 with capacity 10 only
        // two asterisks fit.
        const size_t maskLength = kMaskLength < capacity - 1 - i ? kMaskLength : capacity - 1 - i;
        // The tail moves first, since a mask longer than the secret would overwrite its beginning.
        std::memmove(line + i + maskLength, line + tailStart, tailLength);
        std::memcpy(line + i, kMask, maskLength);
        length = i + maskLength + tailLength;
        // Going past the mask keeps its asterisks from being scanned, so a secret such as "*"
        // cannot match again without end.
        i += maskLength;
    }
    line[length] = '\0';
    return length;
}

} // namespace NPmcLogSecrets
