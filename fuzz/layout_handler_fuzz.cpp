// Feeds bytes to the description parser as a description and, when they parse, walks its
// layout through the layout handler: every item of both sheets' hierarchies and every control
// below them, with its type, level, resources, features and attributes, under switch features
// that read as the option "A". The walk must end (names met below themselves included) and
// touch nothing outside the description; unknown names may throw std::invalid_argument only.
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class CSettings : public Zqpf::CDeviceModelMgrStub
{
public:
    HRESULT GetOptionString(const std::string&, std::string& option) override
    {
        option = "A";
        return S_OK;
    }
};

void Walk(Zqpf::CLayoutHandler& layout, const std::string& name)
{
    (void)layout.GetLayoutTypeID(name);
    if (layout.GetLayoutLevel(name) < 1) std::abort();
    std::u16string libraries;
    UINT id = 0;
    for (const char* attribute : {"Resource", "Title", "Name", "SubResource", "FavoriteName"})
        (void)layout.GetResource(name, attribute, libraries, id);
    std::string text;
    (void)layout.GetFeature(name, text);
    std::vector<std::string> features;
    (void)layout.GetFeatures(name, features);
    (void)layout.GetLayoutAttrID(text, "*Action:", name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zqpf::CDxdTree tree;
    try {
        tree.LoadText({data, size}, u"C:\\fuzz\\layout.dxd");
    } catch (const std::invalid_argument&) {
        return 0;
    }
    Zqpf::CDeviceDescription_PlugIn_bin description{Zqpf::CDxdImage(tree)};
    CSettings settings;
    Zqpf::CLayoutHandler layout;
    layout.Initialize(&description, &settings);

    std::list<std::string> pending;
    for (const char* kind : {"DOCPROP", "DEVPROP"}) {
        (void)layout.EnumTopLevels(kind, pending);
        std::list<std::string> tabs;
        (void)layout.EnumTabs(kind, tabs);
    }
    std::list<std::string> below;
    layout.EnumDescendants("Root", below, true);
    std::set<std::string> seen;
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.pop_front();
        if (!seen.insert(name).second) continue;
        try {
            Walk(layout, name);
            std::list<std::string> children;
            layout.EnumLayout(name, children, seen.size() % 2 == 0);
            pending.splice(pending.end(), children);
        } catch (const std::invalid_argument&) {
            // A hierarchy may name an item the description does not define.
        }
    }
    return 0;
}
