/*
 * Runs the skin screen: it shows the skins of one gun, puts an owned one on the gun's material and
 * sells the others for the saved cash. GunSelection leaves two values for it in GameManager:
 * TempGun picks the group of buttons to show, and GunNum is the gun whose skins are applied and
 * bought. ChangeSkin stores the tapped skin in skinnum, and BuySkin then works on that number, so
 * a choice comes before a purchase. Leaving the screen returns to the gun list and asks for an ad.
 */
#include "armory/GunSkins.h"

#include <string>

#include "ads/Handler.h"
#include "armory/GunSelection.h"
#include "game/GameManager.h"
#include "game/SaveKeys.h"
#include "game/SoundCall.h"
#include "platform/Debug.h"
#include "platform/Material.h"
#include "platform/PrefsStore.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

namespace {

// Bounds-checked access: a negative or too large index gives null instead of a bad read. The
// pointer refers into the vector itself, so it must not be kept across a change to that vector.
template <class T>
const T* At(const std::vector<T>& v, int i) {
    return i >= 0 && i < int(v.size()) ? &v[size_t(i)] : nullptr;
}
}  // namespace

bool GunSkins::SkinOwned(int gun, int skin) { return Prefs().GetInt(SaveKeys::GunSkin(gun, skin)) == 1; }

const GunSkin* GunSkins::SkinsOf(int gun) const { return At(_gunSkin, gun); }

// Skin 0 of each gun is granted before the scene's lists are checked, so it is owned even for a
// gun without buttons or skin data. A button lacking a label or a name keeps the text it already
// has.
void GunSkins::Start() {
    for (int gun = 0; gun < kGuns; ++gun) {
        Prefs().SetInt(SaveKeys::GunSkin(gun, 0), 1);
        const Ref<GameObject>* group = At(GunSkinBtns, gun);
        const GunSkin* skins = SkinsOf(gun);
        if (!group || !group->get() || !skins) continue;
        for (int skin = 0; skin < kSkins; ++skin) {
            Transform* button = (*group)->transform().GetChild(skin);
            Transform* label = button ? button->GetChild(kLabelChild) : nullptr;
            Text* text = label ? label->gameObject().GetComponent<Text>() : nullptr;
            const std::string* name = At(skins->SkinName, skin);
            if (text && name) text->text = *name;
        }
    }
}

// The cash is read afresh from the preferences on each call, so a change made by other code, such
// as a gun purchase, shows up without a notification.
void GunSkins::Update() {
    if (Text* t = Cash.get()) t->text = std::to_string(Prefs().GetInt(SaveKeys::Cash));
}

void GunSkins::UpgradeSkin() {
    SetShown(GunScroll, false);
    SetShown(SkinScroll, true);
    // All groups are hidden first, so at most the one for TempGun is visible. A TempGun outside
    // the list leaves them all hidden.
    for (const Ref<GameObject>& group : GunSkinBtns) SetShown(group, false);
    if (const Ref<GameObject>* shown = At(GunSkinBtns, GameManager::TempGun)) SetShown(*shown, true);
    SoundCall::PlayFirst(&SoundCall::ClickSound);
}

// Does not look at ownership: ChangeSkin checks it beforehand, and BuySkin calls this only after
// recording the purchase. Any missing link, from the skin list to the renderer's material, ends in
// a log line and false.
bool GunSkins::Apply(int gun, int skin) {
    const GunSkin* skins = SkinsOf(gun);
    const Sprite* texture = skins ? At(skins->Skins, skin) : nullptr;
    Renderer* renderer = skins ? skins->GunTexture.get() : nullptr;
    Material* material = renderer ? renderer->sharedMaterial.get() : nullptr;
    if (!texture || !material) {
        Debug::Log("GunSkins: gun " + std::to_string(gun) + " has no skin " + std::to_string(skin) +
                   " to apply");
        return false;
    }
    // The material is the shared one, so everything drawn with it takes the new picture, not just
    // this renderer.
    material->SetTexture(Material::MainTex, *texture);
    return true;
}

// Remembers the skin even when it is not owned, because BuySkin reads skinnum. An owned skin is
// applied at once, while any other only brings up its price and the buy button and leaves the
// gun's picture alone.
void GunSkins::ChangeSkin(int skinNum) {
    const int gun = GameManager::GunNum;
    skinnum = skinNum;
    if (SkinOwned(gun, skinnum)) {
        Apply(gun, skinnum);
        SetShown(PriceObj, false);
        SetShown(BuyBtn, false);
        SoundCall::Play(&SoundCall::SlideSound);
        return;
    }
    const GunSkin* skins = SkinsOf(gun);
    const int* price = skins ? At(skins->skinPrice, skinnum) : nullptr;
    // Without a listed price the text is emptied. The buy button still appears, but BuySkin then
    // refuses the sale.
    if (Text* t = PriceText.get()) t->text = price ? std::to_string(*price) : std::string();
    SetShown(PriceObj, true);
    SetShown(BuyBtn, true);
    SoundCall::Play(&SoundCall::ErrorSound);
}

void GunSkins::BuySkin() {
    const int gun = GameManager::GunNum;
    // Ownership is checked on the gun last shown in the shop. Selecting an owned gun there sets
    // TempGun and GunNum alike, so after that the check concerns the gun being painted.
    if (!GunSelection::Owned(GameManager::TempGun)) {
        SoundCall::Play(&SoundCall::ErrorSound);
        return;
    }
    if (SkinOwned(gun, skinnum)) {
        // A second tap, or a call from elsewhere, on a skin already bought: it is only applied.
        ChangeSkin(skinnum);
        return;
    }
    const GunSkin* skins = SkinsOf(gun);
    const int* price = skins ? At(skins->skinPrice, skinnum) : nullptr;
    if (!price) {
        // No such skin in the scene's list: nothing to sell.
        Debug::Log("GunSkins: gun " + std::to_string(gun) + " has no skin " + std::to_string(skinnum) +
                   " for sale");
        SoundCall::Play(&SoundCall::ErrorSound);
        return;
    }
    // Only a shortfall refuses: with a price of 250, cash of 249 stops here, while 250 goes
    // through and leaves 0.
    if (Prefs().GetInt(SaveKeys::Cash) < *price) {
        SetShown(NotEnoughCoins, true);
        SetShown(GunsParent, false);
        SoundCall::Play(&SoundCall::ErrorSound);
        return;
    }
    Prefs().SetInt(SaveKeys::Cash, Prefs().GetInt(SaveKeys::Cash) - *price);
    // Must be saved before ChangeSkin below, which then takes its owned branch and hides the price
    // and buy button. Otherwise it would offer the same skin for sale again.
    Prefs().SetInt(SaveKeys::GunSkin(gun, skinnum), 1);
    if (Text* t = Cash.get()) t->text = std::to_string(Prefs().GetInt(SaveKeys::Cash));
    Apply(gun, skinnum);
    ChangeSkin(skinnum);
    SoundCall::Play(&SoundCall::UnlockSound);
    SetShown(Successfull, true);
}

// The price and buy button are hidden along with the skin list, so an unfinished choice does not
// linger over the guns. The ad is requested last, once the gun list is back.
void GunSkins::BacktoGuns() {
    SoundCall::Play(&SoundCall::BackSound);
    SetShown(BuyBtn, false);
    SetShown(PriceObj, false);
    SetShown(GunScroll, true);
    SetShown(SkinScroll, false);
    showad();
}

void GunSkins::StartSound() { SoundCall::Play(&SoundCall::StartSound); }

// LoadAd goes along as the callback, bound to this object. With no Handler in the scene nothing
// happens, and the screen change has already been made.
void GunSkins::showad() {
    if (Handler* ads = FindObjectOfType<Handler>())
        ads->ShowInt(Handler::AfterLoading::Bind(this, &GunSkins::LoadAd), false);
}

// Looks the Handler up again instead of relying on the one showad found, and does nothing if there
// is none by then.
void GunSkins::LoadAd() {
    if (Handler* ads = FindObjectOfType<Handler>()) ads->LoadInterstitialAd();
}

WS_REGISTER(GunSkins, Component) {
    c.Field("_gunSkin", &GunSkins::_gunSkin)
        .Field("GunSkinBtns", &GunSkins::GunSkinBtns)
        .Field("BuyBtn", &GunSkins::BuyBtn)
        .Field("PriceObj", &GunSkins::PriceObj)
        .Field("NotEnoughCoins", &GunSkins::NotEnoughCoins)
        .Field("GunsParent", &GunSkins::GunsParent)
        .Field("Successfull", &GunSkins::Successfull)
        .Field("PriceText", &GunSkins::PriceText)
        .Field("Cash", &GunSkins::Cash)
        .Field("skinnum", &GunSkins::skinnum)
        .Field("GunScroll", &GunSkins::GunScroll)
        .Field("SkinScroll", &GunSkins::SkinScroll)
        .Op("UpgradeSkin", &GunSkins::UpgradeSkin)
        .Op("ChangeSkin", &GunSkins::ChangeSkin)
        .Op("BuySkin", &GunSkins::BuySkin)
        .Op("BacktoGuns", &GunSkins::BacktoGuns)
        .Op("StartSound", &GunSkins::StartSound)
        .Op("showad", &GunSkins::showad)
        .Op("LoadAd", &GunSkins::LoadAd);
}

}  // namespace ws
