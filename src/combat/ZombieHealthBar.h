#pragma once
// A zombie's health bar: hidden when the zombie comes in, shown for a few seconds after each hit.
namespace ws {

class EnemyCharacter;
class Slider;

class ZombieHealthBar {
public:
    static constexpr float kShowSeconds = 3.0f;

    static void Activated(EnemyCharacter& zombie);
    static void Frame(EnemyCharacter& zombie);
    static void Hit(EnemyCharacter& zombie);
    // The slider on the bar's first child, or null.
    static Slider* SliderOf(EnemyCharacter& zombie);
};

}  // namespace ws
