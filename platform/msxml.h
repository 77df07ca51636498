#pragma once
// The XML document objects of the system's XML library (version 6), as the print core hands
// them to the driver's PrintTicket provider: the document, its nodes and elements, node lists,
// the parse error, and the namespace manager. The driver reads a PrintTicket or
// PrintCapabilities document through them and removes Feature elements from it.
//
// Only the operations the driver and the host call are here; they behave as the system's do:
//   - Node names are qualified names as written ("psk:JobNUpAllDocumentsContiguously"), "#document",
//     "#text", "#comment", "#cdata-section". getElementsByTagName matches the qualified name
//     ("*": every element) among all descendants in document order, and hands out a list of the
//     elements found at the time of the call.
//   - getAttribute answers VT_BSTR with the value and S_OK, or VT_NULL and S_FALSE when the
//     element has no attribute of that qualified name; the namespace declarations count as the
//     attributes "xmlns" and "xmlns:<prefix>".
//   - removeChild takes out a direct child of the node (E_INVALIDARG for a node that is not one,
//     or is no node of this library) and hands it out when asked; it stays readable while a
//     reference to it lives.
//   - get_xml is the node's markup as UTF-16 text; for a document, the whole document with an
//     XML declaration naming UTF-8 (the encoding in which the host writes the text out).
//   - loadXML parses a whole document from text: S_OK and VARIANT_TRUE, or S_FALSE and
//     VARIANT_FALSE with the reason in get_parseError (the document is then empty). The text is
//     outside input: no network access, a document with a document type declaration (DOCTYPE)
//     is refused, as the system's document refuses DTDs by default (so no entity but the five
//     predefined ones exists, and no DTD or external entity is ever loaded), and more than
//     kMaxXmlTextChars characters are refused.
//   - IMXNamespaceManager keeps a stack of contexts. The bottom one declares only the prefix
//     "xml". pushContext adds an empty context; pushNodeContext adds one with the namespace
//     declarations of an element of this library (with `deep`, also those of its ancestors that
//     are not hidden by a nearer declaration), the element's own first, each in the order written;
//     popContext drops the top (E_FAIL at the bottom). getPrefix(uri, n) answers the n-th prefix
//     (counted from 0) bound to `uri` in scope, the top context first; the default namespace has
//     the empty prefix.
//   - Texts handed out through a length (getPrefix, getDeclaredPrefix, getURI) follow one
//     protocol: a null buffer sets *length to the characters needed including the NUL (S_OK); a
//     buffer of *length characters receives the text and its NUL (S_OK) or, when too small,
//     nothing (*length set to what is needed, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)); a
//     null length is E_POINTER; an index with no such prefix is E_FAIL, *length untouched.
// Every object counts its references and every method is safe to call with null out-parameters
// (E_POINTER) or null inputs (E_INVALIDARG); no method throws. An object is used by one thread
// at a time; different documents may be used on different threads.
//
// The objects are made by MsxmlCreateInstance: CLSID_DOMDocument60 gives a new empty document
// (IXMLDOMDocument, IXMLDOMDocument2, IXMLDOMNode, IUnknown), CLSID_MXNamespaceManager60 a new
// namespace manager (IMXNamespaceManager, IUnknown).

#include "platform/errors.h"
#include "platform/oleauto.h"
#include "platform/types.h"
#include "platform/unknwn.h"

// The largest document loadXML takes, in UTF-16 characters.
inline constexpr UINT kMaxXmlTextChars = 16u * 1024u * 1024u;

enum DOMNodeType : LONG
{
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

struct IXMLDOMNodeList;

struct IXMLDOMNode : IUnknown
{
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
    // The parent (an element or the document node); S_FALSE and null for a node without one.
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
    // The namespace URI, prefix and local name of an element or attribute (empty texts where it
    // has none; for other nodes the local name is the node name).
    virtual HRESULT get_namespaceURI(BSTR* uri) = 0;
    virtual HRESULT get_prefix(BSTR* prefix) = 0;
    virtual HRESULT get_baseName(BSTR* name) = 0;
    // The text content of the node and its descendants.
    virtual HRESULT get_text(BSTR* text) = 0;
    virtual HRESULT get_xml(BSTR* markup) = 0;
    virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) = 0;

protected:
    ~IXMLDOMNode() = default;
};

struct IXMLDOMNodeList : IUnknown
{
    // The node at `index` (from 0); S_FALSE and null past the end.
    virtual HRESULT get_item(LONG index, IXMLDOMNode** node) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    // The next node of the list's own cursor; S_FALSE and null at the end.
    virtual HRESULT nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT reset() = 0;

protected:
    ~IXMLDOMNodeList() = default;
};

struct IXMLDOMElement : IXMLDOMNode
{
    virtual HRESULT get_tagName(BSTR* name) = 0;
    virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
    virtual HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) = 0;

protected:
    ~IXMLDOMElement() = default;
};

struct IXMLDOMParseError : IUnknown
{
    // 0 after a successful load; otherwise a failure code (E_FAIL, or the library's error
    // number as an HRESULT of facility 0).
    virtual HRESULT get_errorCode(LONG* code) = 0;
    virtual HRESULT get_reason(BSTR* reason) = 0;
    virtual HRESULT get_line(LONG* line) = 0;
    virtual HRESULT get_linepos(LONG* column) = 0;

protected:
    ~IXMLDOMParseError() = default;
};

struct IXMLDOMDocument : IXMLDOMNode
{
    // The root element; S_FALSE and null for an empty document.
    virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
    virtual HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) = 0;
    // The outcome of the last loadXML.
    virtual HRESULT get_parseError(IXMLDOMParseError** error) = 0;

protected:
    ~IXMLDOMDocument() = default;
};

// The document interface in which the print core hands PrintTicket documents over; it adds
// nothing to IXMLDOMDocument that the driver calls.
struct IXMLDOMDocument2 : IXMLDOMDocument
{
protected:
    ~IXMLDOMDocument2() = default;
};

struct IMXNamespaceManager : IUnknown
{
    // Whether declarePrefix may bind a prefix again inside one context (true at creation).
    virtual HRESULT putAllowOverride(VARIANT_BOOL allow) = 0;
    virtual HRESULT getAllowOverride(VARIANT_BOOL* allow) = 0;
    // Back to the bottom context alone.
    virtual HRESULT reset() = 0;
    virtual HRESULT pushContext() = 0;
    virtual HRESULT pushNodeContext(IXMLDOMNode* node, VARIANT_BOOL deep) = 0;
    virtual HRESULT popContext() = 0;
    // Binds `prefix` (null or empty: the default namespace) to `uri` in the top context; E_FAIL
    // when the prefix is bound there already and overriding is off, E_INVALIDARG for the prefix
    // "xml" or "xmlns".
    virtual HRESULT declarePrefix(const WCHAR* prefix, const WCHAR* uri) = 0;
    // The n-th prefix declared in the top context.
    virtual HRESULT getDeclaredPrefix(LONG index, WCHAR* prefix, INT* length) = 0;
    virtual HRESULT getPrefix(const WCHAR* uri, LONG index, WCHAR* prefix, INT* length) = 0;
    // The URI bound to `prefix`: in scope at `node` when one is given (an element of this
    // library), else through the contexts; S_FALSE with an empty text when it is not bound.
    virtual HRESULT getURI(const WCHAR* prefix, IXMLDOMNode* node, WCHAR* uri, INT* length) = 0;

protected:
    ~IMXNamespaceManager() = default;
};

inline constexpr IID IID_IXMLDOMNode = {
    0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
inline constexpr IID IID_IXMLDOMNodeList = {
    0x2933BF82, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
inline constexpr IID IID_IXMLDOMElement = {
    0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
inline constexpr IID IID_IXMLDOMDocument = {
    0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
inline constexpr IID IID_IXMLDOMDocument2 = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
inline constexpr IID IID_IXMLDOMParseError = {
    0x3EFAA426, 0x272F, 0x11D2, {0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82}};
inline constexpr IID IID_IMXNamespaceManager = {
    0xC90352F6, 0x643C, 0x4FBC, {0xBB, 0x23, 0xE9, 0x96, 0xEB, 0x2D, 0x51, 0xFD}};

inline constexpr CLSID CLSID_DOMDocument60 = {
    0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
inline constexpr CLSID CLSID_MXNamespaceManager60 = {
    0x88D96A11, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};

// A new object of one of the two classes above, asked for `iid`, into *object (null on
// failure): E_POINTER for a null `object`, CLASS_E_NOAGGREGATION with an outer object,
// REGDB_E_CLASSNOTREG for another class, E_NOINTERFACE for an interface the object does not
// have, E_OUTOFMEMORY.
HRESULT MsxmlCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object);
