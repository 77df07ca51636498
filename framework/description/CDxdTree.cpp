/*
 * Turns description text, or a compiled image of it, into one tree of linked entry lists.
 * ReadStatement splits a source into statements of up to three tokens, HandleStatement dispatches
 * them, and AddEntry, OpenBlock and CloseBlock apply them at m_current, the cursor that the
 * searches move as well. BuildFromImage drives the same three calls, so both inputs merge by the
 * same rules. Includes re-enter ParseFile while the outer source waits on the stack, sharing the
 * cursor, defines, block depth and totals. Load and LoadText call Reset first, which restarts this
 * state but keeps the entries.
 */
#include "framework/description/CDxdTree.h"

#include "framework/description/CDxdImage.h"
#include "framework/description/sibling_index.h"
#include "framework/foundation/CZqFile.h"
#include "framework/foundation/strings.h"
#include "platform/errors.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace Zqpf {

namespace {

constexpr DWORD kImageHeaderSize = 44;
constexpr DWORD kReadChunk = 64 * 1024;
// Lists longer than this get a lookup table; shorter ones are searched entry by entry. So do
// the values of a keyword with more entries than kIndexedValues.
constexpr size_t kIndexedListLength = 16;
constexpr size_t kIndexedValues = 8;

// The entry of `places` (in place order) nearest to `place`: the last one at or before it, else
// the first one after it.
template <typename It> It Nearest(It begin, It end, size_t place)
{
    // With entries at places 2, 5 and 9, place 6 makes upper_bound stop at 9 and the result is 5;
    // place 1 stops at 2, which has nothing before it, so 2 is the answer. An empty range gives
    // `end`, which callers must not dereference.
    It after = std::upper_bound(begin, end, place, [](size_t p, const auto& e) { return p < e.first; });
    return after != begin ? std::prev(after) : after;
}

std::u16string PathOf(LPCWSTR path)
{
    // A null path becomes an empty string here, because constructing a u16string from a null
    // pointer is undefined.
    return path ? std::u16string(path) : std::u16string();
}

std::string Utf8Path(std::u16string_view path)
{
    return WStringToUtf8(path);
}

[[noreturn]] void Throw(const std::string& message)
{
    throw std::invalid_argument(message);
}

// Why the file `path` did not open, `error` being what the open answered: what the name is
// when it is no file, else whether it is missing or the system's text of the error.
[[noreturn]] void ThrowCannotOpen(const std::u16string& path, DWORD error)
{
    // The attributes are asked for only now, after the open has failed, so `error` has to be
    // passed in: this call can replace the thread's last error.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        Throw(Utf8Path(path) + " is a folder, not a description file");
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE))
        Throw(Utf8Path(path) + " is a FIFO, a socket or a device, not a description file");
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
        Throw(Utf8Path(path) + " is not found");
    WCHAR text[256];
    // IGNORE_INSERTS is needed because no arguments are passed for placeholders in the system
    // text. A result of 0 means there is no text, and the message then carries the number alone.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr,
        error, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
    Throw(Utf8Path(path) + " cannot be read: " +
          (length ? WStringToUtf8(std::u16string_view(text, length)) + " " : std::string()) + "(error " +
          std::to_string(error) + ")");
}

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// The file an include names: relative to the folder of the including file, whatever
// separators the name starts with, so that the message names the path that was looked up and
// a description whose own path is relative includes the same files as under its full path.
std::u16string IncludedPath(const std::u16string& folder, std::u16string_view name)
{
    while (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
    return folder + std::u16string(name);
}

} // namespace

CDxdTree::CDxdTree() : m_root(std::make_unique<CParseNode>())
{
    m_current = m_root.get();
}

CDxdTree::CDxdTree(LPCWSTR path) : CDxdTree()
{
    // The delegated constructor has finished by now, so if Load throws, the destructor still runs
    // and the half-built tree is released.
    Load(path);
}

CDxdTree::~CDxdTree() = default;

const CParseNode* CDxdTree::GetRoot() const
{
    return m_root.get();
}

// The entries stay, which is what lets a second Load merge into the first. The open-block records
// have to go because they hold raw pointers to sources of the earlier run.
void CDxdTree::Reset()
{
    m_current = m_root.get();
    m_defines.clear();
    m_depth = 0;
    m_pushedBack = -1;
    m_escape = 0;
    m_includeDepth = 0;
    m_filesRead = 0;
    m_bytesRead = 0;
    m_source.reset();
    m_openBlocks.clear();
    m_statementLine = 0;
}

std::string CDxdTree::Where() const
{
    // Needs a source being read, so CloseBlock tests m_source before calling it.
    return Utf8Path(m_source->path) + ", line " + std::to_string(m_statementLine);
}

void CDxdTree::Load(LPCWSTR path)
{
    Reset();
    if (IsCompiledFile(path)) {
        const std::u16string name = PathOf(path);
        CDxdImage image;
        std::string why;
        if (!image.Load(name.c_str(), CDxdImage::EKind::Description, &why))
            Throw(Utf8Path(name) + " is not a valid compiled description: " + why);
        // An image counts as one file against the same limits as text.
        CountFile(name, static_cast<size_t>(image.GetTotalSize()));
        BuildFromImage(image, 0);
        return;
    }
    ParseFile(path);
}

void CDxdTree::LoadText(std::span<const BYTE> bytes, LPCWSTR path)
{
    Reset();
    auto source = std::make_unique<CSource>();
    source->path = PathOf(path);
    // Counted before the copy, so text over the limit is refused without being duplicated.
    CountFile(source->path, bytes.size());
    source->bytes.assign(bytes.begin(), bytes.end());
    ParseSource(std::move(source));
}

void CDxdTree::CountFile(const std::u16string& path, size_t bytes)
{
    if (m_filesRead >= kMaxIncludedFiles)
        Throw(Utf8Path(path) + " would be file " + std::to_string(m_filesRead + 1) +
              " of the description; at most " + std::to_string(kMaxIncludedFiles) + " are read");
    // Written as a subtraction because `m_bytesRead + bytes` could wrap for a huge size. The
    // difference cannot wrap, since m_bytesRead grows only after this test has passed. With 60 MiB
    // already read, a 5 MiB file is refused and both counters keep their values.
    if (bytes > kMaxDescriptionBytes - m_bytesRead)
        Throw(Utf8Path(path) + " makes the description larger than " + std::to_string(kMaxDescriptionBytes) +
              " bytes");
    ++m_filesRead;
    m_bytesRead += bytes;
}

void CDxdTree::ParseFile(LPCWSTR path)
{
    const std::u16string name = PathOf(path);
    // ParseSource raises the depth, so the loaded file is tested at 0 and the deepest accepted one
    // at 15; a file that includes itself is refused on the 17th opening.
    if (m_includeDepth >= kMaxIncludeDepth)
        Throw(Utf8Path(name) + " is included more than " + std::to_string(kMaxIncludeDepth) +
              " levels deep (an include cycle?)");
    // The including file stays alive in this local while the nested one uses m_source. Its read
    // position is kept for resuming, and the source pointers in m_openBlocks stay valid.
    std::unique_ptr<CSource> outer = std::move(m_source);
    OpenFile(name.c_str());
    ParseSource(std::move(m_source));
    m_source = std::move(outer);
}

void CDxdTree::ParseSource(std::unique_ptr<CSource> source)
{
    m_source = std::move(source);
    m_pushedBack = -1;
    ++m_includeDepth;
    while (ReadStatement()) HandleStatement();
    // m_depth belongs to the whole tree and not to this file, so an include placed inside an open
    // block ends here as well, unless the included file closes that block.
    if (m_depth > 0) {
        // The innermost block still open: the likeliest place of the missing brace.
        std::string opened = "the block opened";
        if (!m_openBlocks.empty()) {
            const CBlockStart& start = m_openBlocks.back();
            // The path is named only when the block was opened from another source; otherwise it
            // would repeat the file that starts the message.
            opened += !start.source || start.source == m_source.get()
                          ? std::string(" on")
                          : " at " + Utf8Path(start.source->path) + ",";
            opened += " line " + std::to_string(start.line);
        }
        Throw(Utf8Path(m_source->path) + ": lack of close brace (" + opened +
              " is still open at the end of the file)");
    }
    --m_includeDepth;
    CloseFile();
}

void CDxdTree::HandleStatement()
{
    // The include test must precede IsKeyword, since "*Include:" also ends in a colon and would be
    // stored as an entry. Statements that match no branch, such as the empty one from a blank
    // line, are ignored.
    if (IsInclude()) {
        // The path is built in full before ParseFile runs, because the nested file overwrites
        // m_tokens and takes the place of m_source.
        const std::u16string path = IncludedPath(GetFolder(m_source->path), Utf8ToWString(m_tokens[1]));
        ParseFile(path.c_str());
    } else if (IsDefine()) {
        m_defines.emplace(m_tokens[1], m_tokens[2]); // the first definition of a name wins
    } else if (IsKeyword()) {
        // Expansion happens when the entry is added, so a define affects only entries that come
        // after it, including those of files included later.
        AddEntry(m_tokens[0], ExpandDefines(m_tokens[1]));
    } else if (IsOpenBrace()) {
        OpenBlock();
    } else if (IsCloseBrace()) {
        CloseBlock();
    }
}

void CDxdTree::BuildFromImage(const CDxdImage& image, DWORD first)
{
    // Top-level entries start at index 1. That leaves 0 free to mean "no block" in an entry's
    // `block` field.
    DWORD index = first == 0 ? 1 : first;
    if (image.IsListEnd(index)) return; // an empty list, or the empty image
    for (;; ++index) {
        const CDxdImage::CEntry& entry = image.GetEntry(index);
        AddEntry(image.GetString(entry.keyword), image.GetString(entry.value));
        if (entry.block != 0) {
            OpenBlock();
            // OpenBlock throws past its depth limit, which also bounds this recursion. CloseBlock
            // brings m_current back to the entry, so the next one in the loop joins the right
            // list.
            BuildFromImage(image, entry.block);
            CloseBlock();
        }
        if (image.IsListEnd(index + 1)) return;
    }
}

void CDxdTree::AddEntry(const std::string& keyword, const std::string& value)
{
    if (IsNamedKeyword(keyword)) {
        // FindSibling has already made the match current, so a brace that follows reopens its
        // existing block.
        if (FindSibling(keyword, value)) return;
    } else if (FindSiblingByKeyword(keyword)) {
        // This search has moved m_current to the nearest entry with the keyword, and the tests
        // look at that entry. With "*X: 1" present and no block, "*X: 2" leaves one entry with
        // value 2. If "*X: 1" has a block, "*X: 2" finds no equal value and is appended, while a
        // second "*X: 1" empties the block for its replacement.
        if (!m_current->m_firstChild && !IsLayoutKeyword(keyword)) {
            SetValue(value);
            return;
        }
        if (FindSibling(keyword, value)) {
            delete m_current->m_firstChild; // destroys the whole block and clears the link
            return;
        }
    }
    // The new entry goes to the end of the list wherever the searches left m_current. Its text
    // must be set straight afterwards, as AppendSibling leaves it out of the lookup table.
    AppendSibling();
    SetKeywordValue(keyword, value);
}

bool CDxdTree::IsCompiledFile(LPCWSTR path)
{
    // A file of 44 bytes or fewer is not opened here at all; Load passes it on to ParseFile, which
    // reports any failure to open it.
    if (GetFileSizeByName(path) <= kImageHeaderSize) return false;
    CZqFile file;
    if (!file.Open(path, CZqFile::kRead)) ThrowCannotOpen(PathOf(path), GetLastError());
    BYTE header[kImageHeaderSize];
    if (file.Read(header, kImageHeaderSize) != kImageHeaderSize) return false;
    return header[0] == 0 && header[1] == 0;
}

int CDxdTree::GetDepth() const
{
    return m_depth;
}

void CDxdTree::CloseBlock()
{
    // At depth 0 the list belongs to no entry, so there is nowhere to return to. While an image is
    // being merged there is no source, and the message then goes without a path and line.
    if (m_depth == 0) Throw(m_source ? Where() + ": too many close braces" : "too many close braces");
    // The way up leads through the list head, because OpenBlock sets m_parent on that node alone.
    m_current = m_current->m_list->m_parent;
    --m_depth;
    if (!m_openBlocks.empty()) m_openBlocks.pop_back();
}

void CDxdTree::OpenBlock()
{
    if (m_depth >= kMaxBlockDepth)
        Throw("blocks nested more than " + std::to_string(kMaxBlockDepth) + " levels deep");
    // A block that already exists is continued from its last entry, so searches start at its end
    // and work backwards. This is how a repeated named entry adds to its block.
    if (CParseNode* block = m_current->m_firstChild) {
        m_current = block->m_last;
    } else {
        // A new block starts with a blank node that heads the list and stays in it. It gives
        // AppendSibling and the searches a current entry before any real one exists.
        auto* placeholder = new CParseNode;
        placeholder->m_parent = m_current;
        m_current->m_firstChild = placeholder;
        m_current = placeholder;
    }
    ++m_depth;
    m_openBlocks.push_back({m_source.get(), m_source ? m_statementLine : 0});
}

void CDxdTree::AppendSibling()
{
    CParseNode* head = m_current->m_list;
    CParseNode* last = head->m_last;
    auto* entry = new CParseNode;
    entry->m_prev = last;
    last->m_next = entry;
    entry->m_list = head;
    // Places rise along the list and are not reassigned, so comparing two of them tells which
    // entry comes first. The lookup table depends on this order.
    entry->m_place = last->m_place + 1;
    head->m_last = entry;
    m_current = entry;
}

void CDxdTree::SetKeywordValue(const std::string& keyword, const std::string& value)
{
    m_current->m_keyword = keyword;
    m_current->m_value = value;
    // Done after the text is set, since the table is keyed by it. It reads m_index directly:
    // IndexOf could build the table here with this entry already in it, and the entry would then
    // be added twice.
    if (CSiblingIndex* index = m_current->m_list->m_index.get()) AddToIndex(*index, m_current);
}

void CDxdTree::SetValue(const std::string& value)
{
    CSiblingIndex::CKeywordEntries* entries = nullptr;
    if (CSiblingIndex* index = m_current->m_list->m_index.get()) {
        CSiblingIndex::CKeywordEntries* found = index->byKeyword.Find(m_current->m_keyword);
        // Only the by-value table depends on the text being changed. Without one, FindSibling
        // compares m_value itself and nothing needs updating.
        if (found && found->byValue) entries = found;
    }
    if (entries) {
        // The old value is the key to remove, so this must come before the assignment below. It
        // can leave a value with no entries, which is why FindSibling tests Empty().
        if (CSiblingIndex::CValueEntries* old = entries->byValue->Find(m_current->m_value))
            old->Remove(m_current->m_place);
    }
    m_current->m_value = value;
    if (entries) (*entries->byValue)[m_current->m_value].Add(m_current->m_place, m_current);
}

void CDxdTree::AddToIndex(CSiblingIndex& index, CParseNode* entry)
{
    CSiblingIndex::CKeywordEntries& entries = index.byKeyword[entry->m_keyword];
    const std::pair<size_t, CParseNode*> added{entry->m_place, entry};
    // A keyword's first entry is held in `one`, so unique keywords need no vector. The second
    // entry copies it into `many`, which from then on holds all of them.
    if (!entries.one.second) {
        entries.one = added;
    } else {
        CSiblingIndex::CPlaces& places = entries.many;
        if (places.empty()) places.push_back(entries.one);
        if (places.back().first < added.first)
            places.push_back(added);
        else
            places.insert(Nearest(places.begin(), places.end(), added.first) + 1, added);
    }
    if (entries.byValue) {
        (*entries.byValue)[entry->m_value].Add(entry->m_place, entry);
    } else if (entries.many.size() > kIndexedValues) {
        entries.byValue = std::make_unique<CFlatTextMap<std::string, CSiblingIndex::CValueEntries>>();
        for (const auto& [place, e] : entries.many) (*entries.byValue)[e->m_value].Add(place, e);
    }
}

CSiblingIndex* CDxdTree::IndexOf(CParseNode* head)
{
    // Built once, when a search first meets a long list, by a single walk; SetKeywordValue and
    // SetValue keep it current afterwards. It hangs on the head node, so deleting a block drops
    // its table too.
    if (!head->m_index && head->m_last->m_place >= kIndexedListLength) {
        auto index = std::make_unique<CSiblingIndex>();
        for (CParseNode* e = head; e; e = e->m_next) AddToIndex(*index, e);
        head->m_index = std::move(index);
    }
    return head->m_index.get();
}

bool CDxdTree::FindSibling(const std::string& keyword, const std::string& value)
{
    // The table and the two walks below must pick the same entry, or the result of a merge would
    // change with the length of the list. If nothing matches, m_current stays where it was.
    if (CSiblingIndex* index = IndexOf(m_current->m_list)) {
        CSiblingIndex::CKeywordEntries* entries = index->byKeyword.Find(keyword);
        if (!entries) return false;
        const size_t place = m_current->m_place;
        if (entries->byValue) {
            const CSiblingIndex::CValueEntries* match = entries->byValue->Find(value);
            if (!match || match->Empty()) return false;
            m_current = match->Nearest(place);
            return true;
        }
        // Few entries: the last match at or before the current entry, else the first after it.
        CParseNode* found = nullptr;
        // With matches at places 3 and 9 and the current entry at 6, 3 is kept and the loop stops
        // at 9. With the current entry at 2, 3 is already past it and is taken as the first one
        // after.
        for (const auto& [p, e] : entries->Places()) {
            if (e->m_value != value) continue;
            if (p > place && found) break;
            found = e;
            if (p > place) break;
        }
        if (!found) return false;
        m_current = found;
        return true;
    }
    for (CParseNode* e = m_current; e; e = e->m_prev) {
        if (e->m_keyword == keyword && e->m_value == value) {
            m_current = e;
            return true;
        }
    }
    for (CParseNode* e = m_current->m_next; e; e = e->m_next) {
        if (e->m_keyword == keyword && e->m_value == value) {
            m_current = e;
            return true;
        }
    }
    return false;
}

bool CDxdTree::FindSiblingByKeyword(const std::string& keyword)
{
    if (CSiblingIndex* index = IndexOf(m_current->m_list)) {
        const CSiblingIndex::CKeywordEntries* entries = index->byKeyword.Find(keyword);
        if (!entries) return false;
        const auto places = entries->Places();
        // Nearest returns the end of an empty range, so this test has to come before its result is
        // dereferenced.
        if (places.empty()) return false;
        m_current = Nearest(places.begin(), places.end(), m_current->m_place)->second;
        return true;
    }
    for (CParseNode* e = m_current; e; e = e->m_prev) {
        if (e->m_keyword == keyword) {
            m_current = e;
            return true;
        }
    }
    for (CParseNode* e = m_current->m_next; e; e = e->m_next) {
        if (e->m_keyword == keyword) {
            m_current = e;
            return true;
        }
    }
    return false;
}

bool CDxdTree::IsNamedKeyword(const std::string& keyword) const
{
    // The comparison is exact, colon and letter case included, unlike the include and define
    // tests, which ignore case.
    static const char* const kNamed[] = {
        "*Feature:",       "*Option:",         "*MinMaxSb:",      "*MinMaxDb:",
        "*MinMaxUnicode:", "*InhibitCharsSb:", "*InhibitCharsDb:"};
    return std::any_of(std::begin(kNamed), std::end(kNamed), [&](const char* k) { return keyword == k; });
}

bool CDxdTree::IsLayoutKeyword(const std::string& keyword) const
{
    // Entries with these keywords are kept side by side: "*Tab: A" followed by "*Tab: B" gives two
    // entries, where another keyword without a block would have its value overwritten.
    static const char* const kLayout[] = {
        "*Tab:", "*Dialog:", "*PropSheet:", "*PropPage:", "*Menu:", "*Constraint:", "*MenuSeparator:"};
    return std::any_of(std::begin(kLayout), std::end(kLayout), [&](const char* k) { return keyword == k; });
}

bool CDxdTree::IsOpenBrace() const
{
    return m_tokens[0] == "{";
}

bool CDxdTree::IsCloseBrace() const
{
    return m_tokens[0] == "}";
}

bool CDxdTree::IsKeyword() const
{
    // The empty test comes first because back() on an empty string is undefined.
    return !m_tokens[0].empty() && m_tokens[0].back() == ':';
}

bool CDxdTree::ReadStatement()
{
    for (auto& token : m_tokens) token.clear();
    m_tokenIndex = 0;
    m_parenDepth = 0;
    m_escape = 0;
    if (IsEOF()) {
        // A byte still pushed back is lost with its file; kept, it would start the including
        // file's next statement after an include.
        m_pushedBack = -1;
        return false;
    }
    EReadState state = EReadState::BetweenTokens;
    bool readAny = false;
    for (;;) {
        int c = GetChar();
        if (c < 0) break;
        readAny = true;
        // Comment markers inside quotes are ordinary text, so a quoted "//" survives.
        if (state != EReadState::Quoted) c = SkipComment(c);
        if (c >= 0) {
            const ECharClass cls = ClassifyChar(c);
            bool end = false;
            // CR LF ends a statement at the CR, and the LF then yields an empty statement, which
            // HandleStatement ignores.
            if (cls == ECharClass::LineEnd && state != EReadState::Quoted) {
                // Once three tokens are complete, bytes are still consumed but reach no state.
                end = true;
            } else if (m_tokenIndex < 3) {
                switch (state) {
                case EReadState::BetweenTokens:
                    end = StepBetweenTokens(c, cls, state);
                    break;
                case EReadState::InToken:
                    end = StepInToken(c, cls, state);
                    break;
                case EReadState::Quoted:
                    end = StepQuoted(c, cls, state);
                    break;
                case EReadState::Parenthesised:
                    end = StepParenthesised(c, cls, state);
                    break;
                }
            }
            if (end) break;
        }
        if (IsEOF()) break;
    }
    if (state != EReadState::BetweenTokens) ++m_tokenIndex;
    return readAny;
}

int CDxdTree::SkipComment(int c)
{
    if (c != '*' && c != '/') return c;
    const int next = GetChar();
    if (!((c == '*' && next == '%') || (c == '/' && next == '/'))) {
        // For "*Feature:" the '*' is returned and the 'F' waits to be read next. One pushed-back
        // byte is enough: only braces are pushed back by the states, and `c` is not one.
        UngetChar(next);
        return c;
    }
    GetChar(); // one byte after the marker goes unseen
    for (;;) {
        const int b = GetChar();
        if (b < 0) return -1;
        if (b == '\r' || b == '\n') break;
    }
    return GetChar();
}

bool CDxdTree::IsInclude() const
{
    if (m_tokens[0].size() != 9 && m_tokens[0].size() != 8) return false; // no text to upper-case
    const std::string upper = ToUpperA(m_tokens[0]);
    return upper == "*INCLUDE:" || upper == "#INCLUDE";
}

bool CDxdTree::IsDefine() const
{
    return m_tokens[0].size() == 7 && ToUpperA(m_tokens[0]) == "#DEFINE";
}

std::string CDxdTree::ExpandDefines(const std::string& value) const
{
    if (m_defines.empty()) return value;
    std::string out;
    bool first = true;
    for (const std::string& segment : SplitAtDots(value)) {
        if (!first) out += '.';
        first = false;
        // A name must fill a whole segment, and its text is not expanded again. With SIZE defined
        // as A4, "Opt.SIZE.x" becomes "Opt.A4.x" while "Opt.SIZES" is unchanged.
        const auto it = m_defines.find(segment);
        out += it == m_defines.end() ? segment : it->second;
    }
    return out;
}

std::vector<std::string> CDxdTree::SplitAtDots(const std::string& value) const
{
    std::vector<std::string> segments;
    size_t start = 0;
    for (;;) {
        const size_t dot = value.find('.', start);
        if (dot == std::string::npos) {
            // The rest is added even when empty, so "a..b" gives "a", "" and "b", and joining the
            // segments with dots restores the value exactly.
            segments.push_back(value.substr(start));
            return segments;
        }
        segments.push_back(value.substr(start, dot - start));
        start = dot + 1;
    }
}

void CDxdTree::OpenFile(LPCWSTR path)
{
    const std::u16string name = PathOf(path);
    CZqFile file;
    if (!file.Open(name.c_str(), CZqFile::kRead)) ThrowCannotOpen(name, GetLastError());
    auto source = std::make_unique<CSource>();
    source->path = name;
    const size_t room = kMaxDescriptionBytes - m_bytesRead;
    source->bytes.reserve(std::min<size_t>(file.GetSize(), room));
    // Read to the end rather than trusting the size, but never beyond what the limit allows
    // (one byte more tells that the limit is exceeded).
    for (;;) {
        const size_t have = source->bytes.size();
        // `room - have` cannot wrap, because the loop ends as soon as the size exceeds `room`.
        // With 10 bytes of room the first request is for 11; if all 11 arrive, the loop stops and
        // CountFile throws.
        const DWORD want = static_cast<DWORD>(std::min<size_t>(kReadChunk, room - have + 1));
        source->bytes.resize(have + want);
        const DWORD got = file.Read(source->bytes.data() + have, want);
        source->bytes.resize(have + got);
        if (got == 0 || source->bytes.size() > room) break;
    }
    // The whole file is in memory by now, so nested includes do not hold their parents' files
    // open.
    file.Close();
    CountFile(name, source->bytes.size());
    m_source = std::move(source);
    m_pushedBack = -1;
}

void CDxdTree::CloseFile()
{
    m_source.reset();
}

int CDxdTree::GetChar()
{
    // A pushed-back byte was counted when first read, so it returns before the line count.
    if (m_pushedBack >= 0) {
        const int c = m_pushedBack;
        m_pushedBack = -1;
        return c;
    }
    if (!m_source || m_source->position >= m_source->bytes.size()) return -1;
    const BYTE c = m_source->bytes[m_source->position++];
    // A line ends with LF, CR LF or a lone CR.
    if (c == '\n' || (c == '\r' && (m_source->position >= m_source->bytes.size() ||
                                    m_source->bytes[m_source->position] != '\n')))
        ++m_source->line;
    return c;
}

void CDxdTree::UngetChar(int c)
{
    m_pushedBack = c < 0 ? -1 : c;
}

bool CDxdTree::IsEOF() const
{
    return !m_source || m_source->position >= m_source->bytes.size();
}

std::u16string CDxdTree::GetFolder(std::u16string_view path) const
{
    const size_t slash = path.find_last_of(u"\\/");
    // Without a separator the folder is empty, and an include is then looked up by its bare name.
    if (slash == std::u16string_view::npos) return std::u16string();
    return std::u16string(path.substr(0, slash + 1));
}

bool CDxdTree::StepBetweenTokens(int c, ECharClass cls, EReadState& state)
{
    switch (cls) {
    case ECharClass::Quote:
        state = EReadState::Quoted;
        return false;
    case ECharClass::OpenParenthesis:
        AppendChar(c);
        m_parenDepth = 1;
        state = EReadState::Parenthesised;
        return false;
    case ECharClass::OpenBrace:
    case ECharClass::CloseBrace:
        // A brace is a statement of its own. In "*Feature: Foo {" two tokens precede it, so it is
        // pushed back and ends the statement; the next ReadStatement meets it at token 0 and keeps
        // it.
        if (m_tokenIndex == 0)
            AppendChar(c);
        else
            UngetChar(c);
        return true;
    case ECharClass::Blank:
        return false;
    case ECharClass::LineEnd:
        return true;
    default:
        AppendChar(c);
        state = EReadState::InToken;
        return false;
    }
}

bool CDxdTree::StepInToken(int c, ECharClass cls, EReadState& state)
{
    switch (cls) {
    case ECharClass::Quote:
        // A quote ends the token without needing a blank, so *Name:"x" gives the tokens "*Name:"
        // and "x".
        ++m_tokenIndex;
        m_parenDepth = 0;
        state = EReadState::Quoted;
        return false;
    case ECharClass::OpenParenthesis:
        // The parenthesis continues the token already begun, so "Foo(a b)" becomes the single
        // token "Foo(ab)".
        AppendChar(c);
        m_parenDepth = 1;
        state = EReadState::Parenthesised;
        return false;
    case ECharClass::OpenBrace:
    case ECharClass::CloseBrace:
        // Token 0 can be empty in this state when it began with zero bytes, which AppendChar
        // drops. The brace then has nothing before it and stands as its own statement.
        if (m_tokenIndex == 0 && m_tokens[0].empty())
            AppendChar(c);
        else
            UngetChar(c);
        return true;
    case ECharClass::Blank:
        ++m_tokenIndex;
        m_parenDepth = 0;
        state = EReadState::BetweenTokens;
        return false;
    case ECharClass::LineEnd:
        return true;
    default:
        AppendChar(c);
        return false;
    }
}

bool CDxdTree::StepQuoted(int c, ECharClass cls, EReadState& state)
{
    if (cls == ECharClass::Quote && !m_escape) {
        // The index advances even when nothing was appended, so "" counts as an empty token and
        // what follows goes to the next one.
        ++m_tokenIndex;
        state = EReadState::BetweenTokens;
        return false;
    }
    if (cls == ECharClass::Percent && !m_escape) {
        // The sign itself is dropped and the next byte is taken literally: a%"b inside quotes
        // gives a"b, and %% gives a single %.
        m_escape = 1;
        return false;
    }
    AppendChar(c); // an escaped quote or percent sign, or any other byte, line ends included
    m_escape = 0;
    return false;
}

bool CDxdTree::StepParenthesised(int c, ECharClass cls, EReadState& state)
{
    switch (cls) {
    case ECharClass::Blank:
        return false;
    case ECharClass::OpenParenthesis:
        AppendChar(c);
        ++m_parenDepth;
        return false;
    case ECharClass::CloseParenthesis:
        AppendChar(c);
        // In "(a (b c))" the depth runs 1, 2, 1, 0 and the token is "(a(bc))". Only the outermost
        // parenthesis ends it; braces and quotes inside are kept as plain text.
        if (--m_parenDepth == 0) {
            ++m_tokenIndex;
            state = EReadState::BetweenTokens;
        }
        return false;
    case ECharClass::LineEnd:
        return true;
    default:
        AppendChar(c);
        return false;
    }
}

CDxdTree::ECharClass CDxdTree::ClassifyChar(int c) const
{
    switch (c) {
    case '"':
        return ECharClass::Quote;
    case '(':
        return ECharClass::OpenParenthesis;
    case ')':
        return ECharClass::CloseParenthesis;
    case '{':
        return ECharClass::OpenBrace;
    case '}':
        return ECharClass::CloseBrace;
    case '\t':
    case ' ':
        return ECharClass::Blank;
    case '\r':
    case '\n':
        return ECharClass::LineEnd;
    // Only StepQuoted gives this class a meaning; the other states append the sign like any other
    // byte.
    case '%':
        return ECharClass::Percent;
    default:
        return ECharClass::Other;
    }
}

void CDxdTree::AppendChar(int c)
{
    // Zero bytes never reach a token, and the index test keeps writes inside the three-element
    // array.
    if (c == 0 || m_tokenIndex >= 3) return;
    // A statement is on the line of its first byte (a brace pushed back is still on its line:
    // the line end after it has not been read yet).
    if (m_tokenIndex == 0 && m_tokens[0].empty() && m_source) m_statementLine = m_source->line;
    m_tokens[m_tokenIndex].push_back(static_cast<char>(c));
}

} // namespace Zqpf
