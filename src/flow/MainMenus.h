#pragma once
// The main menu panel: the cash balance, the look sensitivity, the sound switch, the exit dialog
// (also on the back key), the store and cross-promotion links, 1000 coins per rewarded ad, and
// the way on to level selection or the gun shop. Two hidden extras: the Delete key wipes all
// saved progress (where a person may press it by accident, the window, it asks first), and the
// `FreeCoins` control, pressed 21 times, grants cash and every level.
//
// The component sits on the main panel itself: the menu hides its own object when it opens the
// gun shop, which also pauses its per-frame steps until the panel is shown again.
#include <string>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace ws {

class Image;
class Slider;
class Text;

class MainMenus : public Component {
public:
    static constexpr float kDefaultSensitivity = 2.0f;
    static constexpr int kRewardCash = 1000;
    static constexpr int kFreeCoinsPresses = 21;
    static constexpr int kFreeCoinsCash = 1000000;

    // Delete asks "Erase all progress?" before it erases, and says when it has. The window sets
    // it for a person at the keyboard; headless runs and scenarios erase at once.
    static bool confirmErase;

    Ref<GameObject> ExitDialogue;
    Ref<GameObject> EraseDialogue;
    Ref<GameObject> EraseDone;
    Ref<GameObject> Loading;
    Ref<GameObject> loadingcircle;  // spun while "LevelSelection" loads
    bool check = false;             // the exit dialog is open
    bool Sound_Check = true;        // sound is on, as far as this menu knows
    Ref<Image> Sound_Btn;
    Sprite Sound_On;
    Sprite Sound_Off;
    Ref<GameObject> MM_Sound;  // scene decoration
    Ref<GameObject> GunModels;
    Ref<GameObject> Maps;          // the level map; carries a Level_Selection
    Ref<GameObject> GunSelection;  // the gun shop panel
    Ref<GameObject> Soldier;
    Ref<GameObject> CloseBtn;
    Ref<Slider> sensitivityslider;
    int clicks = 0;  // presses of FreeCoins since the menu was created
    Ref<Text> Cash;

    void Start() override;
    void Update() override;

    // Buttons.
    void Play();
    void StartGame();
    void ClickSound();
    void ActiveDeactive(GameObject* obj);
    void Rate_Us();
    void MoreGames();
    void GameLink(std::string link);
    void ShowAD();
    void Exit_Dialogue();
    void Exit_No();
    void Erase_Yes();
    void Erase_No();
    void EraseProgress();
    void Exit_Yes();
    void RewardVideo();
    void Sound();
    void SetSensitivity();
    void FreeCoins();

    // Internal steps.
    void Sensitivity();
    void LoadAD();
    void ExitAd();
    void rew();
    Routine loadingcircles();
};

}  // namespace ws
