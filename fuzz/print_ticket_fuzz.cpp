// Feeds text to the XML documents as a PrintTicket, and the loaded ticket to the PrintTicket
// provider's removal of its hidden features. A ticket that loads must lose at most its two
// features and still write out as a document that loads again; anything else, or a read out of
// bounds, is a finding.
#include "ui/entry/CPrintTicketProvider.h"

#include "fuzz/fuzz_support.h"

#include "platform/com_ptr.h"
#include "platform/msxml.h"
#include "platform/oleauto.h"
#include "platform/utf.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool Load(IXMLDOMDocument2* doc, std::u16string_view text)
{
    CBstr bstr(SysAllocStringLen(text.data(), UINT(text.size())));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    return bstr.Get() && doc->loadXML(bstr.Get(), &loaded) == S_OK && loaded == VARIANT_TRUE;
}

CComPtr<IXMLDOMDocument2> NewDocument()
{
    CComPtr<IXMLDOMDocument2> doc;
    plvfuzz::Check(
        MsxmlCreateInstance(CLSID_DOMDocument60, nullptr, IID_IXMLDOMDocument2, doc.ReceiveVoid()) == S_OK);
    return doc;
}

} // namespace

// Tickets as large as the documents take (kMaxXmlTextChars), each within a time and a memory
// bound whoever runs the target: no input may expand past them (an entity used many times in
// a name or a text once did, quadratically).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    plvfuzz::UseMaxLen(argc, argv);
    plvfuzz::UseFlag(argc, argv, "-timeout=", "20");
    plvfuzz::UseFlag(argc, argv, "-rss_limit_mb=", "2048");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string text = PlvUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    CComPtr<IXMLDOMDocument2> doc = NewDocument();
    if (!Load(doc.Get(), text)) return 0;
    CComPtr<IMXNamespaceManager> manager;
    plvfuzz::Check(MsxmlCreateInstance(CLSID_MXNamespaceManager60, nullptr, IID_IMXNamespaceManager,
                                       manager.ReceiveVoid()) == S_OK);
    const int removed = Zqpf::RemoveHiddenFeatures(manager.Get(), doc.Get());
    plvfuzz::Check(removed >= 0 && removed <= 2);
    CBstr markup;
    plvfuzz::Check(doc->get_xml(markup.Receive()) == S_OK);
    CComPtr<IXMLDOMDocument2> again = NewDocument();
    plvfuzz::Check(Load(again.Get(), std::u16string_view(markup.Get(), SysStringLen(markup.Get()))));
    return 0;
}
