/*
 * Exercises the ticket provider on XML documents from the test data directory, saves what it
 * leaves as a file, and has the external xmllint program count elements there, so the results are
 * not judged by the DOM that made them. The fixture gives each test a new provider and owns a
 * Unidrv and a PostScript test helper; since the provider keeps the first helper it is given, the
 * first publish settles how the rest of the test behaves. A test that publishes no usable helper
 * checks the argument rules instead. Saved files go under the test root, and the input files are
 * only read.
 */
#include "ui/entry/CPrintTicketProvider.h"

#include "ui/entry/testing/core_helpers.h"
#include "ui/entry/ui_module.h"

#include "platform/com_ptr.h"
#include "platform/msxml.h"
#include "platform/oleauto.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Zqpf::CPrintTicketProvider;

std::string TestData(const char* name)
{
    return std::string(PLV_TESTDATA_DIR) + "/" + name;
}

// A problem here is recorded with EXPECT rather than ASSERT, because gtest's ASSERT macros return
// without a value and so cannot stand in a function that returns one.
CComPtr<IXMLDOMDocument2> LoadFile(const std::string& path)
{
    CComPtr<IXMLDOMDocument2> doc;
    EXPECT_EQ(MsxmlCreateInstance(CLSID_DOMDocument60, nullptr, IID_IXMLDOMDocument2, doc.ReceiveVoid()),
              S_OK);
    bool ok = false;
    const std::string text = plvtest::ReadHostFile(path, &ok);
    EXPECT_TRUE(ok) << path;
    CBstr bstr(SysAllocString(PlvUtf8ToUtf16(text).c_str()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // `loaded` needs no check of its own: loadXML answers S_FALSE for text that does not parse, so
    // asking for S_OK covers it.
    EXPECT_EQ(doc->loadXML(bstr.Get(), &loaded), S_OK) << path;
    return doc;
}

// The document's markup written to `path` as UTF-8.
void Save(IXMLDOMDocument* doc, const std::string& path)
{
    CBstr markup;
    // A failed ASSERT leaves only this function. The calling test is marked as failed but runs on
    // to its next statement.
    ASSERT_EQ(doc->get_xml(markup.Receive()), S_OK);
    plvtest::WriteHostFile(path,
                           PlvUtf16ToUtf8(std::u16string_view(markup.Get(), SysStringLen(markup.Get()))));
}

// xmllint's answer (its standard output) and exit status for `arguments`.
std::string Xmllint(const std::string& arguments, int* status)
{
    // `arguments` reaches the shell as it stands, so callers quote whatever the shell would split
    // or expand. Standard error is merged in: a parser message shows up in the failure text, and
    // an empty answer means there were no messages either.
    std::string out;
    const std::string command = "xmllint " + arguments + " 2>&1";
    // A status of -1 means the command was never started. Otherwise the status is what pclose
    // reports after waiting for the command, and 0 means that xmllint ended normally with exit
    // code 0.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    *status = ::pclose(pipe);
    return out;
}

// The number of elements that the XPath expression counts in the file, as xmllint answers it.
std::string Count(const std::string& path, const std::string& selection)
{
    // The expression stands in double quotes for the shell, so strings inside an XPath selection
    // must use single quotes, as FeatureNamed does. The answer stays text with its line end
    // trimmed, which is why tests compare it with "5" and not 5.
    int status = 0;
    std::string answer = Xmllint("--xpath \"count(" + selection + ")\" " + path, &status);
    EXPECT_EQ(status, 0) << answer;
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == ' ')) answer.pop_back();
    return answer;
}

// Matches only children of the document element. local-name() is used because this xmllint call
// binds no prefixes, while the name attribute is compared as plain text, so `name` must carry the
// very prefix that the document writes, as in "psk:PageMediaSize".
std::string FeatureNamed(const std::string& name)
{
    return "/*/*[local-name()='Feature'][@name='" + name + "']";
}

// A DEVMODE and a private part for the conversions, which look at neither here.
struct CDevmodeArguments
{
    // The provider refuses null pointers and zero sizes, so both parts must be real and non-empty
    // even though their content does not matter.
    DEVMODEW devmode{};
    BYTE part[64] = {};
};

// The helpers are members, so they outlive the provider's last Release in TearDown and are still
// there when the provider lets go of the one it kept.
class CPrintTicketProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creation comes before the ASSERT because gtest runs TearDown even after a fatal failure
        // in SetUp, and TearDown calls Release on this pointer. The new object already holds the
        // one reference that TearDown gives back.
        m_provider = new CPrintTicketProvider();
        ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0) << "xmllint is missing";
    }
    void TearDown() override { m_provider->Release(); }

    CPrintTicketProvider* m_provider = nullptr;
    plvtest::CCoreUni m_uni;
    plvtest::CCorePS m_ps;
    CDevmodeArguments m_args;
};

// A real ticket loses exactly its two hidden features (each a child of the document element),
// and what comes out is a well-formed document for xmllint.
TEST_F(CPrintTicketProviderTest, RemovesExactlyTheTwoHiddenFeaturesFromATicket)
{
    const std::string in = TestData("ticket.xml");
    const std::string out = plvtest::Root() + "/ticket-out.xml";
    CComPtr<IXMLDOMDocument2> ticket = LoadFile(in);
    // Publishing must come before the conversion: without a helper the conversion also answers
    // S_OK but leaves the ticket whole.
    ASSERT_EQ(m_provider->PublishPrintTicketHelperInterface(&m_uni), S_OK);
    ASSERT_EQ(m_provider->ConvertDevModeToPrintTicket(sizeof(m_args.devmode), &m_args.devmode,
                                                      sizeof(m_args.part), m_args.part, ticket.Get()),
              S_OK);
    Save(ticket.Get(), out);

    int status = 0;
    // With --noout xmllint prints nothing for a well-formed file, so any text at all is a
    // complaint.
    EXPECT_EQ(Xmllint("--noout " + out, &status), "");
    EXPECT_EQ(status, 0);
    // Five features go in and two are removed, so three must remain. The input is counted too, so
    // a changed test file fails here and not in a puzzling way further down.
    EXPECT_EQ(Count(in, "/*/*[local-name()='Feature']"), "5");
    EXPECT_EQ(Count(out, "/*/*[local-name()='Feature']"), "3");
    EXPECT_EQ(Count(out, FeatureNamed("psk:JobNUpAllDocumentsContiguously")), "0");
    EXPECT_EQ(Count(out, FeatureNamed("ns0000:JobIsSetByPrintTicket")), "0");
    // The kept names use both prefixes, which shows that removal goes by the full feature name and
    // not by namespace.
    for (const char* kept : {"psk:JobCollateAllDocuments", "psk:PageMediaSize", "ns0000:JobOutputBin"}) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(Count(out, FeatureNamed(kept)), "1");
    }
    // A ParameterInit element is not a Feature, so the removal must pass it by.
    EXPECT_EQ(Count(out, "//*[local-name()='ParameterInit']"), "1");
    EXPECT_EQ(Count(out, "//*[local-name()='Feature'][@name='psk:PresentationDirection']"), "0")
        << "it went with its feature";

    // A second conversion finds nothing more to remove.
    ASSERT_EQ(m_provider->ConvertDevModeToPrintTicket(sizeof(m_args.devmode), &m_args.devmode,
                                                      sizeof(m_args.part), m_args.part, ticket.Get()),
              S_OK);
    // The same live document was converted again, so the file is overwritten with its new state. A
    // count of 3 shows that the removal can be repeated without harm.
    Save(ticket.Get(), out);
    EXPECT_EQ(Count(out, "/*/*[local-name()='Feature']"), "3");
}

// In capabilities whose first matching feature is nested, nothing is taken out, and a document
// that declares no prefix for the private namespace keeps everything of it.
TEST_F(CPrintTicketProviderTest, LeavesANestedFeatureAndAnUndeclaredNamespaceAlone)
{
    const std::string in = TestData("capabilities.xml");
    const std::string out = plvtest::Root() + "/capabilities-out.xml";
    CComPtr<IXMLDOMDocument2> capabilities = LoadFile(in);
    ASSERT_EQ(m_provider->PublishPrintTicketHelperInterface(&m_uni), S_OK);
    // The ticket may be null here because only the capabilities document is required and used.
    ASSERT_EQ(m_provider->CompletePrintCapabilities(nullptr, capabilities.Get()), S_OK);
    Save(capabilities.Get(), out);
    // Features are counted at any depth and compared with the input, so losing a nested one would
    // show as well.
    EXPECT_EQ(Count(out, "//*[local-name()='Feature']"), Count(in, "//*[local-name()='Feature']"));

    // The pure removal over the same document says so too.
    CComPtr<IMXNamespaceManager> manager;
    ASSERT_EQ(MsxmlCreateInstance(CLSID_MXNamespaceManager60, nullptr, IID_IMXNamespaceManager,
                                  manager.ReceiveVoid()),
              S_OK);
    EXPECT_EQ(Zqpf::RemoveHiddenFeatures(manager.Get(), capabilities.Get()), 0);
    // The same manager now serves a second document and gives 2, so the 0 above comes from the
    // capabilities document and not from the manager. The temporary document lives until the end
    // of the full expression, which covers the call.
    EXPECT_EQ(Zqpf::RemoveHiddenFeatures(manager.Get(), LoadFile(TestData("ticket.xml")).Get()), 2);
}

// Under the PostScript core's helper the documents stay as they are, while the DEVMODE is still
// marked as made from a ticket; a second helper does not replace the first.
TEST_F(CPrintTicketProviderTest, UnderThePostScriptHelperOnlyMarksTheDevmode)
{
    m_ps.Add("IsSetByPrintTicket", {"False", "True"});
    ASSERT_EQ(m_provider->PublishPrintTicketHelperInterface(&m_ps), S_OK);
    EXPECT_TRUE(m_provider->IsPostScriptHelper());
    // The ignored publish also answers S_OK, so the return value cannot tell which helper is held;
    // IsPostScriptHelper can.
    EXPECT_EQ(m_provider->PublishPrintTicketHelperInterface(&m_uni), S_OK);
    EXPECT_TRUE(m_provider->IsPostScriptHelper()) << "the first helper stays";

    const std::string in = TestData("ticket.xml");
    const std::string out = plvtest::Root() + "/ps-out.xml";
    CComPtr<IXMLDOMDocument2> ticket = LoadFile(in);
    EXPECT_EQ(m_provider->ConvertDevModeToPrintTicket(sizeof(m_args.devmode), &m_args.devmode,
                                                      sizeof(m_args.part), m_args.part, ticket.Get()),
              S_OK);
    // The same ticket is passed as capabilities, so the single count of 5 below covers both
    // removal paths. Under the Unidrv helper it would be 3.
    EXPECT_EQ(m_provider->CompletePrintCapabilities(nullptr, ticket.Get()), S_OK);
    Save(ticket.Get(), out);
    EXPECT_EQ(Count(out, "/*/*[local-name()='Feature']"), "5");

    EXPECT_EQ(m_provider->ConvertPrintTicketToDevMode(ticket.Get(), sizeof(m_args.devmode), &m_args.devmode,
                                                      sizeof(m_args.part), m_args.part),
              S_OK);
    // The whole call list is compared, so this also shows that the two document conversions before
    // it recorded no call on the helper.
    EXPECT_EQ(m_ps.calls, std::vector<std::string>{"SetOptions IsSetByPrintTicket=True"});
    EXPECT_EQ(m_ps.features["IsSetByPrintTicket"].current, "True");
}

// No usable helper is ever published here, so the rows that answer S_OK for a conversion show the
// path that does nothing.
TEST_F(CPrintTicketProviderTest, RefusesMissingArgumentsAndDoesNothingWithoutAHelper)
{
    CComPtr<IXMLDOMDocument2> ticket = LoadFile(TestData("ticket.xml"));
    DEVMODEW* dm = &m_args.devmode;
    BYTE* part = m_args.part;
    const ULONG dmSize = sizeof(*dm);
    struct Row
    {
        const char* name;
        HRESULT hr;
        HRESULT expected;
    };
    // The calls run while the array is being filled, in row order, and the loop below only
    // compares their answers. The 64 in the rows is the size of the private part. The ticket
    // doubles as a COM object that is neither helper, which must give E_FAIL.
    const Row rows[] = {
        {"to DEVMODE without a ticket",
         m_provider->ConvertPrintTicketToDevMode(nullptr, dmSize, dm, 64, part), E_INVALIDARG},
        {"to DEVMODE with a private size of 0",
         m_provider->ConvertPrintTicketToDevMode(ticket.Get(), dmSize, dm, 0, part), E_INVALIDARG},
        {"to DEVMODE without a DEVMODE",
         m_provider->ConvertPrintTicketToDevMode(ticket.Get(), dmSize, nullptr, 64, part), E_INVALIDARG},
        {"to DEVMODE with a DEVMODE size of 0",
         m_provider->ConvertPrintTicketToDevMode(ticket.Get(), 0, dm, 64, part), E_INVALIDARG},
        {"to DEVMODE without a helper",
         m_provider->ConvertPrintTicketToDevMode(ticket.Get(), dmSize, dm, 64, part), S_OK},
        {"to ticket without a private part",
         m_provider->ConvertDevModeToPrintTicket(dmSize, dm, 64, nullptr, ticket.Get()), E_INVALIDARG},
        {"to ticket without a ticket", m_provider->ConvertDevModeToPrintTicket(dmSize, dm, 64, part, nullptr),
         E_INVALIDARG},
        {"to ticket without a helper",
         m_provider->ConvertDevModeToPrintTicket(dmSize, dm, 64, part, ticket.Get()), S_OK},
        {"capabilities missing", m_provider->CompletePrintCapabilities(ticket.Get(), nullptr), E_INVALIDARG},
        {"validate", m_provider->ValidatePrintTicket(ticket.Get()), S_NO_CONFLICT},
        {"validate nothing", m_provider->ValidatePrintTicket(nullptr), E_INVALIDARG},
        {"expand", m_provider->ExpandIntentOptions(ticket.Get()), S_OK},
        {"publish nothing", m_provider->PublishPrintTicketHelperInterface(nullptr), E_INVALIDARG},
        {"publish what is no helper", m_provider->PublishPrintTicketHelperInterface(ticket.Get()), E_FAIL},
        {"versions to nowhere", m_provider->GetSupportedVersions(nullptr, nullptr, nullptr), E_INVALIDARG},
        {"namespace to nowhere", m_provider->QueryDeviceDefaultNamespace(nullptr), E_INVALIDARG},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.hr, row.expected);
    }
    EXPECT_TRUE(m_uni.calls.empty());

    // The document without a helper is as it was.
    const std::string out = plvtest::Root() + "/untouched.xml";
    Save(ticket.Get(), out);
    EXPECT_EQ(Count(out, "/*/*[local-name()='Feature']"), "5");
}

TEST_F(CPrintTicketProviderTest, BindsAPrinterOfVersionOneWithThePrivateNamespace)
{
    // An invented handle is enough because the provider only keeps it and GetPrinter hands it
    // back.
    HANDLE printer = reinterpret_cast<HANDLE>(0x1234);
    // The out values start as 7, 5 and a non-null pointer, so the checks can tell a value that
    // BindPrinter wrote from one it left alone.
    DWORD options = 7;
    INT count = 5;
    BSTR* namespaces = reinterpret_cast<BSTR*>(0x1);
    EXPECT_EQ(m_provider->BindPrinter(printer, 2, &options, &count, &namespaces), E_VERSION_NOT_SUPPORTED);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(namespaces, nullptr);
    EXPECT_EQ(m_provider->BindPrinter(nullptr, 1, &options, &count, &namespaces), E_INVALIDARG);

    ASSERT_EQ(m_provider->BindPrinter(printer, 1, &options, &count, &namespaces), S_OK);
    EXPECT_EQ(m_provider->GetPrinter(), printer);
    EXPECT_EQ(options, 0u);
    ASSERT_EQ(count, 1);
    ASSERT_NE(namespaces, nullptr);
    const std::u16string uri = Zqpf::kPrivateTicketNamespace;
    // Building the string from a pointer stops at the first zero, so the text equals the URI
    // although the BSTR is one unit longer: 55 characters of text, a length of 56.
    EXPECT_EQ(std::u16string(namespaces[0]), uri);
    EXPECT_EQ(SysStringLen(namespaces[0]), uri.size() + 1) << "the length counts the terminator";
    // The string goes first, since its pointer is stored in the array that is freed next. The two
    // come from different allocators and need their own free functions.
    SysFreeString(namespaces[0]);
    CoTaskMemFree(namespaces);

    BSTR defaultNamespace = nullptr;
    ASSERT_EQ(m_provider->QueryDeviceDefaultNamespace(&defaultNamespace), S_OK);
    EXPECT_EQ(std::u16string(defaultNamespace), uri);
    SysFreeString(defaultNamespace);

    INT* versions = nullptr;
    ASSERT_EQ(m_provider->GetSupportedVersions(printer, &versions, &count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(versions[0], 1);
    CoTaskMemFree(versions);

    // The refused query must leave the pointer null. The reference from the second query is
    // dropped at the end of the body, before TearDown gives back the last one.
    CComPtr<IUnknown> unknown;
    EXPECT_EQ(m_provider->QueryInterface(IID_IPrintOemUI, unknown.ReceiveVoid()), E_NOINTERFACE);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(m_provider->QueryInterface(IID_IPrintOemPrintTicketProvider, unknown.ReceiveVoid()), S_OK);
}

} // namespace
