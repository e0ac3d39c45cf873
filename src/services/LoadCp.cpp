/*
 * Fills one tile from an entry that cpManager owns and the tiles share. At start the tile takes
 * the picture and link the entry already has, and starts a download coroutine for whichever is
 * missing. What arrives is written back into the entry, so a tile started later with the same
 * index finds it there. The picture goes on screen as soon as it comes, while the link waits in
 * the entry until OpenLink reads and checks it at the tap.
 */
#include "services/LoadCp.h"

#include "platform/Debug.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Web.h"
#include "services/cpManager.h"

namespace ws {

Links* LoadCp::Entry() {
    cpManager* m = cpManager::instance.get();
    if (!m) {
        Debug::Log("LoadCp " + name() + ": no cpManager is live");
        return nullptr;
    }
    // The temporary string lives until the end of this full expression, so the pointer from
    // c_str() stays valid for the whole call.
    return m->Entry(CpID, ("LoadCp " + name()).c_str());
}

void LoadCp::Start() {
    if (Image* img = YourRawImage.get()) {
        img->SetEnabled(false);
        // A tile with nothing to show is not drawn at all (not an empty dark panel) until its
        // picture comes.
        if (auto* b = img->gameObject().GetComponent<Button>()) b->SetEnabled(false);
    }
    // The tile is hidden before this lookup, so an index without an entry leaves it hidden, not
    // half set up.
    Links* e = Entry();
    if (!e) return;
    if (!e->CpTexture.empty())
        ShowPicture(e->CpTexture);
    else
        StartCoroutine(GetTextureOnline());
    if (!e->Link.empty())
        link = e->Link;
    else
        StartCoroutine(GetTextOnline());
}

void LoadCp::ShowPicture(const Sprite& picture) {
    Image* img = YourRawImage.get();
    if (!img) {
        Debug::Log("LoadCp " + name() + ": YourRawImage is not set");
        return;
    }
    img->sprite = picture;
    img->SetEnabled(true);
    if (auto* b = img->gameObject().GetComponent<Button>()) {
        b->SetEnabled(true);
        b->interactable = true;
    }
    if (Transform* badge = img->transform().GetChild(0)) badge->gameObject().SetActive(true);
}

bool LoadCp::Showing() const {
    const Image* img = YourRawImage.get();
    // All three conditions matter: Start disables the image without clearing its sprite, so a
    // sprite alone does not mean the picture is up.
    return img && img->enabled() && !img->sprite.empty();
}

Routine LoadCp::GetTextureOnline() {
    Links* e = Entry();
    if (!e) co_return;
    auto r = Web::GetPicture(e->ImageUrl);
    // Set just before the wait and cleared just after it, ahead of the error checks, so a failed
    // download also ends the fetching state that MoreGamesNote reads.
    fetching_ = true;
    co_await WaitUntil([p = r.get()] { return p->isDone(); });  // r keeps it alive
    fetching_ = false;
    const Web::PictureAnswer& a = r->answer();
    if (a.networkError()) {
        Debug::Log("cp picture " + std::to_string(CpID) + " not downloaded: " + a.Describe());
        co_return;
    }
    if (a.picture.empty()) {
        Debug::Log("cp picture " + std::to_string(CpID) + " is not a picture: " + a.Describe());
        co_return;
    }
    // The entry is looked up afresh because the earlier pointer leads into the manager's vector,
    // and it would dangle if the manager went or the vector reallocated during the wait.
    e = Entry();
    if (!e) co_return;
    e->CpTexture = a.picture;
    ShowPicture(e->CpTexture);
}

Routine LoadCp::GetTextOnline() {
    Links* e = Entry();
    if (!e) co_return;
    auto r = Web::GetText(e->TextUrl);
    co_await WaitUntil([p = r.get()] { return p->isDone(); });  // r keeps it alive
    const Web::TextAnswer& a = r->answer();
    if (a.networkError()) {
        Debug::Log("cp link " + std::to_string(CpID) + " not downloaded: " + a.Describe());
        co_return;
    }
    Debug::Log(Links::ForLog(a.text));
    e = Entry();
    // Only the shared entry is updated; the tile's own link field keeps what Start gave it, which
    // is why OpenLink reads the entry.
    if (e) e->Link = a.text;
}

void LoadCp::OpenLink() {
    Links* e = Entry();
    if (!e) return;
    Debug::Log("link is " + Links::ForLog(e->Link));
    if (e->Link.empty()) return;  // not downloaded (yet)
    std::string why;
    if (!Links::IsOpenable(e->Link, why)) {
        Debug::Log("cp link " + std::to_string(CpID) + " not opened: " + why);
        return;
    }
    Device::OpenURL(e->Link);
}

WS_REGISTER(LoadCp, Component) {
    c.Field("CpID", &LoadCp::CpID)
        .Field("YourRawImage", &LoadCp::YourRawImage)
        .Field("link", &LoadCp::link)
        .Op("OpenLink", &LoadCp::OpenLink)
        .Op("GetTextureOnline", &LoadCp::GetTextureOnline)
        .Op("GetTextOnline", &LoadCp::GetTextOnline);
}

}  // namespace ws
