#pragma once
// The level map: one page of level tiles per mode, mode buttons with a highlight each, and a
// start button. Choices go to the store ("SelectedLevel") and to GameManager::ModeNum at once,
// where the gameplay scene picks them up.
//
// Tile i of a mode is child i of that mode's `Content` object and carries an Image: tiles up to
// the unlocked level show `UnlockedLevelImage`, the chosen one `SelectedImg`, and the locked ones
// keep the look the scene gave them (taps on them are ignored).
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace ws {

class Image;

class Level_Selection : public Component {
public:
    std::vector<Ref<GameObject>> UnlockImg;      // scene decoration
    std::vector<Ref<GameObject>> Chap_Lock;      // scene decoration
    std::vector<Ref<GameObject>> ChapterLevels;  // the page of each mode
    std::vector<Ref<GameObject>> ModesFocus;     // the highlight of each mode button
    std::vector<Ref<GameObject>> Content;        // the parent of each mode's tiles
    Ref<GameObject> MM_Sound;                    // scene decoration
    Ref<GameObject> Loading;                     // shown while the mission loads
    int temp = 0;                                // last tile marked unlocked
    int unlockedLevel = 0;                       // the shown mode's unlocked value
    int selectedChapter = 0;
    Sprite UnlockedLevelImage;
    Sprite SelectedImg;
    int modeNum = 0;  // the mode whose page the screen works on

    void Start() override;

    void SelectMode(int _modeNum);
    void Level_Select(int levelNo);   // choose and start at once
    void Level_Selects(int levelNo);  // choose only
    void StartGame();
    void BackSound();

    void CheckLevelsStatus();
    Routine loadingcircles(std::string sceneName);

private:
    // Steps shared by both ways of choosing; false when the level is still locked.
    bool Choose(int levelNo);
    void ReportChoice(int levelNo);
    // The picture of tile `index` of the current mode's page; null when the scene has no such
    // tile (a scene with fewer tiles must not bring the screen down).
    Image* Tile(int index) const;
    void SetTile(int index, const Sprite& picture);
    void MarkUnlocked();
};

}  // namespace ws
