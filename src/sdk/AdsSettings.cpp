// The ads settings: scenario lines and the JSON settings file, checked before they apply.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "sdk/AdNetworksInternal.h"

namespace ws::sdk {

using MobileAds::AdError;
using MobileAds::detail::Ad;
using MobileAds::detail::Args;

namespace {

// Numbers in settings are plain decimals ("0.5", "60"): no sign, exponent, hex or inf, and
// below this bound (named as it is in every message).
constexpr double kNumberBound = 1e6;
// States kNumberBound in words, so the two must change together.
const std::string kNumberWords = "a decimal number from 0 to under 1000000";

// Screens the characters first, then lets strtod convert. "0.5" and "60" pass; ".5", "5.",
// "1.2.3", "-1" and "1e3" do not. `out` may be written even when the result is false, so callers
// parse into a local and copy it on success.
bool ParseNumber(const std::string& s, double& out) {
    size_t digits = 0, dots = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && ++dots == 1)
            continue;
        else
            return false;
    }
    // The digit count is tested first, which keeps front() and back() away from an empty string.
    if (digits == 0 || s.front() == '.' || s.back() == '.') return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // strtod follows the C locale's decimal point. Where that is a comma it would stop after the 0
    // of "0.5", and the end test then refuses the text instead of taking it as 0.
    return end == s.c_str() + s.size() && out >= 0 && out < kNumberBound;
}

// Compares the text with Name() of each listed value, so settings and transcript names share one
// spelling. `out` is untouched when nothing matches.
template <class E>
bool ParseEnum(const std::string& s, std::initializer_list<E> values, E& out) {
    for (E v : values)
        if (s == FallbackAds::Name(v)) {
            out = v;
            return true;
        }
    return false;
}

}  // namespace

// w[0] names the setting and the rest are its arguments. Every branch checks all its words before
// it writes to `s`, so a refused setting leaves `s` as it was. Keep that order when adding one.
std::string ApplyAdsSetting(AdsSettings& s, const std::vector<std::string>& w,
                            const std::function<std::string(const std::string&)>& unitId) {
    if (w.empty()) return "an ads setting";
    // A settings file's keys may be spelt with underscores (min_interstitial_interval_s).
    std::string what = w[0];
    std::replace(what.begin(), what.end(), '_', '-');
    // Shared by the settings that take one time. It demands exactly two words, so extra ones are
    // an error and not ignored.
    auto seconds = [&](double& out) -> std::string {
        double v;
        if (w.size() != 2 || !ParseNumber(w[1], v)) return what + " needs seconds (" + kNumberWords + ")";
        out = v;
        return "";
    };
    if (what == "latency") return seconds(s.latency);
    if (what == "init-delay") return seconds(s.initDelay);
    if (what == "jitter") return seconds(s.jitter);
    if (what == "expiry") return seconds(s.expiry);
    if (what == "banner-refresh-s") return seconds(s.bannerRefresh);
    if (what == "min-interstitial-interval-s") return seconds(s.policy.minInterstitialInterval);
    if (what == "max-interstitials-per-session") {
        double v;
        // ParseNumber has already limited v to under a million, so the conversion to int fits. 2.5
        // becomes 2, differs and is refused; the "10.000000" that a JSON number turns into is
        // accepted as 10.
        if (w.size() != 2 || !ParseNumber(w[1], v) || v != double(int(v)))
            return what + " needs a whole number from 0 to 999999 (0: no cap)";
        s.policy.maxInterstitialsPerSession = int(v);
        return "";
    }
    if (what == "consent-required" || what == "child-directed") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return what + " needs on or off";
        (what == "consent-required" ? s.policy.consentRequired : s.policy.childDirected) = w[1] == "on";
        return "";
    }
    if (what == "adapter") {
        if (w.size() != 4 || w[1].empty() || (w[2] != "0" && w[2] != "1"))
            return "adapter needs NAME STATE(0 or 1) DESCRIPTION";
        // The limit applies once adapters have been given, because the first line empties the
        // default map anyway. The 64th line is accepted and the 65th refused.
        if (s.adaptersGiven && s.adapters.size() >= kMaxAdapters)
            return "at most " + std::to_string(kMaxAdapters) + " adapters";
        if (!s.adaptersGiven) s.adapters.clear();
        s.adaptersGiven = true;
        s.adapters.push_back({w[1], {w[2] == "1" ? 1 : 0, w[3]}});
        return "";
    }
    if (what == "fill") {
        if (w.size() < 3 || w[1].empty()) return "fill needs UNIT and at least one outcome";
        if (w.size() - 2 > kMaxOutcomes) return "at most " + std::to_string(kMaxOutcomes) + " fill outcomes";
        // Rules are stored by id, so a unit's name and its id reach the same rule. Without a
        // translator the word itself is the key.
        const std::string unit = unitId ? unitId(w[1]) : w[1];
        if (unit.empty()) return "fill needs UNIT and at least one outcome";
        // At the limit a unit that already has a rule can still get a new one, since the map does
        // not grow.
        if (s.fill.size() >= kMaxFillUnits && !s.fill.count(unit))
            return "fill rules for at most " + std::to_string(kMaxFillUnits) + " units";
        FillRule r;
        // Tried in order: a lone always or never, a lone number as probability, then a list of
        // outcomes. So "fill U 0.3" fills three times in ten on average, while "fill U nofill" is
        // a sequence of one that keeps repeating.
        if (w.size() == 3 && (w[2] == "always" || w[2] == "never")) {
            r.kind = w[2] == "always" ? FillRule::Kind::Always : FillRule::Kind::Never;
        } else if (double p; w.size() == 3 && ParseNumber(w[2], p)) {
            // 1.5 is a valid number, so it is refused here with its own message before it could be
            // tried as an outcome.
            if (p > 1) return "a fill probability is between 0 and 1, got " + w[2];
            r.kind = FillRule::Kind::Probability;
            r.probability = p;
        } else {
            r.kind = FillRule::Kind::Sequence;
            for (size_t i = 2; i < w.size(); ++i) {
                if (w[i] == "fill")
                    r.sequence.push_back(AdOutcome::Fill);
                else if (w[i] == "nofill")
                    r.sequence.push_back(AdOutcome::NoFill);
                else if (w[i] == "error")
                    r.sequence.push_back(AdOutcome::Error);
                else
                    return "a fill outcome is fill, nofill or error (or one of always, never, a "
                           "probability), got " +
                           w[i];
            }
        }
        // Replaces any earlier rule whole. The new rule's `next` is 0, so a sequence starts again
        // from its first outcome.
        s.fill[unit] = std::move(r);
        return "";
    }
    if (what == "viewer") {
        ViewerRule v;
        // Click takes no time of its own and has a fixed 5 seconds; the other actions must give
        // theirs.
        if (w.size() == 2 && w[1] == "click") {
            v.action = ViewerRule::Action::Click;
            v.seconds = 5;
        } else if (w.size() == 3 &&
                   (w[1] == "close" || w[1] == "earn" || w[1] == "skip" || w[1] == "person")) {
            if (!ParseNumber(w[2], v.seconds))
                return "viewer " + w[1] + " needs seconds (" + kNumberWords + "), got " + w[2];
            v.action = w[1] == "close"    ? ViewerRule::Action::Close
                       : w[1] == "earn"   ? ViewerRule::Action::Earn
                       : w[1] == "person" ? ViewerRule::Action::Person
                                          : ViewerRule::Action::Skip;
        } else {
            return "viewer needs close S, earn S, skip S, person S or click";
        }
        s.viewer = v;
        return "";
    }
    if (what == "fallback-init") {
        if (w.size() == 2 && w[1] == "complete") {
            s.fallbackInitOk = true;
            return "";
        }
        using E = FallbackAds::InitializationError;
        E e;
        // MESSAGE has to arrive as a single word of `w`, spaces included, because exactly four are
        // expected.
        if (w.size() == 4 && w[1] == "failed" &&
            ParseEnum(w[2], {E::INTERNAL_ERROR, E::INVALID_ARGUMENT, E::AD_BLOCKER_DETECTED}, e)) {
            s.fallbackInitOk = false;
            s.fallbackInitError = e;
            s.fallbackInitMessage = w[3];
            return "";
        }
        return "fallback-init needs complete, or failed INTERNAL_ERROR|INVALID_ARGUMENT|AD_BLOCKER_DETECTED "
               "MESSAGE";
    }
    if (what == "report-order") {
        if (w.size() == 2 && (w[1] == "paid-first" || w[1] == "dismissed-first")) {
            s.paidFirst = w[1] == "paid-first";
            return "";
        }
        return "report-order needs paid-first or dismissed-first";
    }
    return "unknown ads setting \"" + what + "\"";
}

std::string LoadAdsSettingsFile(AdsSettings& s, const std::string& path,
                                const std::function<std::string(const std::string&)>& unitId) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot be read";
    std::string text;
    char buf[4096];
    // The last read usually comes up short and fails, yet gcount() still tells how much arrived. A
    // file of 10000 bytes is read as 4096, 4096 and 1808, and the next read gives 0 and ends the
    // loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        // Tested after each block, so an oversized file is dropped at most one block past the
        // limit instead of being read to its end.
        if (text.size() > kMaxSettingsBytes) return path + ": larger than 1 MB";
    }
    return LoadAdsSettingsText(s, text, path, unitId);
}

// Parses the text, then turns each key into the words of a scenario line for ApplyAdsSetting, so
// both sources share the same checks; only adapters are read directly. Keys apply one at a time,
// and those before a failing key stay applied. A caller that gets a message should treat `s` as
// partly changed.
std::string LoadAdsSettingsText(AdsSettings& s, const std::string& text, const std::string& path,
                                const std::function<std::string(const std::string&)>& unitId) {
    // Repeated here because text can come without passing through the file reader.
    if (text.size() > kMaxSettingsBytes) return path + ": larger than 1 MB";
    nlohmann::json doc;
    try {
        // Settings are a flat object with lists of records: deeper nesting is refused as it is read.
        doc = nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            // Throwing stops the parser at once, before a deeply nested text is built up in
            // memory. length_error is not one of the library's exceptions, so it needs its own
            // catch below. The 8 in the message must follow kMaxSettingsDepth.
            if (depth > kMaxSettingsDepth) throw std::length_error("nested deeper than 8");
            return true;
        });
    } catch (const nlohmann::json::exception& e) {
        return path + ": not JSON: " + e.what();
    } catch (const std::length_error& e) {
        return path + ": not JSON: " + e.what();
    }
    if (!doc.is_object()) return path + ": /: an object of settings";
    // Splits at spaces and drops the gaps between them: key "viewer" with "earn  5" gives viewer,
    // earn, 5. Tabs do not separate words.
    auto words = [](const std::string& first, const std::string& text) {
        std::vector<std::string> w{first};
        size_t i = 0;
        while (i < text.size()) {
            size_t j = text.find(' ', i);
            if (j == std::string::npos) j = text.size();
            if (j > i) w.push_back(text.substr(i, j - i));
            i = j + 1;
        }
        return w;
    };
    // The library keeps an object's keys sorted, so settings apply in alphabetical order, not in
    // the order the file has them.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string key = it.key();
        const std::string where = path + ": /" + key + ": ";
        std::string err;
        if (key == "adapters") {
            const std::string shape = "a list of {name, state (0 or 1), description (a text)}";
            if (!it->is_array()) return where + shape;
            if (it->size() > kMaxAdapters)
                return where + "at most " + std::to_string(kMaxAdapters) + " adapters";
            // The file's list replaces what was there, and an empty list leaves no adapters.
            // Records are checked one by one after this, so a bad one leaves only those before it.
            s.adapters.clear();
            // The order of the tests matters: value() gives null for an absent key, while
            // a["name"] on a const object requires the key to exist, so each type test comes
            // before the direct access.
            for (const auto& a : *it) {
                // Checked in full here: reading a field of the wrong type would throw past the caller.
                if (!a.is_object() || !a.value("name", nlohmann::json()).is_string() || a["name"] == "" ||
                    !a.value("state", nlohmann::json()).is_number_integer() ||
                    (a["state"] != 0 && a["state"] != 1) ||
                    (a.contains("description") && !a["description"].is_string()))
                    return where + shape;
                s.adapters.push_back({a["name"].get<std::string>(),
                                      {a["state"].get<int>(), a.value("description", std::string())}});
            }
        } else if (key == "fill") {
            if (!it->is_object()) return where + "an object of UNIT: outcomes";
            for (auto f = it->begin(); f != it->end(); ++f) {
                std::vector<std::string> w{"fill", f.key()};
                // 0.5 becomes "0.500000" and is read as a probability. A negative number fails
                // ParseNumber, falls through to the outcome list and is refused there. A value
                // that is neither number nor text adds no words, so it fails for want of an
                // outcome.
                if (f->is_number())
                    w.push_back(std::to_string(f->get<double>()));
                else if (f->is_string())
                    for (auto& x : words("", f->get<std::string>()))
                        if (!x.empty()) w.push_back(x);
                if (!(err = ApplyAdsSetting(s, w, unitId)).empty()) return where + f.key() + ": " + err;
            }
        } else if (it->is_boolean()) {
            // True and false become the on and off that the switches expect; any other setting
            // refuses those words.
            err = ApplyAdsSetting(s, {key, it->get<bool>() ? "on" : "off"}, unitId);
        } else if (it->is_number()) {
            // to_string writes six decimals and no exponent, which is a form ParseNumber accepts:
            // 60 arrives as "60.000000".
            err = ApplyAdsSetting(s, {key, std::to_string(it->get<double>())}, unitId);
        } else if (it->is_string()) {
            err = ApplyAdsSetting(s, words(key, it->get<std::string>()), unitId);
        } else {
            // Left for null, lists and nested objects, which no setting but adapters and fill can
            // take.
            err = "a number, true or false, or a text";
        }
        if (!err.empty()) return where + err;
    }
    return "";
}

}  // namespace ws::sdk
