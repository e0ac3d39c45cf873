#pragma once
// Scenes of the build list (content/build.json), addressed by name or build index.
#include <memory>
#include <string>
#include <string_view>

namespace ws {

namespace engine {
class Runtime;
}

// An asynchronous scene load. The load proceeds over the following frames; once everything but
// the activation is done, progress() reads 0.9 and readyToActivate() is true. The new scene
// replaces the current one at the end of the first frame in which activation is allowed and the
// load is ready; isDone() is true from then on.
class AsyncLoad {
public:
    bool allowSceneActivation = true;
    float progress() const { return progress_; }
    bool readyToActivate() const { return ready_; }
    bool isDone() const { return done_; }
    const std::string& sceneName() const { return scene_; }

private:
    friend class engine::Runtime;
    std::string scene_;
    float progress_ = 0;
    bool ready_ = false;
    bool done_ = false;
    bool failed_ = false;
};

namespace Scenes {
// Synchronous loads: the scene is read at once and replaces the current one at the end of the
// current frame (at once when called between frames). An unknown name writes a debug line and
// changes nothing.
void Load(std::string_view name);
void Load(int buildIndex);
std::shared_ptr<AsyncLoad> LoadAsync(std::string_view name);

std::string ActiveName();
int ActiveIndex();
int Count();
}  // namespace Scenes

}  // namespace ws
