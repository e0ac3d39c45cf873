/*
 * Runs the gun shop on top of saved preferences, which hold the cash and the owned guns. Selecting
 * a gun shows its model, price and bars, and buying charges the cash, records ownership and
 * refreshes the same widgets. GunNumber links the two steps: selecting sets it, and buying acts on
 * whatever it holds. The equipped gun lives in GameManager::GunNum, so the card marks must be
 * redrawn after either value changes.
 */
#include "armory/GunSelection.h"

#include <algorithm>
#include <string>

#include "game/GameManager.h"
#include "game/SaveKeys.h"
#include "game/SoundCall.h"
#include "platform/Debug.h"
#include "platform/PrefsStore.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

namespace {
// Stats count on a scale of 100 and are clamped to the bar's range: 75 fills 0.75, 130 fills 1 and
// -5 fills 0.
float BarFill(float stat) { return std::clamp(stat / 100.0f, 0.0f, 1.0f); }

// Looks through the card's direct children only and stops at the first one with the name. The
// result is null for a null card, a missing child or a child without that widget, so callers must
// test it.
template <class W>
W* Part(GameObject* card, std::string_view name) {
    if (!card) return nullptr;
    Transform& t = card->transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (Transform* c = t.GetChild(i); c && c->gameObject().name() == name)
            return c->gameObject().GetComponent<W>();
    return nullptr;
}
}  // namespace

bool GunSelection::Owned(int gunNum) { return Prefs().GetInt(SaveKeys::Gun(gunNum)) == 1; }

// The free guns are saved as owned before SelectGun(0) runs, so gun 0 takes the owned branch there
// and becomes the equipped gun if the scene describes it. RemoveLock also reads those saved
// values.
void GunSelection::Start() {
    for (int gun : kFreeGuns) Prefs().SetInt(SaveKeys::Gun(gun), 1);
    ShowCash();
    SelectGun(0);
    RemoveLock();
}

void GunSelection::ShowCash() {
    if (Text* t = CashText.get()) t->text = std::to_string(Prefs().GetInt(SaveKeys::Cash));
}

// The panel is reached through the price text's parent, so without that text or parent nothing is
// switched.
void GunSelection::SetPricePanel(bool shown) {
    Text* price = PriceText.get();
    if (!price) return;
    if (GameObject* panel = price->gameObject().parent()) panel->SetActive(shown);
}

void GunSelection::SelectGun(int gunNum) {
    SoundCall::Play(&SoundCall::SlideSound);
    if (!HasGun(gunNum)) {
        // A list button wired to a gun the scene does not describe: keep showing the current one.
        Debug::Log("GunSelection: no gun " + std::to_string(gunNum));
        // Returning here leaves GunNumber, GunNum and TempGun as they were, so a later purchase
        // still concerns the gun on show.
        return;
    }
    GunNumber = gunNum;

    // Every model is hidden before the chosen one is shown, so the previous gun needs no tracking,
    // and a model shared by two entries still ends up visible.
    for (GunStats& g : _gunStats) SetShown(g.GunModel, false);
    const GunStats& gun = _gunStats[GunNumber];
    SetShown(gun.GunModel, true);

    if (Text* t = PriceText.get()) t->text = std::to_string(gun.GunPrice);
    if (Text* t = GunNameText.get()) t->text = gun.GunName;

    const float stats[] = {gun.Damage, gun.Stability, gun.Magazine, gun.Range};
    // Bars pair with stats by position, and the shorter list ends the loop: with three bars, Range
    // is not drawn.
    for (size_t i = 0; i < std::size(stats) && i < _bars.size(); ++i)
        if (Image* bar = _bars[i].get()) bar->fillAmount = BarFill(stats[i]);

    // An owned gun is equipped just by looking at it. A gun still for sale leaves GunNum on the
    // one equipped before.
    if (Owned(GunNumber)) {
        SetPricePanel(false);
        SetShown(BuyBtn, false);
        GameManager::GunNum = gunNum;
        SetShown(ChangeSkinBtn, true);
    } else {
        SetPricePanel(true);
        SetShown(BuyBtn, true);
    }
    GameManager::TempGun = gunNum;
    // Must follow the writes to GunNumber and GunNum, since the washes and tags are worked out
    // from both.
    MarkCards();
}

void GunSelection::MarkCards() {
    for (int i = 0; i < int(_Guns.size()); ++i) {
        GameObject* card = _Guns[size_t(i)].get();
        if (Image* wash = Part<Image>(card, "Selected"))
            wash->color = i == GunNumber ? kSelectedWash : kNoWash;
        Text* tag = Part<Text>(card, "Tag");
        if (!tag) continue;
        if (Owned(i)) {
            const bool equipped = i == GameManager::GunNum;
            tag->text = equipped ? "EQUIPPED" : "OWNED";
            tag->color = equipped ? kEquippedColour : kOwnedColour;
        } else {
            // A card beyond the end of _gunStats has no price to read, so its tag is emptied.
            tag->text = HasGun(i) ? std::to_string(_gunStats[size_t(i)].GunPrice) : std::string();
            tag->color = kPriceColour;
        }
    }
}

// Ownership is tested before the cash, so a repeated call never charges twice. A refused purchase
// changes only what is on screen and writes nothing to the preferences.
void GunSelection::BuyGun() {
    if (!HasGun(GunNumber)) return;
    if (Owned(GunNumber)) {
        // A second tap, or a call from elsewhere, on a gun already bought: it is only equipped.
        GameManager::GunNum = GunNumber;
        MarkCards();
        return;
    }
    const int price = _gunStats[GunNumber].GunPrice;
    // Cash equal to the price is enough: 500 buys a gun priced 500 and leaves 0.
    if (Prefs().GetInt(SaveKeys::Cash) < price) {
        SetShown(NotEnoughCoins, true);
        SetShown(GunsParent, false);
        SoundCall::Play(&SoundCall::ErrorSound);
        return;
    }
    Prefs().SetInt(SaveKeys::Gun(GunNumber), 1);
    Prefs().SetInt(SaveKeys::Cash, Prefs().GetInt(SaveKeys::Cash) - price);
    GameManager::GunNum = GunNumber;
    // Comes after both preference writes, because it reads the cash and the ownership back from
    // there to refresh the text, locks and tags.
    UpdateAfterPurchase();
    SoundCall::Play(&SoundCall::UnlockSound);
    SetShown(Successfull, true);
}

void GunSelection::BackSound() { SoundCall::Play(&SoundCall::BackSound); }

void GunSelection::UpdateAfterPurchase() {
    ShowCash();
    SetPricePanel(false);
    SetShown(BuyBtn, false);
    GameManager::GunNum = GunNumber;
    SetShown(ChangeSkinBtn, true);
    RemoveLock();
    MarkCards();
}

// Badges are only ever hidden here, never shown again. The loop counter is the registered member
// loopNum, which is put back to 0 at the end.
void GunSelection::RemoveLock() {
    for (loopNum = 0; loopNum < int(_Guns.size()); ++loopNum) {
        if (!Owned(loopNum)) continue;
        GameObject* button = _Guns[loopNum].get();
        if (!button) continue;
        if (Transform* badge = button->transform().GetChild(kLockChild)) badge->gameObject().SetActive(false);
    }
    loopNum = 0;
}

WS_REGISTER(GunSelection, Component) {
    c.Field("_bars", &GunSelection::_bars)
        .Field("_gunStats", &GunSelection::_gunStats)
        .Field("_Guns", &GunSelection::_Guns)
        .Field("BuyBtn", &GunSelection::BuyBtn)
        .Field("Loading", &GunSelection::Loading)
        .Field("ChangeSkinBtn", &GunSelection::ChangeSkinBtn)
        .Field("NotEnoughCoins", &GunSelection::NotEnoughCoins)
        .Field("GunsParent", &GunSelection::GunsParent)
        .Field("Successfull", &GunSelection::Successfull)
        .Field("CashText", &GunSelection::CashText)
        .Field("PriceText", &GunSelection::PriceText)
        .Field("GunNameText", &GunSelection::GunNameText)
        .Field("GunNumber", &GunSelection::GunNumber)
        .Field("loopNum", &GunSelection::loopNum)
        .Op("SelectGun", &GunSelection::SelectGun)
        .Op("BuyGun", &GunSelection::BuyGun)
        .Op("BackSound", &GunSelection::BackSound)
        .Op("RemoveLock", &GunSelection::RemoveLock)
        .Op("UpdateAfterPurchase", &GunSelection::UpdateAfterPurchase)
        .Op("MarkCards", &GunSelection::MarkCards);
}

}  // namespace ws
