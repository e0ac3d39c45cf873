/*
 * Turns trigger contacts into listener calls and mission button changes, choosing by the zone's
 * own tag; entering a zone with another tag does nothing.
 */
#include "combat/BombPlant.h"

#include "flow/GamePlay.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

void BombPlant::Start() { game = FindObjectOfType<GamePlay>(); }

void BombPlant::OnTriggerEnter(GameObject& other) {
    if (!other.CompareTag("Player")) return;
    GamePlay* g = game.get();
    if (gameObject().CompareTag("plant")) {
        // Listeners run before the button shows, and run even when no GamePlay was found.
        Plant.Invoke();
        if (g) SetShown(g->PlantBtn, true);
    } else if (gameObject().CompareTag("detonate")) {
        Detonate.Invoke();
        if (g) SetShown(g->DetonateBtn, true);
    }
}

void BombPlant::OnTriggerExit(GameObject&) {
    if (GamePlay* g = game.get()) {
        SetShown(g->PlantBtn, false);
        SetShown(g->DetonateBtn, false);
    }
}

WS_REGISTER(BombPlant, Component) {
    c.Field("Plant", &BombPlant::Plant)
        .Field("Detonate", &BombPlant::Detonate)
        .Field("game", &BombPlant::game);
}

}  // namespace ws
