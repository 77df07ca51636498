/*
 * Prints two reports on the sample printer's settings model: its dialog layouts as an indented
 * tree, and the values changed by a settings transfer. Both open the model first and stop with 1
 * if that fails. The layout report wires a layout handler, string resources and constraints to a
 * facade, then CLayoutPrinter recurses from the root records of each sheet through windows and
 * their controls. The transfer report takes a snapshot on either side of the transfer and prints
 * the difference. Both pass option values through ShownValue, which masks secrets.
 */
#include "host/layout_command.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"
#include "framework/description/layout_types.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/manager/CDataMgr.h"

#include "host/sample_settings.h"

#include "models/sample_model.h"

#include "platform/errors.h"

#include <cstdio>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CDataMgr;
using Zqpf::CLayoutHandler;
using Zqpf::CLayoutHierarchyRecord;

// What each transfer kind loads, as the settings store names it.
constexpr const char* kTransferKinds[] = {"printer properties",
                                          "printing defaults",
                                          "the user's printing preferences",
                                          "document properties",
                                          "job start",
                                          "a favourite",
                                          "the document-property file only",
                                          "printer initialisation",
                                          "printer upgrade",
                                          "the two device stores only"};

// One sheet under its two keys: the facade's enumerations take the keyword, while the hierarchy
// records carry the number. Both must mean the same sheet, or the heading's counts and the tree
// below it disagree.
struct CSheet
{
    const char* kind;
    INT number;
    const char* title;
};
constexpr CSheet kSheets[] = {{"DOCPROP", CLayoutHandler::kDocumentProperties, "Printing preferences"},
                              {"DEVPROP", CLayoutHandler::kPrinterProperties, "Printer properties"}};

// The kind of an item, as its keyword says it: "ComboBox" for "*ComboBox:".
std::string KindName(INT typeId)
{
    for (const Zqpf::CLayoutType& row : Zqpf::GetLayoutTypeTable()) {
        if (row.typeId != typeId) continue;
        std::string keyword = row.keyword;
        // A keyword without both the star and the colon is returned whole, and a type id with no
        // row in the table becomes "Item".
        if (keyword.size() > 2 && keyword.front() == '*' && keyword.back() == ':')
            keyword = keyword.substr(1, keyword.size() - 2);
        return keyword;
    }
    return "Item";
}

bool IsSecret(CDataMgr& facade, const std::string& feature)
{
    std::list<std::string> security;
    // Only the first entry of the attribute's list counts; a failed lookup or an empty list means
    // the value is shown in clear.
    return facade.GetFeatureAttributeString(feature, "*Security:", security) == S_OK && !security.empty() &&
           security.front() == "Encrypt";
}

// The secret test comes first, so even an empty secret reads "(hidden)". Any other empty value is
// printed as a pair of quotes, which keeps it apart from "(no value)".
std::string ShownValue(CDataMgr& facade, const std::string& feature, const std::string& value)
{
    if (IsSecret(facade, feature)) return "(hidden)";
    return value.empty() ? "\"\"" : value;
}

// Writes one line per layout item and recurses in two ways: over hierarchy records for windows,
// and over the layout's own children for controls. It keeps references and a plain pointer, so the
// objects handed in must outlive it; the constraint handler may be null, and then no control is
// marked hidden or dimmed.
class CLayoutPrinter
{
public:
    CLayoutPrinter(CDataMgr& facade, CLayoutHandler& layout, Zqpf::IResourceHandler& resources,
                   Zqpf::ICstHandler* constraints)
        : m_facade(facade), m_layout(layout), m_resources(resources), m_constraints(constraints)
    {
    }

    // The item's line, then its controls, then the hierarchy items below it in its sheet. An
    // item met again below itself is listed but not walked again.
    void PrintHierarchyItem(const CLayoutHierarchyRecord& record, int depth)
    {
        if (!PrintItem(record.name, depth, true)) return;
        std::vector<std::string> path{record.name};
        PrintControls(record.name, depth + 1, path);
        // The test comes after the item and its controls are printed, so a repeated window shows
        // both again but not the windows below it. If A opens B and B opens A, the listing runs A,
        // B, A and ends there.
        if (Contains(m_windows, record.name)) return;
        m_windows.push_back(record.name);
        // The sheet number is compared as well as the parent's name, so a window of the same name
        // in the other sheet adds no children here.
        for (const CLayoutHierarchyRecord& child : m_layout.GetHierarchy())
            if (child.parent == record.name && child.sheetKind == record.sheetKind)
                PrintHierarchyItem(child, depth + 1);
        m_windows.pop_back();
    }

private:
    static bool Contains(const std::vector<std::string>& names, const std::string& name)
    {
        for (const std::string& at : names)
            if (at == name) return true;
        return false;
    }

    // The controls below `name`, in file order, walked as PrintHierarchyItem walks windows.
    void PrintControls(const std::string& name, int depth, std::vector<std::string>& path)
    {
        std::list<std::string> children;
        m_layout.EnumLayout(name, children, true);
        for (const std::string& child : children) {
            // The path holds only the ancestors of the current control, starting with its window.
            // A control placed under two siblings is therefore walked under both, while one that
            // contains itself is printed once more and then left.
            if (!PrintItem(child, depth, false) || Contains(path, child)) continue;
            path.push_back(child);
            PrintControls(child, depth + 1, path);
            path.pop_back();
        }
    }

    // False when the layout has no item of that name.
    bool PrintItem(const std::string& name, int depth, bool window)
    {
        std::string line(size_t(depth) * 2, ' ');
        INT typeId = 0;
        try {
            // The lookup doubles as the existence test: it throws for an unknown name, which
            // becomes a marked line and a false result, so the callers do not descend. Other
            // exceptions pass through.
            typeId = m_layout.GetLayoutTypeID(name);
        } catch (const std::invalid_argument&) {
            std::printf("%s%s (not in the layout)\n", line.c_str(), name.c_str());
            return false;
        }
        line += KindName(typeId) + " " + name;
        std::u16string libraries;
        UINT id = 0;
        std::u16string text;
        // The text is added only when the layout names a string and that string loads; otherwise
        // the line goes on without it.
        if (m_layout.GetResource(name, "Name", libraries, id) && m_resources.LoadString(libraries, id, text))
            line += " \"" + Zqpf::WStringToUtf8(text) + "\"";
        std::string feature;
        if (m_layout.GetFeature(name, feature)) {
            std::string option;
            line += " -> " + feature + " = " +
                    (m_facade.GetOptionString(feature, option) == S_OK ? ShownValue(m_facade, feature, option)
                                                                       : "(no value)");
            // The sheets hide or dim a control whose feature the rules (the administrator's
            // display presets among them) hide or dim as a whole.
            const INT level = m_constraints ? m_constraints->GetFeatureConstraintLevel(feature.c_str()) : 0;
            if (level == Zqpf::kCstHide)
                line += ", control hidden";
            else if (level == Zqpf::kCstDimOut)
                line += ", control dimmed";
        }
        std::vector<std::string> resources;
        // Emptied so that the library printed for the template is not left over from the "Name"
        // lookup above.
        libraries.clear();
        if (m_layout.GetResource(name, "Resource", libraries, id))
            resources.push_back((window ? "dialog " : "item ") + std::to_string(id) + " in " +
                                Zqpf::WStringToUtf8(libraries));
        if (m_layout.GetResource(name, "Title", libraries, id))
            resources.push_back("title " + std::to_string(id));
        // The first entry opens the bracket and later ones follow a comma, as in " [dialog 101 in
        // x, title 7]"; with no entries there is no bracket at all.
        for (size_t i = 0; i < resources.size(); ++i) line += (i ? ", " : " [") + resources[i];
        if (!resources.empty()) line += "]";
        std::printf("%s\n", line.c_str());
        return true;
    }

    CDataMgr& m_facade;
    CLayoutHandler& m_layout;
    Zqpf::IResourceHandler& m_resources;
    Zqpf::ICstHandler* m_constraints;
    // Used as a stack: each window is pushed before its children and popped after them, so it is
    // empty again when a top-level call returns.
    std::vector<std::string> m_windows; // the hierarchy items being walked
};

} // namespace

int RunLayoutCommand()
{
    CSampleSettings model;
    std::string error;
    if (!model.Open(false, &error)) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }

    CLayoutHandler layout;
    layout.Initialize(model.Description(), &model.Manager());
    Zqpf::CResourceHandler resources(model.Description()->GetDescriptionFolder());
    // The facade receives pointers to the layout and resource handlers. Declared after them, it is
    // destroyed before them.
    CDataMgr facade;
    facade.SetDeviceModelMgr(&model.Manager());
    facade.SetLayoutHandler(&layout);
    facade.SetResourceHandler(&resources);

    std::list<std::string> libraries;
    facade.GetResourceDLLNames(libraries);
    std::string names;
    for (const std::string& library : libraries) names += (names.empty() ? "" : ", ") + library;
    std::printf("Layout of the printer \"%s\" (resource libraries %s)\n",
                Zqpf::WStringToUtf8(plvmodels::kSampleModelName).c_str(), names.c_str());
    const std::unique_ptr<Zqpf::CCstHandler> constraints =
        Zqpf::CCstHandler::CreateInstance(model.Description(), &model.Manager());
    // The levels are refreshed once before the walk, because PrintItem only reads them.
    if (constraints) constraints->RefreshFeatureConstraints();
    CLayoutPrinter printer(facade, layout, resources, constraints.get());
    for (const CSheet& sheet : kSheets) {
        std::list<std::string> tabs;
        std::list<std::string> top;
        // A sheet without a layout gets a line of its own, and the loop goes on to the next sheet;
        // the command still answers 0.
        if (!facade.EnumTopLevels(sheet.kind, top)) {
            std::printf("%s (%s): no layout\n", sheet.title, sheet.kind);
            continue;
        }
        facade.EnumTabs(sheet.kind, tabs);
        std::printf("%s (%s): tabs %zu, top-level items %zu\n", sheet.title, sheet.kind, tabs.size(),
                    top.size());
        // Only records directly under "Root" start a tree; deeper ones are reached through their
        // parents. Depth 1 indents them by two spaces below the sheet's heading.
        for (const CLayoutHierarchyRecord& record : layout.GetHierarchy())
            if (record.parent == "Root" && record.sheetKind == sheet.number)
                printer.PrintHierarchyItem(record, 1);
    }
    return 0;
}

int RunTransferCommand(int kind)
{
    CSampleSettings model;
    std::string error;
    if (!model.Open(false, &error)) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    Zqpf::CDeviceModelMgr& manager = model.Manager();
    CDataMgr facade;
    facade.SetDeviceModelMgr(&manager);

    // Must be taken before the transfer, since it is the only record of the old values.
    const std::unique_ptr<Zqpf::CSettingsSnapshot> before = manager.CreateSettingsSnapshot();
    manager.TransferSettings(model.Printer(), kind, false, false);
    const std::unique_ptr<Zqpf::CSettingsSnapshot> after = manager.CreateSettingsSnapshot();

    std::vector<std::string> lines;
    // This pass finds changed values and features that gained one. A feature going from Off to On
    // gives "Off -> On", and one absent before starts from "(no value)".
    for (const auto& [feature, option] : *after) {
        const auto old = before->find(feature);
        if (old != before->end() && old->second == option) continue;
        const std::string from =
            old == before->end() ? "(no value)" : ShownValue(facade, feature, old->second);
        // A changed secret still gets its line, reading "(hidden) -> (hidden)", so the change is
        // visible without the value.
        lines.push_back("  " + feature + ": " + from + " -> " + ShownValue(facade, feature, option));
    }
    // Features that lost their value are missing from the newer snapshot, so the pass above cannot
    // meet them; they are listed last.
    for (const auto& [feature, option] : *before)
        if (!after->count(feature))
            lines.push_back("  " + feature + ": " + ShownValue(facade, feature, option) + " -> (no value)");
    // The lines were collected first because this heading gives their number. The kind is used
    // unchecked as an index, so kTransferKinds must keep its ten names in kind order.
    std::printf(
        "Settings transfer of kind %d (%s) after the user's printing preferences, printer \"%s\": %zu %s\n",
        kind, kTransferKinds[kind], Zqpf::WStringToUtf8(plvmodels::kSampleModelName).c_str(), lines.size(),
        lines.size() == 1 ? "value changed" : "values changed");
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return 0;
}

} // namespace plvhost
