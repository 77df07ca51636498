/*
 * Serves the print system's PrintTicket conversions for this plug-in: it reports one interface
 * version and one private namespace, marks a DEVMODE made from a ticket, and takes two features
 * out of tickets and capabilities. PublishPrintTicketHelperInterface stores the core's helper;
 * until then the conversions check their arguments and succeed without changing anything. From
 * ticket to DEVMODE the helper sets an option. In the other direction, and for capabilities,
 * RemoveFeatures gets a namespace manager from the helper and RemoveHiddenFeatures edits the
 * document, but not under a PostScript helper.
 */
#include "ui/entry/CPrintTicketProvider.h"

#include "ui/entry/ui_module.h"

#include "platform/com_ptr.h"
#include "platform/oleauto.h"
#include "platform/sync.h"

#include <new>
#include <string>

namespace Zqpf {

namespace {

// A feature by namespace and local name, because the prefix is chosen by each document and has to
// be looked up there.
struct CHiddenFeature
{
    const WCHAR* ns;
    const WCHAR* name;
};
constexpr CHiddenFeature kHiddenFeatures[] = {
    {kPrintSchemaKeywordsNamespace, u"JobNUpAllDocumentsContiguously"},
    {kPrivateTicketNamespace, u"JobIsSetByPrintTicket"},
};

// The qualified name of `name` in `ns` as the document element declares it: the first prefix
// bound to the namespace, a colon and the name; the bare name for the empty prefix. False when
// the namespace is not declared there.
bool QualifiedName(IMXNamespaceManager* manager, IXMLDOMElement* root, const WCHAR* ns, const WCHAR* name,
                   std::u16string* out)
{
    // Makes the prefixes declared at the root known to the manager; popContext below takes them
    // back, so one lookup leaves nothing for the next.
    if (FAILED(manager->pushNodeContext(root, VARIANT_TRUE))) return false;
    INT length = 0;
    bool found = false;
    std::u16string prefix;
    // The first call has no buffer and gives just the length; the second fills the prefix.
    if (manager->getPrefix(ns, 0, nullptr, &length) == S_OK && length > 0) {
        prefix.resize(size_t(length));
        found = manager->getPrefix(ns, 0, prefix.data(), &length) == S_OK;
        // Cuts at the first null, so that a terminator counted in the length does not end up
        // between prefix and colon.
        prefix.resize(std::char_traits<char16_t>::length(prefix.c_str()));
    }
    manager->popContext();
    if (!found) return false;
    *out = prefix.empty() ? std::u16string(name) : prefix + u":" + name;
    return true;
}

// The first element `tag` below `root` whose attribute "name" is `qualified`.
CComPtr<IXMLDOMNode> FindFeature(IXMLDOMElement* root, const std::u16string& tag,
                                 const std::u16string& qualified)
{
    CBstr tagText(SysAllocString(tag.c_str()));
    CBstr attributeName(SysAllocString(u"name"));
    CComPtr<IXMLDOMNodeList> elements;
    if (!tagText.Get() || !attributeName.Get() ||
        root->getElementsByTagName(tagText.Get(), elements.Receive()) != S_OK)
        return {};
    LONG count = 0;
    if (elements->get_length(&count) != S_OK) return {};
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        CComPtr<IXMLDOMElement> element;
        if (elements->get_item(i, node.Receive()) != S_OK ||
            FAILED(node->QueryInterface(IID_IXMLDOMElement, element.ReceiveVoid())))
            continue;
        VARIANT value;
        VariantInit(&value);
        // The comparison is exact and includes the prefix. A missing attribute gives S_FALSE, not
        // a failure code, hence the test for S_OK.
        const bool match = element->getAttribute(attributeName.Get(), &value) == S_OK &&
                           value.vt == VT_BSTR &&
                           std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)) == qualified;
        // Frees the string the attribute came in, so `match` has to be worked out before.
        VariantClear(&value);
        if (match) return node;
    }
    return {};
}

} // namespace

// Returns how many features were removed, 0 to 2. If the root binds "psf" to the framework
// namespace and "psk" to the keywords one, the first feature is sought as a "psf:Feature" element
// named "psk:JobNUpAllDocumentsContiguously". A feature whose namespace the root does not declare
// is skipped.
int RemoveHiddenFeatures(IMXNamespaceManager* manager, IXMLDOMDocument* document)
{
    if (!manager || !document) return 0;
    try {
        CComPtr<IXMLDOMElement> root;
        if (document->get_documentElement(root.Receive()) != S_OK || !root) return 0;
        int removed = 0;
        for (const CHiddenFeature& feature : kHiddenFeatures) {
            std::u16string featureName;
            std::u16string featureTag;
            if (!QualifiedName(manager, root.Get(), feature.ns, feature.name, &featureName) ||
                !QualifiedName(manager, root.Get(), kPrintSchemaFrameworkNamespace, u"Feature", &featureTag))
                continue;
            CComPtr<IXMLDOMNode> found = FindFeature(root.Get(), featureTag, featureName);
            // Only a child of the document element is taken out.
            if (found && root->removeChild(found.Get(), nullptr) == S_OK) ++removed;
        }
        return removed;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

CPrintTicketProvider::CPrintTicketProvider()
{
    UiObjectCreated();
}

CPrintTicketProvider::~CPrintTicketProvider()
{
    // The module's count falls last, so this object still counts as alive while the helper is
    // released.
    if (m_helper) m_helper->Release();
    UiObjectDestroyed();
}

HRESULT CPrintTicketProvider::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPrintOemPrintTicketProvider) {
        *object = static_cast<IPrintOemPrintTicketProvider*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CPrintTicketProvider::AddRef()
{
    return ULONG(InterlockedIncrement(&m_references));
}

ULONG CPrintTicketProvider::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT CPrintTicketProvider::GetSupportedVersions(HANDLE, INT* versions[], INT* count)
{
    if (!versions || !count) return E_INVALIDARG;
    // The caller frees the list, so it comes from the COM task allocator; the outputs are written
    // once it exists.
    auto* list = static_cast<INT*>(CoTaskMemAlloc(sizeof(INT)));
    if (!list) return E_OUTOFMEMORY;
    list[0] = 1;
    *versions = list;
    *count = 1;
    return S_OK;
}

HRESULT CPrintTicketProvider::BindPrinter(HANDLE printer, INT version, DWORD* options, INT* namespaceCount,
                                          BSTR** namespaces)
{
    if (!options || !namespaceCount || !namespaces || !printer) return E_INVALIDARG;
    *namespaces = nullptr;
    *namespaceCount = 0;
    // The outputs are cleared by now, so a refused version leaves no namespaces; 1 is the version
    // GetSupportedVersions reports.
    if (version != 1) return E_VERSION_NOT_SUPPORTED;
    m_printer = printer;
    *options = 0;
    *namespaceCount = 1;
    auto* list = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
    const UINT length = UINT(std::char_traits<char16_t>::length(kPrivateTicketNamespace));
    // Without a list no string is made, so the one test of `uri` covers both allocations, and
    // CoTaskMemFree accepts null.
    BSTR uri = list ? SysAllocStringLen(kPrivateTicketNamespace, length + 1) : nullptr;
    if (!uri) {
        CoTaskMemFree(list);
        return E_OUTOFMEMORY;
    }
    list[0] = uri;
    *namespaces = list;
    return S_OK;
}

HRESULT CPrintTicketProvider::PublishPrintTicketHelperInterface(IUnknown* helper)
{
    if (!helper) return E_INVALIDARG;
    // The first helper stays for the object's life; a later one is ignored with S_OK.
    if (m_helper) return S_OK;
    IPrintCoreHelperUni* uni = nullptr;
    if (SUCCEEDED(helper->QueryInterface(IID_IPrintCoreHelperUni, reinterpret_cast<void**>(&uni))) && uni) {
        // Keeps the reference the query added; the destructor releases it.
        m_helper = uni;
        m_postScriptHelper = false;
        return S_OK;
    }
    IPrintCoreHelperPS* ps = nullptr;
    if (SUCCEEDED(helper->QueryInterface(IID_IPrintCoreHelperPS, reinterpret_cast<void**>(&ps))) && ps) {
        m_helper = ps;
        m_postScriptHelper = true;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CPrintTicketProvider::QueryDeviceDefaultNamespace(BSTR* uri)
{
    if (!uri) return E_INVALIDARG;
    *uri = nullptr;
    const UINT length = UINT(std::char_traits<char16_t>::length(kPrivateTicketNamespace));
    *uri = SysAllocStringLen(kPrivateTicketNamespace, length + 1);
    return *uri ? S_OK : E_OUTOFMEMORY;
}

HRESULT CPrintTicketProvider::ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG devmodeSize,
                                                          DEVMODEW* devmode, ULONG privateSize,
                                                          PVOID privatePart)
{
    if (devmodeSize == 0 || !devmode || !ticket || privateSize == 0 || !privatePart) return E_INVALIDARG;
    if (!m_helper) return S_OK;
    // A failure to set the option is ignored, and the ticket's conversion still succeeds. This
    // runs for either kind of helper.
    const PRINT_FEATURE_OPTION mark{"IsSetByPrintTicket", "True"};
    DWORD written = 0;
    DWORD result = 0;
    (void)m_helper->SetOptions(devmode, devmodeSize, TRUE, &mark, 1, &written, &result);
    return S_OK;
}

HRESULT CPrintTicketProvider::ConvertDevModeToPrintTicket(ULONG devmodeSize, DEVMODEW* devmode,
                                                          ULONG privateSize, PVOID privatePart,
                                                          IXMLDOMDocument2* ticket)
{
    if (devmodeSize == 0 || !devmode || privateSize == 0 || !privatePart || !ticket) return E_INVALIDARG;
    if (m_postScriptHelper || !m_helper) return S_OK;
    RemoveFeatures(ticket);
    return S_OK;
}

HRESULT CPrintTicketProvider::CompletePrintCapabilities(IXMLDOMDocument2*, IXMLDOMDocument2* capabilities)
{
    if (!capabilities) return E_INVALIDARG;
    if (m_postScriptHelper || !m_helper) return S_OK;
    RemoveFeatures(capabilities);
    return S_OK;
}

HRESULT CPrintTicketProvider::ExpandIntentOptions(IXMLDOMDocument2*)
{
    return S_OK;
}

HRESULT CPrintTicketProvider::ValidatePrintTicket(IXMLDOMDocument2* ticket)
{
    return ticket ? S_NO_CONFLICT : E_INVALIDARG;
}

// Callers must have checked m_helper for null. If no namespace manager can be had, the document
// stays as it is and the callers still return S_OK.
void CPrintTicketProvider::RemoveFeatures(IXMLDOMDocument2* document)
{
    CComPtr<IMXNamespaceManager> manager;
    if (FAILED(m_helper->CreateInstanceOfMSXMLObject(CLSID_MXNamespaceManager60, nullptr, 0,
                                                     IID_IMXNamespaceManager, manager.ReceiveVoid())) ||
        !manager)
        return;
    (void)RemoveHiddenFeatures(manager.Get(), document);
}

} // namespace Zqpf
