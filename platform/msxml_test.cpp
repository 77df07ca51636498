/*
 * Exercises the XML document objects, the namespace manager and the BSTR and VARIANT functions
 * through their public calls. Accepted documents go from UTF-8 literals through loadXML, and their
 * names, attributes and markup come back as UTF-8 to be compared with plain strings. Refused ones
 * are loaded into a new document by hand, and the parse error is then inspected. The namespace
 * test works on one manager whose context stack and override setting carry over from check to
 * check, so its steps depend on their order. Interfaces and most strings sit in owning wrappers,
 * while a VARIANT has to be cleared by hand.
 */
#include "platform/msxml.h"

#include "platform/com_ptr.h"
#include "platform/oleauto.h"
#include "platform/utf.h"

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and cannot
// stand in a function that returns one. After a failed creation the test therefore goes on with
// whatever the pointer holds.
CComPtr<IXMLDOMDocument2> NewDocument()
{
    CComPtr<IXMLDOMDocument2> doc;
    EXPECT_EQ(MsxmlCreateInstance(CLSID_DOMDocument60, nullptr, IID_IXMLDOMDocument2, doc.ReceiveVoid()),
              S_OK);
    return doc;
}

// For documents that must be accepted: a refusal fails the calling test here. The text passes
// through c_str(), so it must not contain a NUL, which would cut it short.
CComPtr<IXMLDOMDocument2> Load(const std::string& text)
{
    CComPtr<IXMLDOMDocument2> doc = NewDocument();
    CBstr bstr(SysAllocString(PlvUtf8ToUtf16(text).c_str()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(bstr.Get(), &loaded), S_OK);
    EXPECT_EQ(loaded, VARIANT_TRUE);
    return doc;
}

// Takes the length from the BSTR, not from a terminator, so an embedded NUL would survive. A null
// BSTR has length 0 and reads as an empty string.
std::string Text(BSTR text)
{
    return PlvUtf16ToUtf8(std::u16string_view(text ? text : u"", SysStringLen(text)));
}

std::string Name(IXMLDOMNode* node)
{
    CBstr name;
    EXPECT_EQ(node->get_nodeName(name.Receive()), S_OK);
    return Text(name.Get());
}

std::string Xml(IXMLDOMNode* node)
{
    CBstr markup;
    EXPECT_EQ(node->get_xml(markup.Receive()), S_OK);
    return Text(markup.Get());
}

CComPtr<IXMLDOMElement> Root(IXMLDOMDocument* doc)
{
    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(doc->get_documentElement(root.Receive()), S_OK);
    return root;
}

// Gives one entry per match, in list order: the qualified name, followed by "=" and the value of
// the "name" attribute when there is one. `<psf:Feature name="psk:Inner"/>` gives
// "psf:Feature=psk:Inner", and `<psf:Value>` gives just "psf:Value".
std::vector<std::string> TagsOf(IXMLDOMElement* element, const char16_t* tag)
{
    CComPtr<IXMLDOMNodeList> list;
    CBstr name(SysAllocString(tag));
    EXPECT_EQ(element->getElementsByTagName(name.Get(), list.Receive()), S_OK);
    std::vector<std::string> out;
    LONG length = 0;
    EXPECT_EQ(list->get_length(&length), S_OK);
    for (LONG i = 0; i < length; ++i) {
        CComPtr<IXMLDOMNode> node;
        EXPECT_EQ(list->get_item(i, node.Receive()), S_OK);
        CComPtr<IXMLDOMElement> e;
        EXPECT_EQ(node->QueryInterface(IID_IXMLDOMElement, e.ReceiveVoid()), S_OK);
        VARIANT v;
        // The condition calls getAttribute before either branch is evaluated, so bstrVal is read
        // only after S_OK, when the variant holds a string.
        out.push_back(Name(node.Get()) + (e->getAttribute(CBstr(SysAllocString(u"name")).Get(), &v) == S_OK
                                              ? "=" + Text(v.bstrVal)
                                              : ""));
        // Frees the attribute's string before the next round declares a new variant.
        VariantClear(&v);
    }
    // Indexes count from 0, so the index equal to the length is the first one past the end.
    CComPtr<IXMLDOMNode> past;
    EXPECT_EQ(list->get_item(length, past.Receive()), S_FALSE);
    EXPECT_FALSE(past);
    return out;
}

// The tests rely on this shape: two Features directly under the root, a third nested in the
// second, and six elements below the root in all. The XML declaration follows the opening
// parenthesis at once because nothing, not even a line break, may precede it.
constexpr const char* kTicket = R"(<?xml version="1.0" encoding="UTF-8"?>
<psf:PrintTicket xmlns:psf="http://schemas.example.invalid/framework" xmlns:psk="http://schemas.example.invalid/keywords" version="1">
  <psf:Feature name="psk:JobCopies"><psf:Option name="psk:One"/></psf:Feature>
  <psf:ParameterInit name="psk:Copies"><psf:Value>1</psf:Value></psf:ParameterInit>
  <psf:Feature name="psk:PageOrientation">
    <psf:Feature name="psk:Inner"/>
  </psf:Feature>
</psf:PrintTicket>
)";

TEST(MsxmlDocumentTest, FindsElementsByQualifiedNameInDocumentOrder)
{
    CComPtr<IXMLDOMDocument2> doc = Load(kTicket);
    CComPtr<IXMLDOMElement> root = Root(doc.Get());
    EXPECT_EQ(Name(root.Get()), "psf:PrintTicket");
    EXPECT_EQ(TagsOf(root.Get(), u"psf:Feature"),
              (std::vector<std::string>{"psf:Feature=psk:JobCopies", "psf:Feature=psk:PageOrientation",
                                        "psf:Feature=psk:Inner"}));
    // A local name alone does not match: the elements are written with the prefix "psf".
    EXPECT_EQ(TagsOf(root.Get(), u"Feature"), std::vector<std::string>{});
    // Three Features, one Option, one ParameterInit and one Value make 6; the root is not its own
    // descendant and is not counted.
    EXPECT_EQ(TagsOf(root.Get(), u"*").size(), 6u);

    VARIANT v;
    EXPECT_EQ(root->getAttribute(CBstr(SysAllocString(u"xmlns:psk")).Get(), &v), S_OK);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(Text(v.bstrVal), "http://schemas.example.invalid/keywords");
    // The variant is reused by the next call, so the string it owns is released first.
    VariantClear(&v);
    EXPECT_EQ(root->getAttribute(CBstr(SysAllocString(u"missing")).Get(), &v), S_FALSE);
    EXPECT_EQ(v.vt, VT_NULL);

    CBstr uri, prefix, base;
    EXPECT_EQ(root->get_namespaceURI(uri.Receive()), S_OK);
    EXPECT_EQ(root->get_prefix(prefix.Receive()), S_OK);
    EXPECT_EQ(root->get_baseName(base.Receive()), S_OK);
    EXPECT_EQ(Text(uri.Get()), "http://schemas.example.invalid/framework");
    EXPECT_EQ(Text(prefix.Get()), "psf");
    EXPECT_EQ(Text(base.Get()), "PrintTicket");
}

TEST(MsxmlDocumentTest, RemovesOnlyDirectChildren)
{
    CComPtr<IXMLDOMDocument2> doc = Load(kTicket);
    CComPtr<IXMLDOMElement> root = Root(doc.Get());
    CComPtr<IXMLDOMNodeList> list;
    // In document order the list holds JobCopies at 0, PageOrientation at 1 and Inner at 2. Items
    // 0 and 2 are thus a direct child and a grandchild of the root.
    ASSERT_EQ(root->getElementsByTagName(CBstr(SysAllocString(u"psf:Feature")).Get(), list.Receive()), S_OK);
    CComPtr<IXMLDOMNode> first, inner;
    ASSERT_EQ(list->get_item(0, first.Receive()), S_OK);
    ASSERT_EQ(list->get_item(2, inner.Receive()), S_OK);

    // The inner Feature is a grandchild of the root: it stays.
    CComPtr<IXMLDOMNode> removed;
    EXPECT_EQ(root->removeChild(inner.Get(), removed.Receive()), E_INVALIDARG);
    EXPECT_FALSE(removed);
    EXPECT_EQ(root->removeChild(first.Get(), removed.Receive()), S_OK);
    // Compares pointers: the node handed out is the very object passed in, not a copy of it.
    EXPECT_EQ(removed.Get(), first.Get());
    // Removed once, it is no child any more; it stays readable while held.
    EXPECT_EQ(root->removeChild(first.Get(), nullptr), E_INVALIDARG);
    // The expected markup has no xmlns attributes, since both prefixes are declared on the root
    // and not on this element.
    EXPECT_EQ(Xml(first.Get()),
              "<psf:Feature name=\"psk:JobCopies\"><psf:Option name=\"psk:One\"/></psf:Feature>");
    CComPtr<IXMLDOMNode> parent;
    EXPECT_EQ(first->get_parentNode(parent.Receive()), S_FALSE);

    const std::string after = Xml(doc.Get());
    EXPECT_EQ(after.find("JobCopies"), std::string::npos);
    EXPECT_NE(after.find("psk:Inner"), std::string::npos);
    // rfind with start position 0 can match only at the very beginning, so this checks that the
    // markup starts with the declaration.
    EXPECT_EQ(after.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);

    // Nodes outlive their document object.
    doc.Reset();
    root.Reset();
    EXPECT_EQ(Name(inner.Get()), "psf:Feature");
}

TEST(MsxmlDocumentTest, RefusesWhatIsNotAWellFormedDocument)
{
    struct Row
    {
        const char* name;
        std::string text;
        // Looked for as a part of the parse error's reason, so the rest of the message may differ.
        const char* reason;
    } rows[] = {
        {"empty", "", ""},
        {"unclosed element", "<a><b></a>", "mismatch"},
        {"two roots", "<a/><b/>", "Extra content"},
        {"undeclared prefix", "<p:a/>", "Namespace prefix p"},
        {"text only", "just text", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CComPtr<IXMLDOMDocument2> doc = NewDocument();
        // Starts as true so that a refusal which leaves the flag unwritten fails the check below.
        VARIANT_BOOL loaded = VARIANT_TRUE;
        CBstr text(SysAllocString(PlvUtf8ToUtf16(row.text).c_str()));
        EXPECT_EQ(doc->loadXML(text.Get(), &loaded), S_FALSE);
        EXPECT_EQ(loaded, VARIANT_FALSE);
        CComPtr<IXMLDOMElement> root;
        EXPECT_EQ(doc->get_documentElement(root.Receive()), S_FALSE);
        CComPtr<IXMLDOMParseError> error;
        ASSERT_EQ(doc->get_parseError(error.Receive()), S_OK);
        LONG code = 0;
        EXPECT_EQ(error->get_errorCode(&code), S_OK);
        EXPECT_NE(code, 0);
        CBstr reason;
        EXPECT_EQ(error->get_reason(reason.Receive()), S_OK);
        EXPECT_NE(Text(reason.Get()).find(row.reason), std::string::npos) << Text(reason.Get());
    }

    // Too long a text is refused before it is parsed.
    CComPtr<IXMLDOMDocument2> doc = NewDocument();
    // One character over the limit: 16 * 1024 * 1024 + 1 = 16,777,217. No source text is given
    // because only the length matters here.
    CBstr huge(SysAllocStringLen(nullptr, kMaxXmlTextChars + 1));
    VARIANT_BOOL loaded = VARIANT_TRUE;
    EXPECT_EQ(doc->loadXML(huge.Get(), &loaded), S_FALSE);
    EXPECT_EQ(loaded, VARIANT_FALSE);
}

// A document with a document type declaration is refused before anything of it is read: no
// external entity or DTD is loaded, and no internal entity can make a small text expand where
// the document is read (a 100 KB entity used 200 times in an attribute would read as 20 MB).
TEST(MsxmlDocumentTest, RefusesEveryDocumentTypeDeclaration)
{
    // The word "secret" is in both the file's name and its content, so the search of the markup
    // further down would notice either one leaking into the document.
    const std::filesystem::path secret = std::filesystem::path(plvtest::Root()) / "secret.txt";
    std::ofstream(secret) << "the secret content";
    std::string uses;
    // 200 references of 5 characters make 1,000, used twice in the row below. With the entity's
    // 102,400 characters the text stays far under kMaxXmlTextChars, so the length limit cannot be
    // what refuses it.
    for (int i = 0; i < 200; ++i) uses += "&big;";
    struct Row
    {
        const char* name;
        std::string text;
        // The line, counted from 1, on which the DOCTYPE starts: in the external DTD row it
        // follows the XML declaration and a blank line, which gives 3.
        LONG line;
    } rows[] = {
        {"an external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret.string() +
             "\">]>\n<a>&e;</a>\n",
         2},
        {"an internal entity used many times",
         "<!DOCTYPE a [<!ENTITY big \"" + std::string(100 * 1024, 'x') + "\">]>\n<a name=\"" + uses + "\">" +
             uses + "</a>",
         1},
        {"an external DTD", "<?xml version=\"1.0\"?>\n\n<!DOCTYPE a SYSTEM \"file://" + secret.string() + "\">\n<a/>", 3},
        {"a bare declaration", "<!DOCTYPE a>\n<a/>", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CComPtr<IXMLDOMDocument2> doc = NewDocument();
        VARIANT_BOOL loaded = VARIANT_TRUE;
        const std::u16string wide = PlvUtf8ToUtf16(row.text);
        CBstr text(SysAllocStringLen(wide.data(), UINT(wide.size())));
        EXPECT_EQ(doc->loadXML(text.Get(), &loaded), S_FALSE);
        EXPECT_EQ(loaded, VARIANT_FALSE);
        CComPtr<IXMLDOMElement> root;
        EXPECT_EQ(doc->get_documentElement(root.Receive()), S_FALSE);
        CComPtr<IXMLDOMParseError> error;
        ASSERT_EQ(doc->get_parseError(error.Receive()), S_OK);
        CBstr reason;
        EXPECT_EQ(error->get_reason(reason.Receive()), S_OK);
        // The whole message is compared, so a refusal for another reason, such as a syntax error
        // or the length, does not pass.
        EXPECT_EQ(Text(reason.Get()), "a document type declaration (DOCTYPE) is not allowed");
        LONG line = 0;
        EXPECT_EQ(error->get_line(&line), S_OK);
        EXPECT_EQ(line, row.line);
        CBstr markup;
        EXPECT_EQ(doc->get_xml(markup.Receive()), S_OK);
        EXPECT_EQ(Text(markup.Get()).find("secret"), std::string::npos);
    }
    // The predefined entities and character references are no declaration.
    CComPtr<IXMLDOMDocument2> doc = Load("<a b=\"&lt;&#65;\">&amp;</a>");
    CBstr content;
    // Only the element's content counts as its text: `&amp;` comes back as one "&", and the
    // attribute's characters are not part of it.
    EXPECT_EQ(Root(doc.Get())->get_text(content.Receive()), S_OK);
    EXPECT_EQ(Text(content.Get()), "&");
}

// The namespace manager over a document with nested declarations, a redeclared prefix and a
// default namespace.
TEST(MxNamespaceManagerTest, AnswersPrefixesInScope)
{
    // In scope at `c`: the default namespace is urn:default, b is urn:a, d is urn:d, and a is
    // urn:other, which hides the root's binding of a to urn:a.
    CComPtr<IXMLDOMDocument2> doc = Load("<r xmlns='urn:default' xmlns:a='urn:a' xmlns:b='urn:a'><c "
                                         "xmlns:a='urn:other' xmlns:d='urn:d'/></r>");
    CComPtr<IXMLDOMElement> root = Root(doc.Get());
    CComPtr<IXMLDOMNodeList> list;
    ASSERT_EQ(root->getElementsByTagName(CBstr(SysAllocString(u"c")).Get(), list.Receive()), S_OK);
    CComPtr<IXMLDOMNode> child;
    ASSERT_EQ(list->get_item(0, child.Receive()), S_OK);

    CComPtr<IMXNamespaceManager> manager;
    ASSERT_EQ(MsxmlCreateInstance(CLSID_MXNamespaceManager60, nullptr, IID_IMXNamespaceManager,
                                  manager.ReceiveVoid()),
              S_OK);
    // Asks twice: first with a null buffer for the size, then for the text. Prefix "a" needs 2
    // characters with its NUL. The '?' filling makes a buffer left unwritten show up in the
    // result, and the view ends at the NUL, which drops it.
    auto prefix = [&](const char16_t* uri, LONG index, HRESULT* hr) {
        INT length = 0;
        *hr = manager->getPrefix(uri, index, nullptr, &length);
        if (*hr != S_OK) return std::string("(none)");
        std::u16string buffer(size_t(length), u'?');
        *hr = manager->getPrefix(uri, index, buffer.data(), &length);
        EXPECT_EQ(size_t(length), buffer.size());
        return PlvUtf16ToUtf8(std::u16string_view(buffer.data()));
    };
    struct Row
    {
        const char* name;
        const char16_t* uri;
        LONG index;
        HRESULT hr;
        const char* prefix;
    };

    ASSERT_EQ(manager->pushNodeContext(child.Get(), VARIANT_TRUE), S_OK);
    const Row deep[] = {
        {"own redeclaration hides the ancestor's", u"urn:other", 0, S_OK, "a"},
        {"the ancestor's other prefix of the uri", u"urn:a", 0, S_OK, "b"},
        {"a is hidden for urn:a", u"urn:a", 1, E_FAIL, "(none)"},
        {"the default namespace has the empty prefix", u"urn:default", 0, S_OK, ""},
        {"the bottom context's xml", u"http://www.w3.org/XML/1998/namespace", 0, S_OK, "xml"},
        {"an undeclared uri", u"urn:none", 0, E_FAIL, "(none)"},
    };
    for (const Row& row : deep) {
        SCOPED_TRACE(row.name);
        HRESULT hr = S_OK;
        EXPECT_EQ(prefix(row.uri, row.index, &hr), row.prefix);
        EXPECT_EQ(hr, row.hr);
    }
    // Without this pop the deep context would stay below the next one, and urn:a would still be
    // found through it.
    ASSERT_EQ(manager->popContext(), S_OK);

    // Without `deep`, only the element's own declarations.
    ASSERT_EQ(manager->pushNodeContext(child.Get(), VARIANT_FALSE), S_OK);
    HRESULT hr = S_OK;
    EXPECT_EQ(prefix(u"urn:d", 0, &hr), "d");
    // b is bound to urn:a on the root only, which a context that is not deep leaves out.
    EXPECT_EQ(prefix(u"urn:a", 0, &hr), "(none)");
    EXPECT_EQ(manager->popContext(), S_OK);
    // The pop before this one removed the element's context, so only the bottom one is left, and
    // that cannot be dropped.
    EXPECT_EQ(manager->popContext(), E_FAIL);

    // The length protocol: a buffer too small receives nothing.
    ASSERT_EQ(manager->declarePrefix(u"long", u"urn:long"), S_OK);
    WCHAR small[3] = {u'x', u'x', u'x'};
    INT length = 3;
    EXPECT_EQ(manager->getPrefix(u"urn:long", 0, small, &length),
              HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    // "long" has 4 characters and its NUL makes 5, two more than the buffer holds.
    EXPECT_EQ(length, 5);
    EXPECT_EQ(small[0], u'x');
    EXPECT_EQ(manager->getPrefix(u"urn:long", 0, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(manager->declarePrefix(u"xml", u"urn:x"), E_INVALIDARG);
    // Overriding is on until here. The prefix is already bound in the current context, so
    // declaring it again now fails, even with another URI.
    manager->putAllowOverride(VARIANT_FALSE);
    EXPECT_EQ(manager->declarePrefix(u"long", u"urn:again"), E_FAIL);

    WCHAR uri[32];
    length = 32;
    // The answer comes from the node's own scope: no context of this element is on the stack any
    // more, yet `a` resolves to the nearer declaration on `c`.
    EXPECT_EQ(manager->getURI(u"a", child.Get(), uri, &length), S_OK);
    EXPECT_EQ(std::u16string(uri), u"urn:other");
    // The length is both input and output, so the buffer's capacity is set again before the call.
    length = 32;
    EXPECT_EQ(manager->getURI(u"zz", nullptr, uri, &length), S_FALSE);
    EXPECT_EQ(std::u16string(uri), u"");
}

TEST(MsxmlCreateInstanceTest, MakesOnlyItsClasses)
{
    CComPtr<IUnknown> object;
    // An interface's id serves as a well-formed identifier that names neither class.
    EXPECT_EQ(MsxmlCreateInstance(IID_IUnknown, nullptr, IID_IUnknown, object.ReceiveVoid()),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(
        MsxmlCreateInstance(CLSID_DOMDocument60, nullptr, IID_IMXNamespaceManager, object.ReceiveVoid()),
        E_NOINTERFACE);
    EXPECT_FALSE(object);
    // Any object would do as the outer one; it only has to be non-null for aggregation to be
    // refused.
    CComPtr<IXMLDOMDocument2> outer = NewDocument();
    EXPECT_EQ(MsxmlCreateInstance(CLSID_DOMDocument60, outer.Get(), IID_IUnknown, object.ReceiveVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(MsxmlCreateInstance(CLSID_DOMDocument60, nullptr, IID_IUnknown, nullptr), E_POINTER);
}

TEST(OleAutoTest, BstrCarriesItsLength)
{
    // The explicit length keeps the NUL in the middle: 3 characters of 2 bytes each make 6 bytes,
    // and a terminator that is not counted follows at index 3.
    CBstr text(SysAllocStringLen(u"a\0b", 3));
    EXPECT_EQ(SysStringLen(text.Get()), 3u);
    EXPECT_EQ(SysStringByteLen(text.Get()), 6u);
    EXPECT_EQ(text.Get()[3], u'\0');
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    // A null source is expected to give an allocated string of length 0, not a null pointer.
    CBstr empty(SysAllocString(nullptr));
    ASSERT_NE(empty.Get(), nullptr);
    EXPECT_EQ(SysStringLen(empty.Get()), 0u);

    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The variant owns this string, and VariantClear releases it, so it is not freed separately.
    v.bstrVal = SysAllocString(u"owned");
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    v.vt = 200;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
}

} // namespace
