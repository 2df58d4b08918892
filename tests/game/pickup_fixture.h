#pragma once
// A game session for the pickup and powerup tests: the scene's pools and counters at hand, items
// put where the character touches them, and the mission reports and sounds since a mark.
#include <algorithm>
#include <string>
#include <vector>

#include "core/in_game_score_manager.h"
#include "course/candy_generator.h"
#include "course/coin_generator.h"
#include "course/medicine_generator.h"
#include "course/object_pooler.h"
#include "course/platform_generator.h"
#include "course/taffy_generator.h"
#include "platform/sprite_renderer.h"
#include "progression/mission_manager.h"
#include "run_fixture.h"

namespace lm {

class PickupFixture : public RunFixture {
protected:
    InGameScoreManager& score() { return game.find<InGameScoreManager>("InGameScoreManager"); }
    MissionManager& missions() { return game.find<MissionManager>("MissionManager"); }
    ObjectPooler& pool(const char* name) { return game.find<ObjectPooler>(name); }

    // Forgets the reports and sounds so far.
    void mark() {
        missions().reports.clear();
        game.dumpJson();
    }
    std::vector<int> missionIds() {
        std::vector<int> ids;
        for (auto& r : missions().reports)
            if (r.kind == 'o') ids.push_back(r.number);
        return ids;
    }
    std::vector<std::string> sounds() {
        auto dump = game.dumpJson();
        return soundsSince(dump);
    }
    static bool played(const std::vector<std::string>& sounds, const std::string& prefix) {
        for (const auto& s : sounds)
            if (s.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // Shows the item on the character (offset from its centre), so its trigger area is entered
    // within the next frames, and lets physics see it.
    void onCharacter(SceneObject& item, Vec2 offset = {0, 0}) {
        const Vec3 p = player().object().position();
        item.setPosition({p.x + offset.x, p.y + offset.y, 0});
        item.show();
        game.frames(3);
    }
    // Takes the item off the character and puts it back: a second contact.
    void touchAgain(SceneObject& item) {
        const Vec3 p = item.position();
        item.setPosition({p.x, p.y + 30, 0});
        game.frames(3);
        onCharacter(item);
    }
    // Hides every pickup and powerup the course has placed, so that only the test's items count.
    void clearCourse() {
        for (ObjectPooler* p : game.scene().all<ObjectPooler>())
            if (p->object().name().find("Platform") == std::string::npos)
                for (SceneObject* o : p->pooledObjects) o->hide();
        for (ObjectsPooler* p : game.scene().all<ObjectsPooler>())
            for (auto& list : p->pooledObjects)
                for (SceneObject* o : list) o->hide();
    }

    // The floor lane alone builds, one medium platform (one item slot) at a time.
    PlatformGenerator& floorSlotsOneByOne() {
        GameManager& gm = manager();
        PlatformGenerator& g = game.find<PlatformGenerator>("floorPlatformGenerator");
        gm.platformFlagNumbersCount = 1000;
        gm.platformFlagPassive = {true, false, false};
        g.avPlatsMin = 2;
        g.avPlatsMax = 3;
        return g;
    }
    // The floor lane places its next platform and fills its slot.
    void buildNextPlatform(PlatformGenerator& g) {
        SceneObject& gp = *g.generationPoint;
        gp.setPosition({g.object().position().x + 1, gp.position().y, 0});
        game.frames(1);
    }

    CoinGenerator& coins() { return game.find<CoinGenerator>("CoinGenerator"); }
    CandyGenerator& candy() { return game.find<CandyGenerator>("CandyGenerator"); }
    TaffyGenerator& taffy() { return game.find<TaffyGenerator>("TaffyGenerator"); }
    MedicineGenerator& medicine() { return game.find<MedicineGenerator>("MedicineGenerator"); }

    // A launched game with the character standing on the starting platform and nothing of the
    // course near it.
    void standing() {
        launch();
        untilGrounded();
        clearCourse();
        mark();
    }
    // The coins of the row placed last: the four most recently shown copies, in row order.
    std::vector<SceneObject*> placeRow(Vec3 slot) {
        std::vector<SceneObject*> before;
        for (SceneObject* o : pool("CoinPool").pooledObjects)
            if (o->active()) before.push_back(o);
        coins().GenerateCoins(slot);
        std::vector<SceneObject*> row;
        for (SceneObject* o : pool("CoinPool").pooledObjects)
            if (o->active() && std::find(before.begin(), before.end(), o) == before.end()) row.push_back(o);
        std::sort(row.begin(), row.end(), [](SceneObject* a, SceneObject* b) { return a->tag > b->tag; });
        return row;
    }
    SceneObject* placeCandy(Vec3 at, bool puff = false) {
        candy().GenerateCandy(at, puff);
        for (auto& list : candy().candyPool->pooledObjects)
            for (SceneObject* o : list)
                if (o->active() && o->position() == at) return o;
        return nullptr;
    }
    SceneObject* placeTaffy(Vec3 at) {
        taffy().GenerateTaffy(at);
        for (SceneObject* o : taffy().taffyPool->pooledObjects)
            if (o->active()) return o;
        return nullptr;
    }
    // A cupcake of the pool's kind, as the generator places it.
    SceneObject* placeCupcake(const char* poolName, Vec3 at) {
        MedicineGenerator& m = medicine();
        const auto all = m.medicinePools;
        m.medicinePools = {&pool(poolName)};
        m.GenerateMedicine(at);
        m.medicinePools = all;
        for (SceneObject* o : pool(poolName).pooledObjects)
            if (o->active()) return o;
        return nullptr;
    }
    Vec3 nearCharacter(float dx) {
        const Vec3 p = player().object().position();
        return {p.x + dx, p.y, 0};
    }

    static bool isFresh(const SpriteRenderer* r) { return r && r->color == Color::white(); }
    static bool isCollected(const SpriteRenderer* r) { return r && r->color == Color::transparent(0); }
};

}  // namespace lm
