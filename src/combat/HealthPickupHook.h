#pragma once
// A used health pickup leaves a "ten" marker where it stood.
namespace ws {

class HealthPickup;
class PlayerCharacter;

class HealthPickupHook {
public:
    static void Used(HealthPickup& pickup, PlayerCharacter& player);
};

}  // namespace ws
