// Icons and cursors: from resource libraries and the system's own, drawn with their masks or
// alpha (platform/window.h).

#include "platform/api_guard.h"
#include "platform/byte_reader.h"
#include "platform/errors.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_table.h"
#include "platform/gdi/raster.h"
#include "platform/reset.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Icons are no GDI objects (GetObjectType answers 0 for them) but share the table's handles.
constexpr DWORD kIconKind = 0x1001;

// An icon or cursor image as the handle table holds it. The code below fills one in completely
// before Enter gives it a handle and only reads it afterwards, so drawing from it takes no lock of
// its own. The explicit copy constructor is needed because CGdiObject forbids copying; the copy
// owns its pixel vectors.
class CGdiIcon : public CGdiObject
{
public:
    CGdiIcon() : CGdiObject(kIconKind) {}
    // A copy of the pixels under a handle of its own.
    CGdiIcon(const CGdiIcon& o)
        : CGdiObject(kIconKind), width(o.width), height(o.height), colour(o.colour), mask(o.mask), alpha(o.alpha),
          shared(o.shared), cursor(o.cursor), hotspot(o.hotspot)
    {
    }
    CGdiIcon& operator=(const CGdiIcon&) = delete;
    int width = 0;
    int height = 0;
    // Row by row from the top, pixel (x, y) at y * width + x. The mask has the same length and
    // layout, and so has alpha unless it is empty; an empty alpha tells DrawIconEx to use the mask
    // instead.
    std::vector<COLORREF> colour;
    std::vector<BYTE> mask;  // 1: the screen shows through (the AND mask)
    std::vector<BYTE> alpha; // 0..255 per pixel when the image has an alpha channel
    // Set for images that other callers may get from the cache too; DestroyIcon then leaves the
    // handle live.
    bool shared = false;
    bool cursor = false;
    // In pixels of this image at its present size, so Scaled has to convert it.
    POINT hotspot{};
};

// State shared by all threads: `lock` guards the map, while `current` is atomic and is read and
// swapped without the lock.
struct CShared
{
    std::mutex lock;
    // The key is module, numeric id (0 for a named resource), name (empty for a numeric one), the
    // width and height as asked for, and whether it is a cursor. A request for size 0 is thus a
    // different entry from one that spells out the default size.
    std::map<std::tuple<HMODULE, ULONG_PTR, std::u16string, int, int, bool>, HICON> icons;
    std::atomic<HCURSOR> current{nullptr};
};

// Built on first use, so the hook registered during static initialization and any early caller
// find it ready. It is never deleted, so it also stays valid while other statics are being
// destroyed.
CShared& Shared()
{
    static CShared* shared = new CShared;
    return *shared;
}

// The comma expression exists for its side effect: initializing the constant registers the hook.
// The hook forgets the cached handles and the current cursor; it does not itself remove the icons
// from the handle table.
const bool kResetRegistered = (PlvAddResetHook([] {
                                   CShared& s = Shared();
                                   std::lock_guard guard(s.lock);
                                   s.icons.clear();
                                   s.current = nullptr;
                               }),
                               true);

// Null for a handle that is not live or belongs to another kind of object. The kind check is what
// makes the static cast to CGdiIcon valid.
std::shared_ptr<CGdiIcon> FindIcon(HICON icon)
{
    return PlvFindGdi<CGdiIcon>(icon, kIconKind);
}

// Hands the icon to the table, which keeps it alive under the new handle until that handle is
// removed.
HICON Enter(std::shared_ptr<CGdiIcon> icon)
{
    return static_cast<HICON>(PlvAddGdiObject(std::move(icon)));
}

// An icon image (an RT_ICON resource, or one image of an icon file): a DIB of twice the icon's
// height, the colour rows then the 1-bit AND mask. Null with ERROR_INVALID_DATA when damaged.
std::shared_ptr<CGdiIcon> DecodeImage(std::span<const BYTE> bytes)
{
    static constexpr BYTE kPng[] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::equal(kPng, kPng + 4, bytes.begin())) {
        SetLastError(ERROR_NOT_SUPPORTED); // compressed images are not read
        return nullptr;
    }
    DWORD error = 0;
    CDibHeader header;
    if (!PlvReadDibHeader(bytes, &header, &error)) {
        // Out of memory is passed on as it is; other reasons, such as a bad header, are reported
        // as damaged data.
        SetLastError(error == ERROR_NOT_ENOUGH_MEMORY ? error : ERROR_INVALID_DATA);
        return nullptr;
    }
    // The header counts colour and mask rows together, so a 32 x 32 icon says 64. Only the upper
    // count of h rows is decoded as colour, and `end` receives the offset where the mask rows
    // begin. A height of 0 or 1 gives h = 0 and is refused below.
    const int h = header.height / 2;
    size_t end = 0;
    CDibHeader colourHeader;
    std::shared_ptr<CSurface> colour = h > 0 ? PlvDecodePackedDib(bytes, &error, h, &end, &colourHeader) : nullptr;
    if (!colour) {
        SetLastError(error == ERROR_NOT_ENOUGH_MEMORY ? error : ERROR_INVALID_DATA);
        return nullptr;
    }
    auto icon = std::make_shared<CGdiIcon>();
    icon->width = colour->width;
    icon->height = h;
    icon->colour = colour->pixels;
    icon->mask.assign(icon->colour.size(), 0);
    // Mask rows are padded to whole 32-bit words: a width of 32 takes 4 bytes, 33 or 48 takes 8.
    const size_t maskStride = (static_cast<size_t>(icon->width) + 31) / 32 * 4;
    CByteReader r(bytes);
    // The mask may be missing in a 32-bit image that has alpha; a short one elsewhere is damage.
    const bool hasMask = r.Fits(end, maskStride * static_cast<size_t>(h));
    for (int i = 0; hasMask && i < h; ++i) {
        const std::span<const BYTE> row = r.BytesAt(end + maskStride * static_cast<size_t>(i), maskStride);
        // DIB rows run bottom-up unless the header says top-down, so with h = 32 stored row 0
        // becomes image row 31. The leftmost pixel is the top bit of its byte: x = 10 is in byte
        // 1, shifted right by 5.
        const int y = header.topDown ? i : h - 1 - i;
        for (int x = 0; x < icon->width; ++x)
            icon->mask[static_cast<size_t>(y * icon->width + x)] = (row[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
    }
    // The alpha bytes are read again from the raw data, since the decoded surface keeps only
    // colours. Each pixel takes 4 bytes with alpha last, hence the + 3, and rows are flipped just
    // as for the mask.
    if (header.bitCount == 32) {
        bool any = false;
        icon->alpha.assign(icon->colour.size(), 0);
        for (int i = 0; i < h; ++i) {
            const size_t at = header.headerBytes + header.stride * static_cast<size_t>(i);
            const int y = header.topDown ? i : h - 1 - i;
            for (int x = 0; x < icon->width; ++x) {
                const BYTE a = r.U8At(at + 4 * static_cast<size_t>(x) + 3);
                icon->alpha[static_cast<size_t>(y * icon->width + x)] = a;
                any |= a != 0;
            }
        }
        if (!any) icon->alpha.clear(); // an alpha channel of zeros means none
    }
    // Without a mask or alpha nothing says which pixels are transparent. With alpha alone the mask
    // stays all 0, which means opaque wherever the mask is used.
    if (!hasMask && icon->alpha.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return icon;
}

// A copy stretched to a size (the pixel under each target pixel's top-left corner).
std::shared_ptr<CGdiIcon> Scaled(const CGdiIcon& from, int width, int height)
{
    // Even at the same size the caller gets a new object, so that it can set `shared` and enter it
    // under a handle of its own without touching the source.
    if (width == from.width && height == from.height) return std::make_shared<CGdiIcon>(from);
    auto to = std::make_shared<CGdiIcon>();
    to->width = width;
    to->height = height;
    to->cursor = from.cursor;
    // The hot spot moves in proportion: 16 in a 32-pixel width becomes 24 at 48. The max avoids a
    // division by zero for an empty source.
    to->hotspot = POINT{from.hotspot.x * width / std::max(from.width, 1), from.hotspot.y * height / std::max(from.height, 1)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division picks the source pixel: from 32 down to 16, x = 5 reads column 10;
            // from 16 up to 32, x = 5 reads column 2. The result stays below the source size
            // because x < width and y < height.
            const size_t s = static_cast<size_t>((y * from.height / height) * from.width + x * from.width / width);
            to->colour.push_back(from.colour[s]);
            to->mask.push_back(from.mask[s]);
            if (!from.alpha.empty()) to->alpha.push_back(from.alpha[s]);
        }
    return to;
}

// One image offered by a group directory; `id` names the resource that holds its pixels.
struct CGroupEntry
{
    int width;
    int height;
    int bits;
    WORD id;
};

// The entries of an RT_GROUP_ICON (or RT_GROUP_CURSOR) directory, bounded by its bytes.
bool ReadGroup(std::span<const BYTE> bytes, std::vector<CGroupEntry>* entries)
{
    CByteReader r(bytes);
    const WORD type = r.U16At(2);
    const WORD count = r.U16At(4);
    // The directory is a 6-byte header followed by 14 bytes per entry, so 3 entries need 42 bytes
    // after the header. The whole length is checked here, before any entry is read.
    if (r.Failed() || (type != 1 && type != 2) || count == 0 || !r.Fits(6, 14ull * count)) return false;
    for (WORD i = 0; i < count; ++i) {
        const UINT64 at = 6 + 14ull * i;
        // A size is stored in one byte, so an icon 256 pixels wide is written as 0.
        const int w = r.U8At(at) ? r.U8At(at) : 256;
        const int h = r.U8At(at + 1) ? r.U8At(at + 1) : 256;
        entries->push_back({w, type == 2 ? h / 2 : h, r.U16At(at + 6), r.U16At(at + 12)});
    }
    return true;
}

// The image that suits a size best: the same size, else the smallest larger one (which scales
// down well), else the largest; the most bits among equals.
const CGroupEntry& Best(const std::vector<CGroupEntry>& entries, int width, int height)
{
    const CGroupEntry* best = &entries.front();
    const auto rank = [&](const CGroupEntry& e) {
        const bool exact = e.width == width && e.height == height;
        const bool larger = e.width >= width && e.height >= height;
        const int distance = std::abs(e.width - width) + std::abs(e.height - height);
        // Tuples compare left to right and the lowest wins. Asked for 32 x 32 with 16, 48 and 256
        // on offer, 48 ranks (1, 32) and beats 256 at (1, 448) and 16 at (2, -16). With only 16
        // and 24, the 24 wins because -24 is less than -16. Negated bits put the deeper image
        // first.
        return std::make_tuple(exact ? 0 : larger ? 1 : 2, larger ? distance : -e.width, -e.bits);
    };
    // The strict comparison keeps the earlier entry on a full tie. The list must not be empty;
    // ReadGroup refuses a count of 0.
    for (const CGroupEntry& e : entries)
        if (rank(e) < rank(*best)) best = &e;
    return *best;
}

// The bytes of a resource, or an empty span when it cannot be found or locked. The span does not
// own them: it points into the module's resource data.
std::span<const BYTE> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    const HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    const HGLOBAL data = LoadResource(module, found);
    const auto* bytes = static_cast<const BYTE*>(LockResource(data));
    return bytes ? std::span<const BYTE>(bytes, SizeofResource(module, found)) : std::span<const BYTE>{};
}

// --- the system's icons and cursors -------------------------------------------------------

void Disc(CGdiIcon& icon, COLORREF colour)
{
    // For a width of 32 the centre and the radius are both 15.5, so the disc touches the edges
    // without filling the corners. The width serves for both axes, which suits the square system
    // images.
    const double c = (icon.width - 1) / 2.0, radius = icon.width / 2.0 - 0.5;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            if (std::hypot(x - c, y - c) <= radius) {
                icon.colour[static_cast<size_t>(y * icon.width + x)] = colour;
                icon.mask[static_cast<size_t>(y * icon.width + x)] = 0;
            }
}

// Fills a rectangle whose right and bottom edges are excluded, cut to the icon, and makes it
// opaque. Later blocks cover earlier ones, so the order of calls in SystemImage matters.
void Block(CGdiIcon& icon, int left, int top, int right, int bottom, COLORREF colour)
{
    for (int y = std::max(top, 0); y < std::min(bottom, icon.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, icon.width); ++x) {
            icon.colour[static_cast<size_t>(y * icon.width + x)] = colour;
            icon.mask[static_cast<size_t>(y * icon.width + x)] = 0;
        }
}

// The system's images in the plain look, drawn at 32 x 32: a yellow triangle with "!" for a
// warning, a blue disc with "i" for information, a red disc with a cross for an error, a blue
// disc with "?" for a question, a framed window for an application; an arrow, a hand, a text
// bar and an hourglass for the cursors.
std::shared_ptr<CGdiIcon> SystemImage(ULONG_PTR id, bool cursor)
{
    auto icon = std::make_shared<CGdiIcon>();
    icon->width = icon->height = 32;
    icon->colour.assign(32 * 32, 0);
    // Everything starts transparent: mask 1 with colour 0 leaves the target pixel unchanged when
    // drawn. Disc and Block then clear the mask where they paint.
    icon->mask.assign(32 * 32, 1);
    icon->cursor = cursor;
    const COLORREF white = RGB(255, 255, 255), black = 0;
    if (!cursor) {
        switch (id) {
        case 32515: // IDI_WARNING
            for (int y = 2; y < 30; ++y) {
                // The triangle widens by a pixel on each side every second row: row 2 covers
                // columns 15 to 16, row 29 covers 2 to 29.
                const int half = (y - 2) / 2 + 1;
                Block(*icon, 16 - half, y, 16 + half, y + 1, RGB(255, 200, 0));
            }
            Block(*icon, 15, 10, 17, 22, black);
            Block(*icon, 15, 24, 17, 27, black);
            return icon;
        case 32516: // IDI_INFORMATION
            Disc(*icon, RGB(0, 90, 200));
            Block(*icon, 15, 7, 17, 10, white);
            Block(*icon, 15, 12, 17, 25, white);
            return icon;
        case 32513: // IDI_ERROR
            Disc(*icon, RGB(200, 30, 30));
            for (int i = 9; i < 23; ++i) {
                Block(*icon, i, i, i + 2, i + 1, white);
                Block(*icon, 31 - i - 1, i, 31 - i + 1, i + 1, white);
            }
            return icon;
        case 32514: // IDI_QUESTION
            Disc(*icon, RGB(0, 90, 200));
            Block(*icon, 12, 7, 20, 9, white);
            Block(*icon, 18, 9, 20, 15, white);
            Block(*icon, 15, 15, 19, 17, white);
            Block(*icon, 15, 17, 17, 21, white);
            Block(*icon, 15, 23, 17, 26, white);
            return icon;
        case 32512: // IDI_APPLICATION
        case 32517: // IDI_WINLOGO
            Block(*icon, 3, 5, 29, 27, black);
            Block(*icon, 4, 6, 28, 10, RGB(0, 90, 200));
            Block(*icon, 4, 10, 28, 26, white);
            return icon;
        default:
            return nullptr;
        }
    }
    switch (id) {
    case 32512: // IDC_ARROW
        // Black row y is y + 1 pixels wide, at most 12; the white laid over it starts at column 1
        // and stops one short. Row 5 is black in columns 0 to 5 and white in 1 to 4, which leaves
        // a black outline. The hot spot stays at the tip, (0, 0).
        for (int y = 0; y < 17; ++y) Block(*icon, 0, y, y / 1 + 1 > 12 ? 12 : y + 1, y + 1, black);
        for (int y = 2; y < 15; ++y) Block(*icon, 1, y, std::min(y, 11), y + 1, white);
        return icon;
    case 32649: // IDC_HAND
        Block(*icon, 6, 0, 10, 12, black);
        Block(*icon, 3, 10, 19, 24, black);
        Block(*icon, 7, 1, 9, 12, white);
        Block(*icon, 4, 12, 18, 23, white);
        icon->hotspot = POINT{8, 0};
        return icon;
    case 32513: // IDC_IBEAM
        Block(*icon, 12, 4, 20, 6, black);
        Block(*icon, 15, 4, 17, 28, black);
        Block(*icon, 12, 26, 20, 28, black);
        icon->hotspot = POINT{16, 16};
        return icon;
    case 32514: // IDC_WAIT
        for (int y = 4; y < 28; ++y) {
            // The width shrinks towards row 16 and grows again: half is 7 at row 4, 1 at row 16
            // and 6 at row 27.
            const int half = std::abs(16 - y) / 2 + 1;
            Block(*icon, 16 - half, y, 16 + half, y + 1, black);
        }
        icon->hotspot = POINT{16, 16};
        return icon;
    default:
        return nullptr;
    }
}

HICON LoadIconImage(HINSTANCE module, LPCWSTR name, bool cursor, int width, int height, UINT flags)
{
    // A name whose upper bits are all zero is a numeric resource id, not a pointer, and must not
    // be read as a string.
    const bool byId = (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
    const int defaultSize = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
    // The system's own images, asked for with a null module, are shared whatever the flags say.
    const bool shared = (flags & LR_SHARED) != 0 || !module;
    const auto key = std::make_tuple(module, byId ? reinterpret_cast<ULONG_PTR>(name) : 0,
                                     byId ? std::u16string() : std::u16string(name ? name : u""), width, height, cursor);
    if (shared) {
        CShared& s = Shared();
        std::lock_guard guard(s.lock);
        // A cached handle counts only while the table still holds an icon under it. Otherwise the
        // image is loaded again and the entry replaced at the end.
        if (const auto it = s.icons.find(key); it != s.icons.end() && FindIcon(it->second)) return it->second;
    }
    std::shared_ptr<CGdiIcon> image;
    int askedW = width, askedH = height;
    if (!module) {
        image = byId ? SystemImage(reinterpret_cast<ULONG_PTR>(name), cursor) : nullptr;
        if (!image) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
    } else {
        const std::span<const BYTE> group = ResourceBytes(module, name, cursor ? MAKEINTRESOURCEW(12) : MAKEINTRESOURCEW(14));
        // No error is set here, so the last error is whatever the resource calls left.
        if (group.empty()) return nullptr;
        std::vector<CGroupEntry> entries;
        if (!ReadGroup(group, &entries)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        // An image has to be chosen even when no size was given, so the default size stands in for
        // the choice alone; the final size is settled further down.
        const int wantW = width ? width : defaultSize, wantH = height ? height : defaultSize;
        const CGroupEntry& best = Best(entries, wantW, wantH);
        std::span<const BYTE> bytes = ResourceBytes(module, MAKEINTRESOURCEW(best.id), cursor ? RT_CURSOR : RT_ICON);
        if (bytes.empty()) return nullptr;
        POINT hotspot{};
        if (cursor) {
            // A cursor image starts with its hot spot.
            CByteReader r(bytes);
            hotspot = POINT{r.U16At(0), r.U16At(2)};
            if (r.Failed()) {
                SetLastError(ERROR_INVALID_DATA);
                return nullptr;
            }
            // The DIB follows the two 16-bit hot spot values. The reads above have shown that
            // these 4 bytes exist.
            bytes = bytes.subspan(4);
        }
        image = DecodeImage(bytes);
        if (!image) return nullptr;
        image->cursor = cursor;
        image->hotspot = hotspot;
        // With no size and no LR_DEFAULTSIZE the image keeps its own size: if a 48 x 48 image was
        // the best match for 32, the result is 48 x 48.
        if (!width && !height && !(flags & LR_DEFAULTSIZE)) askedW = image->width, askedH = image->height;
    }
    // Fills in a dimension still 0, for instance when only the other was given: the default for
    // LR_DEFAULTSIZE or a system image, else the chosen image's own.
    if (!askedW) askedW = (flags & LR_DEFAULTSIZE) || !module ? defaultSize : image->width;
    if (!askedH) askedH = (flags & LR_DEFAULTSIZE) || !module ? defaultSize : image->height;
    std::shared_ptr<CGdiIcon> sized = Scaled(*image, askedW, askedH);
    // Has to be set before Enter, since other threads can reach the icon once it has a handle.
    sized->shared = shared;
    const HICON handle = Enter(std::move(sized));
    if (shared) {
        CShared& s = Shared();
        std::lock_guard guard(s.lock);
        s.icons[key] = handle;
    }
    return handle;
}

} // namespace

// Makes an icon from one raw image at its own size. A null pointer counts as no bytes whatever
// `size` says. The icon is not shared, so DestroyIcon really removes it.
HICON PlvIconFromImage(const void* bytes, size_t size)
{
    return PlvGuardLastError<HICON>(nullptr, [&]() -> HICON {
        std::shared_ptr<CGdiIcon> icon =
            DecodeImage(std::span<const BYTE>(static_cast<const BYTE*>(bytes), bytes ? size : 0));
        return icon ? Enter(std::move(icon)) : nullptr;
    });
}

HANDLE PlvLoadIconOrCursor(HINSTANCE module, LPCWSTR name, bool cursor, int width, int height, UINT flags)
{
    return PlvGuardLastError<HANDLE>(nullptr, [&]() -> HANDLE {
        // Zero is allowed and means a default or the image's own size; negative sizes are stopped
        // before they reach the scaling.
        if (width < 0 || height < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return LoadIconImage(module, name, cursor, width, height, flags);
    });
}

HICON LoadIconW(HINSTANCE module, LPCWSTR name)
{
    return static_cast<HICON>(PlvLoadIconOrCursor(module, name, false, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name)
{
    return static_cast<HCURSOR>(PlvLoadIconOrCursor(module, name, true, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

// Asks for the exact size, and Best prefers a larger image over a smaller one, so scaling up
// happens only when nothing large enough exists. Without LR_SHARED an icon from a module belongs
// to the caller, who destroys it.
HRESULT LoadIconWithScaleDown(HINSTANCE module, LPCWSTR name, int width, int height, HICON* icon)
{
    if (!icon || width <= 0 || height <= 0) return E_INVALIDARG;
    *icon = static_cast<HICON>(PlvLoadIconOrCursor(module, name, false, width, height, 0));
    return *icon ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

BOOL DestroyIcon(HICON icon)
{
    const std::shared_ptr<CGdiIcon> i = FindIcon(icon);
    if (!i) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Success is reported though the handle stays live, because the cache can hand the same handle
    // to other callers.
    if (i->shared) return TRUE; // kept for everyone who loaded it
    return PlvRemoveGdiObject(icon) ? TRUE : FALSE;
}

// Cursors and icons are the same objects in the table, so the same rules on sharing apply.
BOOL DestroyCursor(HCURSOR cursor)
{
    return DestroyIcon(cursor);
}

// Answers FALSE without setting the last error.
BOOL PlvIconSize(HICON icon, SIZE* size)
{
    const std::shared_ptr<CGdiIcon> i = FindIcon(icon);
    if (!i || !size) return FALSE;
    *size = SIZE{i->width, i->height};
    return TRUE;
}

// Draws at the given size, where 0 means the system's icon size with DI_DEFAULTSIZE and the icon's
// own size without. The unnamed parameter, a frame number for animated cursors, is ignored.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH background, UINT flags)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        const std::shared_ptr<CGdiIcon> found = FindIcon(icon);
        CDcTarget target;
        if (!found) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (!PlvDcTarget(dc, &target)) return FALSE;
        if (!width) width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : found->width;
        if (!height) height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : found->height;
        const std::shared_ptr<CGdiIcon> i = Scaled(*found, width, height);
        // Done before the raster lock is taken: filling writes surface pixels under that same
        // lock, and a std::mutex cannot be locked twice by one thread.
        if (background) {
            const RECT r{x, y, x + width, y + height};
            FillRect(dc, &r, background);
        }
        std::lock_guard guard(PlvRasterLock());
        CSurface& d = *target.surface;
        const DWORD white = d.Mono() ? 1 : 0xFFFFFF;
        for (int iy = 0; iy < height; ++iy)
            for (int ix = 0; ix < width; ++ix) {
                const int sx = x + ix + target.origin.x, sy = y + iy + target.origin.y;
                // The clip lies within the surface, so this test also keeps At inside the pixel
                // vector.
                if (sx < target.clip.left || sx >= target.clip.right || sy < target.clip.top || sy >= target.clip.bottom)
                    continue;
                const size_t p = static_cast<size_t>(iy * width + ix);
                DWORD& dv = d.At(sx, sy);
                const DWORD colour = d.Mono() ? PlvToMono(i->colour[p]) : i->colour[p];
                // Alpha is used only when both DI_MASK and DI_IMAGE are asked for; either one
                // alone falls through to the mask and colour steps below.
                if (!i->alpha.empty() && (flags & DI_NORMAL) == DI_NORMAL) {
                    // Straight alpha over what is there.
                    const int a = i->alpha[p];
                    if (d.Mono()) {
                        // A monochrome pixel cannot be blended, so it is replaced from half
                        // opacity upwards and otherwise kept.
                        if (a >= 128) dv = colour;
                        continue;
                    }
                    const auto mix = [&](int shift) {
                        const int c = static_cast<int>((colour >> shift) & 0xFF), b = static_cast<int>((dv >> shift) & 0xFF);
                        // Adding 127 rounds to the nearest value: colour 200 at alpha 128 over 100
                        // gives (25600 + 12700 + 127) / 255 = 150. Only the three colour bytes are
                        // put together, so a see-through mark in the top byte is cleared.
                        return static_cast<DWORD>((c * a + b * (255 - a) + 127) / 255) << shift;
                    };
                    dv = mix(0) | mix(8) | mix(16);
                    continue;
                }
                // AND first, then XOR. Mask 0 blackens the pixel so that the XOR sets the icon's
                // colour; mask 1 with colour 0 keeps the target, and mask 1 with white inverts it.
                // DI_IMAGE alone simply overwrites.
                if (flags & DI_MASK) dv &= i->mask[p] ? white : 0;
                if (flags & DI_IMAGE) dv = (flags & DI_MASK) ? (dv ^ colour) : colour;
            }
        return TRUE;
    });
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    // Zero sizes together with DI_DEFAULTSIZE draw at the system's icon size, whatever size the
    // icon has.
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// Stores the new cursor and answers the previous one in a single atomic step, so two threads
// cannot both get the same old value from one change. The handle is not checked, and null is
// accepted.
HCURSOR SetCursor(HCURSOR cursor)
{
    return Shared().current.exchange(cursor);
}

HCURSOR GetCursor()
{
    return Shared().current.load();
}
