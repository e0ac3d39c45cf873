// The content's models as the front-end reads them: every file loads, carries the nodes, clips
// and skins the game asks for, lands in the world's handedness, and bad files are refused.
#include "desktop/ModelAsset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ws::desktop {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(WS_SOURCE_DIR) / "content";

std::unique_ptr<ModelAsset> Load(const std::string& name) {
    std::string error;
    auto m = ModelAsset::Load((kContent / "models" / (name + ".glb")).string(), error);
    EXPECT_TRUE(m) << error;
    return m;
}

TEST(ModelAsset, EveryContentModelLoads) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(kContent / "models")) {
        std::string error;
        auto m = ModelAsset::Load(e.path().string(), error);
        ASSERT_TRUE(m) << error;
        EXPECT_FALSE(m->parts.empty()) << e.path();
        EXPECT_GT(m->bound, 0.0f) << e.path();
        ++n;
    }
    EXPECT_GE(n, 40);
}

// The shop's skins are the guns' variants: texture "tex_<gun>_<skin>" shows variant <skin>.
TEST(ModelAsset, GunsHaveTheirPartsClipsAndEveryShopSkin) {
    std::ifstream in(kContent / "scenes" / "MainMenu.json");
    nlohmann::json menu = nlohmann::json::parse(in);
    std::vector<std::vector<std::string>> skins;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            if (j.contains("_gunSkin"))
                for (const auto& g : j["_gunSkin"])
                    skins.push_back(g["Skins"].get<std::vector<std::string>>());
            for (const auto& [k, v] : j.items()) walk(v);
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v);
        }
    };
    walk(menu);
    ASSERT_EQ(skins.size(), 7u);
    const char* guns[] = {"m9", "mp5", "ak47", "m4a1", "spas12", "m249", "awm"};
    for (int g = 0; g < 7; ++g) {
        auto m = Load(guns[g]);
        ASSERT_TRUE(m);
        for (const char* node : {"kick", "magazine", "muzzle"})
            EXPECT_GE(m->FindNode(node), 0) << guns[g] << node;
        for (const char* clip : {"recoil", "reload"}) EXPECT_TRUE(m->FindClip(clip)) << guns[g] << clip;
        ASSERT_EQ(skins[g].size(), 3u);
        std::string prefix = std::string("tex_") + guns[g] + "_";
        int painted = -1;
        for (const auto& tex : skins[g]) {
            ASSERT_EQ(tex.rfind(prefix, 0), 0u) << tex;
            int v = m->FindVariant(tex.substr(prefix.size()));
            EXPECT_GE(v, 0) << tex;
            // A skin other than the factory one changes how some part looks.
            if (v > 0)
                for (size_t p = 0; p < m->parts.size(); ++p)
                    if (m->parts[p].MaterialFor(v) != m->parts[p].material) painted = int(p);
        }
        EXPECT_GE(painted, 0) << guns[g];
    }
}

TEST(ModelAsset, CharactersMoveAndFall) {
    for (const char* name : {"soldier", "trooper", "zombie_walker", "zombie_brute", "zombie_runner"}) {
        auto m = Load(name);
        ASSERT_TRUE(m);
        for (const char* node : {"hips", "torso", "head", "arm_l", "arm_r", "leg_l", "leg_r"})
            EXPECT_GE(m->FindNode(node), 0) << name << " " << node;
        for (const char* clip : {"idle", "walk", "run", "attack", "flinch", "fall"})
            EXPECT_TRUE(m->FindClip(clip)) << name << " " << clip;
        // Faces +z with its left arm on the world's left (-x): the loader mirrored glTF's x.
        EXPECT_LT(m->nodes[m->FindNode("arm_l")].t.x, 0) << name;
        // At the end of the fall the body lies low.
        ModelPose pose = m->RestPose();
        m->Sample(*m->FindClip("fall"), 99, false, 1, pose);
        int hips = m->FindNode("hips");
        EXPECT_LT(pose.t[hips].y, 0.5f * m->nodes[hips].t.y) << name;
    }
}

TEST(ModelAsset, SamplingBlendsFromThePoseHeld) {
    auto m = Load("soldier");
    ASSERT_TRUE(m);
    const ModelClip* walk = m->FindClip("walk");
    ASSERT_TRUE(walk);
    int leg = m->FindNode("leg_l");
    ModelPose full = m->RestPose(), half = m->RestPose();
    m->Sample(*walk, walk->length / 4, true, 1, full);  // the leg at its furthest swing
    m->Sample(*walk, walk->length / 4, true, 0.5f, half);
    float fullAngle = glm::angle(full.r[leg]), halfAngle = glm::angle(half.r[leg]);
    EXPECT_GT(fullAngle, 0.3f);
    EXPECT_NEAR(halfAngle, fullAngle / 2, 0.02f);
    // Looping wraps the time; a clip that does not loop holds its last key.
    ModelPose wrapped = m->RestPose();
    m->Sample(*walk, walk->length * 1.25f, true, 1, wrapped);
    EXPECT_NEAR(glm::angle(wrapped.r[leg]), fullAngle, 1e-4f);
}

TEST(ModelAsset, RefusesWhatIsNotAModel) {
    std::string error;
    EXPECT_FALSE(ModelAsset::FromMemory({'n', 'o', 't', ' ', 'g', 'l', 'b'}, error));
    EXPECT_FALSE(error.empty());
    // A real file cut short.
    std::ifstream in(kContent / "models" / "crate_wood.glb", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() / 2);
    error.clear();
    EXPECT_FALSE(ModelAsset::FromMemory(bytes, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ModelAsset::Load("/nonexistent/x.glb", error));
}

}  // namespace
}  // namespace ws::desktop
