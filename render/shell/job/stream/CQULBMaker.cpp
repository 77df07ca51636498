/*
 * Turns the packed special-page list into an XML job ticket. Build fetches the bytes and hands
 * them to Make, which settles the fold flag, decodes the list with LoadRecords and calls
 * WriteText; that runs Write over a scratch string, so a half-written ticket stays out of the job
 * header. Write fills the code tables first, then WriteGroups walks the records and WriteEntry
 * looks each record's codes up in those tables. Failure has two levels: a false return drops the
 * whole ticket, while a code or text that only a single element needs leaves just that element
 * out. LoadRecords has to run before Write, because the record list and its count are the state
 * both share.
 */
#include "render/shell/job/stream/CQULBMaker.h"

#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <list>

namespace {

using Zqpf::SpecialPageRecord;

// Exclusive upper limit of the tray codes that are looked up as inserter options; a code of 256 or
// more gets ordinary media elements.
constexpr WORD kNoInserter = 256;

// True when `text` is UTF-8 (shortest forms, no surrogates) of characters that XML allows.
bool IsXmlText(const std::string& text)
{
    // Read as unsigned bytes: with a signed char, lead bytes from 0x80 up would be negative and
    // match the wrong branch.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        DWORD c = lead;
        int more = 0;
        if (lead < 0x80) {
            more = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            c = lead & 0x1F;
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            c = lead & 0x0F;
            more = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            c = lead & 0x07;
            more = 3;
        } else {
            // Reached by 0x80 to 0xBF (a continuation byte without a lead), 0xC0 and 0xC1 (which
            // could only start overlong forms) and 0xF5 upwards (beyond the Unicode range).
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop reads past
        // `end`.
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts with c = 0x02, becomes 0x82
            // and ends as 0x20AC.
            c = (c << 6) | (p[i] & 0x3F);
        }
        p += more;
        // The lead byte alone does not rule out every overlong form: E0 80 80 gives c = 0, below
        // 0x800, and F4 90 80 80 gives 0x110000, above the last code point. Two-byte forms need no
        // test, since leads start at 0xC2.
        if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF))) return false;
        // The gap between 0xD7FF and 0xE000 keeps surrogates out, and stopping at 0xFFFD excludes
        // 0xFFFE and 0xFFFF. Of the control characters below 0x20, tab, line feed and carriage
        // return pass.
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
        if (!allowed) return false;
    }
    return true;
}

// Works byte by byte even on UTF-8, because the bytes of a multi-byte character are all 0x80 or
// more and cannot equal one of the four marks. The apostrophe needs no escape as attribute values
// here stand in double quotes.
void AppendEscaped(std::string& out, const std::string& text)
{
    for (const char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
}

void NewLine(std::string& out, int depth)
{
    out += "\r\n";
    out.append(static_cast<size_t>(depth), '\t');
}

// A container's start tag with its syntax (none for an empty syntax).
void Open(std::string& out, int depth, const char* name, const char* syntax)
{
    // Name and syntax are written unescaped, so callers must pass literals that need no escaping,
    // not texts from the device description.
    NewLine(out, depth);
    out += '<';
    out += name;
    if (syntax && *syntax) {
        out += " syntax=\"";
        out += syntax;
        out += '"';
    }
    out += '>';
}

void Close(std::string& out, int depth, const char* name)
{
    NewLine(out, depth);
    out += "</";
    out += name;
    out += '>';
}

// A leaf on one line; a syntax or value that XML cannot carry as it is leaves the leaf out.
void Leaf(std::string& out, int depth, const char* name, const std::string& syntax, const std::string& value)
{
    // Tested before the first byte is written, so a leaf that is left out leaves no blank line or
    // open tag behind.
    if (!IsXmlText(syntax) || !IsXmlText(value)) return;
    NewLine(out, depth);
    out += '<';
    out += name;
    out += " syntax=\"";
    AppendEscaped(out, syntax);
    out += "\">";
    AppendEscaped(out, value);
    out += "</";
    out += name;
    out += '>';
}

void Leaf(std::string& out, int depth, const char* name, const QULBAttribute& texts)
{
    Leaf(out, depth, name, texts.syntax, texts.value);
}

void IntegerLeaf(std::string& out, int depth, const char* name, DWORD value)
{
    Leaf(out, depth, name, "integer", std::to_string(value));
}

// The first text of an option's attribute; false when it cannot be read.
bool OptionText(Zqpf::IDeviceModelMgr* model, const char* feature, const std::string& option, const char* attribute,
                std::string& text)
{
    std::list<std::string> values;
    if (!model || model->GetOptionAttributeString(feature, option, attribute, values) != S_OK || values.empty())
        return false;
    text = values.front();
    return true;
}

std::vector<std::string> Options(Zqpf::IDeviceModelMgr* model, const char* feature)
{
    std::vector<std::string> options;
    // A failed call may have filled part of the list; clearing it makes failure look the same as a
    // feature without options.
    if (!model || model->GetOptionNames(feature, options, 0) != S_OK) options.clear();
    return options;
}

// The page after which an insert's sheets go, and its sheet count; an exception's first and
// last page.
WORD FirstPage(const SpecialPageRecord& e)
{
    return e.type == Zqpf::kSpecialPageInsert ? e.numberSecond : e.numberFirst;
}

// An insert keeps its two numbers the other way round from an exception. With numberFirst 2 and
// numberSecond 5, an insert means two sheets after page 5, an exception means pages 2 to 5.
WORD SecondNumber(const SpecialPageRecord& e)
{
    return e.type == Zqpf::kSpecialPageInsert ? e.numberFirst : e.numberSecond;
}

} // namespace

WORD QULBCodeOf(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // Either sign is stepped over, but only '-' sets the flag.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    DWORD value = 0;
    // Only the low 16 bits are kept, so the digits may wrap freely.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + DWORD(text[i] - '0');
    // Negation is done in unsigned arithmetic, then cut to 16 bits: "-1" becomes 0xFFFFFFFF and
    // then 65535, and "65537" becomes 1. Wrapping in 32 bits does not disturb the low 16.
    return static_cast<WORD>(negative ? 0u - value : value);
}

void QULBAttributeTable::Load(const char* listed, const char* coded)
{
    m_entries.clear();
    for (const std::string& option : Options(m_model, listed)) {
        std::string code, syntax, value;
        // The code comes from the `coded` feature and the two texts from the `listed` one, so an
        // option name has to exist in both for its entry to be made.
        if (!OptionText(m_model, coded, option, "*Value:", code) ||
            !OptionText(m_model, listed, option, "*QULBSyntax:", syntax) ||
            !OptionText(m_model, listed, option, "*QULBValue:", value))
            continue;
        m_entries[QULBCodeOf(code)] = QULBAttribute{syntax, value};
    }
}

// The pointer refers into the map and holds only until the next Load, which clears it.
const QULBAttribute* QULBAttributeTable::Find(WORD code) const
{
    const auto found = m_entries.find(code);
    return found == m_entries.end() ? nullptr : &found->second;
}

void QULBKeywordTable::Load(const char* feature)
{
    m_entries.clear();
    for (const std::string& option : Options(m_model, feature)) {
        std::string code;
        if (OptionText(m_model, feature, option, "*Value:", code)) m_entries[QULBCodeOf(code)] = option;
    }
}

const std::string* QULBKeywordTable::Find(WORD code) const
{
    const auto found = m_entries.find(code);
    return found == m_entries.end() ? nullptr : &found->second;
}

CQULBWriter::CQULBWriter(Zqpf::IDeviceModelMgr* model)
    : m_model(model), m_mediaType(model), m_mediaColor(model), m_sides(model), m_coverType(model),
      m_paperSize(model), m_inserter(model), m_insertPosition(model)
{
}

bool CQULBWriter::LoadRecords(const BYTE* list, size_t size, bool fold)
{
    bool loaded = false;
    // An empty list succeeds with a count of 0, which WriteText later treats as nothing to write;
    // a size of 1 to 4 also gives a count of 0 but reports failure.
    if (size <= 4) {
        Zqpf::InitSpecialPageRecords(m_records);
        m_count = 0;
        loaded = size == 0;
    } else {
        m_count = static_cast<int>(Zqpf::ParseSpecialPageRecords(m_records, list, size));
        loaded = m_count != 0;
    }
    m_records.cursor = 0;
    m_fold = fold;
    return loaded;
}

void CQULBWriter::LoadTables()
{
    // Paper type and colour take their codes from the SP features, whose values the records carry,
    // and their texts from the plain ones. Duplex and the cover printing options supply both
    // themselves.
    m_mediaType.Load("PaperType", "SPPaperType");
    m_mediaColor.Load("PaperColor", "SPPaperColor");
    m_sides.Load("Duplex", "Duplex");
    m_coverType.Load("CoverPrintingOptions", "CoverPrintingOptions");
    m_paperSize.Load("SPPaperSize");
    m_inserter.Load("SPTray8Inserter");
    m_insertPosition.Load("InsertOptions");
}

bool CQULBWriter::Is(const QULBKeywordTable& table, WORD code, const char* keyword) const
{
    const std::string* found = table.Find(code);
    return found && *found == keyword;
}

bool CQULBWriter::Write(std::string& out)
{
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    NewLine(out, 0);
    out += "<qulb version=\"1.0\" pzsv-version=\"2.06\" xml:lang=\"en-US\">";
    Open(out, 1, "job-template-attributes", nullptr);
    // Has to come before WriteGroups: with empty tables no cover code would be found, and a list
    // with a cover would fail.
    LoadTables();
    if (!WriteGroups(out)) return false;
    Close(out, 1, "job-template-attributes");
    Close(out, 0, "qulb");
    return true;
}

bool CQULBWriter::WriteGroups(std::string& out)
{
    std::vector<SpecialPageRecord>& entries = m_records.records;
    size_t& cursor = m_records.cursor;
    cursor = 0;
    int handled = 0;
    const char* open = nullptr;
    BYTE openType = 0;
    constexpr int kGroupDepth = 2;
    while (cursor < entries.size() && entries[cursor].type != Zqpf::kSpecialPageEnd) {
        const SpecialPageRecord& entry = entries[cursor];
        // Neighbouring inserts, or neighbouring exceptions, share one container, while each cover
        // opens its own. Front cover, insert, insert, exception gives one cover-front, one
        // insert-sheet with two values and one page-overrides.
        const bool joins = open && entry.type == openType &&
                           (entry.type == Zqpf::kSpecialPageInsert || entry.type == Zqpf::kSpecialPageException);
        if (!joins) {
            // A container is closed only when an entry that cannot join it arrives, or after the
            // loop for the last one.
            if (open) Close(out, kGroupDepth, open);
            const char* syntax = "collection";
            switch (entry.type) {
            case Zqpf::kSpecialPageFrontCover: open = "cover-front"; break;
            case Zqpf::kSpecialPageBackCover: open = "cover-back"; break;
            case Zqpf::kSpecialPageInsert:
                open = "insert-sheet";
                syntax = "1setOf";
                break;
            case Zqpf::kSpecialPageException:
                open = "page-overrides";
                syntax = "1setOf";
                break;
            default: return false;
            }
            openType = entry.type;
            Open(out, kGroupDepth, open, syntax);
        }
        if (!WriteEntry(out, entry, kGroupDepth + 1)) return false;
        ++cursor;
        ++handled;
        // A folded booklet has no back cover of its own: one that follows an entry is dropped.
        if (m_fold && cursor < entries.size() && entries[cursor].type == Zqpf::kSpecialPageBackCover) {
            // The dropped cover still counts as handled, otherwise the final comparison would
            // reject the ticket. The open container is left as it is, so an insert after the
            // dropped cover can still join the inserts before it.
            ++cursor;
            ++handled;
        }
    }
    if (open) Close(out, kGroupDepth, open);
    // Fails when the walk met an end entry before it had handled as many entries as were parsed,
    // so a shortened ticket is not passed off as complete.
    return handled == m_count;
}

bool CQULBWriter::WriteEntry(std::string& out, const SpecialPageRecord& e, int d)
{
    switch (e.type) {
    case Zqpf::kSpecialPageFrontCover:
    case Zqpf::kSpecialPageBackCover: {
        const QULBAttribute* cover = m_coverType.Find(e.printingOptions);
        // Unlike sides or media, a missing cover type fails the entry and with it the ticket.
        if (!cover) return false;
        Leaf(out, d, "cover-type", *cover);
        WriteMediaCol(out, e, d);
        return true;
    }
    case Zqpf::kSpecialPageInsert: {
        Open(out, d, "value", "collection");
        // "Before" is expressed as inserting after page 0, whatever page the record holds. An
        // insert with page 5 and count 2 thus gives 0 and 2 with "Before", and 5 and 2 otherwise.
        const bool before = Is(m_insertPosition, e.options, "Before");
        IntegerLeaf(out, d + 1, "insert-after-page-number", before ? 0u : FirstPage(e));
        IntegerLeaf(out, d + 1, "insert-count", SecondNumber(e));
        WriteMediaCol(out, e, d + 1);
        Close(out, d, "value");
        return true;
    }
    case Zqpf::kSpecialPageException: {
        Open(out, d, "value", "collection");
        // Nests one range in the set-of-ranges form: the named container, one "value" inside it,
        // and the two bounds as leaves inside that.
        const auto range = [&](const char* name, DWORD lower, DWORD upper) {
            Open(out, d + 1, name, "1setOf");
            Open(out, d + 2, "value", "rangeOfInteger");
            IntegerLeaf(out, d + 3, "lower-bound", lower);
            IntegerLeaf(out, d + 3, "upper-bound", upper);
            Close(out, d + 2, "value");
            Close(out, d + 1, name);
        };
        // The document range is fixed at 1 to 1; only the page range below comes from the record.
        range("input-documents", 1, 1);
        range("pages", FirstPage(e), SecondNumber(e));
        if (const QULBAttribute* sides = m_sides.Find(e.duplex)) Leaf(out, d + 1, "sides", *sides);
        WriteMediaCol(out, e, d + 1);
        Close(out, d, "value");
        return true;
    }
    default: return false;
    }
}

void CQULBWriter::WriteMediaCol(std::string& out, const SpecialPageRecord& e, int m)
{
    Open(out, m, "media-col", "collection");
    // An inserter sheet is described by the media type "interposer" alone; the record's paper
    // type, colour and size are then not written.
    if (e.inserterTray < kNoInserter && Is(m_inserter, e.inserterTray, "On")) {
        Leaf(out, m + 1, "media-type", "name", "interposer");
    } else {
        if (const QULBAttribute* type = m_mediaType.Find(e.paperType)) Leaf(out, m + 1, "media-type", *type);
        if (const QULBAttribute* color = m_mediaColor.Find(e.paperColor)) Leaf(out, m + 1, "media-color", *color);
        WriteMediaSize(out, e, m + 1);
    }
    Close(out, m, "media-col");
}

void CQULBWriter::WriteMediaSize(std::string& out, const SpecialPageRecord& e, int s)
{
    const std::string* keyword = m_paperSize.Find(e.paperSize);
    if (!keyword) return;
    std::string syntax = "integer", x, y;
    // The axes are swapped here: x comes from the second custom number and y from the first.
    // customFirst 2970 and customSecond 2100 give x 21000 and y 29700, with the syntax left at
    // "integer".
    if (*keyword == "SpecifySize") {
        // The custom size is kept in tenths of a millimetre; the ticket counts hundredths.
        x = std::to_string(DWORD(e.customSecond) * 10);
        y = std::to_string(DWORD(e.customFirst) * 10);
    } else {
        std::string value;
        if (!OptionText(m_model, "SPPaperSize", *keyword, "*QULBSyntax:", syntax) ||
            !OptionText(m_model, "SPPaperSize", *keyword, "*QULBValue:", value))
            return;
        // "(x,y)": the text between "(" and the first "," after it, then up to the next ")".
        const size_t open = value.find('(');
        const size_t comma = open == std::string::npos ? open : value.find(',', open + 1);
        const size_t close = comma == std::string::npos ? comma : value.find(')', comma + 1);
        if (close == std::string::npos) return;
        x = value.substr(open + 1, comma - open - 1);
        y = value.substr(comma + 1, close - comma - 1);
    }
    // Both numbers or neither: a size of one dimension tells the device nothing.
    if (!IsXmlText(syntax) || !IsXmlText(x) || !IsXmlText(y)) return;
    // The texts were tested before this container opens, because Leaf judges each one alone and
    // could leave a single dimension or an empty container.
    Open(out, s, "media-size", "collection");
    Leaf(out, s + 1, "x-dimension", syntax, x);
    Leaf(out, s + 1, "y-dimension", syntax, y);
    Close(out, s, "media-size");
}

bool CQULBDocument::WriteText(std::string& text)
{
    // The two successes treat `text` differently: an empty list clears it, a written ticket is
    // appended to it.
    if (m_writer.EntryCount() == 0) {
        text.clear();
        return true;
    }
    std::string scratch;
    if (!m_writer.Write(scratch)) return false;
    text += scratch;
    return true;
}

bool CQULBDocument::Make(std::string& text, size_t size, const BYTE* list)
{
    std::string option;
    // Either setting is enough to fold: the booklet layout being on, or a finishing that folds.
    // The flag has to be known before LoadRecords, which stores it for WriteGroups.
    bool fold = m_model && m_model->GetOptionString("BookletLayout", option) == S_OK && option == "On";
    if (m_model && m_model->GetOptionString("BookletFinishing", option) == S_OK &&
        (option == "FoldAndStaple" || option == "Fold"))
        fold = true;
    m_built = false;
    if (!m_writer.LoadRecords(list, size, fold)) return false;
    if (!m_built && WriteText(m_text)) m_built = true;
    if (!m_built) return false;
    text += m_text;
    return true;
}

// The comparison is case-sensitive, so the "On" used by other options does not enable the ticket.
// Build does not ask this itself.
bool CQULBMaker::IsEnabled() const
{
    std::string option;
    return m_model && m_model->GetOptionString("pfsst_QULB_SpecialPages", option) == S_OK && option == "ON";
}

bool CQULBMaker::Build(std::string& text)
{
    if (!m_model) return true;
    // The first call passes no buffer and only asks for the size; a size still 0 afterwards means
    // there is no list and no ticket.
    DWORD size = 0;
    (void)m_model->GetFeatureData("SpecialPagesSummary", nullptr, &size);
    if (size != 0) {
        std::vector<BYTE> bytes(size);
        DWORD read = size;
        if (m_model->GetFeatureData("SpecialPagesSummary", bytes.data(), &read) == S_OK) {
            // Make's result can be ignored because it appends to `text` only on success. The
            // smaller of the two sizes is passed so that a larger count from the second call
            // cannot lead past the buffer.
            m_document = std::make_unique<CQULBDocument>(m_model);
            (void)m_document->Make(text, std::min<size_t>(read, size), bytes.data());
        }
    }
    m_document.reset();
    return true;
}
