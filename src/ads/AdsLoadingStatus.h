#pragma once
// Where one ad format stands in its loading.
#include <cstdint>

namespace ws {

enum class AdsLoadingStatus : int32_t {
    NotLoaded = 0,
    Loading = 1,
    Loaded = 2,
    NoInventory = 3,
};

}  // namespace ws
