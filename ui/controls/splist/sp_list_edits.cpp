// The special-pages list's add and update operations: the covers, inserts and exceptions of the
// add dialogs' features placed in print order, exception ranges of one paper joined and cutting
// through those of other paper, within the limits the packed list holds.

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/splist/page_list.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <list>
#include <utility>

namespace Zqpf {

namespace {

constexpr INT64 kRecordMax = 0xFFFF; // a record keeps its numbers in 16 bits

// Gives an empty string without a data manager. The result of the read is dropped, so callers see
// only the text and not whether the read failed.
std::string Option(IDataMgr* data, const char* feature)
{
    std::string value;
    if (data) (void)data->GetOptionString(feature, value);
    return value;
}

// Starts from 0, which is also the answer without a data manager.
INT Number(IDataMgr* data, const char* feature)
{
    INT value = 0;
    if (data) (void)data->GetOptionInt(feature, value);
    return value;
}

// Takes 64 bits so that a page or measure is compared before it is narrowed; 0 and 65535 both fit,
// -1 and 65536 do not.
bool FitsRecord(INT64 value)
{
    return value >= 0 && value <= kRecordMax;
}

bool IsOn(IDataMgr* data, const char* feature)
{
    return Option(data, feature) == "On";
}

// The paper of the first (`second` false) or second column of the dialogs' features.
CSP_ListViewDisplayInfo::CPaper ReadPaper(IDataMgr* data, bool second)
{
    // The second column's features have the same names with "2nd" at the end, as in
    // "SPPaperSize2nd".
    const std::string suffix = second ? "2nd" : "";
    auto text = [&](const char* feature) { return Option(data, (feature + suffix).c_str()); };
    CSP_ListViewDisplayInfo::CPaper paper;
    paper.size = text("SPPaperSize");
    paper.color = text("SPPaperColor");
    paper.type = text("SPPaperType");
    paper.inserter = text("SPTray8Inserter");
    // Read without the suffix: both columns share one unit.
    paper.units = Option(data, "Units");
    paper.customLength = Number(data, ("SPCustomPageLength" + suffix).c_str());
    paper.customWidth = Number(data, ("SPCustomPageWidth" + suffix).c_str());
    return paper;
}

bool PaperFits(const CSP_ListViewDisplayInfo::CPaper& paper)
{
    return FitsRecord(paper.customLength) && FitsRecord(paper.customWidth);
}

// Both printing options go back to their defaults, as every insert and exception request does.
void ResetPrintingOptions(IDataMgr* data)
{
    if (!data) return;
    // A feature that reports no default keeps its present value.
    for (const char* feature : {"CoverPrintingOptions", "BackCoverPrintingOptions"}) {
        std::list<std::string> values;
        if (SUCCEEDED(data->GetFeatureAttributeString(feature, "DefaultOption", values)) && !values.empty())
            data->SetOptionString(feature, values.front());
    }
}

// The first value of the feature's "*MaxValue:" as a signed decimal; false without one.
bool ReadMaxPage(IDataMgr* data, const char* feature, INT64& max)
{
    std::list<std::string> values;
    if (!data || FAILED(data->GetFeatureAttributeString(feature, "*MaxValue:", values)) || values.empty())
        return false;
    const std::string& text = values.front();
    size_t p = 0;
    // The sign is kept so that ReadPageRanges can tell a negative maximum from a missing one and
    // refuse it.
    const bool negative = p < text.size() && text[p] == '-';
    if (negative) ++p;
    if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
    INT64 value = 0;
    // The clamp on each digit keeps a long number from overflowing. Reading stops at the first
    // character that is no digit, so "999 x" gives 999.
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
        value = std::min<INT64>(value * 10 + (text[p] - '0'), INT_MAX);
    max = negative ? -value : value;
    return true;
}

// Both ends are included. They are 64 bits wide so that page counts can be summed without
// overflow.
struct CPages
{
    INT64 first, last;
};

// The page list of `feature` with its open ends in place (1 and the maximum page): false, with
// nothing taken, for a text that is no page list, a feature without a maximum page or with a
// negative one, a range that runs backwards, or a page the records cannot hold.
bool ReadPageRanges(IDataMgr* data, const char* feature, std::vector<CPages>& pages)
{
    std::vector<PageRange> ranges;
    // An empty text is no refusal: with a valid maximum it gives true and no pages.
    if (ParsePageList(Option(data, feature), ranges)) return false;
    INT64 max = 0;
    if (!ReadMaxPage(data, feature, max) || max < 0) return false;
    for (const PageRange& range : ranges) {
        // Only an open start becomes 1. A written 0 stays 0, which AddInserts takes as a request
        // for a "Before" insert.
        const INT64 first = range.start == INT_MIN ? 1 : range.start;
        // With a maximum of 20, "8-" becomes 8 to 20. A range whose written end is too long for 32
        // bits also arrives as INT_MAX and ends at the maximum.
        const INT64 last = range.end == INT_MAX ? max : range.end;
        // This also catches an open range that starts beyond the maximum: "20-" with a maximum of
        // 10 becomes 20 to 10 and is refused.
        if (first > last || !FitsRecord(first) || !FitsRecord(last)) return false;
        pages.push_back({first, last});
    }
    return true;
}

// The list owns its elements through unique_ptr, so a copy for undo or for putting back has to
// clone each one.
CSP_ListViewDisplayInfo::CElementList CopyOf(const CSP_ListViewDisplayInfo::CElementList& elements)
{
    CSP_ListViewDisplayInfo::CElementList copies;
    for (const std::unique_ptr<CSPElement>& e : elements) copies.push_back(e->Clone());
    return copies;
}

// A null element is of no kind, so callers can pass pointers they have not tested.
bool IsKind(const CSPElement* e, INT kind)
{
    return e && e->GetKind() == kind;
}

size_t CountKind(const CSP_ListViewDisplayInfo::CElementList& elements, INT kind)
{
    return static_cast<size_t>(
        std::count_if(elements.begin(), elements.end(),
                      [kind](const std::unique_ptr<CSPElement>& e) { return e->GetKind() == kind; }));
}

// Takes the elements of `kind` out of `elements`, in list order.
CSP_ListViewDisplayInfo::CElementList TakeKind(CSP_ListViewDisplayInfo::CElementList& elements, INT kind,
                                               bool selectedOnly = false)
{
    // Both halves keep their relative order, which the later placing of exceptions by page relies
    // on.
    CSP_ListViewDisplayInfo::CElementList taken, kept;
    for (std::unique_ptr<CSPElement>& e : elements) {
        if (e->GetKind() == kind && (!selectedOnly || e->GetState() == CSPElement::kSelected))
            taken.push_back(std::move(e));
        else
            kept.push_back(std::move(e));
    }
    elements = std::move(kept);
    return taken;
}

// Whether the list begins with a front cover and ends with a back cover.
void StandingCovers(const CSP_ListViewDisplayInfo::CElementList& elements, bool& front, bool& back)
{
    // Only the two ends are looked at. An empty list has neither cover, and a single element can
    // be only one of the two.
    front = !elements.empty() && IsKind(elements.front().get(), CSPElement::kFrontCover);
    back = !elements.empty() && IsKind(elements.back().get(), CSPElement::kBackCover);
}

// The flags must come from StandingCovers on the same unchanged list. With both set, the front and
// back covers are two different elements, so the second removal always has one to take.
void TakeOutCovers(CSP_ListViewDisplayInfo::CElementList& elements, bool front, bool back)
{
    if (front) elements.erase(elements.begin());
    if (back) elements.pop_back();
}

// Null when a custom measure does not fit a record; the callers then refuse before they touch the
// list or its undo copy.
std::unique_ptr<CSPElement> MakeCover(IDataMgr* data, INT kind, const std::string& coverOption)
{
    const bool back = kind == CSPElement::kBackCover;
    // The front cover takes the first column of the features, the back cover the second, even when
    // only a back cover is asked for.
    const CSP_ListViewDisplayInfo::CPaper paper = ReadPaper(data, back);
    if (!PaperFits(paper)) return nullptr;
    return std::make_unique<CSP_CoverElement>(
        coverOption, paper.size, paper.color, paper.type,
        Option(data, back ? "BackCoverPrintingOptions" : "CoverPrintingOptions"), paper.inserter, paper.units,
        paper.customLength, paper.customWidth, kind, 0);
}

// Checks nothing itself: callers test the paper and the quantity with PaperFits and FitsRecord
// first.
std::unique_ptr<CSPElement> MakeInsert(const std::string& option, INT quantity, INT page,
                                       const CSP_ListViewDisplayInfo::CPaper& paper)
{
    return std::make_unique<CSP_InsertElement>(option, paper.size, paper.color, paper.type, paper.inserter,
                                               paper.units, quantity, page, paper.customLength,
                                               paper.customWidth, 0);
}

} // namespace

// Decides which exceptions may be joined into one range. The page numbers play no part, and
// anything that is not an exception matches nothing.
bool CSP_ListViewDisplayInfo::IsSameExceptionPaper(const CSPElement* a, const CSPElement* b)
{
    if (!IsKind(a, CSPElement::kException) || !IsKind(b, CSPElement::kException)) return false;
    if (a->GetPaperSize() != b->GetPaperSize() || a->GetPaperColor() != b->GetPaperColor() ||
        a->GetPaperType() != b->GetPaperType() || a->GetExceptionDuplex() != b->GetExceptionDuplex())
        return false;
    // Custom measures and units count only for "SpecifySize". Two exceptions of the same named
    // size match even if different custom lengths are stored in them.
    return a->GetPaperSize() != "SpecifySize" ||
           (a->GetCustomLength() == b->GetCustomLength() && a->GetCustomWidth() == b->GetCustomWidth() &&
            a->GetUnits() == b->GetUnits());
}

// ---- Covers

INT CSP_ListViewDisplayInfo::SetCovers(IDataMgr* data)
{
    const std::string option = Option(data, "CoverOptions");
    INT result = kDone;
    if (option == "None") {
        RemoveCovers();
    } else if (option == "FrontOnly") {
        result = AddFrontCover(data);
    } else if (option == "BackOnly") {
        result = AddBackCover(data);
    } else {
        // Every other option text lands here too; AddBothCovers changes nothing unless it is
        // "Both" or "BothDifferent".
        result = AddBothCovers(data);
    }
    // Callers learn only of a refusal; covers that were already as requested count as done.
    return result == kRefused ? kRefused : kDone;
}

void CSP_ListViewDisplayInfo::RemoveCovers()
{
    if (m_elements.empty()) return;
    if (!IsKind(m_elements.front().get(), CSPElement::kFrontCover) &&
        !IsKind(m_elements.back().get(), CSPElement::kBackCover))
        return;
    // Saved only once a cover is known to stand, so a call with nothing to remove leaves the
    // earlier undo state alone.
    SaveUndo();
    if (IsKind(m_elements.front().get(), CSPElement::kFrontCover)) m_elements.erase(m_elements.begin());
    // Tested again for emptiness, since the front cover may have been the only element.
    if (!m_elements.empty() && IsKind(m_elements.back().get(), CSPElement::kBackCover)) m_elements.pop_back();
    SetModified(true);
}

// Erases the unbroken run of inserts at page 0 from the start of the list, stopping at the first
// element of another kind or page. It saves no undo state; the callers have done so.
void CSP_ListViewDisplayInfo::RemoveBeforeInserts()
{
    if (!m_elements.empty() && IsKind(m_elements.front().get(), CSPElement::kFrontCover)) return;
    size_t end = 0;
    while (end < m_elements.size() && IsKind(m_elements[end].get(), CSPElement::kInsert) &&
           m_elements[end]->GetInsertPage() == 0)
        ++end;
    m_elements.erase(m_elements.begin(), m_elements.begin() + static_cast<std::ptrdiff_t>(end));
}

INT CSP_ListViewDisplayInfo::AddFrontCover(IDataMgr* data)
{
    if (Option(data, "CoverOptions") != "FrontOnly") return kNothingChanged;
    std::unique_ptr<CSPElement> front = MakeCover(data, CSPElement::kFrontCover, "FrontOnly");
    if (!front) return kRefused;
    bool hasFront = false, hasBack = false;
    StandingCovers(m_elements, hasFront, hasBack);
    // A standing back cover rules out "nothing changed", because a front-only request also removes
    // it.
    if (hasFront && !hasBack && !front->IsDifferent(m_elements.front().get())) return kNothingChanged;
    SaveUndo();
    // The covers go first: RemoveBeforeInserts returns at once while a front cover stands at the
    // head of the list.
    TakeOutCovers(m_elements, hasFront, hasBack);
    // A front cover never stands before "Before" inserts (also where a back cover stood alone).
    RemoveBeforeInserts();
    m_elements.insert(m_elements.begin(), std::move(front));
    SetModified(true);
    return kDone;
}

INT CSP_ListViewDisplayInfo::AddBackCover(IDataMgr* data)
{
    if (Option(data, "CoverOptions") != "BackOnly") return kNothingChanged;
    std::unique_ptr<CSPElement> back = MakeCover(data, CSPElement::kBackCover, "BackOnly");
    if (!back) return kRefused;
    bool hasFront = false, hasBack = false;
    StandingCovers(m_elements, hasFront, hasBack);
    // As with the front cover, a cover at the other end means there is still something to remove.
    if (hasBack && !hasFront && !back->IsDifferent(m_elements.back().get())) return kNothingChanged;
    SaveUndo();
    TakeOutCovers(m_elements, hasFront, hasBack);
    // Inserts at the head of the list stay, since no front cover comes before them.
    m_elements.push_back(std::move(back));
    SetModified(true);
    return kDone;
}

INT CSP_ListViewDisplayInfo::AddBothCovers(IDataMgr* data)
{
    const std::string option = Option(data, "CoverOptions");
    if (option != "Both" && option != "BothDifferent") return kNothingChanged;
    std::unique_ptr<CSPElement> front = MakeCover(data, CSPElement::kFrontCover, option);
    std::unique_ptr<CSPElement> back = MakeCover(data, CSPElement::kBackCover, option);
    // Both covers are made before anything is changed, so one that does not fit leaves the whole
    // list as it was.
    if (!front || !back) return kRefused;
    bool hasFront = false, hasBack = false;
    StandingCovers(m_elements, hasFront, hasBack);
    if (hasFront && hasBack && !front->IsDifferent(m_elements.front().get()) &&
        !back->IsDifferent(m_elements.back().get()))
        return kNothingChanged;
    SaveUndo();
    TakeOutCovers(m_elements, hasFront, hasBack);
    // Needed only where a front cover is new; when one is replaced, the elements behind it stay.
    if (!hasFront) RemoveBeforeInserts();
    m_elements.insert(m_elements.begin(), std::move(front));
    m_elements.push_back(std::move(back));
    SetModified(true);
    return kDone;
}

// ---- Inserts

void CSP_ListViewDisplayInfo::AddInsertAfter(INT quantity, INT page, const CPaper& paper)
{
    // Finds the first element that belongs behind the new insert, or the end of the list. An
    // insert for a page that already has one goes after it, and one for page 4 goes behind an
    // exception 3-6 but ahead of an exception 5-8.
    auto at =
        std::find_if(m_elements.begin(), m_elements.end(), [page](const std::unique_ptr<CSPElement>& e) {
            const INT kind = e->GetKind();
            return (kind == CSPElement::kInsert && e->GetInsertOption() == "After" &&
                    e->GetInsertPage() > page) ||
                   (kind == CSPElement::kException && e->GetFirstPage() > page) ||
                   kind == CSPElement::kBackCover;
        });
    m_elements.insert(at, MakeInsert("After", quantity, page, paper));
}

void CSP_ListViewDisplayInfo::AddInsertBefore(INT quantity, const CPaper& paper)
{
    std::unique_ptr<CSPElement> insert = MakeInsert("Before", quantity, 0, paper);
    if (m_elements.empty()) {
        m_elements.push_back(std::move(insert));
        return;
    }
    const CSPElement* first = m_elements.front().get();
    // Nothing may stand ahead of a front cover, so the new insert is dropped without a report to
    // the caller.
    if (IsKind(first, CSPElement::kFrontCover)) return;
    auto at = m_elements.begin();
    // The new insert goes behind the "Before" inserts already at the head, so they keep the order
    // in which they were added. If the list starts with another kind, it goes to the very front.
    if (IsKind(first, CSPElement::kInsert))
        at = std::find_if(m_elements.begin(), m_elements.end(), [](const std::unique_ptr<CSPElement>& e) {
            return !IsKind(e.get(), CSPElement::kInsert) || e->GetInsertOption() != "Before";
        });
    m_elements.insert(at, std::move(insert));
}

INT CSP_ListViewDisplayInfo::AddInserts(IDataMgr* data)
{
    const CPaper paper = ReadPaper(data, false);
    const INT quantity = Number(data, "InsertQuantity");
    const std::string option = Option(data, "InsertOptions");
    // Done ahead of the checks, so the printing options are reset even when the request is then
    // refused.
    ResetPrintingOptions(data);
    if (!PaperFits(paper) || !FitsRecord(quantity)) return kRefused;
    const size_t standing = CountKind(m_elements, CSPElement::kInsert);
    if (option == "Before") {
        if (standing >= kMaxInserts) return kRefused;
        SaveUndo();
        AddInsertBefore(quantity, paper);
        SetModified(true);
        return kDone;
    }
    std::vector<CPages> ranges;
    if (!ReadPageRanges(data, "InsertPages", ranges)) return kRefused;
    // Every page of every range costs one insert, repeats included: "3,3,5-7" adds five. The sum
    // is tested before SaveUndo, so a refusal leaves both the list and its undo copy untouched.
    INT64 total = static_cast<INT64>(standing);
    for (const CPages& range : ranges) total += range.last - range.first + 1;
    if (total > static_cast<INT64>(kMaxInserts)) return kRefused;
    SaveUndo();
    size_t before = 0;
    for (const CPages& range : ranges) {
        INT64 first = range.first;
        // Page 0 stands for the place before the first page. "0-2" gives one "Before" insert and
        // two "After" inserts, for pages 1 and 2; "0" alone gives only the "Before" insert, as the
        // loop from 1 to 0 does not run.
        if (first == 0) {
            ++before;
            first = 1;
        }
        for (INT64 page = first; page <= range.last; ++page)
            AddInsertAfter(quantity, static_cast<INT>(page), paper);
    }
    for (size_t i = 0; i < before; ++i) AddInsertBefore(quantity, paper);
    SetModified(true);
    return kDone;
}

// False only when the text is exactly one single page equal to the element's own. For an insert at
// page 5, "5" is unchanged, while "5-6", "5,5" and an empty text all count as changed.
bool CSP_ListViewDisplayInfo::IsInsertPageChanged(IDataMgr* data, const CSPElement* element) const
{
    std::vector<PageRange> ranges;
    ParsePageList(Option(data, "InsertPages"), ranges);
    return !(element && ranges.size() == 1 && ranges.front().start == ranges.front().end &&
             ranges.front().start == element->GetInsertPage());
}

INT CSP_ListViewDisplayInfo::UpdateSelectedInserts(IDataMgr* data)
{
    const CPaper paper = ReadPaper(data, false);
    const INT quantity = Number(data, "InsertQuantity");
    const bool keepSize = IsOn(data, "SPPaperSizeNoChange");
    const bool keepColor = IsOn(data, "SPPaperColorNoChange");
    const bool keepType = IsOn(data, "SPPaperTypeNoChange");
    ResetPrintingOptions(data);
    INT count = 0;
    if (GetSelectedKind(&count) != CSPElement::kInsert) return kWrongSelection;
    if (!PaperFits(paper) || !FitsRecord(quantity)) return kRefused;
    // A single insert can move to other pages; several selected ones keep their pages and only
    // have their attributes changed.
    if (count == 1) {
        if (m_elements.empty()) return kNothingToUpdate;
        auto selected =
            std::find_if(m_elements.begin(), m_elements.end(), [](const std::unique_ptr<CSPElement>& e) {
                return e->GetState() == CSPElement::kSelected;
            });
        if (IsInsertPageChanged(data, selected->get())) {
            // AddInserts saves its own undo state, but by then the selected insert is gone. The
            // copies hold the full list, both for putting it back after a refusal and for
            // replacing that undo state after success.
            CElementList copies = CopyOf(m_elements);
            // Taken out before the adding, so that it does not count against kMaxInserts: an
            // insert can still be moved when the list is full.
            m_elements.erase(selected);
            const INT result = AddInserts(data);
            if (result != kDone) {
                m_elements = std::move(copies);
                return result;
            }
            m_undoElements = std::move(copies);
            SetModified(true);
            return kDone;
        }
    }
    // From here the inserts are edited in place, so their order in the list does not change.
    SaveUndo();
    for (const std::unique_ptr<CSPElement>& e : m_elements) {
        if (e->GetState() != CSPElement::kSelected) continue;
        if (!keepSize) e->SetPaperSize(paper.size);
        if (!keepColor) e->SetPaperColor(paper.color);
        if (!keepType) e->SetPaperType(paper.type);
        // The no-change flags cover only size, color and type; the quantity, inserter and custom
        // measures are written to each selected insert.
        e->SetInsertQuantity(quantity);
        e->SetInserter(paper.inserter);
        e->SetCustomLength(paper.customLength);
        e->SetCustomWidth(paper.customWidth);
    }
    SetModified(true);
    return kDone;
}

// ---- Exceptions

INT CSP_ListViewDisplayInfo::MergeExceptionRanges(CElementList& group)
{
    if (group.empty()) return kDone;
    // A mixed group is left as it was and gives 2; joining would otherwise lose the paper of one
    // of the two.
    for (const std::unique_ptr<CSPElement>& e : group)
        if (!IsSameExceptionPaper(e.get(), group.front().get())) return 2;
    // The loop below compares each range only with the last joined one, so the group has to be in
    // order of first page.
    std::stable_sort(group.begin(), group.end(),
                     [](const std::unique_ptr<CSPElement>& a, const std::unique_ptr<CSPElement>& b) {
                         return CompareFirstPage(a.get(), b.get());
                     });
    CElementList joined;
    for (std::unique_ptr<CSPElement>& c : group) {
        if (!joined.empty()) {
            CSPElement* p = joined.back().get();
            // Lies wholly within the range before it, so it adds no page and is dropped.
            if (c->GetLastPage() <= p->GetLastPage()) continue;
            // Ranges that merely touch are joined too: 1-3 and 4-6 become 1-6, while 1-3 and 5-6
            // stay apart. The sum is made in 64 bits because a last page of INT_MAX plus 1 would
            // overflow.
            if (static_cast<INT64>(c->GetFirstPage()) <= static_cast<INT64>(p->GetLastPage()) + 1) {
                p->SetLastPage(c->GetLastPage());
                continue;
            }
        }
        joined.push_back(std::move(c));
    }
    group = std::move(joined);
    return kDone;
}

// Moves the others into the group, cut down to the pages the group leaves free, so the group's own
// paper wins every overlap. The group must be sorted and without overlaps, and the others in page
// order, because the position n never moves back. Group 5-8 with another 1-10 ends as 1-4, 5-8,
// 9-10, and the others end up empty.
void CSP_ListViewDisplayInfo::TrimOverlappedExceptions(CElementList& others, CElementList& group)
{
    size_t n = 0; // where the previous other exception was placed
    // The size is read again on each turn, as a split adds its second half to the others.
    for (size_t i = 0; i < others.size(); ++i) {
        std::unique_ptr<CSPElement> x = std::move(others[i]);
        for (;;) {
            if (n >= group.size()) {
                group.push_back(std::move(x));
                n = group.size() - 1;
                break;
            }
            const CSPElement* at = group[n].get();
            const INT nFirst = at->GetFirstPage(), nLast = at->GetLastPage();
            const INT xFirst = x->GetFirstPage(), xLast = x->GetLastPage();
            // Tested first, so that in the cases below at least one page of x is left after the
            // cut.
            if (xFirst >= nFirst && xLast <= nLast) break; // inside: it goes
            if (xFirst < nFirst && xLast > nLast) {
                // x reaches beyond both sides. The part behind goes back into the others as the
                // next to be placed, since it may meet further ranges of the group; the part in
                // front is placed now.
                std::unique_ptr<CSPElement> rest = x->Clone();
                rest->SetFirstPage(nLast + 1);
                others.insert(others.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(rest));
                x->SetLastPage(nFirst - 1);
                group.insert(group.begin() + static_cast<std::ptrdiff_t>(n), std::move(x));
                break;
            }
            if (nFirst <= xFirst && xFirst <= nLast) { // its start is covered
                // The remainder goes on to the next range: 4-12 against 3-5 and 8-9 becomes 6-12
                // here, and is then split around 8-9 into 6-7 and 10-12.
                x->SetFirstPage(nLast + 1);
                ++n;
                continue;
            }
            if (xFirst < nFirst && nFirst <= xLast) { // its end is covered
                x->SetLastPage(nFirst - 1);
                group.insert(group.begin() + static_cast<std::ptrdiff_t>(n), std::move(x));
                break;
            }
            if (nLast < xFirst) {
                ++n;
                continue;
            }
            group.insert(group.begin() + static_cast<std::ptrdiff_t>(n), std::move(x)); // before it
            break;
        }
    }
    others.clear();
}

// Places a sorted group among the covers and inserts in one pass. The cursor never goes back, so a
// group out of order would be misplaced. The callers have already taken the old exceptions out of
// the list.
void CSP_ListViewDisplayInfo::MergeExceptionsIntoList(CElementList& group)
{
    if (m_elements.empty()) {
        m_elements = std::move(group);
        group.clear();
        return;
    }
    size_t cursor = 0;
    for (std::unique_ptr<CSPElement>& g : group) {
        const INT first = g->GetFirstPage();
        for (;;) {
            if (cursor >= m_elements.size()) {
                m_elements.push_back(std::move(g));
                cursor = m_elements.size();
                break;
            }
            const CSPElement* e = m_elements[cursor].get();
            const INT kind = e->GetKind();
            // An exception stands ahead of an insert for its first page or a later one. With
            // inserts after pages 2 and 6, the exception 3-5 goes between them and 7-9 goes behind
            // both, still ahead of a back cover.
            if (kind == CSPElement::kBackCover ||
                (kind == CSPElement::kInsert && e->GetInsertPage() >= first)) {
                m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(cursor), std::move(g));
                ++cursor;
                break;
            }
            if (kind == CSPElement::kException &&
                (cursor + 1 >= m_elements.size() ||
                 IsKind(m_elements[cursor + 1].get(), CSPElement::kBackCover))) {
                m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(cursor) + 1, std::move(g));
                cursor += 2;
                break;
            }
            ++cursor;
        }
    }
    group.clear();
}

INT CSP_ListViewDisplayInfo::AddExceptions(IDataMgr* data)
{
    // SaveUndo replaces the undo list, so a copy of the old one is kept for a refusal.
    CElementList saved = CopyOf(m_undoElements);
    SaveUndo();
    // Undoes a refused request: the elements come back from the state just saved, and the earlier
    // undo state returns to its place. Every refusal after SaveUndo has to leave through it.
    auto putBack = [&](INT result) {
        m_elements = std::move(m_undoElements);
        m_undoElements = std::move(saved);
        return result;
    };
    const CPaper paper = ReadPaper(data, false);
    const std::string duplex = Option(data, "ExceptionDuplex");
    ResetPrintingOptions(data);
    if (!PaperFits(paper)) return putBack(kRefused);
    // Carries the requested paper, both to compare the standing exceptions with and to clone for
    // each range. Its pages of 0 are overwritten in every clone.
    const CSP_ExceptionElement model(paper.size, paper.color, paper.type, duplex, paper.units, 0, 0,
                                     paper.customLength, paper.customWidth, 0);
    CElementList others = TakeKind(m_elements, CSPElement::kException);
    CElementList same;
    for (std::unique_ptr<CSPElement>& e : others)
        if (IsSameExceptionPaper(e.get(), &model)) same.push_back(std::move(e));
    // The moves above leave null pointers behind, which TrimOverlappedExceptions would
    // dereference.
    others.erase(std::remove(others.begin(), others.end(), nullptr), others.end());
    std::vector<CPages> ranges;
    if (!ReadPageRanges(data, "ExceptionPages", ranges)) return putBack(kRefused);
    for (const CPages& range : ranges) {
        std::unique_ptr<CSPElement> e = model.Clone();
        e->SetFirstPage(static_cast<INT>(range.first));
        e->SetLastPage(static_cast<INT>(range.last));
        same.push_back(std::move(e));
    }
    // New ranges join standing ones of the same paper: 1-3 in the list and a request for 4-6 give
    // one exception 1-6.
    MergeExceptionRanges(same);
    TrimOverlappedExceptions(others, same);
    // Counted only after the trimming, because a cut can raise the number: one new range in the
    // middle of 1-10 of other paper makes three exceptions out of one.
    if (same.size() > kMaxExceptions) return putBack(kTooManyExceptions);
    MergeExceptionsIntoList(same);
    SetModified(true);
    return kDone;
}

INT CSP_ListViewDisplayInfo::UpdateSelectedExceptions(IDataMgr* data)
{
    const CPaper paper = ReadPaper(data, false);
    const std::string duplex = Option(data, "ExceptionDuplex");
    // The no-change flags matter only when several exceptions are selected; a single one is made
    // anew from the features.
    const bool keepSize = IsOn(data, "SPPaperSizeNoChange");
    const bool keepColor = IsOn(data, "SPPaperColorNoChange");
    const bool keepType = IsOn(data, "SPPaperTypeNoChange");
    const bool keepDuplex = IsOn(data, "ExceptionDuplexNoChange");
    ResetPrintingOptions(data);
    INT count = 0;
    if (GetSelectedKind(&count) != CSPElement::kException) return kWrongSelection;
    if (!PaperFits(paper)) return kRefused;
    if (count == 1) {
        SaveUndo();
        if (m_elements.empty()) return kNothingToUpdate;
        // Taken with the selected exception still in the list. The undo state that AddExceptions
        // saves lacks it, so these copies replace that state after success and restore the list
        // after a refusal.
        CElementList copies = CopyOf(m_elements);
        m_elements.erase(
            std::find_if(m_elements.begin(), m_elements.end(), [](const std::unique_ptr<CSPElement>& e) {
                return e->GetState() == CSPElement::kSelected;
            }));
        const INT result = AddExceptions(data);
        if (result != kDone) {
            m_elements = std::move(copies);
            return result;
        }
        m_undoElements = std::move(copies);
        SetModified(true);
        return kDone;
    }
    // Several selected exceptions keep their page ranges. The old undo state is kept for the case
    // that the result exceeds the limit.
    CElementList saved = CopyOf(m_undoElements);
    SaveUndo();
    for (const std::unique_ptr<CSPElement>& e : m_elements) {
        if (e->GetState() != CSPElement::kSelected || e->GetKind() != CSPElement::kException) continue;
        if (!keepSize) e->SetPaperSize(paper.size);
        if (!keepColor) e->SetPaperColor(paper.color);
        if (!keepType) e->SetPaperType(paper.type);
        if (!keepDuplex) e->SetExceptionDuplex(duplex);
        e->SetCustomLength(paper.customLength);
        e->SetCustomWidth(paper.customWidth);
    }
    // The edited exceptions come out first, so the second call takes just the unselected ones and
    // the list is left with covers and inserts.
    CElementList edited = TakeKind(m_elements, CSPElement::kException, true);
    CElementList others = TakeKind(m_elements, CSPElement::kException);
    CElementList same;
    for (std::unique_ptr<CSPElement>& e : others)
        if (IsSameExceptionPaper(e.get(), edited.front().get())) same.push_back(std::move(e));
    others.erase(std::remove(others.begin(), others.end(), nullptr), others.end());
    // Adds the edited exceptions one at a time, each joined with those of its paper and cutting
    // through the rest. Where a no-change flag leaves their papers different, a later one wins
    // over an earlier one.
    for (std::unique_ptr<CSPElement>& e : edited) {
        for (std::unique_ptr<CSPElement>& o : others)
            if (IsSameExceptionPaper(o.get(), e.get())) same.push_back(std::move(o));
        others.erase(std::remove(others.begin(), others.end(), nullptr), others.end());
        same.push_back(std::move(e));
        MergeExceptionRanges(same);
        TrimOverlappedExceptions(others, same);
        // After the trimming, same holds every exception placed so far, in page order, and becomes
        // the ground for the next edited one.
        others = std::move(same);
        same.clear();
    }
    // Cutting through other paper can make more exceptions than the packed list holds.
    if (others.size() > kMaxExceptions) {
        m_elements = std::move(m_undoElements);
        m_undoElements = std::move(saved);
        return kTooManyExceptions;
    }
    MergeExceptionsIntoList(others);
    SetModified(true);
    return kDone;
}

} // namespace Zqpf
