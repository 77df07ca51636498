// The driver's configuration file is outside input: its merge-policy section and its
// administrator's presets. The input is split at line feeds into section lines (a CR stays
// inside its line, as it may in a value of the file) and read by both parsers. Properties: the
// policy keeps its six fields and appends at most one translation item per line; every preset
// kept is a plain word; the description text of the presets parses, and holds nothing but the
// statements the pre-configuration writes: top-level features with a default option, and rule
// sets with rules, each of the form the presets give.

#include "framework/description/CDxdTree.h"
#include "framework/description/CParseNode.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/foundation/strings.h"
#include "framework/settings/devmode_merge_policy.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using plvfuzz::Check;

bool IsPreConfigRule(std::string_view rule)
{
    // LIST(F,V,NONE), LIST(F.!O,SILENTCHANGE,F.O), LIST(AllProp:OPEN,...), LIST(Printing:START,...),
    // LIST(F.!O,DIMOUT,NONE): the blanks are dropped by the reader; no quote, brace or "*".
    if (rule.substr(0, 5) != "LIST(" || rule.back() != ')') return false;
    return rule.find_first_of("\"{}*\r\n ") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::vector<std::u16string> wideLines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line(text.substr(start, end - start));
        if (!line.empty()) {
            lines.push_back(line);
            wideLines.push_back(Zqpf::Utf8ToWString(line));
        }
        start = end + 1;
    }

    Zqpf::CDevmodeMergePolicy table = Zqpf::BuildDefaultPolicy();
    Zqpf::ApplyMergePolicySection(table, wideLines);
    Check(table.entries.size() == Zqpf::kPolicyEntryCount);
    Check(table.entries[Zqpf::kPolicyBin].items.size() <= 26 + wideLines.size());
    Check(table.entries[Zqpf::kPolicyMedia].items.size() <= 9 + wideLines.size());
    DEVMODEW devmode{};
    devmode.dmCollate = static_cast<SHORT>(size);
    devmode.dmDefaultSource = static_cast<SHORT>(size * 7);
    Check(Zqpf::MapDevmodeValues(&table, &devmode) == Zqpf::kPolicyOk);
    DWORD fields = 0;
    Check(Zqpf::ComputeFieldsMask(&table, 0xFFFFFFFF, devmode.dmCollate, &fields) == Zqpf::kPolicyOk);

    const Zqpf::CPreConfigInfo info(lines);
    for (const auto* map : {&info.GetDisplayMap(), &info.GetDefaultMap(), &info.GetEnforcedMap()})
        for (const auto& [feature, value] : *map)
            Check(Zqpf::CPreConfigInfo::IsPlainWord(feature) && Zqpf::CPreConfigInfo::IsPlainWord(value));
    const std::string constraints = info.BuildConstraintText();
    if (constraints.empty()) return 0;
    Zqpf::CDxdTree tree;
    tree.LoadText(std::span(reinterpret_cast<const BYTE*>(constraints.data()), constraints.size()),
                  u"C:\\fuzz\\preconfig.dxd");
    size_t features = 0;
    for (const Zqpf::CParseNode* node = tree.GetRoot()->GetNext(); node; node = node->GetNext()) {
        const std::string& keyword = node->GetKeyword();
        const bool feature = keyword == "*Feature:";
        Check(feature || keyword == "*ForcedConstraintsArray:" || keyword == "*ConstraintsArray:");
        if (feature) ++features;
        Check(node->GetChild() != nullptr);
        for (const Zqpf::CParseNode* child = node->GetChild(); child; child = child->GetNext()) {
            if (child->GetKeyword().empty()) continue; // the block's placeholder
            if (feature) {
                Check(child->GetKeyword() == "*DefaultOption:" &&
                      Zqpf::CPreConfigInfo::IsPlainWord(child->GetValue()));
            } else {
                Check(child->GetKeyword() == "*Constraint:" && IsPreConfigRule(child->GetValue()));
            }
            Check(child->GetChild() == nullptr);
        }
    }
    // A feature both preset and enforced is one entry.
    Check(features <= info.GetDefaultMap().size() + info.GetEnforcedMap().size());
    return 0;
}
