/*
 * Drives the level map: it paints the tiles of the current mode, takes a level choice, and starts
 * loading the mode's gameplay scene. Picking a mode switches the visible page, rereads that mode's
 * unlocked level and preselects it; picking a level goes through Choose, which both tile handlers
 * share. The chosen level lives in the store and the chosen mode in GameManager::ModeNum, so
 * StartGame needs both written before it runs. Scene lists that are too short are tolerated, since
 * lookups give null and the painting is skipped.
 */
#include "flow/Level_Selection.h"

#include <algorithm>

#include "flow/SceneLoader.h"
#include "game/Admob_LogHelper.h"
#include "game/GameManager.h"
#include "game/Modes.h"
#include "game/SaveKeys.h"
#include "game/SoundCall.h"
#include "platform/PrefsStore.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"

namespace ws {

namespace {
// The entry of a per-mode list, or null when the scene gave the list no such entry.
GameObject* At(const std::vector<Ref<GameObject>>& list, int index) {
    // The sign is tested before the cast, because a negative index turned into size_t would become
    // a huge number.
    if (index < 0 || size_t(index) >= list.size()) return nullptr;
    return list[size_t(index)].get();
}
}  // namespace

// The highest unlocked level is preselected, so the start button works without a tap on a tile
// first.
void Level_Selection::Start() {
    GameManager::ModeNum = 0;
    CheckLevelsStatus();
    SetTile(unlockedLevel, SelectedImg);
    Prefs().SetInt(SaveKeys::SelectedLevel, unlockedLevel);
    Level_Selects(unlockedLevel);
}

Image* Level_Selection::Tile(int index) const {
    GameObject* page = At(Content, modeNum);
    if (!page || index < 0) return nullptr;
    // A null child is passed on as a null picture, which SetTile ignores.
    Transform* tile = page->transform().GetChild(index);
    return tile ? tile->gameObject().GetComponent<Image>() : nullptr;
}

void Level_Selection::SetTile(int index, const Sprite& picture) {
    if (Image* img = Tile(index)) img->sprite = picture;
}

void Level_Selection::MarkUnlocked() {
    GameObject* page = At(Content, modeNum);
    if (!page) return;
    // Never past the last tile: a store edited to a huge value must not spin through it.
    int last = std::min(unlockedLevel, page->transform().childCount() - 1);
    for (int i = 0; i <= last; ++i) {
        SetTile(i, UnlockedLevelImage);
        temp = i;
    }
}

void Level_Selection::CheckLevelsStatus() {
    // A mode that Modes does not know keeps the unlocked value of the mode shown before. A
    // negative value paints no tile.
    if (Modes::Find(modeNum)) unlockedLevel = Prefs().GetInt(SaveKeys::UnlockedLevel(modeNum));
    if (unlockedLevel >= 0) MarkUnlocked();
}

bool Level_Selection::Choose(int levelNo) {
    // Levels count from 0 and the unlocked one is playable: with unlockedLevel 3, level 3 passes
    // and level 4 is refused before anything is stored.
    if (levelNo > unlockedLevel) return false;
    Prefs().SetInt(SaveKeys::SelectedLevel, levelNo);
    MarkUnlocked();  // clears the previous choice
    // Must follow MarkUnlocked, which repaints every unlocked tile and would wipe this highlight.
    SetTile(levelNo, SelectedImg);
    return true;
}

void Level_Selection::ReportChoice(int levelNo) {
    Admob_LogHelper::LogGAEvent("LevelSelected" + std::to_string(levelNo));
}

void Level_Selection::Level_Selects(int levelNo) {
    if (!Choose(levelNo)) return;
    ReportChoice(levelNo);
}

void Level_Selection::Level_Select(int levelNo) {
    if (!Choose(levelNo)) return;
    // Runs after Choose has stored the level, because StartGame reads it back for its log entry. A
    // locked tile returns above and starts nothing.
    StartGame();
    ReportChoice(levelNo);
}

void Level_Selection::SelectMode(int _modeNum) {
    Admob_LogHelper::LogGAEvent("ModeSelected" + std::to_string(_modeNum));
    SoundCall::PlayFirst(&SoundCall::NextSound);
    // Set before the lookups below, which all use modeNum to find the page, the highlight and the
    // tiles.
    modeNum = _modeNum;
    // All pages are hidden before one is shown, so the page left behind need not be known. A mode
    // without an entry leaves them all hidden.
    for (auto& page : ChapterLevels)
        if (GameObject* p = page.get()) p->SetActive(false);
    if (GameObject* p = At(ChapterLevels, modeNum)) p->SetActive(true);
    for (auto& focus : ModesFocus)
        if (GameObject* f = focus.get()) f->SetActive(false);
    if (GameObject* f = At(ModesFocus, modeNum)) f->SetActive(true);
    GameManager::ModeNum = modeNum;
    CheckLevelsStatus();
    // Chooses again under the new mode, as the stored level still belongs to the previous one and
    // may be locked here.
    Level_Selects(unlockedLevel);
}

void Level_Selection::StartGame() {
    SoundCall::Play(&SoundCall::StartSound);
    if (GameObject* l = Loading.get()) l->SetActive(true);
    const Modes::Info* mode = Modes::Find(GameManager::ModeNum);
    // An unknown mode has no gameplay scene: the panel stays up and nothing loads.
    if (!mode) return;
    // The string is the name under which the coroutine is registered below; renaming one means
    // renaming the other.
    StartCoroutine("loadingcircles", std::string(mode->scene));
    Admob_LogHelper::MissionOrLevelStartedEventLog(std::to_string(modeNum),
                                                   Prefs().GetInt(SaveKeys::SelectedLevel));
}

void Level_Selection::BackSound() { SoundCall::Play(&SoundCall::BackSound); }

Routine Level_Selection::loadingcircles(std::string sceneName) {
    return SceneLoader::Run(std::move(sceneName));
}

WS_REGISTER(Level_Selection, Component) {
    c.Field("UnlockImg", &Level_Selection::UnlockImg)
        .Field("Chap_Lock", &Level_Selection::Chap_Lock)
        .Field("ChapterLevels", &Level_Selection::ChapterLevels)
        .Field("ModesFocus", &Level_Selection::ModesFocus)
        .Field("Content", &Level_Selection::Content)
        .Field("MM_Sound", &Level_Selection::MM_Sound)
        .Field("Loading", &Level_Selection::Loading)
        .Field("temp", &Level_Selection::temp)
        .Field("unlockedLevel", &Level_Selection::unlockedLevel)
        .Field("selectedChapter", &Level_Selection::selectedChapter)
        .Field("UnlockedLevelImage", &Level_Selection::UnlockedLevelImage)
        .Field("SelectedImg", &Level_Selection::SelectedImg)
        .Field("modeNum", &Level_Selection::modeNum)
        .Op("SelectMode", &Level_Selection::SelectMode)
        .Op("Level_Select", &Level_Selection::Level_Select)
        .Op("Level_Selects", &Level_Selection::Level_Selects)
        .Op("StartGame", &Level_Selection::StartGame)
        .Op("BackSound", &Level_Selection::BackSound)
        .Op("CheckLevelsStatus", &Level_Selection::CheckLevelsStatus)
        .Op("loadingcircles", &Level_Selection::loadingcircles);
}

}  // namespace ws
