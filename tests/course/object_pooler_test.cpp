// Pools hand out inactive copies, grow when every copy is in use, and hide their start-up copies
// one second after scene start.
#include <gtest/gtest.h>

#include "course/object_pooler.h"

namespace lm {
namespace {

// Sixty of these frames make one second of scene time; the counts of 59, 60 and 61 below rest on
// that.
constexpr float kFrame = 1.0f / 60.0f;

class PoolTest : public ::testing::Test {
protected:
    Scene scene;
    // The unusual x of -100 lets a test tell that a copy kept the position its template gave it.
    Template coin{"coinpickup", [](SceneObject& o) { o.setPosition({-100, 0, 0}); }};
    Template candyA{"candyA", [](SceneObject&) {}};
    Template candyB{"candyB", [](SceneObject&) {}};

    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(kFrame);
    }
    // The fields are filled in before the first frame runs, because the tests expect the copies to
    // exist after that frame.
    ObjectPooler* makePool(int amount) {
        auto* p = scene.create("CoinPool").add<ObjectPooler>();
        p->pooledObject = &coin;
        p->pooldAmount = amount;
        return p;
    }
};

TEST_F(PoolTest, StartUpCopiesCountAsInUseUntilDisabledAfterOneSecond) {
    auto* pool = makePool(3);
    frames(1);
    ASSERT_EQ(pool->pooledObjects.size(), 3u);
    EXPECT_EQ(pool->activeCount(), 3);
    EXPECT_TRUE(pool->pooledObjects[0]->pooledCopy);
    EXPECT_EQ(pool->pooledObjects[0]->position().x, -100) << "copies keep the template's own position";

    // All three start-up copies are still active, so none is free and a fourth has to be made.
    SceneObject* early = pool->GetPooledObject();  // before the start-up copies are hidden: grows
    EXPECT_EQ(pool->pooledObjects.size(), 4u);
    EXPECT_FALSE(early->active()) << "a pool never activates what it hands out";
    early->show();  // placed on the course by its user

    // With the first frame this makes 60, and nothing is hidden yet; the hiding comes on the 61st.
    frames(59);
    EXPECT_EQ(pool->activeCount(), 4);
    frames(1);
    EXPECT_EQ(pool->activeCount(), 1) << "only the start-up copies are hidden; the placed one stays";
    EXPECT_TRUE(early->active());
    EXPECT_EQ(pool->GetPooledObject(), pool->pooledObjects[0]);
}

TEST_F(PoolTest, AStartUpCopyPlacedBeforeTheHidingStaysPlaced) {
    auto* pool = makePool(2);
    frames(1);
    // Hiding a copy by hand frees it at once, so the next request gets it instead of growing the
    // pool. Being handed out must also take it off the list of copies to be hidden later.
    pool->pooledObjects[0]->hide();  // cleared early (it stood behind the clean-up point)
    SceneObject* placed = pool->GetPooledObject();
    ASSERT_EQ(placed, pool->pooledObjects[0]);
    placed->setPosition({5, 0, 0});
    placed->show();
    frames(60);
    EXPECT_TRUE(placed->active()) << "a handed-out copy is its user's";
    EXPECT_FALSE(pool->pooledObjects[1]->active());
}

TEST_F(PoolTest, FullPoolGrowsByOneAndAnUnusedCopyIsHandedOutAgain) {
    auto* pool = makePool(2);
    frames(61);
    // Asking for a copy does not reserve it. Only being active marks it as used, so a caller must
    // show it before asking again or it gets the same object twice.
    SceneObject* a = pool->GetPooledObject();
    EXPECT_EQ(pool->GetPooledObject(), a) << "a copy the caller did not activate is still free";
    a->show();
    SceneObject* b = pool->GetPooledObject();
    b->show();
    EXPECT_NE(a, b);
    SceneObject* c = pool->GetPooledObject();
    EXPECT_EQ(pool->pooledObjects.size(), 3u);
    EXPECT_FALSE(c->active());
    EXPECT_TRUE(c->nameContains("coinpickup"));
    // Hiding is all it takes to give a copy back; there is no separate release call.
    a->hide();
    EXPECT_EQ(pool->GetPooledObject(), a);
}

TEST_F(PoolTest, MultiTemplatePoolAlternatesAndSingleTemplateRepeats) {
    auto* two = scene.create("CandyPool").add<ObjectsPooler>();
    two->pooledObject = {&candyA, &candyB};
    two->pooldAmount = 1;
    auto* one = scene.create("SpikePool").add<ObjectsPooler>();
    one->pooledObject = {&candyA};
    one->pooldAmount = 1;
    frames(61);
    ASSERT_EQ(two->pooledObjects.size(), 2u);
    // Empty at first, so the first draw passes with either template.
    std::string last;
    for (int i = 0; i < 10; ++i) {
        SceneObject* o = two->GetPooledObject();
        o->show();
        EXPECT_NE(o->templateName(), last) << "draw " << i;
        last = o->templateName();
    }
    // Ten alternating draws take five from each template. Each list starts with one copy and grows
    // by four: 2 + 8 = 10.
    EXPECT_EQ(two->totalSize(), 10) << "each list grew by its own copies";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(one->GetPooledObject()->templateName(), "candyA");
    EXPECT_EQ(one->selectedObject, 0);
}

}  // namespace
}  // namespace lm
