#pragma once
// A bare Box2D world holding a copy of the bodies and shapes the scene has in physics at one
// moment, stepped on its own: what the physics engine alone costs for the same bodies, to set
// beside the cost of a whole frame.
#include <cstddef>
#include <memory>

class b2World;

namespace lm {
class Scene;
class PhysicsWorld;
}

namespace lm::bench {

class Box2dMirror {
public:
    Box2dMirror();
    ~Box2dMirror();
    Box2dMirror(const Box2dMirror&) = delete;
    Box2dMirror& operator=(const Box2dMirror&) = delete;

    // Replaces the mirror's world with a copy of every enabled collider on an active object, on
    // a body of the same kind, place, velocity and settings.
    void build(const Scene& scene, const PhysicsWorld& physics);
    // Steps the copy `steps` times at 1/60 s and returns the mean milliseconds of a step after
    // the first `skip` (which make the contacts).
    double stepMillis(int steps, int skip);
    size_t bodyCount() const;
    size_t shapeCount() const { return shapes_; }

private:
    std::unique_ptr<b2World> world_;
    int velocityIterations_ = 8, positionIterations_ = 3;
    size_t shapes_ = 0;
};

}  // namespace lm::bench
