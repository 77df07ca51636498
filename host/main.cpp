// The main job. Until the print path stands it loads a printer model's device description (by
// default the sample model in PLV_MODELS_DIR, else the file named on the command line) and shows
// what the model offers: each feature with its display-name reference, its options and their
// display-name references, and the default option. A description that cannot be read prints the
// parser's message and exits 1; wrong arguments exit 2.
#include "framework/foundation/strings.h"
#include "framework/model/CDxdTree.h"
#include "framework/model/CParseNode.h"

#include "platform/paths.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Zqpf::CParseNode;

constexpr const char* kDefaultDescription = PLV_MODELS_DIR "/aurora_c4530/AURC4530.dxd";

// The entries directly in an entry's block.
std::vector<const CParseNode*> Children(const CParseNode* entry)
{
    std::vector<const CParseNode*> out;
    if (const CParseNode* block = entry->GetChild())
        for (const CParseNode* e = block->GetNext(); e; e = e->GetNext()) out.push_back(e);
    return out;
}

const CParseNode* FirstChild(const CParseNode* entry, std::string_view keyword)
{
    for (const CParseNode* e : Children(entry))
        if (e->GetKeyword() == keyword) return e;
    return nullptr;
}

std::string ValueOf(const CParseNode* entry, std::string_view keyword, std::string_view fallback = {})
{
    const CParseNode* e = FirstChild(entry, keyword);
    return e ? e->GetValue() : std::string(fallback);
}

// The display name as the settings model finds it: "*rcNameID:", else "*Name:".
std::string DisplayName(const CParseNode* entry)
{
    if (const CParseNode* e = FirstChild(entry, "*rcNameID:")) return e->GetValue();
    return ValueOf(entry, "*Name:", "-");
}

std::string TopLevelValue(const CParseNode* root, std::string_view keyword)
{
    for (const CParseNode* e = root->GetNext(); e; e = e->GetNext())
        if (e->GetKeyword() == keyword) return e->GetValue();
    return {};
}

void PrintFeature(const CParseNode* feature)
{
    std::printf("Feature %s [%s]\n", feature->GetValue().c_str(), DisplayName(feature).c_str());
    std::vector<const CParseNode*> options;
    for (const CParseNode* e : Children(feature))
        if (e->GetKeyword() == "*Option:") options.push_back(e);
    std::string defaultOption = ValueOf(feature, "*DefaultOption:");
    if (defaultOption.empty() && !options.empty()) defaultOption = options.front()->GetValue();
    if (ValueOf(feature, "*InputType:") == "Integer") {
        std::printf("  Integer %s to %s (default %s)\n", ValueOf(feature, "*MinValue:", "?").c_str(),
                    ValueOf(feature, "*MaxValue:", "?").c_str(), defaultOption.c_str());
    }
    for (const CParseNode* option : options) {
        std::printf("  Option %s [%s]%s\n", option->GetValue().c_str(), DisplayName(option).c_str(),
                    option->GetValue() == defaultOption ? " (default)" : "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: plvhost [description file]\n");
        return 2;
    }
    const std::string given = argc == 2 ? argv[1] : kDefaultDescription;
    // A host path (with '/') is taken in its Windows form, so that includes find their folder.
    const bool hostPath = given.find('/') != std::string::npos && given.find('\\') == std::string::npos;
    const std::u16string path = hostPath ? PlvWindowsPath(given) : Zqpf::Utf8ToWString(given);
    try {
        const Zqpf::CDxdTree tree(path.c_str());
        const CParseNode* root = tree.GetRoot();
        const std::string model = TopLevelValue(root, "*ModelName:");
        std::printf("%s (%s)\n", model.empty() ? "unnamed model" : model.c_str(),
                    Zqpf::WStringToUtf8(path).c_str());
        for (const CParseNode* e = root->GetNext(); e; e = e->GetNext())
            if (e->GetKeyword() == "*Feature:") PrintFeature(e);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "plvhost: %s\n", e.what());
        return 1;
    }
    return 0;
}
