// The content's models as the front-end reads them: every file loads, carries the nodes, clips
// and skins the game asks for, lands in the world's handedness, and bad files are refused.
#include "desktop/ModelAsset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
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

// ---- hostile files (a modder's .glb in content/models): refused with the reason, never followed

const fs::path kSeeds = fs::path(WS_SOURCE_DIR) / "tests" / "fuzz" / "model";

std::vector<uint8_t> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A .glb of `json` and `bin`, as the seed maker writes them.
std::vector<uint8_t> Glb(std::string json, const std::vector<uint8_t>& bin = {}) {
    json.resize((json.size() + 3) / 4 * 4, ' ');
    std::vector<uint8_t> b = bin;
    b.resize((b.size() + 3) / 4 * 4, 0);
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t total = uint32_t(12 + 8 + json.size() + (b.empty() ? 0 : 8 + b.size()));
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    u32(2);
    u32(total);
    u32(uint32_t(json.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), json.begin(), json.end());
    if (!b.empty()) {
        u32(uint32_t(b.size()));
        out.insert(out.end(), {'B', 'I', 'N', 0});
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// The seed triangle's JSON with `nodes` and `buffers` of one's own (a 36-byte binary chunk).
std::string Triangle(const std::string& nodes, const std::string& buffers = R"([{"byteLength":36}])") {
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":)" + nodes +
           R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}],)"
           R"("bufferViews":[{"buffer":0,"byteLength":36}],"buffers":)" +
           buffers + "}";
}

std::vector<uint8_t> TriangleBin() {
    std::vector<uint8_t> bin(36, 0);
    const float xyz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(bin.data(), xyz, sizeof xyz);
    return bin;
}

TEST(ModelAsset, TheFuzzersValidSeedsLoadWithTheirVariantsAndPicture) {
    std::string error;
    auto tri = ModelAsset::FromMemory(Bytes(kSeeds / "triangle.glb"), error);
    ASSERT_TRUE(tri) << error;
    EXPECT_EQ(tri->parts.size(), 1u);
    auto v = ModelAsset::FromMemory(Bytes(kSeeds / "variants.glb"), error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->parts[0].MaterialFor(v->FindVariant("gold")), 1);
    auto t = ModelAsset::FromMemory(Bytes(kSeeds / "textured.glb"), error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->textures.size(), 1u);
    EXPECT_EQ(t->textures[0].width, 2);
}

TEST(ModelAsset, HostileFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        // Once a heap overflow in the renderer's material lookup.
        {"regression-variant-material.glb", "variant mapping 0: not a material of the model"},
        // Once an assert in the parser's value lookup.
        {"regression-variant-name.glb", "variant 0 has no name"},
        // Once an uncaught std::length_error.
        {"regression-accessor-count.glb", "a primitive without float positions"},
        {"regression-deep-extras.glb", "JSON nested deeper than 64"},
        // Once 2.3 GB decoded from a 1 MB file.
        {"regression-huge-texture.glb", "the picture is 16384x16384, over the limit of 4096 pixels a side"},
        {"regression-primitive-material.glb", "material 9 of 2"},
        // Once a read past the model's buffer: the parser hands a picture's view over unchecked.
        {"regression-png-read-past-end.glb", "a buffer view outside its buffer"},
        // Once read: the file named, wherever it was.
        {"regression-uri-etc-passwd.glb", "reads no other file"},
        {"regression-uri-dotdot.glb", "reads no other file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        EXPECT_FALSE(ModelAsset::FromMemory(Bytes(kSeeds / c.file), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(ModelAsset, HostileFilesTooLargeToKeepAreRefusedToo) {
    std::string error;
    // Extras nested 200,000 deep: once a stack overflow inside the JSON parser.
    const std::string deep = "[{\"extras\":" + std::string(200000, '[') + std::string(200000, ']') + "}]";
    EXPECT_FALSE(ModelAsset::FromMemory(Glb(Triangle(deep), TriangleBin()), error));
    EXPECT_NE(error.find("JSON nested deeper than 64"), std::string::npos) << error;
    // A chain of 5000 nodes (100,000 once took 24 s).
    std::string chain = "[";
    for (int i = 0; i < 5000; ++i)
        chain +=
            std::string(i ? "," : "") + "{\"children\":[" + (i < 4999 ? std::to_string(i + 1) : "") + "]}";
    chain += "]";
    EXPECT_FALSE(ModelAsset::FromMemory(Glb(Triangle(chain), TriangleBin()), error));
    EXPECT_NE(error.find("5000 nodes, more than 4096"), std::string::npos) << error;
}

// Files beside the model: a plain name in its own folder is read; a path anywhere else is not,
// and a name is never expanded by a shell.
TEST(ModelAsset, OutsideFilesOnlyByAPlainNameInTheModelsFolder) {
    const fs::path dir = fs::temp_directory_path() / ("ws-models-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "models");
    const std::vector<uint8_t> bin = TriangleBin();
    std::ofstream(dir / "models" / "tri.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bin.data()), 36);
    std::ofstream(dir / "secret.bin", std::ios::binary).write(reinterpret_cast<const char*>(bin.data()), 36);
    const std::string marker = (dir / "expanded").string();
    struct Case {
        std::string uri;
        bool loads;
    } cases[] = {
        {"tri.bin", true},
        {"../secret.bin", false},
        {(dir / "secret.bin").string(), false},
        {"$(touch " + marker + ")", false},
        {"`touch " + marker + "`", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        const fs::path file = dir / "models" / "m.glb";
        const auto glb = Glb(Triangle(R"([{"mesh":0}])", R"([{"byteLength":36,"uri":")" + c.uri + R"("}])"));
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
        std::string error;
        EXPECT_EQ(ModelAsset::Load(file.string(), error) != nullptr, c.loads) << error;
    }
    EXPECT_FALSE(fs::exists(marker)) << "a buffer's name ran a command";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ws::desktop
