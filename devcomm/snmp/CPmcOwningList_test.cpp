/*
 * Exercises the owning and borrowing lists through IPmcOwningList, with elements that leave a
 * trace when they end: CElement writes its id to a vector, CReleasedElement raises a counter. The
 * tests compare these traces with the list's contents to show which elements were ended, in what
 * order and how often. Lists end by destroy() and iterators by end_iteration(). An element the
 * list has handed over or only borrowed must be ended by the test itself.
 */
#include "devcomm/snmp/CPmcOwningList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An element that records when it is ended; ASan catches an element ended twice.
class CElement
{
public:
    CElement(int id, std::vector<int>& ended) : m_id(id), m_ended(ended) {}
    void destroy()
    {
        m_ended.push_back(m_id);
        delete this;
    }
    int id() const { return m_id; }

private:
    // Private, so an element can live only on the heap and end through destroy(); a local variable
    // or a plain delete outside the class does not compile.
    ~CElement() = default;
    int m_id;
    std::vector<int>& m_ended;
};

using CList = IPmcOwningList<CElement>;

// Walks front to back until current() gives null at the sentinel, so an empty list yields an empty
// vector. begin() allocates the iterator, which is why end_iteration() must follow.
std::vector<int> Ids(CList* list)
{
    std::vector<int> ids;
    IPmcListIterator<CElement>* it = list->begin(nullptr);
    for (CElement* e; (e = list->current(it)) != nullptr; list->advance(it)) ids.push_back(e->id());
    list->end_iteration(it);
    return ids;
}

class CPmcOwningListTest : public ::testing::Test
{
protected:
    CList* Make(std::initializer_list<int> ids)
    {
        // Starts at a value other than success, so the check below proves that the creation
        // function wrote it.
        int status = -1;
        CList* list = pmc_create_owning_list<CElement>(&status);
        EXPECT_EQ(status, 0);
        for (int id : ids) EXPECT_EQ(list->push_back(new CElement(id, m_ended)), 0);
        return list;
    }
    // Elements hold a reference to this vector, so a test must end them before the fixture goes.
    // GoogleTest builds a new fixture for each test, so the record starts empty.
    std::vector<int> m_ended;
};

TEST_F(CPmcOwningListTest, PushesKeepOrderAndNullIsRefused)
{
    CList* list = Make({2, 3});
    EXPECT_EQ(list->push_front(new CElement(1, m_ended)), 0);
    EXPECT_EQ(list->push_back(nullptr), NPmcStatus::kBadArgument);
    EXPECT_EQ(list->push_front(nullptr), NPmcStatus::kBadArgument);
    EXPECT_EQ(list->count(), 3u);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
    list->destroy();
    // destroy() clears from the front, so the ids are recorded in list order.
    EXPECT_EQ(m_ended, (std::vector<int>{1, 2, 3}));
}

TEST_F(CPmcOwningListTest, PopsAndClearEndTheirElementsOnce)
{
    CList* list = Make({1, 2, 3, 4});
    list->pop_front();
    list->pop_back();
    EXPECT_EQ(m_ended, (std::vector<int>{1, 4}));
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 3}));
    list->clear();
    EXPECT_EQ(m_ended, (std::vector<int>{1, 4, 2, 3}));
    EXPECT_EQ(list->count(), 0u);
    // With a count of 0 the pops return before they touch the sentinel, and the record stays at
    // four.
    list->pop_front();
    list->pop_back();
    list->clear();
    list->destroy();
    EXPECT_EQ(m_ended.size(), 4u);
}

TEST_F(CPmcOwningListTest, EraseAtHandsTheElementOver)
{
    CList* list = Make({1, 2, 3});
    IPmcListIterator<CElement>* it = list->begin(nullptr);
    list->advance(it);
    CElement* taken = list->current(it);
    ASSERT_NE(taken, nullptr);
    // Frees the node but not its element, and moves the iterator on to 3. The element has to be
    // fetched with current() beforehand, since erase_at returns nothing.
    list->erase_at(it);
    EXPECT_EQ(list->count(), 2u);
    ASSERT_NE(list->current(it), nullptr);
    EXPECT_EQ(list->current(it)->id(), 3);
    list->advance(it);
    EXPECT_EQ(list->current(it), nullptr);
    list->erase_at(it); // at the end: nothing
    list->advance(it);  // at the end: nothing
    EXPECT_EQ(list->count(), 2u);
    list->rewind(it);
    EXPECT_EQ(list->current(it)->id(), 1);
    list->end_iteration(it);

    list->destroy();
    EXPECT_EQ(m_ended, (std::vector<int>{1, 3}));
    EXPECT_EQ(taken->id(), 2); // still usable, and now the caller's
    taken->destroy();
}

TEST_F(CPmcOwningListTest, EmptyListsAndNullIterators)
{
    CList* list = Make({});
    int status = -1;
    IPmcListIterator<CElement>* it = list->begin(&status);
    EXPECT_EQ(status, 0);
    // In an empty ring the sentinel's next is the sentinel itself, so a new iterator already
    // stands at the end.
    EXPECT_EQ(list->current(it), nullptr);
    list->erase_at(it);
    list->end_iteration(it);

    EXPECT_EQ(list->current(nullptr), nullptr);
    list->advance(nullptr);
    list->rewind(nullptr);
    list->erase_at(nullptr);
    list->end_iteration(nullptr);
    EXPECT_NE(list->get_policy(), nullptr);
    list->destroy();
}

TEST_F(CPmcOwningListTest, BorrowingListsNeverEndTheirElements)
{
    CElement* kept = new CElement(7, m_ended);
    CList* list = pmc_create_borrowing_list<CElement>(nullptr);
    ASSERT_EQ(list->push_back(kept), 0);
    // The borrowing policy's release does nothing, so the same element can be pushed again below.
    list->get_policy()->release(kept);
    list->pop_front();
    ASSERT_EQ(list->push_back(kept), 0);
    list->destroy();
    EXPECT_TRUE(m_ended.empty());
    kept->destroy();
}

// Elements that are ended by `release`, as network addresses are.
class CReleasedElement
{
public:
    explicit CReleasedElement(int& released) : m_released(released) {}
    void release()
    {
        ++m_released;
        delete this;
    }

private:
    ~CReleasedElement() = default;
    int& m_released;
};

// CReleasedElement has no destroy, so the compile-time test in CPmcDestroyPolicy picks release()
// instead.
TEST(CPmcOwningListReleaseTest, ElementsWithReleaseAreEndedByIt)
{
    int released = 0;
    IPmcOwningList<CReleasedElement>* list = pmc_create_owning_list<CReleasedElement>(nullptr);
    ASSERT_EQ(list->push_back(new CReleasedElement(released)), 0);
    ASSERT_EQ(list->push_back(new CReleasedElement(released)), 0);
    list->pop_front();
    EXPECT_EQ(released, 1);
    list->destroy();
    EXPECT_EQ(released, 2);
}

} // namespace
