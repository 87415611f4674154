// Which input effects would close a cycle in effectInputs: the single
// question and the one for a whole list must agree, on plain graphs, on
// graphs with none entries and effects outside any list, and on a graph that
// already holds a cycle (as a file may).
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include "document/Effect.h"
#include "document/EffectGraph.h"

namespace {

// Effects named by one letter, wired from a text such as "A>B A>C B>D":
// "A>B" puts B in A's effectInputs, "A>-" a none entry.
struct Graph {
    std::map<char, std::unique_ptr<Effect>> effects;

    explicit Graph(const std::string& edges) {
        std::istringstream in(edges);
        std::string edge;
        while (in >> edge) {
            Effect* input = edge[2] == '-' ? nullptr : get(edge[2]);
            get(edge[0])->effectInputs.push_back(input);
        }
    }
    Effect* get(char name) {
        auto& slot = effects[name];
        if (!slot)
            slot = std::make_unique<Effect>(std::string(1, name), nullptr, nullptr, nullptr, false);
        return slot.get();
    }
    std::vector<Effect*> all() {
        std::vector<Effect*> list;
        for (auto& [name, effect] : effects) list.push_back(effect.get());
        return list;
    }
};

}  // namespace

TEST(EffectGraph, EffectsThatWouldCloseACycle) {
    const struct {
        const char* what;
        const char* edges;
        char target;
        const char* refused;  // every effect of the graph whose addition closes a cycle
    } cases[] = {
        {"alone: only itself", "", 'A', "A"},
        {"direct: an effect that takes it", "B>A", 'A', "AB"},
        {"its own input may be added again", "A>B", 'A', "A"},
        {"through a chain", "D>C C>B B>A", 'A', "ABCD"},
        {"middle of a chain", "D>C C>B B>A", 'B', "BCD"},
        {"diamond above", "D>B D>C B>A C>A", 'A', "ABCD"},
        {"diamond below: its inputs stay offered", "A>B A>C B>D C>D", 'A', "A"},
        {"bottom of a diamond", "A>B A>C B>D C>D", 'D', "ABCD"},
        {"one side of a diamond", "A>B A>C B>D C>D", 'B', "AB"},
        {"none entries are skipped", "B>- B>A C>- D>C", 'A', "AB"},
        {"listed twice", "B>A B>A", 'A', "AB"},
        {"a cycle elsewhere ends", "B>C C>B D>A", 'A', "AD"},
        {"a cycle through the effect", "A>B B>C C>A D>B", 'A', "ABCD"},
        {"self-loop from a file", "A>A B>A", 'A', "AB"},
        {"unrelated effects", "B>C C>D", 'A', "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Graph graph(c.edges);
        Effect* target = graph.get(c.target);
        const std::set<char> refused(c.refused, c.refused + std::strlen(c.refused));
        const auto reaching = effectsReaching(target, graph.all());
        for (auto& [name, effect] : graph.effects) {
            const bool want = refused.count(name) != 0;
            EXPECT_EQ(closesCycle(target, effect.get()), want) << "candidate " << name;
            EXPECT_EQ(reaching.count(effect.get()) != 0, want) << "candidate " << name;
        }
    }
}

// After a Load the inspector may hold an effect of the old document while the
// combo lists the new one; links are followed by pointer wherever they lead,
// also through effects that are in no document's list.
TEST(EffectGraph, FollowsLinksAcrossDocumentsAndRemovedEffects) {
    Graph old("E>F");
    Graph current("X>R Y>-");
    Effect* inspected = old.get('E');
    current.get('R')->effectInputs.push_back(inspected);  // R: removed, still linked
    std::vector<Effect*> listed{current.get('X'), current.get('Y')};

    EXPECT_TRUE(closesCycle(inspected, current.get('X')));
    EXPECT_FALSE(closesCycle(inspected, current.get('Y')));
    EXPECT_FALSE(closesCycle(current.get('X'), inspected));
    const auto reaching = effectsReaching(inspected, listed);
    EXPECT_EQ(reaching.count(current.get('X')), 1u);
    EXPECT_EQ(reaching.count(current.get('Y')), 0u);
}

TEST(EffectGraph, NoneEffectsCloseNothing) {
    Graph graph("A>B");
    EXPECT_FALSE(closesCycle(graph.get('A'), nullptr));
    EXPECT_FALSE(closesCycle(nullptr, graph.get('A')));
    EXPECT_TRUE(effectsReaching(nullptr, graph.all()).empty());
    EXPECT_EQ(effectsReaching(graph.get('B'), {nullptr, graph.get('A')}).size(), 2u);
}

// Long chains are walked without deep recursion.
TEST(EffectGraph, LongChainWithoutDeepRecursion) {
    std::vector<std::unique_ptr<Effect>> chain;
    for (int i = 0; i < 200000; ++i) {
        chain.push_back(std::make_unique<Effect>("link", nullptr, nullptr, nullptr, false));
        if (i > 0) chain[i - 1]->effectInputs.push_back(chain[i].get());
    }
    EXPECT_TRUE(closesCycle(chain.back().get(), chain.front().get()));
    EXPECT_FALSE(closesCycle(chain.front().get(), chain.back().get()));
    EXPECT_EQ(effectsReaching(chain.back().get(), {chain.front().get()}).size(), chain.size());
}
