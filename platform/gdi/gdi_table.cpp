/*
 * Maps handle values to shared objects in one process-wide table and answers the GDI calls that
 * select, describe and delete them. A call first turns its handle into a shared pointer, which
 * keeps the object alive even if another thread removes it, and then takes the table's lock to
 * read or change a DC's state. That lock is not recursive: code holding it may call the helpers
 * named Locked, but not the functions that lock for themselves. Stock objects are made on first
 * use and outlive both DeleteObject and a reset.
 */
#include "platform/gdi/gdi_table.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi/real_font.h"
#include "platform/reset.h"
#include "platform/settings.h"

#include <array>
#include <cstring>
#include <map>

namespace {

// `objects` owns the objects, while `dcs` holds bare pointers to the same DCs, so an entry must
// leave both maps together.
struct CGdiTable
{
    std::mutex lock;
    std::map<HGDIOBJ, std::shared_ptr<CGdiObject>> objects;
    // The device contexts among them, which the questions of what is selected go through: a
    // document makes far more pens and brushes than DCs.
    std::map<HGDIOBJ, const CGdiDc*> dcs;
    // Handles are plain numbers, not addresses. The counter goes up by 4 per object, and neither a
    // deletion nor a reset sets it back, so an old handle does not come to mean a newer object.
    ULONG_PTR next = 0x01010010;
    std::array<HGDIOBJ, 18> stock{};
    std::array<HBRUSH, 31> sysBrushes{};
    HGDIOBJ defaultBitmap = nullptr;
};

CGdiTable& Table()
{
    // Never destroyed: handles may be used from static destructors at exit.
    static CGdiTable* table = new CGdiTable;
    return *table;
}

// Callers hold the lock.
HGDIOBJ AddLocked(CGdiTable& t, std::shared_ptr<CGdiObject> object)
{
    HGDIOBJ h = reinterpret_cast<HGDIOBJ>(t.next);
    t.next += 4;
    if (object->Kind() == OBJ_DC) t.dcs.emplace(h, static_cast<const CGdiDc*>(object.get()));
    t.objects.emplace(h, std::move(object));
    return h;
}

// Callers hold the lock.
void EraseLocked(CGdiTable& t, HGDIOBJ h)
{
    // The index goes first, as the second erase may destroy the object. Its destructor then runs
    // under the lock and must not take it again.
    t.dcs.erase(h);
    t.objects.erase(h);
}

// Slots not filled yet are null and are skipped, so a null handle is not taken for a stock one.
bool IsStockLocked(const CGdiTable& t, HGDIOBJ h)
{
    for (HGDIOBJ s : t.stock)
        if (s && s == h) return true;
    for (HBRUSH b : t.sysBrushes)
        if (b && b == h) return true;
    return t.defaultBitmap && t.defaultBitmap == h;
}

// The system's 1 x 1 monochrome bitmap that every memory DC starts with.
HGDIOBJ DefaultBitmapLocked(CGdiTable& t)
{
    if (!t.defaultBitmap) t.defaultBitmap = AddLocked(t, std::make_shared<CGdiBitmap>(PlvNewSurface(1, 1, 1, 1)));
    return t.defaultBitmap;
}

// The 20 static colours of the default palette.
std::vector<COLORREF> StaticColours()
{
    return {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
            0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
}

// Drops the other objects but keeps the stock ones, whose handles the slots go on returning. An
// object that someone still holds by shared pointer lives until that pointer goes.
void ResetTable()
{
    CGdiTable& t = Table();
    std::lock_guard guard(t.lock);
    for (auto it = t.objects.begin(); it != t.objects.end();) {
        if (IsStockLocked(t, it->first)) {
            ++it;
        } else {
            t.dcs.erase(it->first);
            it = t.objects.erase(it);
        }
    }
}

// The comma expression is there for its call: initializing this constant registers the hook during
// static initialization.
const bool kResetRegistered = (PlvAddResetHook(&ResetTable), true);

// An axis without a setting of its own takes "ScreenDpi", which is 96 by default. With "ScreenDpi"
// 144 and "ScreenDpiY" 120, x gives 144 and y 120. A result of 0 or above 4800 becomes 96,
// whatever the shared setting says.
int Dpi(const char* axisSetting)
{
    const DWORD both = PlvGetSettingDword("ScreenDpi", 96);
    const DWORD dpi = PlvGetSettingDword(axisSetting, both);
    return dpi == 0 || dpi > 4800 ? 96 : static_cast<int>(dpi);
}

LOGFONTW MakeFont(int height, LONG weight, BYTE pitchAndFamily, const char16_t* face)
{
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfPitchAndFamily = pitchAndFamily;
    for (size_t i = 0; face[i] && i + 1 < LF_FACESIZE; ++i) f.lfFaceName[i] = face[i];
    return f;
}

// The stock fonts' descriptions at the screen's resolution.
LOGFONTW StockFont(int index)
{
    const int dpi = PlvScreenDpiY();
    switch (index) {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        // A positive height is the cell's: 16 pixels at 96 dpi, 24 at 144. The fonts below turn
        // points into a negative em height: 8 points are -11 at 96 dpi and -16 at 144.
        return MakeFont(MulDiv(16, dpi, 96), FW_BOLD, VARIABLE_PITCH | FF_SWISS, u"System");
    case DEFAULT_GUI_FONT:
        return MakeFont(-MulDiv(8, dpi, 72), FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Shell Dlg");
    case ANSI_VAR_FONT:
        return MakeFont(-MulDiv(8, dpi, 72), FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif");
    default: // the fixed fonts
        return MakeFont(-MulDiv(10, dpi, 72), FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier New");
    }
}

// Indexed by the number GetSysColor takes. The table's `sysBrushes` has the same 31 slots but is
// indexed after a check against this array's size, so both must change together.
constexpr COLORREF kSysColors[31] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0};

} // namespace

// Hands out the table's lock for work on DC fields. A thread that holds it must not call the
// functions here that take it themselves.
std::mutex& PlvGdiLock()
{
    return Table().lock;
}

int PlvScreenDpiX()
{
    return Dpi("ScreenDpiX");
}
int PlvScreenDpiY()
{
    return Dpi("ScreenDpiY");
}

HGDIOBJ PlvAddGdiObject(std::shared_ptr<CGdiObject> object)
{
    CGdiTable& t = Table();
    std::lock_guard guard(t.lock);
    return AddLocked(t, std::move(object));
}

// The shared pointer is copied under the lock, so the result stays usable after another thread
// removes the handle. Null for a handle that is unknown or already deleted.
std::shared_ptr<CGdiObject> PlvFindGdiObject(HGDIOBJ handle)
{
    CGdiTable& t = Table();
    std::lock_guard guard(t.lock);
    const auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : it->second;
}

// Checks neither selection nor stock; DeleteObject does both before it comes here. Only the handle
// ends at once: holders of a shared pointer keep the object.
bool PlvRemoveGdiObject(HGDIOBJ handle)
{
    CGdiTable& t = Table();
    std::lock_guard guard(t.lock);
    const bool known = t.objects.count(handle) != 0;
    EraseLocked(t, handle);
    return known;
}

// Selection is stored as handles in the DCs and not counted in the object, so the DCs are searched
// one by one.
bool PlvIsGdiObjectSelected(HGDIOBJ handle)
{
    CGdiTable& t = Table();
    std::lock_guard guard(t.lock);
    for (const auto& [h, dc] : t.dcs) {
        if (dc->font == handle || dc->brush == handle || dc->pen == handle || dc->bitmap == handle ||
            dc->palette == handle)
            return true;
    }
    return false;
}

HDC PlvCreateDc(CGdiDc::EKind kind, HWND window, std::shared_ptr<CPrinterDcPart> printer)
{
    auto dc = std::make_shared<CGdiDc>(kind, window);
    dc->printer = std::move(printer);
    // GetStockObject takes the table's lock, so these four calls must come before the guard below.
    dc->font = GetStockObject(SYSTEM_FONT);
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->pen = GetStockObject(BLACK_PEN);
    dc->palette = GetStockObject(DEFAULT_PALETTE);
    CGdiTable& t = Table();
    std::lock_guard guard(t.lock);
    if (kind == CGdiDc::EKind::Memory) {
        // A memory DC needs something to draw on from the start: the shared 1 x 1 bitmap. Handle,
        // surface and clip describe the same bitmap and are set together, here and in
        // SelectObject.
        dc->bitmap = DefaultBitmapLocked(t);
        dc->surface = static_cast<CGdiBitmap*>(t.objects.at(dc->bitmap).get())->surface;
        dc->clip = RECT{0, 0, 1, 1};
    }
    return static_cast<HDC>(AddLocked(t, std::move(dc)));
}

std::shared_ptr<CGdiDc> PlvFindDc(HDC dc)
{
    return PlvFindGdi<CGdiDc>(dc, OBJ_DC);
}

std::shared_ptr<const CRealFont> PlvDcFont(HDC dc)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ fontHandle;
    {
        // Only the handle is copied under the lock; the braces end it before the font is looked up
        // and realized.
        std::lock_guard guard(PlvGdiLock());
        fontHandle = state->font;
    }
    const std::shared_ptr<CGdiFont> font = PlvFindGdi<CGdiFont>(fontHandle, OBJ_FONT);
    if (!font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return font->Realize();
}

LOGFONTW CGdiFont::Logical() const
{
    // A stock font is described anew at each call, so a changed resolution shows at once; other
    // fonts keep the description they were made with.
    return m_stock >= 0 ? StockFont(m_stock) : m_font;
}

std::shared_ptr<const CRealFont> CGdiFont::Realize() const
{
    const LOGFONTW logical = Logical();
    {
        std::lock_guard guard(m_lock);
        // A stock font follows the screen's resolution; its cached face is kept only while the
        // description it was realized for stays the same.
        if (m_realized && (m_stock < 0 || std::memcmp(&m_realizedFor, &logical, sizeof(logical)) == 0))
            return m_realized;
    }
    // No lock is held here, so two threads may realize the same font at once; each gets its own
    // result and the last one stays cached. A failure is not cached, so the next call tries again.
    std::shared_ptr<const CRealFont> real = CRealFont::Realize(logical);
    if (!real) return nullptr;
    std::lock_guard guard(m_lock);
    m_realized = real;
    m_realizedFor = logical;
    return real;
}

// --- public calls ---------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index)
{
    return PlvGuardLastError<HGDIOBJ>(nullptr, [&]() -> HGDIOBJ {
        if (index < 0 || index > DEFAULT_GUI_FONT || index == 9) return nullptr;
        CGdiTable& t = Table();
        std::lock_guard guard(t.lock);
        HGDIOBJ& slot = t.stock[static_cast<size_t>(index)];
        if (slot) return slot;
        std::shared_ptr<CGdiObject> object;
        // One entry per brush index, WHITE_BRUSH (0) to NULL_BRUSH (5), the last just filling its
        // place. The branches below rely on the constants' order: brushes first, then pens up to
        // NULL_PEN, then the palette and fonts.
        static constexpr COLORREF kBrushColors[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0};
        if (index <= NULL_BRUSH)
            object = std::make_shared<CGdiBrush>(index == NULL_BRUSH ? BS_NULL : BS_SOLID,
                                                 kBrushColors[static_cast<size_t>(index)], true);
        else if (index <= NULL_PEN)
            object = std::make_shared<CGdiPen>(index == NULL_PEN ? PS_NULL : PS_SOLID, 0,
                                               index == WHITE_PEN ? 0xFFFFFF : 0x000000);
        else if (index == DEFAULT_PALETTE)
            object = std::make_shared<CGdiPalette>(StaticColours());
        else
            object = std::make_shared<CGdiFont>(LOGFONTW{}, index);
        slot = AddLocked(t, std::move(object));
        return slot;
    });
}

DWORD GetObjectType(HGDIOBJ object)
{
    const std::shared_ptr<CGdiObject> o = PlvFindGdiObject(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The table keeps memory DCs under OBJ_DC too, so their own type comes from the DC's `kind`.
    if (o->Kind() == OBJ_DC && static_cast<const CGdiDc*>(o.get())->kind == CGdiDc::EKind::Memory) return OBJ_MEMDC;
    if (o->Kind() > OBJ_MEMDC) { // icons share the table but are no GDI objects
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return o->Kind();
}

// Puts the handle in the DC's field for its kind and returns the one that was there, which a
// caller selects again to restore the DC. Palettes are refused, though GetCurrentObject can report
// one.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    const std::shared_ptr<CGdiObject> o = PlvFindGdiObject(object);
    if (!state || !o ||
        (o->Kind() != OBJ_FONT && o->Kind() != OBJ_BRUSH && o->Kind() != OBJ_PEN && o->Kind() != OBJ_BITMAP)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    CGdiTable& t = Table();
    std::lock_guard guard(t.lock);
    if (o->Kind() == OBJ_BITMAP) {
        if (state->kind != CGdiDc::EKind::Memory) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // A bitmap is drawn on through one memory DC at a time (the system's default one
        // excepted, which every new memory DC holds).
        if (object != state->bitmap && object != t.defaultBitmap) {
            for (const auto& [h, other] : t.dcs) {
                if (other->bitmap == object) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return nullptr;
                }
            }
        }
        HGDIOBJ previous = state->bitmap;
        state->bitmap = object;
        state->surface = static_cast<const CGdiBitmap*>(o.get())->surface;
        // The clip becomes the whole new bitmap, so an earlier clip does not survive a selection.
        state->clip = RECT{0, 0, state->surface->width, state->surface->height};
        return previous;
    }
    HGDIOBJ& slot = o->Kind() == OBJ_FONT ? state->font : o->Kind() == OBJ_BRUSH ? state->brush : state->pen;
    HGDIOBJ previous = slot;
    slot = object;
    return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) return nullptr;
    std::lock_guard guard(PlvGdiLock());
    switch (kind) {
    case OBJ_FONT:
        return state->font;
    case OBJ_BRUSH:
        return state->brush;
    case OBJ_PEN:
        return state->pen;
    case OBJ_BITMAP:
        return state->bitmap;
    case OBJ_PAL:
        return state->palette;
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object)
{
    const std::shared_ptr<CGdiObject> o = PlvFindGdiObject(object);
    if (!o || o->Kind() == OBJ_DC || o->Kind() > OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        CGdiTable& t = Table();
        // Held only inside these braces, because the two calls below take the lock themselves.
        std::lock_guard guard(t.lock);
        // Comes before the question of selection: a new DC has stock objects selected, and
        // deleting one of those must still report success while leaving it in place.
        if (IsStockLocked(t, object)) return TRUE;
    }
    if (PlvIsGdiObjectSelected(object)) return FALSE;
    return PlvRemoveGdiObject(object) ? TRUE : FALSE;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer)
{
    const std::shared_ptr<CGdiObject> o = PlvFindGdiObject(object);
    if (!o || size < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (o->Kind() == OBJ_FONT) {
        const LOGFONTW font = static_cast<const CGdiFont*>(o.get())->Logical();
        // A null buffer asks for the size needed. A buffer that is too small gets the first `size`
        // bytes, and the count copied is returned; `copyOut` keeps the same rule for the other
        // kinds.
        if (!buffer) return sizeof(font);
        const int n = size < static_cast<int>(sizeof(font)) ? size : static_cast<int>(sizeof(font));
        std::memcpy(buffer, &font, static_cast<size_t>(n));
        return n;
    }
    const auto copyOut = [&](const void* data, int whole) {
        if (!buffer) return whole;
        const int n = size < whole ? size : whole;
        std::memcpy(buffer, data, static_cast<size_t>(n));
        return n;
    };
    if (o->Kind() == OBJ_BRUSH) {
        const auto* brush = static_cast<const CGdiBrush*>(o.get());
        const LOGBRUSH lb{brush->Style(), brush->Color(), 0};
        return copyOut(&lb, sizeof(lb));
    }
    if (o->Kind() == OBJ_PEN) {
        const auto* pen = static_cast<const CGdiPen*>(o.get());
        const LOGPEN lp{pen->style, POINT{pen->width, 0}, pen->color};
        return copyOut(&lp, sizeof(lp));
    }
    if (o->Kind() == OBJ_BITMAP) {
        const CSurface& surface = *static_cast<const CGdiBitmap*>(o.get())->surface;
        BITMAP bm{};
        bm.bmWidth = surface.width;
        bm.bmHeight = surface.height;
        // Rows are padded to whole 16-bit words: 17 pixels of 1 bit give (17 + 15) / 16 * 2 = 4
        // bytes.
        bm.bmWidthBytes = (surface.width * surface.bitsPixel + 15) / 16 * 2;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(surface.bitsPixel);
        return copyOut(&bm, sizeof(bm));
    }
    if (o->Kind() == OBJ_PAL) {
        std::lock_guard guard(PlvGdiLock());
        // For a palette the answer is its number of entries, not the colours.
        const WORD count = static_cast<WORD>(static_cast<const CGdiPalette*>(o.get())->entries.size());
        return copyOut(&count, sizeof(count));
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

DWORD GetSysColor(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kSysColors)) ? kSysColors[index] : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    // One brush per index, made at first use and then shared. IsStockLocked knows it, so
    // DeleteObject leaves it in place.
    return PlvGuardLastError<HBRUSH>(nullptr, [&]() -> HBRUSH {
        if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return nullptr;
        CGdiTable& t = Table();
        std::lock_guard guard(t.lock);
        HBRUSH& slot = t.sysBrushes[static_cast<size_t>(index)];
        if (!slot)
            slot = static_cast<HBRUSH>(AddLocked(t, std::make_shared<CGdiBrush>(BS_SOLID, kSysColors[index], true)));
        return slot;
    });
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return PlvGuardLastError<HBRUSH>(nullptr, [&]() -> HBRUSH {
        return static_cast<HBRUSH>(PlvAddGdiObject(std::make_shared<CGdiBrush>(BS_SOLID, PlvKeptColor(color), false)));
    });
}

namespace {

// `field` points to a member of CGdiDc, so one function serves the setters of both colours and the
// mode. `failed` must differ from an ordinary setting: CLR_INVALID for colours, where 0 is black,
// and 0 for the background mode.
template <typename T, typename Field> T Exchange(HDC dc, Field field, T value, T failed)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failed;
    }
    std::lock_guard guard(PlvGdiLock());
    T previous = (*state).*field;
    (*state).*field = value;
    return previous;
}

// Unlike Exchange, sets no error for an unknown DC.
template <typename T, typename Field> T Read(HDC dc, Field field, T failed)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) return failed;
    std::lock_guard guard(PlvGdiLock());
    return (*state).*field;
}

} // namespace

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    return Exchange<COLORREF>(dc, &CGdiDc::textColor, color, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc)
{
    return Read<COLORREF>(dc, &CGdiDc::textColor, CLR_INVALID);
}
COLORREF SetBkColor(HDC dc, COLORREF color)
{
    return Exchange<COLORREF>(dc, &CGdiDc::bkColor, color, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc)
{
    return Read<COLORREF>(dc, &CGdiDc::bkColor, CLR_INVALID);
}
int SetBkMode(HDC dc, int mode)
{
    // Checked before anything is stored, so 0 does not get into the field here and can stand for
    // failure.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Exchange<int>(dc, &CGdiDc::bkMode, mode, 0);
}
int GetBkMode(HDC dc)
{
    return Read<int>(dc, &CGdiDc::bkMode, 0);
}
