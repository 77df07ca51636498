/*
 * Keeps printer option choices inside a DEVMODE's private part and changes them there, with a
 * separate in-memory font table. Reads and option writes both start at FindTarget, which picks the
 * buffer and checks the part's header, and continue with Decode, which turns the stored indexes
 * into a selection. Write then works on that copy: it looks up the pairs, settles conflicts,
 * stores indexes and values, and calls the hook last. The constructor builds the fallback current
 * settings through WriteDefaultPart, so they pass the same checks as a caller's buffer.
 */
#include "host/printcore/CCoreSettings.h"

#include <cstddef>
#include <cstring>

namespace plvcore {

namespace {

WORD LoadWord(const BYTE* p)
{
    // Read byte by byte because the part starts wherever dmSize ends, which need not be aligned.
    // Bytes 02 01 give 0x0102, or 258.
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

DWORD LoadDword(const BYTE* p)
{
    // Each byte is widened before the shift; a top byte of 0x80 or more, promoted only to int,
    // would be shifted into the sign bit.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

void StoreWord(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

void StoreDword(BYTE* p, DWORD v)
{
    // Lowest byte first: 0x50434E55 is stored as 55 4E 43 50.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The public part's size and the driver extra that follows it, when both fit `size`.
bool PublicSizes(const BYTE* bytes, DWORD size, DWORD& publicSize, DWORD& extra)
{
    // Both size words must lie inside the buffer before either is read.
    constexpr DWORD kSizesEnd = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
    if (size < kSizesEnd) return false;
    publicSize = LoadWord(bytes + offsetof(DEVMODEW, dmSize));
    extra = LoadWord(bytes + offsetof(DEVMODEW, dmDriverExtra));
    // A public size that ends before dmDriverExtra does would put the private part on top of the
    // size words themselves.
    return publicSize >= kSizesEnd && static_cast<UINT64>(publicSize) + extra <= size;
}

} // namespace

CCoreSettings::CCoreSettings(std::unique_ptr<CCoreOptionTable> table, const CCorePartLayout& layout,
                             std::vector<CFontSubstitution> substitutions,
                             std::set<std::u16string> deviceFonts, CConflictCheck conflictCheck,
                             CValueArea values, CWriteHook writeHook)
    : m_table(std::move(table)), m_layout(layout), m_conflictCheck(std::move(conflictCheck)),
      m_values(std::move(values)), m_writeHook(std::move(writeHook)), m_deviceFonts(std::move(deviceFonts))
{
    const size_t bytes = ValuesAt() + m_values.defaults.size();
    // Rounds up to a multiple of 4: five features in the Unidrv layout without values need 16 + 10
    // = 26 bytes, and (26 + 3) / 4 * 4 gives 28.
    m_partSize = static_cast<WORD>((bytes + 3) / 4 * 4);
    // When a font is listed twice, the later entry replaces the earlier one.
    for (CFontSubstitution& s : substitutions) m_substitutions[s.trueTypeFont] = std::move(s.deviceFont);

    m_ownCurrent.assign(sizeof(DEVMODEW) + m_partSize, 0);
    DEVMODEW* current = reinterpret_cast<DEVMODEW*>(m_ownCurrent.data());
    // The two size fields must be set before WriteDefaultPart runs, since it finds the part and
    // its room through them.
    StoreWord(m_ownCurrent.data() + offsetof(DEVMODEW, dmSpecVersion), DM_SPECVERSION);
    StoreWord(m_ownCurrent.data() + offsetof(DEVMODEW, dmSize), sizeof(DEVMODEW));
    StoreWord(m_ownCurrent.data() + offsetof(DEVMODEW, dmDriverExtra), m_partSize);
    (void)WriteDefaultPart(current, static_cast<DWORD>(m_ownCurrent.size()));
}

HRESULT CCoreSettings::WriteDefaultPart(DEVMODEW* devmode, DWORD size) const
{
    if (!devmode) return E_INVALIDARG;
    BYTE* bytes = reinterpret_cast<BYTE*>(devmode);
    DWORD publicSize = 0;
    DWORD extra = 0;
    // The extra may be larger than the part; bytes behind the part belong to others and stay
    // untouched.
    if (!PublicSizes(bytes, size, publicSize, extra) || extra < m_partSize) return E_INVALIDARG;
    BYTE* part = bytes + publicSize;
    // Clears the bytes that no field covers, such as the gap between checksum and size word in the
    // PostScript layout and the padding at the end.
    std::memset(part, 0, m_partSize);
    StoreDword(part, m_layout.signature);
    StoreWord(part + m_layout.versionAt, kCorePartVersion);
    StoreWord(part + m_layout.sizeAt, m_partSize);
    StoreWord(part + m_layout.countAt, static_cast<WORD>(m_table->FeatureCount()));
    StoreDword(part + m_layout.checksumAt, m_table->Checksum());
    const CSelection defaults = m_table->Defaults();
    // Two bytes per feature in table order: under Unidrv, feature 3 lies at 16 + 2 * 3 = 22.
    for (size_t f = 0; f < defaults.size(); ++f) StoreWord(part + m_layout.indicesAt + 2 * f, defaults[f]);
    if (!m_values.defaults.empty())
        std::memcpy(part + ValuesAt(), m_values.defaults.data(), m_values.defaults.size());
    return S_OK;
}

void CCoreSettings::BindCurrentDevmode(DEVMODEW* devmode, DWORD size)
{
    // Only the pointer is kept and nothing is checked here; FindTarget examines the buffer anew at
    // each use.
    m_boundCurrent = devmode;
    m_boundSize = devmode ? size : 0;
}

bool CCoreSettings::FindTarget(const DEVMODEW* devmode, DWORD size, CTarget& target) const
{
    // The current settings are the core's own to write.
    BYTE* bytes = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(devmode));
    if (!devmode) {
        // Null stands for the current settings only together with size 0; null with another size
        // is refused.
        if (size != 0) return false;
        if (m_boundCurrent) {
            bytes = reinterpret_cast<BYTE*>(m_boundCurrent);
            size = m_boundSize;
        } else {
            bytes = const_cast<BYTE*>(m_ownCurrent.data());
            size = static_cast<DWORD>(m_ownCurrent.size());
        }
    }
    DWORD publicSize = 0;
    DWORD extra = 0;
    // The length test has to come before the header reads below, which reach fixed offsets inside
    // the part.
    if (!PublicSizes(bytes, size, publicSize, extra) || extra < m_partSize) return false;
    BYTE* part = bytes + publicSize;
    // Feature count and checksum tie the part to this option table; with another table the same
    // indexes could mean different options.
    if (LoadDword(part) != m_layout.signature || LoadWord(part + m_layout.versionAt) != kCorePartVersion ||
        LoadWord(part + m_layout.sizeAt) != m_partSize ||
        LoadWord(part + m_layout.countAt) != m_table->FeatureCount() ||
        LoadDword(part + m_layout.checksumAt) != m_table->Checksum())
        return false;
    // Option indexes are not checked at this point; callers that need them run Decode afterwards.
    if (m_values.check && !m_values.check(std::span<const BYTE>(part + ValuesAt(), m_values.defaults.size())))
        return false;
    target = {bytes, size, part};
    return true;
}

const BYTE* CCoreSettings::FindPart(const DEVMODEW* devmode, DWORD size) const
{
    CTarget target;
    return FindTarget(devmode, size, target) ? target.part : nullptr;
}

bool CCoreSettings::ReadValues(const DEVMODEW* devmode, DWORD size, std::vector<BYTE>& out) const
{
    CSelection selection;
    const BYTE* part = FindPart(devmode, size);
    // The decoded selection is thrown away: decoding serves only to refuse a part with a bad
    // option index.
    if (!part || !Decode(part, selection)) return false;
    out.assign(part + ValuesAt(), part + ValuesAt() + m_values.defaults.size());
    return true;
}

bool CCoreSettings::Decode(const BYTE* part, CSelection& out) const
{
    // Filled in a local copy, so that `out` keeps its old content when an index is refused.
    CSelection selection(m_table->FeatureCount());
    for (size_t f = 0; f < selection.size(); ++f) {
        selection[f] = LoadWord(part + m_layout.indicesAt + 2 * f);
        // Later code uses these indexes to subscript the options without a further test.
        if (selection[f] >= m_table->Feature(f).options.size()) return false;
    }
    out = std::move(selection);
    return true;
}

bool CCoreSettings::ReadSelection(const DEVMODEW* devmode, DWORD size, CSelection& out) const
{
    const BYTE* part = FindPart(devmode, size);
    return part && Decode(part, out);
}

HRESULT CCoreSettings::GetOption(const DEVMODEW* devmode, DWORD size, LPCSTR feature, LPCSTR* option)
{
    if (!feature || !option) return E_INVALIDARG;
    const int f = m_table->FindFeature(feature);
    if (f < 0) return E_INVALIDARG;
    CSelection selection;
    // A successful read guarantees an index within the feature's options, so the lookup below
    // needs no check.
    if (!ReadSelection(devmode, size, selection)) return E_INVALIDARG;
    *option =
        m_table->Feature(static_cast<size_t>(f)).options[selection[static_cast<size_t>(f)]].keyword.c_str();
    return S_OK;
}

HRESULT CCoreSettings::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result)
{
    // The null last argument leaves the value area as it is, unlike a pointer to an empty span,
    // which SetOptionsAndValues may pass.
    return Write(devmode, size, resolveConflicts, pairs, count, written, result, nullptr);
}

HRESULT CCoreSettings::SetOptionsAndValues(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                           const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                           DWORD* result, std::span<const BYTE> values)
{
    // Tested ahead of Write, so refused values leave the options unwritten too.
    if (values.size() != m_values.defaults.size() || (m_values.check && !m_values.check(values)))
        return E_INVALIDARG;
    return Write(devmode, size, resolveConflicts, pairs, count, written, result, &values);
}

HRESULT CCoreSettings::Write(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                             const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* result,
                             const std::span<const BYTE>* values)
{
    if (count > 0 && !pairs) return E_INVALIDARG;
    CTarget target;
    CSelection selection;
    if (!FindTarget(devmode, size, target) || !Decode(target.part, selection)) return E_INVALIDARG;
    // Kept for the write hook, which receives both the old and the new selection.
    const CSelection before = selection;
    // Checked first, so that a bad pair changes nothing.
    std::vector<std::pair<size_t, WORD>> wanted;
    wanted.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        if (!pairs[i].pszFeature || !pairs[i].pszOption) return E_INVALIDARG;
        const int f = m_table->FindFeature(pairs[i].pszFeature);
        if (f < 0) return E_INVALIDARG;
        const int o = m_table->FindOption(static_cast<size_t>(f), pairs[i].pszOption);
        if (o < 0) return E_INVALIDARG;
        wanted.emplace_back(static_cast<size_t>(f), static_cast<WORD>(o));
    }
    std::vector<size_t> priority;
    // For the pairs A=1, B=2, A=3 the priority becomes A, B, A, while the loop below leaves A at
    // 3.
    for (auto it = wanted.rbegin(); it != wanted.rend(); ++it) priority.push_back(it->first);
    for (const auto& [f, o] : wanted) selection[f] = o;

    bool changed = false;
    bool remaining = false;
    // Values alone leave the options as they are.
    if (values && count == 0)
        remaining = m_table->HasConflicts(selection);
    else if (resolveConflicts)
        changed = m_table->ResolveConflicts(selection, priority, remaining);
    else
        remaining = m_table->HasConflicts(selection);
    // Runs on the selection after any resolving. It can only add a remaining conflict; it neither
    // alters the selection nor stops the write.
    if (m_conflictCheck && m_conflictCheck(selection)) remaining = true;

    BYTE* part = target.part;
    // Stores all features, not just those in the pairs, because resolving may have changed others.
    for (size_t f = 0; f < selection.size(); ++f) StoreWord(part + m_layout.indicesAt + 2 * f, selection[f]);
    if (values && !values->empty()) std::memcpy(part + ValuesAt(), values->data(), values->size());
    // Counts pairs, not features: two pairs for one feature count as 2, though only the later
    // takes effect.
    if (written) *written = count;
    if (result)
        *result = remaining ? SETOPTIONS_RESULT_CONFLICT_REMAINED
                            : (changed ? SETOPTIONS_RESULT_CONFLICT_RESOLVED : SETOPTIONS_RESULT_NO_CONFLICT);
    // Comes after the stores, so the hook sees the finished part; its value span points straight
    // into the DEVMODE, not at a copy.
    if (m_writeHook)
        m_writeHook(reinterpret_cast<DEVMODEW*>(target.devmode), target.size, before, selection,
                    std::span<const BYTE>(part + ValuesAt(), m_values.defaults.size()));
    return S_OK;
}

HRESULT CCoreSettings::EnumFeatures(LPCSTR** features, DWORD* count)
{
    if (!features || !count) return E_INVALIDARG;
    *features = m_table->FeatureKeywords();
    *count = static_cast<DWORD>(m_table->FeatureCount());
    return S_OK;
}

HRESULT CCoreSettings::EnumOptions(LPCSTR feature, LPCSTR** options, DWORD* count)
{
    if (!feature || !options || !count) return E_INVALIDARG;
    const int f = m_table->FindFeature(feature);
    if (f < 0) return E_INVALIDARG;
    *options = m_table->OptionKeywords(static_cast<size_t>(f));
    *count = static_cast<DWORD>(m_table->Feature(static_cast<size_t>(f)).options.size());
    return S_OK;
}

HRESULT CCoreSettings::GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont)
{
    if (!trueTypeFont || !*trueTypeFont || !deviceFont) return E_INVALIDARG;
    // The text handed out lives in a map node, which stays in place while entries for other fonts
    // come and go.
    const auto it = m_substitutions.find(trueTypeFont);
    *deviceFont = it == m_substitutions.end() ? u"" : it->second.c_str();
    return S_OK;
}

HRESULT CCoreSettings::SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont)
{
    if (!trueTypeFont || !*trueTypeFont) return E_INVALIDARG;
    if (!deviceFont || !*deviceFont) {
        // Erasing a font that has no entry does nothing, so removing twice also succeeds.
        m_substitutions.erase(trueTypeFont);
        return S_OK;
    }
    // Tested before the assignment, so a refused name leaves the font's earlier substitution in
    // force.
    if (m_deviceFonts.count(deviceFont) == 0) return E_INVALIDARG;
    m_substitutions[trueTypeFont] = deviceFont;
    return S_OK;
}

} // namespace plvcore
