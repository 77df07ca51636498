// The XML document objects over libxml2. This is the one file of the project that includes
// libxml2's headers; the library is loaded when the first document object is made.
#include "platform/msxml.h"

#include "platform/com_guard.h"
#include "platform/errors.h"
#include "platform/system_library.h"
#include "platform/utf.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// libxml2, loaded when the first document object is made (platform/system_library.h): most
// processes never read XML. PLV_XML_LIBRARY is its name as the loader knows it.
#define PLV_XML_FUNCTIONS(X) \
    X(xmlInitParser) X(xmlFreeNode) X(xmlFreeDoc) X(xmlCopyError) X(xmlSAX2GetLineNumber) X(xmlStopParser) \
    X(xmlNewParserCtxt) X(xmlFreeParserCtxt) X(xmlResetError) X(xmlNodeGetContent) X(xmlDocDumpMemoryEnc) \
    X(xmlBufferCreate) X(xmlNodeDump) X(xmlBufferContent) X(xmlBufferFree) X(xmlUnlinkNode) \
    X(xmlDocGetRootElement) X(xmlCtxtReadMemory) X(xmlCtxtGetLastError) X(xmlSearchNs)

// Xml() gives access to the loaded functions as members, one for each name in the list above. A
// libxml2 function that is newly called in this code has to be added to that list first.
PLV_SYSTEM_LIBRARY(CLibxml, Xml, PLV_XML_LIBRARY, PLV_XML_FUNCTIONS)

// Frees what the library allocated for its caller, with the library's own free function.
void FreeXml(void* block)
{
    // In libxml2 xmlFree is a variable that holds a function pointer, so the symbol is the address
    // of that variable and not of a function. The address is looked up once, but the function is
    // read through it at each call.
    static xmlFreeFunc* const kFree = reinterpret_cast<xmlFreeFunc*>(PlvSystemLibrarySymbol(PLV_XML_LIBRARY, "xmlFree"));
    if (block && kFree && *kFree) (*kFree)(block);
}


constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Reaches the libxml2 node behind a node object of this file, whichever copy of the platform
// layer made it: a virtual call runs in the copy that owns the object.
struct IPlvXmlNodeAccess : IUnknown
{
    // The pointer is borrowed: the node belongs to the CDocumentState behind the object. It is
    // null for a document object that has no tree yet.
    virtual void* GetLibxmlNode() = 0;

protected:
    // Not virtual, and protected, so that nobody can delete an object through this interface; its
    // life ends through Release.
    ~IPlvXmlNodeAccess() = default;
};
// Copies of the platform layer recognise each other's node objects by this value alone, so they
// reach each other's nodes only while they agree on it.
constexpr IID IID_IPlvXmlNodeAccess = {
    0x5F3C2A71, 0x9D4B, 0x4E2A, {0x8C, 0x61, 0x2B, 0x7E, 0x90, 0x14, 0xA3, 0x5D}};

// Loads and initialises the library once; false when it cannot be had, when no document can
// be made.
bool InitLibxml()
{
    // A function-local static runs its initialiser once even when several threads arrive together.
    // A failed load is remembered as well, so later calls answer false without another try.
    static const bool kReady = [] {
        if (!Xml().loaded) return false;
        Xml().xmlInitParser();
        return true;
    }();
    return kReady;
}

// The view points into `text` and copies nothing, so it must not outlive that text. A null
// pointer, which libxml2 uses for an absent prefix or content, becomes an empty view.
std::string_view View(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// A BSTR of UTF-8 text into *out; E_OUTOFMEMORY when it cannot be had.
HRESULT ToBstr(std::string_view utf8, BSTR* out)
{
    *out = nullptr;
    return PlvGuardHresult([&]() -> HRESULT {
        const std::u16string wide = PlvUtf8ToUtf16(utf8);
        *out = SysAllocStringLen(wide.data(), UINT(wide.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

std::string FromWide(const WCHAR* text)
{
    if (!text) return {};
    return PlvUtf16ToUtf8(std::u16string_view(text));
}

// The length protocol of the namespace manager's texts.
HRESULT CopyOut(std::u16string_view text, WCHAR* buffer, INT* length)
{
    // `*length` is the room in characters on entry and the room needed on return, with the
    // terminating zero counted. For "xml" the need is 4: a null buffer gets 4 and S_OK, a buffer
    // of 3 gets 4 and ERROR_INSUFFICIENT_BUFFER, and a buffer of 4 is filled.
    if (!length) return E_POINTER;
    // Keeps the sum on the next line within INT, since one more is added for the terminator.
    if (text.size() >= size_t(INT_MAX)) return E_OUTOFMEMORY;
    const INT needed = INT(text.size()) + 1;
    if (!buffer) {
        *length = needed;
        return S_OK;
    }
    if (*length < needed) {
        *length = needed;
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = u'\0';
    *length = needed;
    return S_OK;
}

// The qualified name of an element or attribute.
std::string QualifiedName(const xmlNode* node)
{
    // An attribute may be passed here cast to xmlNode, because xmlAttr and xmlNode have the same
    // leading fields up to and including `ns`. A node named "p" with the prefix "w" gives "w:p"; a
    // default namespace has no prefix and leaves the name bare.
    std::string name(View(node->name));
    if (node->ns && node->ns->prefix) name = std::string(View(node->ns->prefix)) + ":" + name;
    return name;
}

// What a document and every node object of it share: the libxml2 document and the nodes taken
// out of it (freed before the document, whose dictionary holds their names).
struct CDocumentState
{
    xmlDocPtr doc = nullptr;
    // Nodes cut out by removeChild stay here until the last owner of the state is gone, so that
    // node objects and lists which still point at them keep working.
    std::vector<xmlNodePtr> removed;

    CDocumentState() = default;
    CDocumentState(const CDocumentState&) = delete;
    CDocumentState& operator=(const CDocumentState&) = delete;
    ~CDocumentState()
    {
        // Each entry is the top of its own detached tree: a node taken out of an already removed
        // one was unlinked from it first, so nothing is freed twice.
        for (xmlNodePtr node : removed) Xml().xmlFreeNode(node);
        if (doc) Xml().xmlFreeDoc(doc);
    }
};
using CDocumentStatePtr = std::shared_ptr<CDocumentState>;

HRESULT MakeNode(const CDocumentStatePtr& state, xmlNodePtr node, IXMLDOMNode** out);

// The first error of one parse, kept by the parser's structured error handler.
struct CFirstError
{
    // Starts zeroed because xmlCopyError frees the strings its target already holds, and because
    // xmlResetError leaves an error with code 0 alone.
    xmlError error{};
    bool kept = false;
    // The line of a document type declaration, which ends the parse; 0 while none was met.
    int doctypeLine = 0;
};

void KeepFirstError(void* userData, xmlErrorPtr error)
{
    // The parser passes its context as user data, and CParse has put the address of its
    // CFirstError in `_private`. Warnings are below XML_ERR_ERROR and are skipped. Later errors
    // are often only consequences of the first, so they do not replace it.
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = context ? static_cast<CFirstError*>(context->_private) : nullptr;
    if (!first || first->kept || !error || error->level < XML_ERR_ERROR) return;
    if (Xml().xmlCopyError(error, &first->error) == 0) first->kept = true;
}

// A document type declaration stops the parse where it stands: its entities could make a
// small text expand without bound wherever the document is read, and a DTD names outside
// files. The system's documents refuse DTDs by default too.
void RefuseDoctype(void* userData, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = context ? static_cast<CFirstError*>(context->_private) : nullptr;
    // The line is raised to at least 1 because 0 means that no declaration was met. Without that,
    // an unknown line would hide the refusal from loadXML.
    if (first && first->doctypeLine == 0) first->doctypeLine = std::max(1, Xml().xmlSAX2GetLineNumber(context));
    if (context) Xml().xmlStopParser(context);
}

// One parse: its parser context, which hands the first error to KeepFirstError and refuses a
// document type declaration.
struct CParse
{
    xmlParserCtxtPtr context = Xml().xmlNewParserCtxt();
    // The parser context holds the address of this member, which is why a CParse can be neither
    // copied nor moved.
    CFirstError first;

    CParse()
    {
        if (!context) return;
        context->_private = &first;
        if (context->sax) {
            // Both hooks have to be in place before the parse starts. Replacing internalSubset
            // also means that libxml2's own handler, which would build the DTD node, does not run.
            context->sax->serror = KeepFirstError;
            context->sax->internalSubset = RefuseDoctype;
        }
    }
    CParse(const CParse&) = delete;
    CParse& operator=(const CParse&) = delete;
    ~CParse()
    {
        if (context) Xml().xmlFreeParserCtxt(context);
        // Frees the strings that xmlCopyError allocated for the kept error. Anything taken from
        // `first.error` must therefore be copied before the CParse goes out of scope.
        Xml().xmlResetError(&first.error);
    }
};

struct CFreeDoc
{
    void operator()(xmlDocPtr doc) const { Xml().xmlFreeDoc(doc); }
};
using CDocPtr = std::unique_ptr<xmlDoc, CFreeDoc>;

// The node behind `object` when it is a node of this library, else null.
xmlNodePtr NodeOf(IUnknown* object)
{
    if (!object) return nullptr;
    IPlvXmlNodeAccess* access = nullptr;
    if (FAILED(object->QueryInterface(IID_IPlvXmlNodeAccess, reinterpret_cast<void**>(&access))) || !access)
        return nullptr;
    // The pointer stays good after the Release below because the caller's own reference to
    // `object` still holds the document state. It should not be used once that reference is given
    // up.
    xmlNodePtr node = static_cast<xmlNodePtr>(access->GetLibxmlNode());
    access->Release();
    return node;
}

// The reference count every object of this file shares.
class CRefCounted
{
protected:
    ULONG AddRefImpl() { return ++m_references; }
    // Deletes through the concrete type, since this base has no virtual destructor. The count left
    // is kept in a local because the object may be gone by the return, and with an atomic
    // decrement just one of several releasing threads sees 0.
    template <typename Self> ULONG ReleaseImpl(Self* self)
    {
        const ULONG left = --m_references;
        if (left == 0) delete self;
        return left;
    }
    // The query of an object that answers one interface (and IUnknown) only.
    template <typename Interface> HRESULT AnswerOne(Interface* self, REFIID own, REFIID iid, void** object)
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == own) {
            *object = self;
            AddRefImpl();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    // A new object starts with one reference, which belongs to whoever made it; the functions that
    // hand out new objects therefore do not call AddRef.
    std::atomic<ULONG> m_references{1};
};

// A snapshot of nodes taken when the list was made: a later removeChild neither shortens it nor
// leaves it with dangling pointers, because the shared state keeps removed nodes alive. The cursor
// of nextNode does not affect get_item.
class CNodeList final : public IXMLDOMNodeList, private CRefCounted
{
public:
    CNodeList(CDocumentStatePtr state, std::vector<xmlNodePtr> nodes)
        : m_state(std::move(state)), m_nodes(std::move(nodes))
    {
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return AnswerOne<IXMLDOMNodeList>(this, IID_IXMLDOMNodeList, iid, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(this); }

    HRESULT get_item(LONG index, IXMLDOMNode** node) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!node) return E_POINTER;
            *node = nullptr;
            // An index outside the list is answered with S_FALSE and a null node and not with an
            // error code, which is also how nextNode reports the end.
            if (index < 0 || size_t(index) >= m_nodes.size()) return S_FALSE;
            return MakeNode(m_state, m_nodes[size_t(index)], node);
        });
    }
    HRESULT get_length(LONG* length) override
    {
        if (!length) return E_POINTER;
        *length = LONG(m_nodes.size());
        return S_OK;
    }
    HRESULT nextNode(IXMLDOMNode** node) override
    {
        if (!node) return E_POINTER;
        const HRESULT hr = get_item(LONG(m_cursor), node);
        // The cursor moves only when a node was handed out. At the end, repeated calls go on
        // answering S_FALSE, and after a failed allocation the next call tries the same node
        // again.
        if (hr == S_OK) ++m_cursor;
        return hr;
    }
    HRESULT reset() override
    {
        m_cursor = 0;
        return S_OK;
    }

private:
    ~CNodeList() = default;
    friend class CRefCounted;

    CDocumentStatePtr m_state;
    std::vector<xmlNodePtr> m_nodes;
    size_t m_cursor = 0;
};

HRESULT MakeList(const CDocumentStatePtr& state, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList** out)
{
    *out = new (std::nothrow) CNodeList(state, std::move(nodes));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The operations of IXMLDOMNode over one libxml2 node; `Base` is the interface the object
// shows (an element, a document).
template <typename Base> class CNodeOps : public Base, public IPlvXmlNodeAccess
{
public:
    // The operations below see the tree only through Node() and State(), which the derived class
    // supplies. Node() is null for a document before a successful load, and most operations then
    // answer E_FAIL.
    void* GetLibxmlNode() override { return Node(); }

    HRESULT get_nodeName(BSTR* name) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!name) return E_POINTER;
            *name = nullptr;
            xmlNodePtr node = Node();
            if (!node) return E_FAIL;
            switch (node->type) {
            case XML_ELEMENT_NODE:
            case XML_ATTRIBUTE_NODE:
                return ToBstr(QualifiedName(node), name);
            case XML_TEXT_NODE:
                return ToBstr("#text", name);
            case XML_CDATA_SECTION_NODE:
                return ToBstr("#cdata-section", name);
            case XML_COMMENT_NODE:
                return ToBstr("#comment", name);
            case XML_DOCUMENT_NODE:
                return ToBstr("#document", name);
            default:
                return ToBstr(View(node->name), name);
            }
        });
    }
    HRESULT get_nodeType(DOMNodeType* type) override
    {
        if (!type) return E_POINTER;
        xmlNodePtr node = Node();
        if (!node) return E_FAIL;
        switch (node->type) {
        case XML_ELEMENT_NODE:
            *type = NODE_ELEMENT;
            break;
        case XML_ATTRIBUTE_NODE:
            *type = NODE_ATTRIBUTE;
            break;
        case XML_TEXT_NODE:
            *type = NODE_TEXT;
            break;
        case XML_CDATA_SECTION_NODE:
            *type = NODE_CDATA_SECTION;
            break;
        case XML_ENTITY_REF_NODE:
            *type = NODE_ENTITY_REFERENCE;
            break;
        case XML_PI_NODE:
            *type = NODE_PROCESSING_INSTRUCTION;
            break;
        case XML_COMMENT_NODE:
            *type = NODE_COMMENT;
            break;
        case XML_DOCUMENT_NODE:
            *type = NODE_DOCUMENT;
            break;
        case XML_DTD_NODE:
            *type = NODE_DOCUMENT_TYPE;
            break;
        // A kind without a case above still succeeds, with NODE_INVALID as its type.
        default:
            *type = NODE_INVALID;
            break;
        }
        return S_OK;
    }
    HRESULT get_parentNode(IXMLDOMNode** parent) override
    {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        xmlNodePtr node = Node();
        if (!node) return E_FAIL;
        if (!node->parent) return S_FALSE;
        // The parent of the root element is the libxml2 document node. It is wrapped as a CNode
        // like any other parent, so the result answers IXMLDOMNode but not the document
        // interfaces.
        return MakeNode(State(), node->parent, parent);
    }
    HRESULT get_childNodes(IXMLDOMNodeList** children) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!children) return E_POINTER;
            *children = nullptr;
            xmlNodePtr node = Node();
            if (!node) return E_FAIL;
            // Node kinds other than elements and documents get an empty list and not an error.
            // This also hides the text nodes that libxml2 keeps below an attribute as its value.
            std::vector<xmlNodePtr> nodes;
            // An entity reference's children are the entity's, not its own.
            if (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE)
                for (xmlNodePtr child = node->children; child; child = child->next) nodes.push_back(child);
            return MakeList(State(), std::move(nodes), children);
        });
    }
    HRESULT get_namespaceURI(BSTR* uri) override
    {
        if (!uri) return E_POINTER;
        xmlNodePtr node = Node();
        if (!node) return E_FAIL;
        // The kind is tested before `ns` is read because only elements and attributes can be
        // relied on to have that field. A document is an xmlDoc under the cast, with other data at
        // that place. Other kinds, and names without a namespace, give an empty string.
        const bool named = node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
        return ToBstr(named && node->ns ? View(node->ns->href) : std::string_view(), uri);
    }
    HRESULT get_prefix(BSTR* prefix) override
    {
        if (!prefix) return E_POINTER;
        xmlNodePtr node = Node();
        if (!node) return E_FAIL;
        const bool named = node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
        return ToBstr(named && node->ns ? View(node->ns->prefix) : std::string_view(), prefix);
    }
    HRESULT get_baseName(BSTR* name) override
    {
        if (!name) return E_POINTER;
        xmlNodePtr node = Node();
        if (!node) return E_FAIL;
        // For "w:p" this gives "p", as libxml2 stores the local name apart from the prefix. Kinds
        // without a qualified name fall back to get_nodeName, so a text node answers "#text" here
        // too.
        if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE)
            return ToBstr(View(node->name), name);
        return get_nodeName(name);
    }
    HRESULT get_text(BSTR* text) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!text) return E_POINTER;
            *text = nullptr;
            xmlNodePtr node = Node();
            if (!node) return E_FAIL;
            xmlChar* content = Xml().xmlNodeGetContent(node);
            // The result is held back until the block is freed, so that a failed conversion does
            // not leak it. Null content becomes an empty string.
            const HRESULT hr = ToBstr(View(content), text);
            FreeXml(content);
            return hr;
        });
    }
    HRESULT get_xml(BSTR* markup) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!markup) return E_POINTER;
            *markup = nullptr;
            xmlNodePtr node = Node();
            // Unlike the other operations, a document without a tree succeeds here and gives empty
            // markup.
            if (!node) return ToBstr("", markup);
            if (node->type == XML_DOCUMENT_NODE) {
                xmlChar* text = nullptr;
                int size = 0;
                // A document needs its own dump function, which writes the XML declaration as
                // well. UTF-8 is asked for because ToBstr expects it, whatever encoding the source
                // text declared.
                Xml().xmlDocDumpMemoryEnc(reinterpret_cast<xmlDocPtr>(node), &text, &size, "UTF-8");
                if (!text) return E_OUTOFMEMORY;
                const HRESULT hr =
                    ToBstr(std::string_view(reinterpret_cast<const char*>(text), size_t(size)), markup);
                FreeXml(text);
                return hr;
            }
            xmlBufferPtr buffer = Xml().xmlBufferCreate();
            if (!buffer) return E_OUTOFMEMORY;
            // Level 0 and format 0 write the markup without added indentation. The content belongs
            // to the buffer, so it has to be converted before the buffer is freed.
            Xml().xmlNodeDump(buffer, node->doc, node, 0, 0);
            const HRESULT hr = ToBstr(View(Xml().xmlBufferContent(buffer)), markup);
            Xml().xmlBufferFree(buffer);
            return hr;
        });
    }
    HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (removed) *removed = nullptr;
            xmlNodePtr node = Node();
            // The child may have been made by another copy of the platform layer, so it is
            // resolved through NodeOf and not by a cast. Only a direct child of this node in the
            // current tree is accepted; a deeper descendant, or a node of a tree that a later load
            // replaced, gives E_INVALIDARG.
            xmlNodePtr target = NodeOf(child);
            if (!node || !target || target->parent != node || target->doc != NodeDocument())
                return E_INVALIDARG;
            State()->removed.push_back(nullptr); // room first, so that the unlink cannot be lost
            // Unlinking only detaches the node and frees nothing. From here on the `removed` list
            // is its owner, and the node objects that point at it remain usable.
            Xml().xmlUnlinkNode(target);
            State()->removed.back() = target;
            if (removed) {
                *removed = child;
                // The caller gets back the same object it passed in, with a reference of its own
                // to release.
                child->AddRef();
            }
            return S_OK;
        });
    }

protected:
    virtual xmlNodePtr Node() const = 0;
    virtual const CDocumentStatePtr& State() const = 0;
    xmlDocPtr NodeDocument() const { return State()->doc; }

    // IPlvXmlNodeAccess for QueryInterface.
    bool AnswerAccess(REFIID iid, void** object)
    {
        // Adds no reference; the QueryInterface that calls this does so for both of its branches.
        // The cast matters because the access interface is a second base, at another address than
        // the first.
        if (iid != IID_IPlvXmlNodeAccess) return false;
        *object = static_cast<IPlvXmlNodeAccess*>(this);
        return true;
    }
};

// One libxml2 node together with a share of the state that keeps its tree alive, so it outlives
// the document object and any reload of it. The class shows the element interface for nodes of
// every kind, and QueryInterface and the element methods check the kind at run time.
class CNode final : public CNodeOps<IXMLDOMElement>, private CRefCounted
{
public:
    CNode(CDocumentStatePtr state, xmlNodePtr node) : m_state(std::move(state)), m_node(node) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        const bool element = m_node->type == XML_ELEMENT_NODE;
        // IUnknown is reached through the first base, also when the query comes in on the access
        // interface, so that COM's rule of one identity pointer per object holds.
        if (iid == IID_IUnknown || iid == IID_IXMLDOMNode || (element && iid == IID_IXMLDOMElement)) {
            *object = static_cast<IXMLDOMElement*>(this);
        } else if (!AnswerAccess(iid, object)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRefImpl();
        return S_OK;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(this); }

    HRESULT get_tagName(BSTR* name) override { return get_nodeName(name); }

    HRESULT getAttribute(BSTR name, VARIANT* value) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!value) return E_POINTER;
            VariantInit(value);
            if (!name) return E_INVALIDARG;
            if (m_node->type != XML_ELEMENT_NODE) return E_FAIL;
            const std::string wanted = FromWide(name);
            for (xmlAttrPtr attribute = m_node->properties; attribute; attribute = attribute->next) {
                // Names are compared as written, prefix included, and not by namespace: "r:id" is
                // found only under the prefix the document uses.
                if (QualifiedName(reinterpret_cast<xmlNodePtr>(attribute)) != wanted) continue;
                xmlChar* text = Xml().xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
                const HRESULT hr = ToBstr(View(text), &value->bstrVal);
                FreeXml(text);
                if (FAILED(hr)) return hr;
                // The type is set only after the string exists. On failure the value stays
                // VT_EMPTY and the caller has nothing to free.
                value->vt = VT_BSTR;
                return S_OK;
            }
            // libxml2 keeps namespace declarations in `nsDef` and not among the attributes, so
            // "xmlns" and "xmlns:w" have to be looked up separately.
            for (xmlNsPtr ns = m_node->nsDef; ns; ns = ns->next) {
                const std::string declared = ns->prefix ? "xmlns:" + std::string(View(ns->prefix)) : "xmlns";
                if (declared != wanted) continue;
                const HRESULT hr = ToBstr(View(ns->href), &value->bstrVal);
                if (FAILED(hr)) return hr;
                value->vt = VT_BSTR;
                return S_OK;
            }
            // An absent attribute is VT_NULL with S_FALSE, which sets it apart from one that is
            // present but empty.
            value->vt = VT_NULL;
            return S_FALSE;
        });
    }

    HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!elements) return E_POINTER;
            *elements = nullptr;
            if (!name) return E_INVALIDARG;
            if (m_node->type != XML_ELEMENT_NODE) return E_FAIL;
            return MakeList(m_state, Descendants(m_node, FromWide(name)), elements);
        });
    }

    // The elements below `top` whose qualified name is `name` ("*": all), in document order.
    static std::vector<xmlNodePtr> Descendants(xmlNodePtr top, const std::string& name)
    {
        std::vector<xmlNodePtr> found;
        // Walks the tree in a loop, so deep nesting costs no call stack. For
        // <a><b><c/></b><d/></a> with `a` on top, it takes b and then c; c has no sibling, so it
        // climbs to b and steps on to d; from d it climbs back to `a` and stops. `top` itself is
        // not tested.
        xmlNodePtr node = top->children;
        while (node) {
            if (node->type == XML_ELEMENT_NODE && (name == "*" || QualifiedName(node) == name))
                found.push_back(node);
            if (node->children && node->type == XML_ELEMENT_NODE) {
                node = node->children;
                continue;
            }
            while (node && node != top && !node->next) node = node->parent;
            if (!node || node == top) break;
            node = node->next;
        }
        return found;
    }

protected:
    xmlNodePtr Node() const override { return m_node; }
    const CDocumentStatePtr& State() const override { return m_state; }

private:
    ~CNode() = default;
    friend class CRefCounted;

    CDocumentStatePtr m_state;
    xmlNodePtr m_node;
};

HRESULT MakeNode(const CDocumentStatePtr& state, xmlNodePtr node, IXMLDOMNode** out)
{
    // Each call makes a new object, even for a node that already has one, so two objects for the
    // same node have different pointers. `node` must belong to the tree of `state` or to its
    // removed nodes, since only that state keeps it alive.
    CNode* element = new (std::nothrow) CNode(state, node);
    if (!element) return E_OUTOFMEMORY;
    *out = static_cast<IXMLDOMElement*>(element);
    return S_OK;
}

// A copy of the outcome of one load: it needs neither the document nor its tree, and a later
// loadXML does not change it.
class CParseError final : public IXMLDOMParseError, private CRefCounted
{
public:
    CParseError(LONG code, std::string reason, LONG line, LONG column)
        : m_code(code), m_reason(std::move(reason)), m_line(line), m_column(column)
    {
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return AnswerOne<IXMLDOMParseError>(this, IID_IXMLDOMParseError, iid, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(this); }

    HRESULT get_errorCode(LONG* code) override
    {
        if (!code) return E_POINTER;
        *code = m_code;
        return S_OK;
    }
    HRESULT get_reason(BSTR* reason) override
    {
        if (!reason) return E_POINTER;
        return ToBstr(m_reason, reason);
    }
    HRESULT get_line(LONG* line) override
    {
        if (!line) return E_POINTER;
        *line = m_line;
        return S_OK;
    }
    HRESULT get_linepos(LONG* column) override
    {
        if (!column) return E_POINTER;
        *column = m_column;
        return S_OK;
    }

private:
    ~CParseError() = default;
    friend class CRefCounted;

    LONG m_code;
    std::string m_reason;
    LONG m_line;
    LONG m_column;
};

// A document whose tree can be replaced. Each loadXML starts a new CDocumentState, while node
// objects and lists from the earlier tree keep the old state, and with it their nodes, until they
// are released.
class CDocument final : public CNodeOps<IXMLDOMDocument2>, private CRefCounted
{
public:
    CDocument() : m_state(std::make_shared<CDocumentState>()) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IXMLDOMNode || iid == IID_IXMLDOMDocument ||
            iid == IID_IXMLDOMDocument2) {
            *object = static_cast<IXMLDOMDocument2*>(this);
        } else if (!AnswerAccess(iid, object)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRefImpl();
        return S_OK;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(this); }

    HRESULT get_documentElement(IXMLDOMElement** element) override
    {
        if (!element) return E_POINTER;
        *element = nullptr;
        // A document with no tree answers S_FALSE here, not E_FAIL as the node operations do.
        xmlNodePtr root = m_state->doc ? Xml().xmlDocGetRootElement(m_state->doc) : nullptr;
        if (!root) return S_FALSE;
        CNode* made = new (std::nothrow) CNode(m_state, root);
        if (!made) return E_OUTOFMEMORY;
        *element = made;
        return S_OK;
    }

    HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            // Text that cannot be accepted is reported as S_FALSE with `loaded` false and the
            // details in m_error; error codes are left for failures such as lack of memory. A
            // caller that tests only with FAILED would take a refused text for a loaded one.
            if (loaded) *loaded = VARIANT_FALSE;
            auto state = std::make_shared<CDocumentState>();
            m_state = state; // a failed load leaves the document empty
            const UINT length = SysStringLen(text);
            if (length > kMaxXmlTextChars) {
                m_error = {E_FAIL,
                           "the document is larger than " + std::to_string(kMaxXmlTextChars) + " characters",
                           0, 0};
                return S_FALSE;
            }
            // A null BSTR has length 0 and is read as empty text, which the parser then refuses
            // like any other text without a root element.
            const std::string utf8 = PlvUtf16ToUtf8(std::u16string_view(text ? text : u"", length));
            CParse parse;
            if (!parse.context) return E_OUTOFMEMORY;
            // No network, no DTD (a document type declaration is refused), no messages on the
            // process's error output; the text is UTF-8 whatever its declaration
            // says.
            const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
            // Owns the tree while it is still being judged, so the refusals below free it by
            // returning.
            CDocPtr doc(
                Xml().xmlCtxtReadMemory(parse.context, utf8.data(), int(utf8.size()), nullptr, "UTF-8", options));
            // Has to come before the check for well-formedness: stopping the parser also leaves
            // the parse incomplete, and the caller would otherwise get a general syntax error in
            // place of the DOCTYPE message.
            if (parse.first.doctypeLine != 0 || (doc && (doc->intSubset || doc->extSubset))) {
                m_error = {E_FAIL, "a document type declaration (DOCTYPE) is not allowed",
                           LONG(std::max(parse.first.doctypeLine, 1)), 0};
                return S_FALSE;
            }
            // A tree alone is no proof of success. For <a:b/> with no declaration of `a`, libxml2
            // returns a tree and clears only nsWellFormed.
            if (!doc || !parse.context->wellFormed || !parse.context->nsWellFormed) {
                // The kept first error is preferred because the context remembers only the last
                // one. Its message is copied into `reason` here, as both sources end with `parse`.
                const xmlError* error =
                    parse.first.kept ? &parse.first.error : Xml().xmlCtxtGetLastError(parse.context);
                std::string reason =
                    error && error->message ? error->message : "the text is not a well-formed document";
                while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
                // A missing or zero code is replaced by E_FAIL, so that a refused load does not
                // show the code 0 that stands for success. For parser errors libxml2 puts the
                // column in int2.
                m_error = {error && error->code ? LONG(error->code) : LONG(E_FAIL), reason,
                           error ? LONG(error->line) : 0, error ? LONG(error->int2) : 0};
                return S_FALSE;
            }
            // m_state already points at this state, so the new tree becomes visible with this
            // assignment, once every check has passed.
            state->doc = doc.release();
            m_error = {};
            if (loaded) *loaded = VARIANT_TRUE;
            return S_OK;
        });
    }

    HRESULT get_parseError(IXMLDOMParseError** error) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!error) return E_POINTER;
            *error =
                new (std::nothrow) CParseError(m_error.code, m_error.reason, m_error.line, m_error.column);
            return *error ? S_OK : E_OUTOFMEMORY;
        });
    }

protected:
    // An xmlDoc begins with the same fields as an xmlNode, which lets the shared operations treat
    // the document as a node. They have to look at `type` before they use a field beyond those.
    xmlNodePtr Node() const override { return reinterpret_cast<xmlNodePtr>(m_state->doc); }
    const CDocumentStatePtr& State() const override { return m_state; }

private:
    ~CDocument() = default;
    friend class CRefCounted;

    struct CError
    {
        LONG code = 0;
        std::string reason;
        LONG line = 0;
        LONG column = 0;
    };

    CDocumentStatePtr m_state;
    CError m_error;
};

// A stack of contexts, each a list of prefix bindings, in which inner contexts hide outer ones.
// Declarations go into the top context; getPrefix and getURI search from the top down. A prefix
// occurs at most once in a context, because both ways of adding bindings look for it with Find
// first.
class CNamespaceManager final : public IMXNamespaceManager, private CRefCounted
{
public:
    CNamespaceManager() { reset(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return AnswerOne<IMXNamespaceManager>(this, IID_IMXNamespaceManager, iid, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(this); }

    HRESULT putAllowOverride(VARIANT_BOOL allow) override
    {
        m_allowOverride = allow != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT getAllowOverride(VARIANT_BOOL* allow) override
    {
        if (!allow) return E_POINTER;
        *allow = m_allowOverride ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT reset() override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            m_contexts.clear();
            // The bottom context holds the binding of "xml", which declarePrefix refuses to
            // change. reset leaves the override setting as it was.
            m_contexts.push_back({{u"xml", PlvUtf8ToUtf16(kXmlNamespace)}});
            return S_OK;
        });
    }
    HRESULT pushContext() override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            m_contexts.emplace_back();
            return S_OK;
        });
    }
    HRESULT pushNodeContext(IXMLDOMNode* node, VARIANT_BOOL deep) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            xmlNodePtr element = NodeOf(node);
            if (!element || element->type != XML_ELEMENT_NODE) return E_INVALIDARG;
            // The context is built aside and pushed only when complete, so a failure midway leaves
            // the stack as it was.
            CContext context;
            // Goes from the element outwards, so the nearest declaration of a prefix is met first.
            // For <a xmlns:p="u1"><b xmlns:p="u2"/></a>, starting at b, p is bound to u2 and the
            // u1 of `a` is skipped. Without `deep` only the element's own declarations are taken.
            for (xmlNodePtr at = element; at && at->type == XML_ELEMENT_NODE; at = at->parent) {
                for (xmlNsPtr ns = at->nsDef; ns; ns = ns->next) {
                    const std::u16string prefix = PlvUtf8ToUtf16(View(ns->prefix));
                    if (Find(context, prefix)) continue; // hidden by a nearer declaration
                    context.push_back({prefix, PlvUtf8ToUtf16(View(ns->href))});
                }
                if (deep == VARIANT_FALSE) break;
            }
            m_contexts.push_back(std::move(context));
            return S_OK;
        });
    }
    HRESULT popContext() override
    {
        // The last context is not popped, because declarePrefix and getDeclaredPrefix take
        // m_contexts.back() without a check.
        if (m_contexts.size() <= 1) return E_FAIL;
        m_contexts.pop_back();
        return S_OK;
    }
    HRESULT declarePrefix(const WCHAR* prefix, const WCHAR* uri) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!uri) return E_INVALIDARG;
            // A null prefix and an empty one both stand for the default namespace.
            const std::u16string name = prefix ? std::u16string(prefix) : std::u16string();
            if (name == u"xml" || name == u"xmlns") return E_INVALIDARG;
            CContext& top = m_contexts.back();
            // Only the top context is searched, so the override setting governs a second
            // declaration in the same context; hiding a binding of an outer context is allowed
            // either way. An overridden binding keeps its place, and so its index in
            // getDeclaredPrefix.
            if (CBinding* bound = Find(top, name)) {
                if (!m_allowOverride) return E_FAIL;
                bound->uri = uri;
                return S_OK;
            }
            top.push_back({name, uri});
            return S_OK;
        });
    }
    HRESULT getDeclaredPrefix(LONG index, WCHAR* prefix, INT* length) override
    {
        if (!length) return E_POINTER;
        const CContext& top = m_contexts.back();
        // Counts the bindings of the top context only, in the order they were added. In the bottom
        // context index 0 is therefore "xml".
        if (index < 0 || size_t(index) >= top.size()) return E_FAIL;
        return CopyOut(top[size_t(index)].prefix, prefix, length);
    }
    HRESULT getPrefix(const WCHAR* uri, LONG index, WCHAR* prefix, INT* length) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!length) return E_POINTER;
            if (!uri || index < 0) return E_INVALIDARG;
            const std::u16string_view wanted(uri);
            std::vector<std::u16string_view> seen;
            LONG found = 0;
            for (auto context = m_contexts.rbegin(); context != m_contexts.rend(); ++context) {
                for (const CBinding& binding : *context) {
                    if (std::find(seen.begin(), seen.end(), binding.prefix) != seen.end()) continue;
                    // The prefix is noted before its URI is compared, since a binding hides outer
                    // ones whatever it is bound to. With p bound to u1 outside and to u2 inside,
                    // asking for u1 does not give p, which now means u2.
                    seen.push_back(binding.prefix);
                    if (binding.uri != wanted) continue;
                    // `index` counts matches only, from the innermost context outwards. With a and
                    // b both bound to the wanted URI in one context, 0 gives a, 1 gives b and 2
                    // ends in E_FAIL.
                    if (found++ == index) return CopyOut(binding.prefix, prefix, length);
                }
            }
            return E_FAIL;
        });
    }
    HRESULT getURI(const WCHAR* prefix, IXMLDOMNode* node, WCHAR* uri, INT* length) override
    {
        return PlvGuardHresult([&]() -> HRESULT {
            if (!length) return E_POINTER;
            const std::u16string name = prefix ? std::u16string(prefix) : std::u16string();
            // With a node, the answer comes from the declarations in scope at that element, and
            // the stack of contexts is not consulted. xmlSearchNs climbs the ancestors itself and
            // takes a null prefix to mean the default namespace.
            if (node) {
                xmlNodePtr element = NodeOf(node);
                if (!element || element->type != XML_ELEMENT_NODE) return E_INVALIDARG;
                const std::string narrow = PlvUtf16ToUtf8(name);
                xmlNsPtr ns =
                    Xml().xmlSearchNs(element->doc, element,
                                name.empty() ? nullptr : reinterpret_cast<const xmlChar*>(narrow.c_str()));
                if (!ns) return AnswerUnbound(uri, length);
                return CopyOut(PlvUtf8ToUtf16(View(ns->href)), uri, length);
            }
            for (auto context = m_contexts.rbegin(); context != m_contexts.rend(); ++context)
                if (CBinding* bound = Find(*context, name)) return CopyOut(bound->uri, uri, length);
            return AnswerUnbound(uri, length);
        });
    }

private:
    ~CNamespaceManager() = default;
    friend class CRefCounted;

    struct CBinding
    {
        std::u16string prefix;
        std::u16string uri;
    };
    using CContext = std::vector<CBinding>;

    static CBinding* Find(CContext& context, std::u16string_view prefix)
    {
        for (CBinding& binding : context)
            if (binding.prefix == prefix) return &binding;
        return nullptr;
    }
    static HRESULT AnswerUnbound(WCHAR* uri, INT* length)
    {
        // An unbound prefix gives an empty text under the same length protocol, so a size query
        // answers 1. S_FALSE replaces only S_OK; a buffer that is too small still gets its error.
        const HRESULT hr = CopyOut(u"", uri, length);
        return hr == S_OK ? S_FALSE : hr;
    }

    std::vector<CContext> m_contexts;
    bool m_allowOverride = true;
};

HRESULT CreateObject(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* made = nullptr;
    if (clsid == CLSID_DOMDocument60) {
        // Must come before the document is made, because CDocument and the parse behind it call
        // the library without checking that it was loaded. The namespace manager can be made
        // without it.
        if (!InitLibxml()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
        made = static_cast<IXMLDOMDocument2*>(new CDocument());
    } else if (clsid == CLSID_MXNamespaceManager60) {
        made = static_cast<IMXNamespaceManager*>(new CNamespaceManager());
    } else {
        return REGDB_E_CLASSNOTREG;
    }
    // The new object holds one reference of its own and the query adds the caller's. Releasing the
    // first leaves the caller as sole owner, or deletes the object when the interface is not
    // supported.
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
}

} // namespace

HRESULT MsxmlCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object)
{
    // CreateObject uses the throwing `new`, so the guard stands here, where control returns to a
    // COM caller that expects an HRESULT.
    return PlvGuardHresult([&]() -> HRESULT { return CreateObject(clsid, outer, iid, object); });
}
