#pragma once
// A headless runtime with a provider whose calls are recorded, and its loading panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/Handler.h"
#include "ads/InertAdsProvider.h"
#include "ads/LoadingAds.h"
#include "engine/Runtime.h"
#include "platform/SceneObjects.h"
#include "platform/Time.h"
#include "support/TestFiles.h"

namespace ws::test {

// Records what screens asked of it; holds the last reward callback it was handed, unpaid.
class RecordingProvider : public InertAdsProvider {
public:
    void Awake() override {}                            // stays in its test scene
    std::vector<std::pair<std::string, double>> calls;  // operation, game time
    RewardUserDelegate lastReward;

    void Note(const char* op) { calls.push_back({op, Time::time()}); }
    void ShowInterstitialAd() override { Note("ShowInterstitialAd"); }
    void ShowRewardedVideo(RewardUserDelegate d) override {
        Note("ShowRewardedVideo");
        lastReward = std::move(d);
    }
    void ShowRewardedInterstitialAd(RewardUserDelegate d) override {
        Note("ShowRewardedInterstitialAd");
        lastReward = std::move(d);
    }
    bool IsRewardedInterstitialAdReady() override { return false; }
};

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::ws::test::MakeTempDir("ads");
        engine::RuntimeConfig cfg = test::BareConfig(dir_);
        rt_ = std::make_unique<engine::Runtime>(cfg);
        LoadingAds::Notify = {};
        LoadingAds::Pending = {};
        LoadingAds::Replaceable = {};
    }
    void TearDown() override {
        LoadingAds::Notify = {};
        LoadingAds::Pending = {};
        LoadingAds::Replaceable = {};
        rt_.reset();
        std::filesystem::remove_all(dir_);
    }

    // The provider with its panel as a hidden child, wired both ways as the first scene has it.
    RecordingProvider* MakeProvider(bool withPanel = true) {
        GameObject* go = CreateObject("AdsManager");
        auto* p = go->AddComponent<RecordingProvider>();
        if (withPanel) {
            GameObject* panel = CreateObject("LoadingPanel");
            panel->transform().SetParent(&go->transform());
            panel->SetActive(false);
            panel->AddComponent<LoadingAds>()->handler = p;
            p->Loading = panel;
        }
        return p;
    }
    LoadingAds* Panel(Handler* p) { return p->Loading->GetComponent<LoadingAds>(); }

    // Runs frames until `seconds` of game time have passed.
    void RunFor(double seconds) {
        const double end = Time::time() + seconds;
        while (Time::time() + 1e-9 < end) rt_->Frame();
    }
    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
};

}  // namespace ws::test
