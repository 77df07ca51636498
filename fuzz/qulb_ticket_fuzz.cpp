// The job ticket of the special pages over arbitrary special-page lists and description texts:
// both are outside input (a settings value any program may have written, and the model's
// description). Whatever they hold, the maker writes a ticket that is well formed and valid for
// the ticket's schema, or nothing.
//
// The input: a first byte n, then n texts each ended by a zero byte (the ticket texts and codes
// of the description's options, in the order of kSlots; missing ones are left out), then the
// packed list.

#include "render/shell/job/stream/CQULBMaker.h"

#include "framework/model/testing/CTableModelMgr.h"
#include "fuzz/fuzz_support.h"

#include <libxml/parser.h>
#include <libxml/relaxng.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

class CTicketModel : public plvtest::CTableModelMgr
{
public:
    std::map<std::string, std::vector<std::string>> lists;
    std::vector<BYTE> summary;

    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& out, DWORD) override
    {
        const auto found = lists.find(keyword);
        if (found == lists.end()) return E_FAIL;
        out.insert(out.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetFeatureData(const std::string& keyword, PVOID buffer, DWORD* size) override
    {
        if (keyword != "SpecialPagesSummary") return E_FAIL;
        if (buffer) {
            if (*size < summary.size()) return E_OUTOFMEMORY;
            std::copy(summary.begin(), summary.end(), static_cast<BYTE*>(buffer));
        }
        *size = static_cast<DWORD>(summary.size());
        return S_OK;
    }
};

// Feature, option and attribute of each text of the input, in order.
const std::tuple<const char*, const char*, const char*> kSlots[] = {
    {"SPPaperType", "P1", "*Value:"},          {"PaperType", "P1", "*QULBSyntax:"},
    {"PaperType", "P1", "*QULBValue:"},        {"SPPaperColor", "C1", "*Value:"},
    {"PaperColor", "C1", "*QULBSyntax:"},      {"PaperColor", "C1", "*QULBValue:"},
    {"Duplex", "D1", "*Value:"},               {"Duplex", "D1", "*QULBSyntax:"},
    {"Duplex", "D1", "*QULBValue:"},           {"CoverPrintingOptions", "V1", "*Value:"},
    {"CoverPrintingOptions", "V1", "*QULBSyntax:"}, {"CoverPrintingOptions", "V1", "*QULBValue:"},
    {"SPPaperSize", "S1", "*Value:"},          {"SPPaperSize", "S1", "*QULBSyntax:"},
    {"SPPaperSize", "S1", "*QULBValue:"},      {"SPPaperSize", "SpecifySize", "*Value:"},
    {"SPTray8Inserter", "On", "*Value:"},      {"InsertOptions", "Before", "*Value:"},
    {"BookletLayout", "", ""},
};

xmlRelaxNGPtr Schema()
{
    static xmlRelaxNGPtr schema = [] {
        xmlRelaxNGParserCtxtPtr parser = xmlRelaxNGNewParserCtxt(PLV_SOURCE_DIR "/render/testdata/qulb_ticket.rng");
        xmlRelaxNGPtr made = parser ? xmlRelaxNGParse(parser) : nullptr;
        if (parser) xmlRelaxNGFreeParserCtxt(parser);
        return made;
    }();
    return schema;
}

void Quiet(void*, const char*, ...) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    xmlSetGenericErrorFunc(nullptr, Quiet);
    plvfuzz::Check(Schema() != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    CTicketModel model;
    size_t at = 1;
    const size_t texts = data[0];
    for (size_t i = 0; i < texts && i < std::size(kSlots) && at < size; ++i) {
        size_t end = at;
        while (end < size && data[end] != 0) ++end;
        const std::string text(reinterpret_cast<const char*>(data + at), end - at);
        at = end < size ? end + 1 : end;
        const auto& [feature, option, attribute] = kSlots[i];
        if (!*attribute) {
            model.options[feature] = text;
            continue;
        }
        std::vector<std::string>& list = model.lists[feature];
        if (std::find(list.begin(), list.end(), option) == list.end()) list.push_back(option);
        model.texts[{feature, option, attribute}] = {text};
    }
    model.summary.assign(data + at, data + size);

    CQULBMaker maker(&model, nullptr);
    std::string ticket;
    plvfuzz::Check(maker.Build(ticket));
    if (ticket.empty()) return 0;
    plvfuzz::Check(ticket.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0) == 0);
    plvfuzz::Check(ticket.ends_with("</qulb>"));
    xmlDocPtr doc = xmlReadMemory(ticket.data(), static_cast<int>(ticket.size()), "ticket.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    plvfuzz::Check(doc != nullptr);
    xmlRelaxNGValidCtxtPtr validator = xmlRelaxNGNewValidCtxt(Schema());
    const int valid = xmlRelaxNGValidateDoc(validator, doc);
    xmlRelaxNGFreeValidCtxt(validator);
    xmlFreeDoc(doc);
    plvfuzz::Check(valid == 0);
    return 0;
}
