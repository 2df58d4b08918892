// One seed and one script give the same dump, to the byte: random draws, physics and input alike.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/dump.h"
#include "app/script.h"
#include "app/session.h"
#include "platform/body2d.h"
#include "platform/collider2d.h"
#include "platform/scene.h"
#include "support/game_harness.h"

namespace lm {
namespace {

// Kicks its ball in a random direction now and then, harder while C is held.
struct Kicker : Component {
    const char* typeName() const override { return "Kicker"; }
    Body2D* body = nullptr;
    float lastKick = 0;
    int kicks = 0;
    double drawn = 0;
    void fields(Fields& f) override {
        f("lastKick", lastKick);
        f("kicks", kicks);
        f("drawn", drawn);
    }
    void update(float) override {
        Random& r = scene().random();
        if (r.rangeInt(0, 20) != 0) return;
        float power = scene().input().getKey(*keyCodeFromName("C")) ? 8.0f : 3.0f;
        lastKick = r.rangeFloat(-power, power);
        drawn += lastKick;
        ++kicks;
        body->setVelocity({lastKick, r.rangeFloat(0, power)});
    }
};

void buildBalls(Scene& scene, const AssemblyContext&) {
    SceneObject& floor = scene.create("Floor");
    floor.setPosition({0, -1, 0});
    floor.add<BoxCollider2D>(Vec2{40, 1});
    for (int i = 0; i < 6; ++i) {
        SceneObject& ball = scene.create("Ball" + std::to_string(i));
        ball.setPosition({float(i) - 3, 2.0f + float(i) * 0.5f, 0});
        auto* kicker = ball.add<Kicker>();
        kicker->body = ball.add<Body2D>();
        ball.add<CircleCollider2D>(0.3f);
    }
}

std::string runOnce(uint64_t seed, const std::string& script) {
    HarnessOptions o;
    o.seed = seed;
    o.assemble = buildBalls;
    GameHarness game(o);
    game.session().setScript(parseScript(script, "s.txt"));
    game.session().run({.frames = {}, .seconds = 4});
    std::ostringstream out;
    writeDump(game.session().finishDump(), out);
    return out.str();
}

TEST(Determinism, OneSeedAndScriptGiveTheSameBytes) {
    const std::string script = "0.5 key down C\n1 dump\n1.5 key up C\n2 tap C\n3 dump\n";
    std::string first = runOnce(7, script);
    std::string second = runOnce(7, script);
    EXPECT_EQ(first, second);

    // The run is not trivially the same: the balls moved and the draws depend on the seed.
    auto dump = nlohmann::ordered_json::parse(first);
    ASSERT_EQ(dump["snapshots"].size(), 3u);
    const auto& ball = dump["snapshots"][2]["objects"]["Ball0"];
    EXPECT_GT(ball["Kicker"]["kicks"].get<int>(), 0);
    EXPECT_NE(ball["position"], dump["snapshots"][0]["objects"]["Ball0"]["position"]);
    EXPECT_NE(first, runOnce(8, script));
}

}  // namespace
}  // namespace lm
