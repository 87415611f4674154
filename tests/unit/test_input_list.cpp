// The effect manager's edits of an input list: removal by value and the swaps
// with the previous and next entry, as a table over one list.
#include <gtest/gtest.h>
#include <cstdint>
#include <list>
#include "document/InputList.h"

TEST(InputList, EditsAsATable) {
    using Edit = InputListEdit<uint32_t>;
    using Kind = Edit::Kind;
    const struct {
        const char* what;
        std::list<uint32_t> before;
        Edit edit;
        std::list<uint32_t> after;
    } cases[] = {
        {"remove takes every equal entry", {5, 7, 5, 9}, {Kind::remove, 0, 5}, {7, 9}},
        {"remove of a value not listed", {5, 7}, {Kind::remove, 0, 3}, {5, 7}},
        {"remove of texture 0", {0, 7, 0}, {Kind::remove, 0, 0}, {7}},
        {"remove from an empty list", {}, {Kind::remove, 0, 5}, {}},
        {"down on the first of three", {1, 2, 3}, {Kind::down, 0, 0}, {2, 1, 3}},
        {"down on the middle", {1, 2, 3}, {Kind::down, 1, 0}, {1, 3, 2}},
        {"down on the last changes nothing", {1, 2, 3}, {Kind::down, 2, 0}, {1, 2, 3}},
        {"up on the last", {1, 2, 3}, {Kind::up, 2, 0}, {1, 3, 2}},
        {"up on the first changes nothing", {1, 2, 3}, {Kind::up, 0, 0}, {1, 2, 3}},
        {"up past the end changes nothing", {1, 2, 3}, {Kind::up, 7, 0}, {1, 2, 3}},
        {"down past the end changes nothing", {1, 2, 3}, {Kind::down, 3, 0}, {1, 2, 3}},
        {"swaps in a one-entry list", {4}, {Kind::down, 0, 0}, {4}},
        {"swap of equal values", {5, 5, 6}, {Kind::down, 1, 0}, {5, 6, 5}},
        {"no edit", {1, 2}, {Kind::none, 0, 1}, {1, 2}},
    };
    for (const auto& c : cases) {
        std::list<uint32_t> list = c.before;
        c.edit.apply(list);
        EXPECT_EQ(list, c.after) << c.what;
    }
}

// The same edits on a list of pointers, as the input effects are kept.
TEST(InputList, PointerListsAndNoneEntries) {
    int a, b;
    std::list<int*> list{&a, nullptr, &b, &a};
    EXPECT_TRUE(swapWithPrevious(list, 1));
    EXPECT_EQ(list, (std::list<int*>{nullptr, &a, &b, &a}));
    removeEvery(list, &a);
    EXPECT_EQ(list, (std::list<int*>{nullptr, &b}));
    removeEvery<int*>(list, nullptr);
    EXPECT_EQ(list, (std::list<int*>{&b}));
    EXPECT_FALSE(swapWithNext(list, 0));
}
