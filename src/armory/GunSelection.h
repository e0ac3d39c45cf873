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
    std::vector<Ref<Image>> _bars;    // damage, stability, magazine, range
    std::vector<GunStats> _gunStats;  // index = gun number
    // List buttons; child 3 of each is its lock badge, and its "Selected" (the wash under the
    // card of the gun on show, drawn first) and "Tag" (EQUIPPED, OWNED or the price) children
    // mark where the player is.
    std::vector<Ref<GameObject>> _Guns;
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
    static constexpr int kLockChild = 3;
    // Guns every player owns, granted again on every start of the shop.
    static constexpr int kFreeGuns[] = {0, 2};
    // The list's marks: the wash under the card of the gun on show (clear on the others), and the
    // tag's colours for the equipped gun, another owned gun, and a price.
    static constexpr const char* kSelectedWash = "#2F6FB5D0";
    static constexpr const char* kNoWash = "#2F6FB500";
    static constexpr const char* kEquippedColour = "#F0B429";
    static constexpr const char* kOwnedColour = "#C9D1DC";
    static constexpr const char* kPriceColour = "#FFE08A";

    void Start() override;
    void SelectGun(int gunNum);
    void BuyGun();
    void BackSound();
    void RemoveLock();
    void UpdateAfterPurchase();
    // Writes every card's tag and wash from what is owned, equipped and on show. Widgets only:
    // nothing is shown or hidden.
    void MarkCards();

    // "Gun<n>" holds exactly 1.
    static bool Owned(int gunNum);

private:
    bool HasGun(int gunNum) const { return gunNum >= 0 && gunNum < int(_gunStats.size()); }
    void SetPricePanel(bool shown);
    void ShowCash();
};

}  // namespace ws
