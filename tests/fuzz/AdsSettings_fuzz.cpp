// An ads settings file, or scenario lines of ads settings, as the game reads them: text that
// starts with '{' goes through the file reader, anything else line by line through the setting
// reader. Nothing may throw, and whatever is accepted stays within the bounds the readers state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sdk/AdNetworks.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Seconds(double v) { return v >= 0 && v < 1e6; }

void CheckSettings(const ws::sdk::AdsSettings& s) {
    Check(Seconds(s.latency) && Seconds(s.initDelay) && Seconds(s.jitter) && Seconds(s.expiry) &&
          Seconds(s.bannerRefresh) && Seconds(s.policy.minInterstitialInterval) && Seconds(s.viewer.seconds));
    Check(s.policy.maxInterstitialsPerSession >= 0);
    Check(s.adapters.size() <= ws::sdk::kMaxAdapters);
    for (const auto& [name, status] : s.adapters)
        Check(!name.empty() && (status.state == 0 || status.state == 1));
    Check(s.fill.size() <= ws::sdk::kMaxFillUnits);
    for (const auto& [unit, rule] : s.fill) {
        Check(!unit.empty() && rule.sequence.size() <= ws::sdk::kMaxOutcomes);
        if (rule.kind == ws::sdk::FillRule::Kind::Probability)
            Check(rule.probability >= 0 && rule.probability <= 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ws::sdk::AdsSettings s;
    try {
        if (!text.empty() && text[0] == '{') {
            ws::sdk::LoadAdsSettingsText(s, text, "fuzz.json", nullptr);
        } else {
            size_t i = 0;
            while (i <= text.size()) {
                size_t end = text.find('\n', i);
                if (end == std::string::npos) end = text.size();
                std::vector<std::string> words;
                for (size_t j = i; j < end;) {
                    size_t k = text.find(' ', j);
                    if (k == std::string::npos || k > end) k = end;
                    words.push_back(text.substr(j, k - j));
                    j = k + 1;
                }
                if (!words.empty()) ws::sdk::ApplyAdsSetting(s, words, nullptr);
                i = end + 1;
            }
        }
    } catch (...) {
        std::abort();  // a setting's error is a message, never an exception
    }
    CheckSettings(s);
    return 0;
}
