#pragma once
// CPrintTicketProvider: the plug-in's answer to the print core's PrintTicket conversion.
//
// It maps nothing itself between DEVMODE fields and Print Schema features (the core does that).
// It only marks a DEVMODE made from a PrintTicket by setting the core feature
// "IsSetByPrintTicket" to "True", and removes two features from the PrintTicket and
// PrintCapabilities documents the core makes: "JobNUpAllDocumentsContiguously" of the Print
// Schema keywords and "JobIsSetByPrintTicket" of this driver's private namespace. Under the
// PostScript core's helper the documents are left as they are; the DEVMODE mark is still set.
//
// A COM object made by the class factory with one reference; the last Release frees it. It
// counts itself among the module's live objects. The core calls it from one thread at a time;
// only the reference count is interlocked. No method throws.

#include "platform/msxml.h"
#include "platform/printcore.h"
#include "platform/printoem.h"

#include <string_view>

namespace Zqpf {

// The private namespace of this driver's PrintTicket features.
inline constexpr const WCHAR* kPrivateTicketNamespace =
    u"http://schemas.plv.invalid/printing/2005/08/printticket";

// Removes the hidden features from `document` (a PrintTicket or PrintCapabilities document),
// using `manager` for the prefixes the document element declares. For each feature in turn: its
// qualified name and that of the Print Schema's "Feature" element come from the first prefix
// declared for their namespaces (an empty prefix: the bare name; no declaration: the feature is
// skipped); the first "Feature" element below the document element, at any depth, whose "name"
// is that qualified name is removed when it is a child of the document element, and left where
// it is otherwise. Any step that fails only skips what depends on it. The number of features
// removed (0 to 2).
int RemoveHiddenFeatures(IMXNamespaceManager* manager, IXMLDOMDocument* document);

class CPrintTicketProvider final : public IPrintOemPrintTicketProvider
{
public:
    CPrintTicketProvider();
    CPrintTicketProvider(const CPrintTicketProvider&) = delete;
    CPrintTicketProvider& operator=(const CPrintTicketProvider&) = delete;

    // IUnknown and IPrintOemPrintTicketProvider.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // One supported version, 1, in a block of the task allocator that the caller frees.
    // E_INVALIDARG for a missing out argument.
    HRESULT GetSupportedVersions(HANDLE printer, INT* versions[], INT* count) override;
    // Keeps the printer; options 0 and the private namespace as the one namespace, in an array
    // of the task allocator holding a BSTR whose length counts the URI's terminating zero.
    // E_INVALIDARG for a missing argument, E_VERSION_NOT_SUPPORTED for a version other than 1
    // (count 0 and no namespaces then), E_OUTOFMEMORY.
    HRESULT BindPrinter(HANDLE printer, INT version, DWORD* options, INT* namespaceCount,
                        BSTR** namespaces) override;
    // Keeps the first helper published (the Unidrv core's, else the PostScript core's); a later
    // one is ignored. E_INVALIDARG without a helper, E_FAIL when it is neither.
    HRESULT PublishPrintTicketHelperInterface(IUnknown* helper) override;
    // The private namespace as a new BSTR (its length counting the terminating zero).
    HRESULT QueryDeviceDefaultNamespace(BSTR* uri) override;
    // Sets "IsSetByPrintTicket" to "True" in the DEVMODE through the helper (its answer is not
    // looked at). E_INVALIDARG for a missing or empty argument; S_OK, nothing done, without a
    // helper.
    HRESULT ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG devmodeSize, DEVMODEW* devmode,
                                        ULONG privateSize, PVOID privatePart) override;
    // Removes the hidden features from the ticket (Unidrv helper only). E_INVALIDARG for a
    // missing or empty argument; S_OK otherwise, whatever the removal did.
    HRESULT ConvertDevModeToPrintTicket(ULONG devmodeSize, DEVMODEW* devmode, ULONG privateSize,
                                        PVOID privatePart, IXMLDOMDocument2* ticket) override;
    // Removes the hidden features from the capabilities (Unidrv helper only; the ticket is not
    // used). E_INVALIDARG without capabilities; S_OK otherwise.
    HRESULT CompletePrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2* capabilities) override;
    // S_OK, nothing done.
    HRESULT ExpandIntentOptions(IXMLDOMDocument2* ticket) override;
    // S_NO_CONFLICT for a ticket, E_INVALIDARG without one.
    HRESULT ValidatePrintTicket(IXMLDOMDocument2* ticket) override;

    HANDLE GetPrinter() const { return m_printer; }
    bool IsPostScriptHelper() const { return m_postScriptHelper; }

private:
    // Releases the helper; lowers the module's object count.
    ~CPrintTicketProvider();
    // Removes the hidden features from `document` through a namespace manager the helper makes.
    void RemoveFeatures(IXMLDOMDocument2* document);

    LONG volatile m_references = 1;
    HANDLE m_printer = nullptr;
    IPrintCoreHelper* m_helper = nullptr; // the Unidrv or the PostScript helper; owned
    bool m_postScriptHelper = false;
};

} // namespace Zqpf
