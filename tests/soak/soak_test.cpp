// Long play, left out of the normal run (scripts/bench --soak runs it): an hour of runs back to
// back, and the random-play monkey over many seeds. LOLLIMERE_SOAK_MINUTES and
// LOLLIMERE_MONKEY_SEEDS shorten or lengthen them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "course/object_pooler.h"
#include "platform/scene.h"
#include "soak/play_checks.h"

namespace lm::soak {
namespace {

long fromEnvironment(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Pool sizes by pool object, for telling which pools grew.
std::map<std::string, size_t> poolSizes(Scene& scene) {
    std::map<std::string, size_t> sizes;
    for (const ObjectPooler* p : scene.all<ObjectPooler>()) sizes[p->object().name()] += p->pooledObjects.size();
    for (const ObjectsPooler* p : scene.all<ObjectsPooler>()) sizes[p->object().name()] += size_t(p->totalSize());
    return sizes;
}

// Every pool's list of copies: one per ObjectPooler, one per template of an ObjectsPooler
// ("Pool[1]"), with the copies its pool makes at the start.
template <class Visit>
void forEachPoolList(Scene& scene, Visit visit) {
    for (const ObjectPooler* p : scene.all<ObjectPooler>()) visit(p->object().name(), p->pooldAmount, p->pooledObjects);
    for (const ObjectsPooler* p : scene.all<ObjectsPooler>())
        for (size_t t = 0; t < p->pooledObjects.size(); ++t)
            visit(p->object().name() + "[" + std::to_string(t) + "]", p->pooldAmount, p->pooledObjects[t]);
}

// The most copies of each pooled template in use at once, for sizing the pools' start-up copies
// (a pool whose start-up copies cover that never grows in play). The lists are found at the first
// look, once the pools have made them; after that a look only counts.
class PoolUse {
public:
    void look(Scene& scene) {
        if (lists_.empty())
            forEachPoolList(scene, [this](const std::string& name, int startUp, const std::vector<SceneObject*>& copies) {
                lists_.push_back({name, startUp, &copies, 0});
            });
        for (List& l : lists_) {
            int used = 0;
            for (const SceneObject* o : *l.copies) used += o->active() ? 1 : 0;
            l.most = std::max(l.most, used);
        }
    }
    void print() const {
        for (const List& l : lists_)
            std::cout << "  " << l.name << ": at most " << l.most << " in use, " << l.startUp << " made at the start\n";
    }

private:
    struct List {
        std::string name;
        int startUp;
        const std::vector<SceneObject*>* copies;
        int most;
    };
    std::vector<List> lists_;
};

// An hour of simulated play: a run, the end of it, the doors into the next one, again and again.
// Every frame keeps the rules. After the first ten minutes memory stays where it is and no pool
// makes another copy.
TEST(Soak, DISABLED_AnHourOfRunsKeepsTheRulesAndStopsGrowing) {
    const long minutes = std::max(2L, fromEnvironment("LOLLIMERE_SOAK_MINUTES", 60));
    const int64_t frames = minutes * 60 * 60;
    const int64_t warmUp = std::min<int64_t>(frames / 6, 10 * 60 * 60);
    const double rssAtStart = residentMegabytes();
    PlaySession game(11, true);
    ScriptRecorder rec(game.session());
    RunPlayer player(game, rec);
    FrameRules rules(game.session());
    size_t copiesAtWarmUp = 0;
    double rssAtWarmUp = 0;
    std::map<std::string, size_t> poolsAtWarmUp;
    int64_t lastGrowth = 0;
    size_t objects = 0;
    PoolUse use;
    while (game.frames() < frames) {
        player.act();
        game.frame();
        std::string broken = rules.check();
        ASSERT_EQ(broken, "") << failureReport(game, rec, broken);
        if (rules.objectsMade() != objects) {
            objects = rules.objectsMade();
            lastGrowth = game.frames();
        }
        // The start-up copies stand in use for the first second; after that only the course uses copies.
        if (game.frames() > 120) use.look(game.session().scene());
        if (game.frames() == warmUp) {
            copiesAtWarmUp = rules.pooledCopies();
            rssAtWarmUp = residentMegabytes();
            poolsAtWarmUp = poolSizes(game.session().scene());
        }
    }
    const double rssAtEnd = residentMegabytes();
    std::cout << "soak: " << minutes << " min (" << game.frames() << " frames), " << player.runsStarted() << " stretches of running, longest wait "
              << double(player.longestIdle()) / 60 << " s; pooled copies " << copiesAtWarmUp << " after the warm-up, "
              << rules.pooledCopies() << " at the end (last new object at " << double(lastGrowth) / 60
              << " s); resident memory " << rssAtStart << " MB before the session, " << rssAtWarmUp
              << " MB after the warm-up, " << rssAtEnd << " MB at the end\n";
    for (const auto& [pool, size] : poolSizes(game.session().scene()))
        if (size != poolsAtWarmUp[pool]) std::cout << "  pool " << pool << ": " << poolsAtWarmUp[pool] << " -> " << size << "\n";
    use.print();
    std::cout << autoplaySummary(game.session()) << "\n";
    EXPECT_GE(player.runsStarted(), 1);
    // The pools start with what the hardest course needs at once: a copy made in play would be
    // an allocation in a steady frame (raise that pool's start-up copies in the scene data).
    EXPECT_EQ(rules.pooledCopies(), copiesAtWarmUp) << "a pool grew after the warm-up";
    EXPECT_LT(rssAtEnd - rssAtWarmUp, 4.0) << "memory kept growing after the warm-up";
}

TEST(Soak, DISABLED_MonkeyOverManySeedsKeepsTheRules) {
    const long seeds = std::max(1L, fromEnvironment("LOLLIMERE_MONKEY_SEEDS", 200));
    int failures = 0;
    const double rssAtStart = residentMegabytes();
    for (long seed = 100; seed < 100 + seeds && failures < 5; ++seed) {
        if (std::string report = playRandomly(uint64_t(seed), 60); !report.empty()) {
            ++failures;
            ADD_FAILURE() << report;
        }
    }
    std::cout << "monkey: " << seeds << " seeds of a minute each (" << seeds * 3600 << " frames), " << failures
              << " failing; resident memory " << rssAtStart << " MB at the start, " << residentMegabytes()
              << " MB at the end\n";
}

}  // namespace
}  // namespace lm::soak
