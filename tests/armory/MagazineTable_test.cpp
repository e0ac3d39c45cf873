// The guns of the missions against the shop's Magazine stat: a gun the shop rates higher for its
// magazine never holds fewer rounds nor reloads faster, in every gameplay scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "armory/GunSelection.h"
#include "engine/Runtime.h"
#include "platform/CharacterKit.h"
#include "platform/SceneObjects.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

struct Gun {
    float stat = 0;
    int rounds = 0;
    float reload = 0;
};

// Runs `look` with a runtime on the repository's content, scene `scene` loaded.
template <class F>
void InScene(const std::string& scene, F look) {
    test::InContentScene(scene, [&](engine::Runtime&) { look(); });
}

TEST(MagazineTable, FollowsTheShopsMagazineStat) {
    std::vector<float> stats;
    InScene("MainMenu", [&] {
        GunSelection* shop = FindObjectOfType<GunSelection>(true);
        ASSERT_TRUE(shop);
        for (const GunStats& g : shop->_gunStats) stats.push_back(g.Magazine);
    });
    ASSERT_EQ(stats.size(), 7u);
    for (const char* scene : {"GamePlay SandStorm", "GamePlay Scifi", "GamePlay Zombie"}) {
        SCOPED_TRACE(scene);
        InScene(scene, [&] {
            WeaponManager* wm = FindObjectOfType<WeaponManager>(true);
            ASSERT_TRUE(wm);
            ASSERT_EQ(wm->weaponOrder.size(), stats.size());
            std::vector<Gun> guns;
            for (size_t i = 0; i < stats.size(); ++i) {
                const Weapon* w = wm->weaponOrder[i].get();
                ASSERT_TRUE(w);
                EXPECT_GT(w->magazineSize, 0) << i;
                EXPECT_GT(w->reloadTime, 0.5f) << i;
                EXPECT_FALSE(w->reloadSound.empty() || w->emptySound.empty() || w->displayName.empty()) << i;
                guns.push_back({stats[i], w->magazineSize, w->reloadTime});
            }
            for (const Gun& a : guns)
                for (const Gun& b : guns)
                    if (a.stat > b.stat) {
                        EXPECT_GE(a.rounds, b.rounds) << "stat " << a.stat << " against " << b.stat;
                        EXPECT_GE(a.reload, b.reload) << "stat " << a.stat << " against " << b.stat;
                    }
        });
    }
}

}  // namespace
}  // namespace ws
