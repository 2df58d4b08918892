#pragma once
// A game session for the pickup and powerup tests: the scene's pools and counters at hand, items
// put where the character touches them, and the mission reports and sounds since a mark.
#include <string>
#include <vector>

#include "core/in_game_score_manager.h"
#include "course/object_pooler.h"
#include "course/platform_generator.h"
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

    static bool isFresh(const SpriteRenderer* r) { return r && r->color == Color::white(); }
    static bool isCollected(const SpriteRenderer* r) { return r && r->color == Color::transparent(0); }
};

}  // namespace lm
