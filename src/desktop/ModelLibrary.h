#pragma once
// The content's models by name (content/models/NAME.glb), each read once on first use. A name
// with no usable file is reported to the debug log once and then drawn as its colliders.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/ModelAsset.h"

namespace ws::desktop {

class ModelLibrary {
public:
    explicit ModelLibrary(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // Null when there is no such model.
    const ModelAsset* Find(std::string_view name);
    int loaded() const { return int(models_.size()); }

private:
    std::filesystem::path dir_;
    std::map<std::string, std::unique_ptr<ModelAsset>, std::less<>> models_;
};

}  // namespace ws::desktop
