// The check of a content folder (--check-content) refuses a scene or asset that names a sound or
// a model without its file, or a picture written as a file name, and says where.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Content.h"
#include "engine/World.h"

namespace ws {
namespace {

struct MediaCase {
    // Becomes the suffix of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* what;
    const char* components;  // the components of one object of the scene
    const char* message;     // empty: the check passes
};

class ContentCheck : public test::EngineTest, public ::testing::WithParamInterface<MediaCase> {};

TEST_P(ContentCheck, EveryNamedMediaFileExists) {
    // Four bytes stand in for each media file: the passing cases show that the check asks whether
    // a file exists, not whether it decodes.
    test::WriteFile(dir_ / "content/audio/shot.wav", "RIFF");
    test::WriteFile(dir_ / "content/audio/rain.ogg", "OggS");
    test::WriteFile(dir_ / "content/models/crate.glb", "glTF");
    Build(R"({"scenes": ["S"]})");
    // The components go on C, the first child of the second object, so an error has to carry the
    // path through the nesting: /objects/1/children/0/components/N.
    Scene("S", std::string(
                   R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C", "components": )") +
                   GetParam().components + "}]}]}");
    engine::Runtime& rt = Start(false);
    engine::Content content(dir_ / "content");
    // Returns here because the code below treats a check that does not throw as a failure.
    if (*GetParam().message == 0) {
        EXPECT_NO_THROW(content.CheckAll(rt.world()));
        return;
    }
    try {
        content.CheckAll(rt.world());
        FAIL() << "expected a content error";
    } catch (const engine::ContentError& e) {
        // Matched as a substring, so a case may give the whole message or only the part that
        // matters to it.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// "../audio/shot" leads back to the shot.wav written above and is still refused, so a sound's name
// is judged as well as its file. The "button_play" picture passes though the test writes no file
// for it, while a sprite written as a path with an extension is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentCheck,
    ::testing::Values(
        MediaCase{"present",
                  R"([{"type": "AudioSource", "clip": "shot"}, {"type": "Renderer", "model": "crate"}])", ""},
        MediaCase{"ogg_sound", R"([{"type": "AudioSource", "clip": "rain"}])", ""},
        MediaCase{"generated_panel",
                  R"([{"type": "RectTransform"}, {"type": "Image", "sprite": "button_play"}])", ""},
        MediaCase{
            "missing_sound", R"([{"type": "AudioSource", "clip": "boom"}])",
            "S.json: /objects/1/children/0/components/0/clip: a sound whose file exists (audio/boom.wav or "
            "audio/boom.ogg), got \"boom\""},
        MediaCase{"sound_outside_the_folder", R"([{"type": "AudioSource", "clip": "../audio/shot"}])",
                  "/components/0/clip: a sound whose file exists"},
        MediaCase{"missing_model", R"([{"type": "Renderer", "model": "tank"}])",
                  "/objects/1/children/0/components/0/model: a model whose file exists (models/tank.glb), "
                  "got \"tank\""},
        MediaCase{
            "picture_as_a_file",
            R"([{"type": "RectTransform"}, {"type": "Image", "sprite": "textures/logo.png"}])",
            "/components/1/sprite: a picture name (drawn from textures/NAME.png when that file exists), got "
            "\"textures/logo.png\""}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace ws
