#pragma once
// The skin screen beside the gun shop: look through the skins of the equipped gun, buy one with
// cash and put it into the gun's shared material. Which skin is applied is not saved.
//
// Two guns matter here: GameManager::TempGun (the gun last shown in the shop, owned or not)
// picks the skin buttons that are listed and must be owned before a skin can be bought;
// GameManager::GunNum (the last owned gun selected) is the gun whose skins are priced, bought
// and applied.
#include <vector>

#include "armory/GunSkin.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace ws {

class GunSkins : public Component {
public:
    static constexpr int kGuns = 7;        // gun numbers 0..6
    static constexpr int kSkins = 3;       // skin numbers 0..2 of each gun
    static constexpr int kLabelChild = 1;  // child of a skin button that carries its name

    std::vector<GunSkin> _gunSkin;             // index = gun number
    std::vector<Ref<GameObject>> GunSkinBtns;  // one group per gun; child j = button of skin j
    Ref<GameObject> BuyBtn;
    Ref<GameObject> PriceObj;
    Ref<GameObject> NotEnoughCoins;
    Ref<GameObject> GunsParent;
    Ref<GameObject> Successfull;
    Ref<Text> PriceText;
    Ref<Text> Cash;
    int skinnum = 0;
    Ref<GameObject> GunScroll;
    Ref<GameObject> SkinScroll;

    void Start() override;
    void Update() override;

    void UpgradeSkin();
    void ChangeSkin(int skinNum);
    void BuySkin();
    void BacktoGuns();
    void StartSound();
    void showad();
    void LoadAd();

    // "Gun<g>gunSkin<s>" holds exactly 1.
    static bool SkinOwned(int gun, int skin);

private:
    const GunSkin* SkinsOf(int gun) const;
    // Puts skin `skin` of `gun` into the gun's shared material; false when the scene lacks a part.
    bool Apply(int gun, int skin);
};

}  // namespace ws
