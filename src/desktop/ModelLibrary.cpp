#include "desktop/ModelLibrary.h"

#include "platform/Debug.h"

namespace ws::desktop {

const ModelAsset* ModelLibrary::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    auto it = models_.find(name);
    if (it != models_.end()) return it->second.get();
    std::unique_ptr<ModelAsset> model;
    // A model name is scene data: only a plain file name inside the models folder is looked up.
    if (name.find_first_of("/\\") == std::string_view::npos && name != "." && name != "..") {
        std::filesystem::path file = dir_ / (std::string(name) + ".glb");
        std::string error;
        if (std::filesystem::exists(file)) {
            model = ModelAsset::Load(file.string(), error);
            if (model) model->name = std::string(name);
        } else {
            error = "no file " + file.string();
        }
        if (!model) Debug::Log("model \"" + std::string(name) + "\": " + error);
    } else {
        Debug::Log("model \"" + std::string(name) + "\": not a plain name");
    }
    return models_.emplace(std::string(name), std::move(model)).first->second.get();
}

}  // namespace ws::desktop
