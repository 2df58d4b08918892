#pragma once
// What the course's powerup generator places: the kinds over many requests.
#include <map>
#include <string>

#include "course/object_pooler.h"
#include "course/powerup_generator.h"

namespace lm {

// The kinds placed at `at` by n requests, by template name; every placed copy is hidden again,
// so it is free for the next request.
inline std::map<std::string, int> placePowerups(PowerupGenerator& gen, Vec3 at, int n) {
    std::map<std::string, int> kinds;
    for (int i = 0; i < n; ++i) {
        gen.GeneratePowerup(at);
        for (ObjectPooler* p : gen.powerupPools)
            for (SceneObject* o : p->pooledObjects)
                if (o->active()) {
                    kinds[o->templateName()] += 1;
                    o->hide();
                }
    }
    return kinds;
}

}  // namespace lm
