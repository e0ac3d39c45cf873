#pragma once
// Builds scene objects from scene data, driven by the registry of names.
//
// An object: {"name", "tag", "active", "position", "rotation" (Euler degrees), "scale",
// "components": [{"type": CLASS, "enabled": BOOL, FIELD: VALUE...}], "children": [...]}.
// References are paths from the roots of the same file ("Canvas/Panel/Score").
#include <string>
#include <vector>

#include "engine/JsonDoc.h"
#include "platform/Object.h"

namespace ws::engine {

class World;

class SceneBuilder {
public:
    // Objects nest at most this deep (a root is at depth 1); deeper data is refused with its
    // place, as the walks over a scene's tree would otherwise run out of stack.
    static constexpr int kMaxDepth = 128;

    // Builds the "objects" of a scene file. The objects are not yet active in the lifecycle
    // (World::Activate does that). On any error nothing stays built and ContentError is thrown.
    static std::vector<GameObject*> BuildScene(World& world, const JsonDoc& doc, const std::string& file);
    // Builds one asset template (a single object node).
    static GameObject* BuildAsset(World& world, const JsonDoc& doc, const std::string& file);
    // From now on scene data naming class `original` builds `standIn` instead (a run without an
    // ad network keeps the inert provider). Fields of `original` that `standIn` lacks are
    // checked and left out. An empty `standIn` removes the rule.
    static void StandIn(const std::string& original, const std::string& standIn);
};

}  // namespace ws::engine
