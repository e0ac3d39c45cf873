#pragma once
// The gun shop: browse the guns, see each one's name, price and four stat bars, buy one with cash.
// Selecting an owned gun equips it for the next mission at once (GameManager::GunNum); the gun
// last shown, owned or not, is kept in GameManager::TempGun for the skin screen.
#include <vector>

#include "armory/GunStats.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace ws {

class GunSelection : public Component {
public:
    std::vector<Ref<Image>> _bars;       // damage, stability, magazine, range
    std::vector<GunStats> _gunStats;     // index = gun number
    std::vector<Ref<GameObject>> _Guns;  // list buttons; child 2 of each is its lock badge
    Ref<GameObject> BuyBtn;
    Ref<GameObject> Loading;  // belongs to the screen; the shop never touches it
    Ref<GameObject> ChangeSkinBtn;
    Ref<GameObject> NotEnoughCoins;
    Ref<GameObject> GunsParent;
    Ref<GameObject> Successfull;
    Ref<Text> CashText;
    Ref<Text> PriceText;  // its parent object is the price panel
    Ref<Text> GunNameText;
    int GunNumber = 0;
    int loopNum = 0;

    // The lock badge is this child of a gun's list button.
    static constexpr int kLockChild = 2;
    // Guns every player owns, granted again on every start of the shop.
    static constexpr int kFreeGuns[] = {0, 2};

    void Start() override;
    void SelectGun(int gunNum);
    void BuyGun();
    void BackSound();
    void RemoveLock();
    void UpdateAfterPurchase();

    // "Gun<n>" holds exactly 1.
    static bool Owned(int gunNum);

private:
    bool HasGun(int gunNum) const { return gunNum >= 0 && gunNum < int(_gunStats.size()); }
    void SetPricePanel(bool shown);
    void ShowCash();
};

}  // namespace ws
