/*
 * Runs a bar whose timer and flag live in the zombie itself: Activated hides it and sets its
 * scale, Hit shows it and Frame hides it when time runs out.
 */
#include "combat/ZombieHealthBar.h"

#include "platform/CharacterKit.h"
#include "platform/Time.h"
#include "platform/Widgets.h"

namespace ws {

Slider* ZombieHealthBar::SliderOf(EnemyCharacter& zombie) {
    GameObject* bar = zombie.ZombieHealth.get();
    Transform* first = bar ? bar->transform().GetChild(0) : nullptr;
    return first ? first->gameObject().GetComponent<Slider>() : nullptr;
}

void ZombieHealthBar::Activated(EnemyCharacter& zombie) {
    if (GameObject* bar = zombie.ZombieHealth.get()) bar->SetActive(false);
    if (Slider* s = SliderOf(zombie)) {
        // Hit points must already hold the starting health, as they become the full scale: 80 at
        // activation and 20 later reads 20 of 80.
        s->maxValue = zombie.hitPoints;
        s->SetValueWithoutNotify(zombie.hitPoints);
    }
}

void ZombieHealthBar::Frame(EnemyCharacter& zombie) {
    if (!zombie.healthbaractive) return;
    zombie.baractivetime -= Time::deltaTime();
    if (zombie.baractivetime > 0) return;
    zombie.healthbaractive = false;
    if (GameObject* bar = zombie.ZombieHealth.get()) bar->SetActive(false);
}

void ZombieHealthBar::Hit(EnemyCharacter& zombie) {
    if (GameObject* bar = zombie.ZombieHealth.get()) bar->SetActive(true);
    if (Slider* s = SliderOf(zombie)) s->SetValueWithoutNotify(zombie.hitPoints);
    zombie.healthbaractive = true;
    // Assigned, not added, so each hit restarts the three seconds.
    zombie.baractivetime = kShowSeconds;
}

}  // namespace ws
