/*
 * Keeps one manager alive across scenes and has it download the picture and link of its entries
 * into _links, from which tiles fetch them through Entry. Awake settles which instance survives,
 * and Start launches the work for that one alone. Pictures and links are loaded by two independent
 * coroutines, so an entry may have one before the other. The two status requests run only when
 * isAdBackendCall is set, and they just store and log their answers.
 */
#include "services/cpManager.h"

#include <cctype>
#include <charconv>

#include "platform/Debug.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Web.h"

namespace ws {

// Refers to the first manager that woke; OnDestroy empties it again, so callers such as
// LoadCp::Entry must allow for null.
Ref<cpManager> cpManager::instance;

namespace {
// The leading decimal number of a text ("2.5", " 3\n", "1.4.2" -> 1.4); false when it has none.
bool LeadingNumber(std::string_view s, float& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    // The fixed format leaves an exponent unread, so "2e3" gives 2. When no number is found, out
    // keeps its previous value.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
    return r.ec == std::errc{};
}
}  // namespace

void cpManager::Awake() {
    if (!instance) {
        instance = this;
        DontDestroyOnLoad(&gameObject());
    } else if (instance.get() != this) {
        // The whole object goes, not just this component, so a scene that carries its own manager
        // does not add a second one on each load.
        Destroy(&gameObject());
    }
}

void cpManager::Start() {
    if (instance.get() != this) return;  // a newcomer on its way out
    // A tile that starts before these loops have filled its entry downloads the missing part
    // itself, so both may fetch the same address.
    StartCoroutine(GetTexture());
    StartCoroutine(GetText());
    if (isAdBackendCall) {
        StartCoroutine(checkAdsStatus());
        StartCoroutine(checkBannerAds());
        std::string version = Device::Version();
        if (!LeadingNumber(version, versionID))
            Debug::Log("cp: app version \"" + Links::ForLog(version) + "\" is not a number");
    }
}

void cpManager::OnDestroy() {
    // A duplicate is destroyed while the first manager still lives, and without this test it would
    // clear the reference to the survivor.
    if (instance.get() == this) instance = nullptr;
}

Links* cpManager::Entry(int index, const char* who) {
    // The pointer leads into the vector and holds only until the list is resized, so a coroutine
    // has to ask again after a wait.
    if (index >= 0 && size_t(index) < _links.size()) return &_links[size_t(index)];
    Debug::Log(std::string(who) + ": no cross-promotion entry " + std::to_string(index) + " (there are " +
               std::to_string(_links.size()) + ")");
    return nullptr;
}

Routine cpManager::GetTexture() {
    for (size_t i = 0; i < _links.size(); ++i) {
        auto r = Web::GetPicture(_links[i].ImageUrl);
        co_await WaitUntil([p = r.get()] { return p->isDone(); });  // r keeps it alive
        // The list can change during the wait, so the loop carries an index across it, not a
        // reference, and stops when that index no longer exists.
        if (i >= _links.size()) co_return;
        const Web::PictureAnswer& a = r->answer();
        if (a.networkError())
            Debug::Log("cp picture " + std::to_string(i) + " not downloaded: " + a.Describe());
        else if (a.picture.empty())
            Debug::Log("cp picture " + std::to_string(i) + " is not a picture: " + a.Describe());
        else
            _links[i].CpTexture = a.picture;
    }
}

Routine cpManager::GetText() {
    for (size_t i = 0; i < _links.size(); ++i) {
        auto r = Web::GetText(_links[i].TextUrl);
        co_await WaitUntil([p = r.get()] { return p->isDone(); });  // r keeps it alive
        if (i >= _links.size()) co_return;
        const Web::TextAnswer& a = r->answer();
        if (a.networkError()) {
            Debug::Log("cp link " + std::to_string(i) + " not downloaded: " + a.Describe());
            // Skips to the next entry, so an error answer's text never overwrites Link.
            continue;
        }
        Debug::Log(Links::ForLog(a.text));
        _links[i].Link = a.text;  // kept as sent; checked when a tile opens it
    }
}

Routine cpManager::checkAdsStatus() {
    auto r = Web::GetText(AdsStatusLink);
    co_await WaitUntil([p = r.get()] { return p->isDone(); });  // r keeps it alive
    // The text is kept even after a network error. If it has no leading number, AdsVersionID stays
    // as it was and the log line carries the answer's description.
    getAdsStatus = r->answer().text;
    Debug::Log(Links::ForLog(getAdsStatus));
    if (!LeadingNumber(getAdsStatus, AdsVersionID))
        Debug::Log("cp: ads status \"" + Links::ForLog(getAdsStatus) + "\" is not a number (" +
                   r->answer().Describe() + ")");
}

Routine cpManager::checkBannerAds() {
    auto r = Web::GetText(bannerAdLink);
    co_await WaitUntil([p = r.get()] { return p->isDone(); });  // r keeps it alive
    // Stored as it came, with no parsing and no error check.
    getBannerStatus = r->answer().text;
    Debug::Log(Links::ForLog(getBannerStatus));
}

WS_REGISTER(cpManager, Component) {
    c.Static("instance", &cpManager::instance)
        .Field("_links", &cpManager::_links)
        .Field("isAdBackendCall", &cpManager::isAdBackendCall)
        .Field("AdsStatusLink", &cpManager::AdsStatusLink)
        .Field("getAdsStatus", &cpManager::getAdsStatus)
        .Field("bannerAdLink", &cpManager::bannerAdLink)
        .Field("getBannerStatus", &cpManager::getBannerStatus)
        .Field("AdsVersionID", &cpManager::AdsVersionID)
        .Field("versionID", &cpManager::versionID)
        .Op("GetTexture", &cpManager::GetTexture)
        .Op("GetText", &cpManager::GetText)
        .Op("checkAdsStatus", &cpManager::checkAdsStatus)
        .Op("checkBannerAds", &cpManager::checkBannerAds);
}

}  // namespace ws
