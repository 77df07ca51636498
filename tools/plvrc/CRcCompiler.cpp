/*
 * Turns the preprocessed tokens of a resource script into binary resource items. CompileFile and
 * CompileText run the preprocessor and hand its tokens to a fresh CRcParser, which walks them once
 * with a single cursor and one method per kind of statement. Finished resources go straight to
 * CRcCompiler::Add, which refuses duplicates, while strings are gathered in m_strings, because one
 * string block can be filled from several tables. Finish must therefore come last: it encodes the
 * string blocks and hands out the items. Parse errors travel as CRcError up to the public methods,
 * which turn them into m_error and a false result.
 */
#include "tools/plvrc/CRcCompiler.h"

#include "tools/plvrc/CRcExpression.h"
#include "tools/plvrc/rc_binary.h"

#include "platform/utf.h"

#include <algorithm>
#include <span>

namespace {

constexpr WORD kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6, kRtRcdata = 10, kRtGroupIcon = 14,
               kRtVersion = 16, kRtHtml = 23;
// The caption bits 0x00C00000 contain the border bit 0x00800000, so a style with a caption has a
// border as well.
constexpr DWORD kWsPopup = 0x80000000, kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsCaption = 0x00C00000,
                kWsBorder = 0x00800000, kWsSysMenu = 0x00080000, kWsGroup = 0x00020000, kWsTabStop = 0x00010000;
// A string block stores each string's length in 16 bits, so a longer text could not be encoded.
constexpr size_t kMaxStringLength = 0xFFFF;
// The item count in a dialog template is a 16-bit field.
constexpr size_t kMaxDialogItems = 0xFFFF;

// The order of operands after a control keyword. Control() chooses its parsing path by this value,
// so a keyword added to kControls must use the form that matches its syntax.
enum class ControlForm
{
    Text,    // "text", id, x, y, cx, cy [, style [, exstyle [, help]]]
    NoText,  // id, x, y, cx, cy [, style [, exstyle [, help]]]
    Icon,    // icon, id, x, y [, cx, cy [, style [, exstyle [, help]]]]
    Control  // "text", id, class, style, x, y, cx, cy [, exstyle [, help]]
};

// One row of the control table: the syntax a keyword takes and the window class and style it
// implies.
struct ControlSpec
{
    const char* keyword;
    ControlForm form;
    // Predefined class number. It is 0 for CONTROL, whose class is read from the script instead.
    WORD classOrdinal;
    // Bits particular to this keyword. Control() adds WS_CHILD and WS_VISIBLE to them, so LTEXT
    // ends up with 0x50020000.
    DWORD style;
};

constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84, kComboBox = 0x85;

const ControlSpec kControls[] = {
    {"LTEXT", ControlForm::Text, kStatic, 0x0 | kWsGroup},
    {"RTEXT", ControlForm::Text, kStatic, 0x2 | kWsGroup},
    {"CTEXT", ControlForm::Text, kStatic, 0x1 | kWsGroup},
    {"PUSHBUTTON", ControlForm::Text, kButton, 0x0 | kWsTabStop},
    {"DEFPUSHBUTTON", ControlForm::Text, kButton, 0x1 | kWsTabStop},
    {"CHECKBOX", ControlForm::Text, kButton, 0x2 | kWsTabStop},
    {"AUTOCHECKBOX", ControlForm::Text, kButton, 0x3 | kWsTabStop},
    {"RADIOBUTTON", ControlForm::Text, kButton, 0x4 | kWsTabStop},
    {"STATE3", ControlForm::Text, kButton, 0x5 | kWsTabStop},
    {"AUTO3STATE", ControlForm::Text, kButton, 0x6 | kWsTabStop},
    {"GROUPBOX", ControlForm::Text, kButton, 0x7},
    {"AUTORADIOBUTTON", ControlForm::Text, kButton, 0x9 | kWsTabStop},
    {"PUSHBOX", ControlForm::Text, kButton, 0xA | kWsTabStop},
    {"EDITTEXT", ControlForm::NoText, kEdit, 0x0 | kWsBorder | kWsTabStop},
    {"COMBOBOX", ControlForm::NoText, kComboBox, 0x1 | kWsTabStop},
    {"LISTBOX", ControlForm::NoText, kListBox, 0x1 | kWsBorder},
    {"SCROLLBAR", ControlForm::NoText, kScrollBar, 0x0},
    {"ICON", ControlForm::Icon, kStatic, 0x3},
    {"CONTROL", ControlForm::Control, 0, 0},
};

// Flags that are accepted and then dropped: no item records them.
const char* const kMemoryFlags[] = {"PRELOAD", "LOADONCALL", "MOVEABLE", "DISCARDABLE", "PURE",
                                    "IMPURE",  "FIXED",      "SHARED",   "NONSHARED"};

// Resource() tests these before it tries a user-defined type. Without the list, a word such as
// CURSOR would pass as a custom type name and its file would be stored unconverted.
const char* const kUnsupported[] = {"DIALOG",      "MENUEX",     "ACCELERATORS", "CURSOR",
                                    "FONT",        "FONTDIR",  "MESSAGETABLE", "TEXTINCLUDE", "DLGINIT",
                                    "TOOLBAR",     "DESIGNINFO", "GUIDELINES", "DLGINCLUDE",  "PLUGPLAY",
                                    "VXD",         "ANICURSOR", "ANIICON"};

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) { return PlvEqualsNoCase(a, b); }

// Appends low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void PutU16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void PutU32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Formats a key for error messages: an id as a bare number, a name in quotes, so that 5 and "5"
// can be told apart.
std::string KeyText(const CResourceKey& k)
{
    return k.IsId() ? std::to_string(k.id) : "\"" + PlvUtf16ToUtf8(k.name) + "\"";
}

} // namespace

// The statement parser over the tokens of one script.
class CRcParser
{
public:
    // Keeps references to both arguments, so the compiler and the token vector must outlive the
    // parser. The vector is not changed during parsing, which is why references returned by Peek()
    // and Next() stay valid after the cursor moves on.
    CRcParser(CRcCompiler& owner, const std::vector<CRcToken>& tokens) : m_c(owner), m_t(tokens) {}

    // Each pass consumes one whole statement. A LANGUAGE at this level becomes the default for the
    // statements after it, whereas one inside a resource changes that resource's local copy.
    void Run()
    {
        while (m_pos < m_t.size()) {
            const CRcToken& t = Peek();
            if (t.IsKeyword("LANGUAGE")) {
                Next();
                m_language = Language();
            } else if (t.IsKeyword("STRINGTABLE")) {
                StringTable();
            } else {
                Resource();
            }
        }
    }

private:
    // Tokens.
    const CRcToken& Peek() const
    {
        // Running out of tokens throws here, so loops that look for BEGIN or END through Peek()
        // cannot run past the end of an unclosed block. Code for which the end is legal has to ask
        // AtEnd() first.
        if (m_pos >= m_t.size()) Error("unexpected end of the script");
        return m_t[m_pos];
    }
    bool AtEnd() const { return m_pos >= m_t.size(); }
    const CRcToken& Next()
    {
        const CRcToken& t = Peek();
        ++m_pos;
        return t;
    }
    // Reports at the token under the cursor, or at the last token once the script has run out.
    // Call it before moving past the offending token; after that, use ErrorAt with a location
    // saved earlier.
    [[noreturn]] void Error(const std::string& message) const
    {
        if (m_pos < m_t.size()) throw CRcError(m_t[m_pos].where, message);
        if (!m_t.empty()) throw CRcError(m_t.back().where, message);
        throw CRcError(message);
    }
    [[noreturn]] void ErrorAt(const CRcLocation& where, const std::string& message) const
    {
        throw CRcError(where, message);
    }
    // The contents of a string are left out of the message; other tokens are quoted as written.
    static std::string Shown(const CRcToken& t)
    {
        if (t.kind == CRcToken::Kind::String) return "a string";
        return "'" + t.text + "'";
    }
    // Consumes a comma if one is next and tells whether it did. The end of the script counts as no
    // comma, so optional trailing operands may be the last thing in the script.
    bool AcceptComma()
    {
        if (!AtEnd() && Peek().IsPunct(",")) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void Comma()
    {
        // Shown(Peek()) would itself throw at the end of the script, hence the separate message
        // for that case.
        if (!AcceptComma()) Error(AtEnd() ? "expected ','" : "expected ',' before " + Shown(Peek()));
    }
    bool IsBegin(const CRcToken& t) const { return t.IsPunct("{") || t.IsKeyword("BEGIN"); }
    bool IsEnd(const CRcToken& t) const { return t.IsPunct("}") || t.IsKeyword("END"); }
    void Begin()
    {
        if (!IsBegin(Peek())) Error("expected BEGIN, found " + Shown(Peek()));
        ++m_pos;
    }
    bool IsMemoryFlag(const CRcToken& t) const
    {
        return std::any_of(std::begin(kMemoryFlags), std::end(kMemoryFlags), [&](const char* f) { return t.IsKeyword(f); });
    }
    void SkipMemoryFlags()
    {
        while (!AtEnd() && IsMemoryFlag(Peek())) ++m_pos;
    }

    // Values.
    CRcValue Expr()
    {
        // Checked first so that the message names what was found in place of a number.
        if (!CRcExpression::StartsExpression(Peek())) Error("expected a number, found " + Shown(Peek()));
        // The expression works on the parser's own cursor: m_pos stands after the last token it
        // used when Parse() returns.
        CRcExpression e(m_t, m_pos, Ident());
        return e.Parse();
    }
    // Resolves identifiers inside expressions. Names that are not built-in constants are errors
    // here, unlike in Key(), where an unknown identifier is taken as a name.
    static CRcExpression::IdentFn Ident()
    {
        return [](const CRcToken& t) -> CRcValue {
            if (auto v = RcBuiltinConstant(t.text)) return CRcValue{static_cast<INT64>(*v), false};
            throw CRcError(t.where, "undefined symbol '" + t.text + "'");
        };
    }
    // Keeps the low 32 bits of the 64-bit result, so a control id of -1 becomes 0xFFFFFFFF.
    DWORD U32() { return static_cast<DWORD>(Expr().value); }
    WORD U16(const char* what)
    {
        // Saved before the expression is read, because by the time the range check fails the
        // cursor has moved past the number.
        const CRcLocation where = Peek().where;
        const DWORD v = U32();
        // Negative input fails here too: -1 arrives from U32() as 4294967295.
        if (v > 0xFFFF) ErrorAt(where, std::string(what) + " " + std::to_string(v) + " is above 65535");
        return static_cast<WORD>(v);
    }
    SHORT Coordinate()
    {
        const CRcLocation where = Peek().where;
        // The cast back to signed restores negative values: -5 comes from U32() as 0xFFFFFFFB and
        // turns into -5 again.
        const INT32 v = static_cast<INT32>(U32());
        if (v < -32768 || v > 32767) ErrorAt(where, "coordinate " + std::to_string(v) + " is out of range");
        return static_cast<SHORT>(v);
    }
    // A style list: terms joined by '|', where `NOT x` clears x from what came before.
    DWORD Style(DWORD start)
    {
        // Starting from the caller's default lets NOT remove implied bits. For LTEXT the start is
        // 0x50020000, and `NOT WS_GROUP` leaves 0x50000000.
        DWORD v = start;
        for (;;) {
            if (Peek().IsKeyword("NOT")) {
                ++m_pos;
                // NOT takes a single operand, so that a following '|' is left for this loop.
                CRcExpression e(m_t, m_pos, Ident());
                v &= ~static_cast<DWORD>(e.ParseUnary().value);
            } else {
                if (!CRcExpression::StartsExpression(Peek())) Error("expected a style, found " + Shown(Peek()));
                CRcExpression e(m_t, m_pos, Ident());
                // Parsing stops below the '|' operator. A full expression would swallow the '|'
                // and then meet NOT, which is a keyword of this list and has to be seen by the
                // loop.
                v |= static_cast<DWORD>(e.ParseBelowOr().value);
            }
            if (AtEnd() || !Peek().IsPunct("|")) return v;
            ++m_pos;
        }
    }
    // One string, or several written next to each other.
    std::u16string String()
    {
        // At least one string is required, so an empty result means that the script wrote an empty
        // string.
        if (Peek().kind != CRcToken::Kind::String) Error("expected a string, found " + Shown(Peek()));
        std::u16string s;
        while (!AtEnd() && Peek().kind == CRcToken::Kind::String) s += Next().wide;
        return s;
    }
    WORD Language()
    {
        const DWORD primary = U32();
        Comma();
        const DWORD sub = U32();
        // The language word has 10 bits for the primary language and 6 for the sublanguage.
        // LANGUAGE 9, 1 gives (1 << 10) | 9 = 0x409.
        if (primary > 0x3FF || sub > 0x3F) Error("bad LANGUAGE values");
        return static_cast<WORD>((sub << 10) | primary);
    }
    // A resource name or type: a number, a string, or an identifier that no macro defines.
    CResourceKey Key(const char* what)
    {
        const CRcToken& t = Peek();
        if (t.kind == CRcToken::Kind::String) {
            ++m_pos;
            if (t.wide.empty()) ErrorAt(t.where, std::string("empty ") + what);
            return CResourceKey::Name(t.wide);
        }
        // An identifier that is a built-in constant falls through to the number path below and
        // yields an id instead of a name.
        if (t.kind == CRcToken::Kind::Ident && !RcBuiltinConstant(t.text)) {
            // Without this check a missing name or type would let BEGIN or END be taken as the
            // name, and the error would surface much later.
            if (IsBegin(t) || IsEnd(t)) Error(std::string("expected a ") + what + ", found " + Shown(t));
            ++m_pos;
            return CResourceKey::Name(PlvUtf8ToUtf16(t.text));
        }
        const CRcLocation where = t.where;
        const DWORD v = U32();
        // Zero is refused along with values that do not fit in 16 bits.
        if (v == 0 || v > 0xFFFF) ErrorAt(where, std::string(what) + " " + std::to_string(v) + " is not in 1..65535");
        return CResourceKey::Id(static_cast<WORD>(v));
    }
    // Optional statements that any resource may carry before its data.
    bool CommonStatement(WORD& language)
    {
        // Returns false without consuming anything when the token is not a common statement, so
        // each caller can word its own error. The language argument is written only when a
        // LANGUAGE statement is found.
        const CRcToken& t = Peek();
        if (t.IsKeyword("LANGUAGE")) {
            ++m_pos;
            language = Language();
            return true;
        }
        if (t.IsKeyword("CHARACTERISTICS") || t.IsKeyword("VERSION")) {
            // The value must be a valid number but is not stored.
            ++m_pos;
            (void)U32();
            return true;
        }
        if (IsMemoryFlag(t)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // A quoted file name, resolved and read.
    std::vector<BYTE> File()
    {
        const CRcToken& t = Peek();
        if (t.kind != CRcToken::Kind::String) Error("expected a quoted file name, found " + Shown(t));
        ++m_pos;
        const std::string name = t.narrow;
        // The name is resolved relative to the file that holds this token, which may be an
        // included file and not the main script.
        const std::string from = t.where.file ? *t.where.file : std::string();
        const auto path = m_c.m_pre.Resolve(name, from, true);
        std::string contents;
        if (!path || !m_c.m_pre.ReadFile(*path, contents)) ErrorAt(t.where, "cannot find file '" + name + "'");
        // Remembered for Bitmap() and Icon(): the cursor has passed the name when they decode the
        // contents, and a decoding error should still point at the file name.
        m_fileWhere = t.where;
        return std::vector<BYTE>(contents.begin(), contents.end());
    }

    // Statements.
    void StringTable()
    {
        Next();
        // A copy, so a LANGUAGE inside the table does not affect later statements.
        WORD language = m_language;
        while (!IsBegin(Peek()))
            if (!CommonStatement(language)) Error("expected BEGIN after STRINGTABLE, found " + Shown(Peek()));
        Begin();
        while (!IsEnd(Peek())) {
            const CRcLocation where = Peek().where;
            const WORD id = U16("string id");
            AcceptComma();
            std::u16string text = String();
            if (text.size() > kMaxStringLength) ErrorAt(where, "string " + std::to_string(id) + " is too long");
            // Strings are stored in blocks of 16, with block numbers starting at 1. Id 100 goes to
            // block 100 / 16 + 1 = 7, slot 100 % 16 = 4; id 65535 goes to block 4096, slot 15. The
            // map lives in the compiler, so tables of the same language share blocks, even across
            // scripts.
            auto& slot = m_c.m_strings[{language, static_cast<WORD>(id / 16 + 1)}][id % 16];
            // The slot is filled if the same id was given before in the same language. The same id
            // in another language has a different key and is allowed.
            if (slot)
                ErrorAt(where, "string id " + std::to_string(id) + " is defined twice (first at " +
                                   slot->where.Text() + ")");
            slot = CRcCompiler::StringEntry{std::move(text), where};
        }
        Next();
    }

    // Reads the name, then picks the handler by the type keyword. The position of the name is
    // passed along as the place of definition, which Add() reports when a later resource clashes
    // with it.
    void Resource()
    {
        const CRcLocation where = Peek().where;
        const CResourceKey name = Key("resource name");
        if (AtEnd()) Error("expected a resource type after the name");
        const CRcToken& type = Peek();
        for (const char* u : kUnsupported)
            if (type.IsKeyword(u)) {
                if (type.IsKeyword("DIALOG")) Error("DIALOG resources are not supported; write DIALOGEX");
                Error(std::string(u) + " resources are not supported");
            }
        if (type.IsKeyword("DIALOGEX")) {
            ++m_pos;
            Dialog(name, where);
        } else if (type.IsKeyword("MENU")) {
            ++m_pos;
            Menu(name, where);
        } else if (type.IsKeyword("BITMAP")) {
            ++m_pos;
            Bitmap(name, where);
        } else if (type.IsKeyword("ICON")) {
            ++m_pos;
            Icon(name, where);
        } else if (type.IsKeyword("VERSIONINFO")) {
            ++m_pos;
            Version(name, where);
        } else if (type.IsKeyword("RCDATA")) {
            ++m_pos;
            Data(CResourceKey::Id(kRtRcdata), name, where);
        } else if (type.IsKeyword("HTML")) {
            ++m_pos;
            Data(CResourceKey::Id(kRtHtml), name, where);
        } else if (type.IsKeyword("STRINGTABLE")) {
            Error("STRINGTABLE takes no name");
        } else {
            // Reached for custom types and for types given by number. A type written as 2 comes
            // here and not to Bitmap(), so its data is stored as given, without conversion.
            const CResourceKey typeKey = Key("resource type");
            Data(typeKey, name, where);
        }
    }

    void Add(const CResourceKey& type, const CResourceKey& name, WORD language, std::vector<BYTE> data,
             const CRcLocation& where)
    {
        m_c.Add(CResourceItem{type, name, language, std::move(data)}, where);
    }

    // A menu template: a header of two zero words, then the items, each its option word
    // (MF_POPUP for a pop-up, MF_END on the last item of a level, the state flags), a command id
    // for a plain item, and its text; a pop-up's items follow it.
    void Menu(const CResourceKey& name, const CRcLocation& where)
    {
        WORD language = m_language;
        // MENU may be followed by common statements in any number; each one is consumed by the
        // condition itself.
        while (!IsBegin(Peek()))
            if (!CommonStatement(language)) Error("expected BEGIN after MENU, found " + Shown(Peek()));
        std::vector<BYTE> data;
        PutU16(data, 0);
        PutU16(data, 0);
        MenuItems(data, 0);
        Add(CResourceKey::Id(kRtMenu), name, language, std::move(data), where);
    }
    // Writes one level of items and calls itself for each pop-up, appending to the same buffer, so
    // the children land directly after their parent's text.
    void MenuItems(std::vector<BYTE>& data, int depth)
    {
        constexpr WORD kGrayed = 0x01, kChecked = 0x08, kPopup = 0x10, kEnd = 0x80;
        // The top level is depth 0, so depth 8 still passes and depth 9 is refused. The limit also
        // bounds the recursion.
        if (depth > 8) Error("menus nest deeper than 8 levels");
        Begin();
        // The end of a level is marked on its last item, so a level without items could not be
        // expressed.
        if (IsEnd(Peek())) Error("a menu level needs at least one item");
        while (!IsEnd(Peek())) {
            const CRcToken& t = Next();
            const bool popup = t.IsKeyword("POPUP");
            if (!popup && !t.IsKeyword("MENUITEM")) ErrorAt(t.where, "expected MENUITEM or POPUP, found " + Shown(t));
            WORD options = popup ? kPopup : 0;
            WORD id = 0;
            std::u16string text;
            // A separator is a plain item with no options, id 0 and empty text.
            if (!popup && Peek().IsKeyword("SEPARATOR")) {
                ++m_pos;
            } else {
                text = String();
                if (!popup) {
                    Comma();
                    id = U16("menu id");
                }
                while (AcceptComma()) {
                    const CRcToken& flag = Next();
                    if (flag.IsKeyword("GRAYED") || flag.IsKeyword("INACTIVE")) options |= kGrayed;
                    else if (flag.IsKeyword("CHECKED")) options |= kChecked;
                    else ErrorAt(flag.where, "unknown menu item option " + Shown(flag));
                }
            }
            // A pop-up's end mark is known only after its own items.
            const size_t optionsAt = data.size();
            // The offset is kept instead of a pointer because the writes that follow may
            // reallocate the buffer.
            PutU16(data, options);
            if (!popup) PutU16(data, id);
            for (char16_t c : text) PutU16(data, c);
            PutU16(data, 0);
            if (popup) MenuItems(data, depth + 1);
            // The mark fits in the low byte, which is stored first. A last pop-up changes from 10
            // 00 to 90 00; a last item "A" with id 5 is stored as 80 00 05 00 41 00 00 00.
            if (IsEnd(Peek())) data[optionsAt] = static_cast<BYTE>(data[optionsAt] | kEnd);
        }
        Next();
    }

    void Bitmap(const CResourceKey& name, const CRcLocation& where)
    {
        WORD language = m_language;
        while (!AtEnd() && Peek().kind != CRcToken::Kind::String)
            if (!CommonStatement(language)) Error("expected a quoted file name, found " + Shown(Peek()));
        const auto file = File();
        std::vector<BYTE> dib;
        std::string error;
        // Decoding failures are reported at the file name, while the finished item is recorded at
        // the resource's name.
        if (!RcBitmapFromFile(file, dib, error)) ErrorAt(m_fileWhere, error);
        Add(CResourceKey::Id(kRtBitmap), name, language, std::move(dib), where);
    }

    // One icon file yields several resources: an icon item for each image, with a number from the
    // compiler's counter, and one group item under the script's name that ties them together.
    void Icon(const CResourceKey& name, const CRcLocation& where)
    {
        WORD language = m_language;
        while (!AtEnd() && Peek().kind != CRcToken::Kind::String)
            if (!CommonStatement(language)) Error("expected a quoted file name, found " + Shown(Peek()));
        const auto file = File();
        CRcIconFile icon;
        std::string error;
        // The splitter gets the first number so that the group it builds can refer to the images
        // by the ids they receive below.
        if (!RcSplitIconFile(file, m_c.m_nextIconId, icon, error)) ErrorAt(m_fileWhere, error);
        for (size_t i = 0; i < icon.images.size(); ++i)
            Add(CResourceKey::Id(kRtIcon), CResourceKey::Id(static_cast<WORD>(m_c.m_nextIconId + i)), language,
                std::move(icon.images[i]), where);
        // Advanced past the numbers just used, so the next icon file gets ids of its own. The
        // counter belongs to the compiler and carries over between scripts.
        m_c.m_nextIconId = static_cast<WORD>(m_c.m_nextIconId + icon.images.size());
        Add(CResourceKey::Id(kRtGroupIcon), name, language, std::move(icon.group), where);
    }

    // Handles raw data for RCDATA, HTML and custom types: either the bytes of a named file or a
    // block of literals.
    void Data(const CResourceKey& type, const CResourceKey& name, const CRcLocation& where)
    {
        WORD language = m_language;
        while (!AtEnd() && !IsBegin(Peek()) && Peek().kind != CRcToken::Kind::String)
            if (!CommonStatement(language)) Error("expected BEGIN or a quoted file name, found " + Shown(Peek()));
        // A string before BEGIN is a file name; inside the block it is data.
        if (Peek().kind == CRcToken::Kind::String) {
            Add(type, name, language, File(), where);
            return;
        }
        Begin();
        std::vector<BYTE> data;
        while (!IsEnd(Peek())) {
            const CRcToken& t = Peek();
            if (t.kind == CRcToken::Kind::String) {
                ++m_pos;
                // No terminator is added in either case. "AB" appends 41 42, and L"AB" appends 41
                // 00 42 00.
                if (t.widePrefix) {
                    for (char16_t c : t.wide) PutU16(data, c);
                } else {
                    data.insert(data.end(), t.narrow.begin(), t.narrow.end());
                }
            } else {
                const CRcValue v = Expr();
                // The width follows the expression's long flag: 1 takes two bytes, or four if
                // marked long. A value not marked long keeps its low 16 bits.
                if (v.isLong) PutU32(data, static_cast<DWORD>(v.value));
                else PutU16(data, static_cast<WORD>(v.value));
            }
            // Commas between values are optional.
            if (!IsEnd(Peek())) AcceptComma();
        }
        Next();
        Add(type, name, language, std::move(data), where);
    }

    // Collects the header statements, which may come in any order, then the controls, and encodes
    // the whole template at the end.
    void Dialog(const CResourceKey& name, const CRcLocation& where)
    {
        CRcDialog d;
        SkipMemoryFlags();
        d.x = Coordinate();
        Comma();
        d.y = Coordinate();
        Comma();
        d.cx = Coordinate();
        Comma();
        d.cy = Coordinate();
        // The fifth number, the help id, is optional.
        if (AcceptComma()) d.helpId = U32();
        WORD language = m_language;
        bool styleGiven = false, hasCaption = false, hasFont = false;
        DWORD style = 0;
        while (!IsBegin(Peek())) {
            const CRcToken& t = Peek();
            if (t.IsKeyword("STYLE")) {
                ++m_pos;
                style = Style(0);
                styleGiven = true;
            } else if (t.IsKeyword("EXSTYLE")) {
                ++m_pos;
                d.exStyle = Style(0);
            } else if (t.IsKeyword("CAPTION")) {
                ++m_pos;
                d.title = String();
                hasCaption = true;
            } else if (t.IsKeyword("FONT")) {
                ++m_pos;
                d.pointSize = U16("font size");
                Comma();
                d.typeface = String();
                // Weight, italic and charset can each be given only if the ones before them are;
                // those left out keep the defaults of CRcDialog.
                if (AcceptComma()) {
                    d.weight = U16("font weight");
                    if (AcceptComma()) {
                        d.italic = static_cast<BYTE>(U32() != 0);
                        if (AcceptComma()) d.charset = static_cast<BYTE>(U32());
                    }
                }
                hasFont = true;
            } else if (t.IsKeyword("MENU")) {
                ++m_pos;
                const CResourceKey menu = Key("menu name");
                d.menu = menu.IsId() ? CRcNameOrOrdinal::Ordinal(menu.id) : CRcNameOrOrdinal::Name(menu.name);
            } else if (t.IsKeyword("CLASS")) {
                ++m_pos;
                if (Peek().kind == CRcToken::Kind::String) d.windowClass = CRcNameOrOrdinal::Name(String());
                else d.windowClass = CRcNameOrOrdinal::Ordinal(U16("class"));
            } else if (!CommonStatement(language)) {
                Error("unexpected " + Shown(t) + " in a dialog; expected BEGIN");
            }
        }
        // Settled after the loop because CAPTION and FONT may precede STYLE, which would otherwise
        // overwrite their bits. Without STYLE the default is 0x80880000, and a caption makes it
        // 0x80C80000.
        d.style = styleGiven ? style : (kWsPopup | kWsBorder | kWsSysMenu);
        if (hasCaption) d.style |= kWsCaption;
        // This bit tells the reader of the template that font fields follow the title, so it has
        // to agree with whether a FONT statement was given.
        if (hasFont) d.style |= kRcDsSetFont;
        Begin();
        while (!IsEnd(Peek())) {
            if (d.items.size() >= kMaxDialogItems) Error("too many controls in a dialog");
            d.items.push_back(Control());
        }
        Next();
        Add(CResourceKey::Id(kRtDialog), name, language, RcEncodeDialog(d), where);
    }

    // Reads a control's first operand as text or as an ordinal. With iconName set, an identifier
    // that is no built-in constant is taken as the name of an icon resource.
    CRcNameOrOrdinal ControlText(bool iconName)
    {
        const CRcToken& t = Peek();
        if (t.kind == CRcToken::Kind::String) return CRcNameOrOrdinal::Name(String());
        if (iconName && t.kind == CRcToken::Kind::Ident && !RcBuiltinConstant(t.text)) {
            ++m_pos;
            // Goes through CResourceKey::Name just as Key() does, so that the reference has the
            // same form as the name in the icon's definition.
            return CRcNameOrOrdinal::Name(CResourceKey::Name(PlvUtf8ToUtf16(t.text)).name);
        }
        return CRcNameOrOrdinal::Ordinal(U16("control text ordinal"));
    }

    // Parses one control line, led by its row in kControls. The forms differ in whether text comes
    // first, where class and style stand, and which trailing operands are optional.
    CRcDialogItem Control()
    {
        const CRcToken& kw = Peek();
        const ControlSpec* spec = nullptr;
        for (const auto& s : kControls)
            if (kw.IsKeyword(s.keyword)) spec = &s;
        if (!spec) Error("expected a control, found " + Shown(kw));
        ++m_pos;
        CRcDialogItem item;
        // For every form but CONTROL, this is the style when none is written and the starting
        // point when one is.
        const DWORD base = spec->style | kWsChild | kWsVisible;
        if (spec->form != ControlForm::NoText) {
            item.title = ControlText(spec->form == ControlForm::Icon);
            Comma();
        }
        item.id = U32();
        Comma();
        if (spec->form == ControlForm::Control) {
            if (Peek().kind == CRcToken::Kind::String) {
                const std::u16string cls = String();
                static const std::pair<const char16_t*, WORD> kKnown[] = {
                    {u"Button", kButton},       {u"Edit", kEdit},           {u"Static", kStatic},
                    {u"ListBox", kListBox},     {u"ScrollBar", kScrollBar}, {u"ComboBox", kComboBox}};
                // The name is kept unless it matches a predefined class, in which case the loop
                // replaces it with the short ordinal. Case does not matter: "BUTTON" also becomes
                // 0x80.
                item.windowClass = CRcNameOrOrdinal::Name(cls);
                for (const auto& [known, ordinal] : kKnown)
                    if (EqualsNoCase(cls, known)) item.windowClass = CRcNameOrOrdinal::Ordinal(ordinal);
            } else {
                item.windowClass = CRcNameOrOrdinal::Ordinal(U16("class"));
            }
            Comma();
            // CONTROL has no keyword style to start from, but child and visible are still implied
            // and can be removed with NOT.
            item.style = Style(kWsChild | kWsVisible);
            Comma();
        } else {
            item.windowClass = CRcNameOrOrdinal::Ordinal(spec->classOrdinal);
            item.style = base;
        }
        item.x = Coordinate();
        Comma();
        item.y = Coordinate();
        // For an icon the size may be missing. If no comma follows y, nothing else can follow
        // either, and `more` keeps the style part from being tried.
        bool more = true;
        if (spec->form == ControlForm::Icon) {
            more = AcceptComma();
            if (more) {
                item.cx = Coordinate();
                Comma();
                item.cy = Coordinate();
            }
        } else {
            Comma();
            item.cx = Coordinate();
            Comma();
            item.cy = Coordinate();
        }
        if (more && AcceptComma()) {
            // CONTROL has already given its style before the coordinates, so its first trailing
            // operand is the extended style; in the other forms it is the style.
            if (spec->form == ControlForm::Control) {
                item.exStyle = Style(0);
                if (AcceptComma()) item.helpId = U32();
            } else {
                item.style = Style(base);
                if (AcceptComma()) {
                    item.exStyle = Style(0);
                    if (AcceptComma()) item.helpId = U32();
                }
            }
        }
        return item;
    }

    void Version(const CResourceKey& name, const CRcLocation& where)
    {
        CRcFixedFileInfo info;
        WORD language = m_language;
        // Reads one to four parts and packs them in pairs, with missing parts as zero: 1,2,3,4
        // gives 0x00010002 and 0x00030004, and 1,2 gives 0x00010002 and 0.
        auto versionPair = [&](DWORD& ms, DWORD& ls) {
            WORD parts[4] = {0, 0, 0, 0};
            parts[0] = U16("version part");
            for (int i = 1; i < 4 && AcceptComma(); ++i) parts[i] = U16("version part");
            ms = (static_cast<DWORD>(parts[0]) << 16) | parts[1];
            ls = (static_cast<DWORD>(parts[2]) << 16) | parts[3];
        };
        while (!IsBegin(Peek())) {
            const CRcToken& t = Peek();
            if (t.IsKeyword("FILEVERSION")) {
                ++m_pos;
                versionPair(info.fileVersionMS, info.fileVersionLS);
            } else if (t.IsKeyword("PRODUCTVERSION")) {
                ++m_pos;
                versionPair(info.productVersionMS, info.productVersionLS);
            } else if (t.IsKeyword("FILEFLAGSMASK")) {
                ++m_pos;
                info.fileFlagsMask = U32();
            } else if (t.IsKeyword("FILEFLAGS")) {
                ++m_pos;
                info.fileFlags = U32();
            } else if (t.IsKeyword("FILEOS")) {
                ++m_pos;
                info.fileOS = U32();
            } else if (t.IsKeyword("FILETYPE")) {
                ++m_pos;
                info.fileType = U32();
            } else if (t.IsKeyword("FILESUBTYPE")) {
                ++m_pos;
                info.fileSubtype = U32();
            } else if (!CommonStatement(language)) {
                Error("unexpected " + Shown(t) + " in VERSIONINFO; expected BEGIN");
            }
        }
        CRcVersionNode root;
        root.key = u"VS_VERSION_INFO";
        root.value = RcEncodeFixedFileInfo(info);
        // The length of this binary value is in bytes; for text nodes it is counted in 16-bit
        // units.
        root.valueLength = static_cast<WORD>(root.value.size());
        // The root node is level 0, so its children start at 1.
        root.children = VersionBlock(1);
        std::vector<BYTE> data;
        if (!RcEncodeVersion(root, data)) ErrorAt(where, "the version information is too large");
        Add(CResourceKey::Id(kRtVersion), name, language, std::move(data), where);
    }

    // Parses the entries between BEGIN and END and recurses for each BLOCK. The depth check bounds
    // the recursion.
    std::vector<CRcVersionNode> VersionBlock(int depth)
    {
        if (depth >= kVersionMaxDepth) Error("version blocks nested too deeply");
        Begin();
        std::vector<CRcVersionNode> nodes;
        while (!IsEnd(Peek())) {
            const CRcToken& t = Peek();
            CRcVersionNode node;
            if (t.IsKeyword("BLOCK")) {
                ++m_pos;
                node.key = String();
                node.isText = true;
                node.children = VersionBlock(depth + 1);
            } else if (t.IsKeyword("VALUE")) {
                ++m_pos;
                node.key = String();
                VersionValue(node);
            } else {
                Error("expected BLOCK or VALUE, found " + Shown(t));
            }
            nodes.push_back(std::move(node));
        }
        Next();
        return nodes;
    }

    // Fills in the node's value after its key. Text and numbers differ both in encoding and in the
    // unit of valueLength, so isText and valueLength must be set together.
    void VersionValue(CRcVersionNode& node)
    {
        // A VALUE with nothing after its key, with or without a comma, becomes an empty text: one
        // zero unit, two bytes, length 1.
        if (!AcceptComma() || IsEnd(Peek()) || Peek().IsKeyword("VALUE") || Peek().IsKeyword("BLOCK")) {
            node.isText = true;
            node.value = {0, 0};
            node.valueLength = 1;
            return;
        }
        if (Peek().kind == CRcToken::Kind::String) {
            // Strings separated by commas are joined with nothing between them, just like adjacent
            // ones.
            std::u16string text = String();
            while (AcceptComma()) text += String();
            // With the terminator, at most 0x7FFF units remain, which is 0xFFFE bytes and still
            // fits a 16-bit length.
            if (text.size() >= 0x7FFF) Error("version value too long");
            node.isText = true;
            for (char16_t c : text) PutU16(node.value, c);
            PutU16(node.value, 0);
            node.valueLength = static_cast<WORD>(text.size() + 1);
            return;
        }
        do {
            if (Peek().kind == CRcToken::Kind::String) Error("a version value mixes numbers and strings");
            const CRcValue v = Expr();
            // For 0x409, 1200, neither marked long, the bytes are 09 04 B0 04 and valueLength is
            // 4.
            if (v.isLong) PutU32(node.value, static_cast<DWORD>(v.value));
            else PutU16(node.value, static_cast<WORD>(v.value));
            if (node.value.size() > 0x7FFF) Error("version value too long");
        } while (AcceptComma());
        node.isText = false;
        node.valueLength = static_cast<WORD>(node.value.size());
    }

    CRcCompiler& m_c;
    const std::vector<CRcToken>& m_t;
    size_t m_pos = 0;
    // Starts at 0 for each parser, so a LANGUAGE statement in one script does not carry over to
    // the next one compiled.
    WORD m_language = 0;
    // Where the file name last read by File() stands.
    CRcLocation m_fileWhere;
};

CRcCompiler::CRcCompiler(CRcFileReader reader, CRcOptions options)
    : m_pre(std::move(reader), std::move(options.includeDirs))
{
    // Defined before any script is run. The initializer moved only includeDirs out of the options,
    // so the defines are still intact here.
    for (const auto& [name, value] : options.defines) m_pre.Define(name, value);
}

bool CRcCompiler::CompileFile(const std::string& path)
{
    // Compile() has a try block of its own, but its argument is evaluated before that block is
    // entered, so errors from the preprocessor have to be caught here.
    try {
        return Compile(m_pre.Run(path));
    } catch (const CRcError& e) {
        m_error = e.what();
        return false;
    }
}

bool CRcCompiler::CompileText(std::string_view text, const std::string& path)
{
    try {
        return Compile(m_pre.RunText(text, path));
    } catch (const CRcError& e) {
        m_error = e.what();
        return false;
    }
}

// Resources and strings parsed before an error stay in the compiler, since nothing is rolled back
// on failure.
bool CRcCompiler::Compile(const std::vector<CRcToken>& tokens)
{
    try {
        CRcParser parser(*this, tokens);
        parser.Run();
        return true;
    } catch (const CRcError& e) {
        m_error = e.what();
        return false;
    }
}

// Type, name and language together identify a resource, so the same name may appear once per
// language. The search is linear over the items added so far.
void CRcCompiler::Add(CResourceItem item, const CRcLocation& where)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        const auto& other = m_items[i];
        if (other.language == item.language && other.type.Matches(item.type) && other.name.Matches(item.name))
            throw CRcError(where, "resource " + KeyText(item.name) + " of type " + KeyText(item.type) +
                                      " is defined twice (first at " + m_itemWhere[i].Text() + ")");
    }
    m_items.push_back(std::move(item));
    // Kept in step with m_items: the same index gives the place where that item was defined.
    m_itemWhere.push_back(where);
}

// Turns the collected strings into items and copies out the whole list. Until this is called, no
// string appears among the items.
bool CRcCompiler::Finish(std::vector<CResourceItem>& items)
{
    try {
        for (const auto& [key, slots] : m_strings) {
            std::array<std::optional<std::u16string>, 16> texts;
            CRcLocation where;
            for (size_t i = 0; i < 16; ++i)
                if (slots[i]) {
                    texts[i] = slots[i]->text;
                    // The block is located at its lowest-numbered string. Add() may need that
                    // place if the script has also defined a resource of type 6 with the same
                    // number and language.
                    if (!where.file) where = slots[i]->where;
                }
            Add(CResourceItem{CResourceKey::Id(kRtString), CResourceKey::Id(key.second), key.first,
                              RcEncodeStringBlock(texts)},
                where);
        }
        // Cleared so that another call does not add the same blocks again and fail as duplicates.
        m_strings.clear();
    } catch (const CRcError& e) {
        m_error = e.what();
        return false;
    }
    items = m_items;
    return true;
}
