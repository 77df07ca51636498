/*
 * Reads the margin sets through the data manager into a map when built, and answers the getters
 * from that map. A reset goes the other way: it writes defaults to the data manager and leaves the
 * map as it was.
 */
#include "ui/featurectrls/margins/CMargins.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <list>

namespace Zqpf {

namespace {

// ResetToDefault reads and writes in this order, so changing it changes which side gets which
// default.
constexpr const char* kSides[] = {"_Left", "_Right", "_Top", "_Bottom"};

LONG ReadMargin(IDataMgr* data, const std::string& feature)
{
    INT value = 0;
    return SUCCEEDED(data->GetOptionInt(feature, value)) ? value : 0;
}

} // namespace

std::string CMargins::SetName(INT key)
{
    return key > kLastSet ? std::string("Margins") : "MarginsEntry" + std::to_string(key);
}

CMargins::CMargins(IDataMgr* data) : m_data(data)
{
    if (!m_data) return;
    // Key 7 is above kLastSet, so SetName gives it "Margins".
    for (INT key = kFirstSet; key <= kCommonSet; ++key) {
        const std::string name = SetName(key);
        CEntry entry;
        if (key == kCommonSet)
            entry.paper = "dummy";
        else if (FAILED(m_data->GetOptionString(name + "_PaperSize", entry.paper)))
            entry.paper.clear();
        entry.margins.left = ReadMargin(m_data, name + "_Left");
        entry.margins.right = ReadMargin(m_data, name + "_Right");
        entry.margins.top = ReadMargin(m_data, name + "_Top");
        entry.margins.bottom = ReadMargin(m_data, name + "_Bottom");
        m_entries[key] = entry;
    }
}

void CMargins::GetMargins(INT key, RECT& margins) const
{
    const auto found = m_entries.find(key);
    margins = found == m_entries.end() ? RECT{} : found->second.margins;
}

std::string CMargins::GetPaperSize(INT key) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? std::string() : found->second.paper;
}

void CMargins::ResetToDefault(INT key)
{
    if (!m_data || key < kFirstSet) return;
    const std::string base = SetName(key);
    // All four calls add to this one list, and values are matched to sides by place: "4", "3",
    // "2", "1" under "_Left" alone still fill left, right, top and bottom.
    std::list<std::string> values;
    for (const char* side : kSides)
        (void)m_data->GetFeatureAttributeString(base + side, "DefaultOption", values);
    auto value = values.begin();
    for (const char* side : kSides) {
        if (value == values.end()) break;
        (void)m_data->SetOptionString(base + side, *value++);
    }
}

} // namespace Zqpf
