/*
 * Ties string keys to the members of GunStats through the builder; a member added to the struct
 * needs its own entry here to be described.
 */
#include "armory/GunStats.h"

namespace ws {

void GunStats::Describe(StructBuilder<GunStats>& b) {
    b.Field("GunName", &GunStats::GunName)
        .Field("Damage", &GunStats::Damage)
        .Field("Stability", &GunStats::Stability)
        .Field("Magazine", &GunStats::Magazine)
        .Field("Range", &GunStats::Range)
        .Field("GunModel", &GunStats::GunModel)
        .Field("GunPrice", &GunStats::GunPrice);
}

}  // namespace ws
