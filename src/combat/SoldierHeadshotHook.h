#pragma once
// A head hit box that kills its soldier credits one headshot: the counter, 50 cash, a skull
// marker, the head sound, and a medkit thrown up from the hit box. A hit on a soldier that was
// already down (killed through another hit box) credits nothing.
namespace ws {

class SoldierHitBox;

class SoldierHeadshotHook {
public:
    static constexpr int kCash = 50;
    static constexpr float kMedKitPush = 300;

    static void AfterHit(SoldierHitBox& box, float damage, bool wasAlive);
};

}  // namespace ws
