// Cross-promotion tiles against a promotion server on 127.0.0.1 started by the test: the whole
// game run headless with a content folder and a scenario, and the manager and tiles driven in
// process for the finer cases.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LocalHttpServer.h"
#include "engine/Runtime.h"
#include "engine/WebClient.h"
#include "platform/SceneObjects.h"
#include "platform/Widgets.h"
#include "services/LoadCp.h"
#include "services/MoreGamesNote.h"
#include "services/cpManager.h"
#include "support/TestFiles.h"

namespace ws::test {
namespace {

namespace fs = std::filesystem;

fs::path TempDir() { return ::ws::test::MakeTempDir("cp"); }

std::vector<std::string> LinesOfKind(const std::string& transcript, const std::string& kind) {
    std::vector<std::string> out;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        auto sp = line.find(' ');
        if (sp == std::string::npos) continue;
        std::string rest = line.substr(sp + 1);
        if (rest.rfind(kind + " ", 0) == 0) out.push_back(rest.substr(kind.size() + 1));
    }
    return out;
}

// A screen with one tile showing entry `cpId`: the image carries the button and a hidden badge.
std::string TileScene(int cpId, const std::string& managerName, const std::string& links) {
    // The links are spliced in as raw JSON, so they must already be a complete array, while the
    // manager's name lands between quotes without escaping.
    return R"({"objects": [
      {"name": ")" +
           managerName + R"(", "components": [{"type": "cpManager", "_links": )" + links + R"(}]},
      {"name": "Canvas", "children": [
        {"name": "Tile", "components": [
            {"type": "Image"},
            {"type": "Button", "interactable": false,
             "onClick": [{"target": "Canvas/Tile", "call": "LoadCp.OpenLink"}]},
            {"type": "LoadCp", "CpID": )" +
           std::to_string(cpId) + R"(, "YourRawImage": "Canvas/Tile"}],
         "children": [{"name": "Badge", "active": false}]}
      ]}
    ]})";
}

// A test sets its routes, writes the content with the server's address in it, and then calls Run,
// which leaves the game's output in transcript_ and err_.
class CrossPromotionRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps a proxy configured in the environment from taking the requests to the local
        // server; the game started by Run inherits the setting.
        setenv("no_proxy", "127.0.0.1", 1);
        dir_ = TempDir();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A tile's CpID is an index into this array, so A is entry 0 and B is entry 1.
    std::string LinksJson(const std::string& base) {
        return R"([{"name": "A", "TextUrl": ")" + base + R"(/a.txt", "ImageUrl": ")" + base + R"(/a.png"},
                  {"name": "B", "TextUrl": ")" +
               base + R"(/b.txt", "ImageUrl": ")" + base + R"(/b.png"}])";
    }
    // Both screens bring a manager with the same links but another name, which lets a scenario
    // tell which of the two stayed live.
    void Content(const std::string& base) {
        WriteFile(dir_ / "content/build.json", R"({"scenes": ["Menu", "Other"]})");
        WriteFile(dir_ / "content/scenes/Menu.json", TileScene(0, "CP", LinksJson(base)));
        WriteFile(dir_ / "content/scenes/Other.json", TileScene(1, "CP2", LinksJson(base)));
    }
    int Run(const std::string& scenario) {
        WriteFile(dir_ / "s.scn", scenario);
        std::string cmd = std::string(WS_BIN) + " --headless --content " + (dir_ / "content").string() +
                          " --data-dir " + (dir_ / "data").string() + " --scenario " +
                          (dir_ / "s.scn").string() + " --transcript " + (dir_ / "t.txt").string() + " 2>" +
                          (dir_ / "err.txt").string();
        int status = std::system(cmd.c_str());
        transcript_ = ReadAll(dir_ / "t.txt");
        err_ = ReadAll(dir_ / "err.txt");
        // A death by signal becomes 128 plus its number, for example 139 for signal 11, so it
        // cannot pass for a clean exit of 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    fs::path dir_;
    std::string transcript_, err_;
    LocalHttpServer server_;
};

TEST_F(CrossPromotionRun, TilesShowTheirPicturesAndOpenTheDownloadedLinks) {
    server_.Route("/a.png", HttpRoute(200, TinyPng(), "image/png"));
    server_.Route("/b.png", HttpRoute(200, TinyPng(), "image/png"));
    server_.Route("/a.txt", HttpRoute(200, "https://store.example/apps/a"));
    server_.Route("/b.txt", HttpRoute(200, "http://store.example/apps/b?ref=menu"));
    Content(server_.Url(""));
    // On the first screen the tile starts together with the manager, before entry 0 has arrived.
    // It shows its picture from its own fetch, its link field stays empty, and the click still
    // opens the address held in the entry.
    int code = Run(R"(
expect picture LoadCp.YourRawImage none
frames 1
expect picture LoadCp.YourRawImage none
settle
expect picture LoadCp.YourRawImage set
expect field LoadCp.link ""
click Tile
expect log "link is https://store.example/apps/a"
# The next screen's tile finds its entry complete: shown at once, link copied, nothing fetched.
load-scene Other
frames 1
expect static cpManager.instance CP
expect picture LoadCp.YourRawImage set
expect field LoadCp.link http://store.example/apps/b?ref=menu
click Tile
expect log "link is http://store.example/apps/b?ref=menu"
settle
)");
    ASSERT_EQ(code, 0) << err_ << transcript_;
    EXPECT_EQ(
        LinesOfKind(transcript_, "url"),
        (std::vector<std::string>{"https://store.example/apps/a", "http://store.example/apps/b?ref=menu"}));
    auto shown = LinesOfKind(transcript_, "show");
    // One badge for each of the two screens.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Canvas/Tile/Badge"), 2);
    // Entry 1 came from the manager's one pass; the second manager fetched nothing.
    EXPECT_EQ(server_.Hits("/b.png"), 1);
    EXPECT_EQ(server_.Hits("/b.txt"), 1);
}

TEST_F(CrossPromotionRun, HostilePicturesLeaveTheTilesHiddenAndTheGameRunning) {
    // The pictures are served with status 200 and an image type, so it is the decoding that has to
    // turn them down.
    const fs::path pictures = fs::path(WS_SOURCE_DIR) / "tests/fuzz/picture";
    server_.Route("/a.png",
                  HttpRoute(200, ReadAll(pictures / "regression-huffman-overflow.jpg"), "image/jpeg"));
    server_.Route("/b.png", HttpRoute(200, ReadAll(pictures / "regression-empty-idat.png"), "image/png"));
    server_.Route("/a.txt", HttpRoute(200, "https://store.example/apps/a"));
    server_.Route("/b.txt", HttpRoute(200, "https://store.example/apps/b"));
    Content(server_.Url(""));
    int code = Run(R"(
frames 1
settle
expect picture LoadCp.YourRawImage none
load-scene Other
frames 1
settle
expect picture LoadCp.YourRawImage none
)");
    // An exit code of 0 also shows that the process outlived both pictures.
    ASSERT_EQ(code, 0) << err_ << transcript_;
    // Each line is cut at its first colon, which leaves out the reason for the refusal and makes
    // the comparison independent of its wording.
    std::vector<std::string> refused;
    for (const std::string& l : LinesOfKind(transcript_, "log"))
        if (l.find(" is not a picture: ") != std::string::npos) refused.push_back(l.substr(0, l.find(':')));
    // Each entry: once from the manager's pass, once from the fetch of the tile that found it
    // without a picture.
    EXPECT_EQ(refused,
              (std::vector<std::string>{"cp picture 0 is not a picture", "cp picture 0 is not a picture",
                                        "cp picture 1 is not a picture", "cp picture 1 is not a picture"}))
        << transcript_;
}

TEST_F(CrossPromotionRun, WithoutTheServerOrOfflinePicturesStayHiddenAndTapsOpenNothing) {
    struct Case {
        const char* name;
        bool serverUp;
        const char* net;
    } cases[] = {{"server-down", false, "wifi"}, {"offline", true, "offline"}};
    // One case has no listener behind the links, the other has a working server but a game told
    // that it is offline.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server;
        server.Route("/a.png", HttpRoute(200, TinyPng(), "image/png"));
        server.Route("/a.txt", HttpRoute(200, "https://store.example/apps/a"));
        // The address is taken while the server runs, so after Stop the links still name a real
        // port where nothing answers.
        std::string base = server.Url("");
        if (!c.serverUp) server.Stop();
        Content(base);
        // The click goes through the disabled button, while the direct call reaches OpenLink
        // regardless of it. The call logs an empty link, and neither may open an address.
        int code = Run(std::string("net ") + c.net + R"(
frames 1
settle
expect picture LoadCp.YourRawImage none
# The tile's button is not interactable yet: a tap does nothing.
click Tile
call LoadCp.OpenLink
expect log "link is "
# Nothing is retried until a tile starts again.
net online
frames 30
expect picture LoadCp.YourRawImage none
)");
        ASSERT_EQ(code, 0) << err_ << transcript_;
        EXPECT_TRUE(LinesOfKind(transcript_, "url").empty());
        EXPECT_TRUE(LinesOfKind(transcript_, "show").empty());
        // With the server listening, zero hits prove that the offline game did not even try; a
        // stopped server could not show that.
        if (c.serverUp) {
            EXPECT_EQ(server.TotalHits(), 0);
        }
    }
}

TEST_F(CrossPromotionRun, HeadlessRunsDoNotDependOnTheNetworksSpeed) {
    // The same answers, once at once and once slowly: the headless transcripts are the same,
    // because each frame waits for the answers in flight.
    auto once = [&](int delayMs) {
        // A server for each run gives the routes that run's delay and nothing left from the other.
        LocalHttpServer server;
        server.Route("/a.png", HttpRoute(200, TinyPng(), "image/png").Delay(delayMs));
        server.Route("/b.png", HttpRoute(200, TinyPng(), "image/png").Delay(delayMs));
        server.Route("/a.txt", HttpRoute(200, "https://store.example/apps/a").Delay(delayMs));
        server.Route("/b.txt", HttpRoute(200, "https://store.example/apps/b").Delay(delayMs));
        Content(server.Url(""));
        // There is no settle here: the picture has to be set after three frames even when each
        // answer takes 300 ms.
        EXPECT_EQ(Run("frames 3\nexpect picture LoadCp.YourRawImage set\nframes 5\n"), 0) << err_;
        std::string t = transcript_;
        // The server's port differs between the two runs; compare without it.
        std::string base = server.Url("");
        // The search restarts from the beginning after each replacement and ends because "SERVER"
        // does not contain the address.
        for (size_t at; (at = t.find(base)) != std::string::npos;) t.replace(at, base.size(), "SERVER");
        return t;
    };
    std::string fast = once(0), slow = once(300);
    // Two empty transcripts would be equal too, so this rules out a comparison of nothing.
    EXPECT_FALSE(fast.empty());
    EXPECT_EQ(fast, slow);
}

// ---- in process -------------------------------------------------------------------------------

class CrossPromotion : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1", 1);
        dir_ = TempDir();
        // The pointer is static and outlives a test, so it is cleared before a new runtime is
        // built and again after the old one is gone.
        cpManager::instance = nullptr;
        engine::RuntimeConfig cfg = test::BareConfig(dir_ / "data");
        rt_ = std::make_unique<engine::Runtime>(cfg);
    }
    void TearDown() override {
        // The runtime goes first, while its data directory still exists.
        rt_.reset();
        cpManager::instance = nullptr;
        fs::remove_all(dir_);
    }

    // Entry i points at /i.txt and /i.png on the server. No request leaves before the next
    // Frame(), so a test can still set routes, fields and tiles after this call.
    cpManager* Manager(int entries) {
        auto* m = CreateObject("CP")->AddComponent<cpManager>();
        for (int i = 0; i < entries; ++i) {
            std::string n = std::to_string(i);
            m->_links.push_back(
                {"app" + n, server_.Url("/" + n + ".txt"), server_.Url("/" + n + ".png"), "", {}});
        }
        return m;
    }
    struct Tile {
        LoadCp* cp;
        Image* image;
        Button* button;
        GameObject* badge;
    };
    // The button starts disabled and the badge hidden, so a test can see the tile switch them on.
    // The id and the image are filled in before the next Frame(), in which the tile starts and
    // reads them.
    Tile MakeTile(int cpId) {
        GameObject* go = CreateObject("Tile" + std::to_string(cpId));
        Image* img = go->AddComponent<Image>();
        Button* b = go->AddComponent<Button>();
        b->interactable = false;
        GameObject* badge = CreateObject("Badge");
        badge->transform().SetParent(&go->transform());
        badge->SetActive(false);
        LoadCp* cp = go->AddComponent<LoadCp>();
        cp->CpID = cpId;
        cp->YourRawImage = img;
        return {cp, img, b, badge};
    }
    void Serve(int i, const std::string& link, const std::string& picture = TinyPng()) {
        server_.Route("/" + std::to_string(i) + ".txt", HttpRoute(200, link));
        server_.Route("/" + std::to_string(i) + ".png", HttpRoute(200, picture, "image/png"));
    }
    // Alternates between waiting for answers and running frames, because a frame handling one
    // answer may start another request. The 20 second limit turns a hang into a failure, and the
    // last frame lets the final answers take effect. The assertion ends this helper only, not the
    // calling test.
    void Settle() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Web::InFlight() > 0 && std::chrono::steady_clock::now() < end) {
            rt_->web().WaitForDelivery(std::chrono::milliseconds(100));
            rt_->Frame();
        }
        ASSERT_EQ(Web::InFlight(), 0);
        rt_->Frame();
    }
    // Counts exact matches of the whole line; Logged() below needs just the beginning, for lines
    // that end in a reason.
    int LogCount(const std::string& line) {
        int n = 0;
        for (auto& l : rt_->transcript().lines()) n += l.kind == "log" && l.detail == line;
        return n;
    }
    bool Logged(const std::string& prefix) {
        for (auto& l : rt_->transcript().lines())
            if (l.kind == "log" && l.detail.rfind(prefix, 0) == 0) return true;
        return false;
    }

    LocalHttpServer server_;
    fs::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
};

TEST_F(CrossPromotion, OnlyPlainWebLinksFromTheServerAreOpened) {
    struct Case {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://store.example/apps/a", true},
        {"http://store.example/details?id=com.example.game&hl=en", true},
        {"HTTPS://store.example/x", true},
        {"javascript:alert(document.cookie)", false},
        {"file:///data/data/com.tarvello.wavestrike/prefs.db", false},
        {"intent://scan/#Intent;scheme=zxing;package=com.example;end", false},
        {"market://details?id=com.example", false},
        {"/apps/a", false},
        {"store.example/apps/a", false},
        {"https://store.example/apps/a\n", false},
        {"https://store.example/apps/a extra", false},
        {" https://store.example/apps/a", false},
        {"https:///apps/a", false},
        {"http:/store.example", false},
        {"https://store.example/\xc2\xa0", false},
        {"https://store.example\\@evil.example/", false},
        {"https://store.example\\apps", false},
    };
    // One entry for each case, so a single pass of the manager downloads all the links before a
    // tile looks at them.
    auto* m = Manager(int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) Serve(int(i), cases[i].link);
    rt_->Frame();
    Settle();
    // Each body is logged on one line of printable ASCII.
    EXPECT_EQ(LogCount("https://store.example/\\xc2\\xa0"), 1);
    // In these literals a doubled backslash is one character: a backslash in the body is logged as
    // two, and the byte c2 as the four characters \xc2.
    EXPECT_EQ(LogCount("https://store.example\\\\@evil.example/"), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].link);
        EXPECT_EQ(m->_links[i].Link, cases[i].link);  // kept as sent
        // The entry is complete by now, so the frame below gives the tile its copy of the link
        // without a download.
        Tile t = MakeTile(int(i));
        rt_->Frame();
        // openedUrls grows over the whole loop, so each case is judged by the difference.
        size_t before = rt_->openedUrls.size();
        t.cp->OpenLink();
        ASSERT_EQ(rt_->openedUrls.size(), before + (cases[i].opens ? 1 : 0));
        if (cases[i].opens) {
            EXPECT_EQ(rt_->openedUrls.back(), cases[i].link);
        } else {
            // The space after the number matters: the prefix for entry 1 cannot match a line about
            // entry 10.
            EXPECT_TRUE(Logged("cp link " + std::to_string(i) + " not opened: "));
        }
        // Removing the tile leaves just one alive in the next case.
        Destroy(&t.cp->gameObject());
    }
}

TEST_F(CrossPromotion, ManagerDownloadsEveryEntryOnceAndKeepsThem) {
    auto* m = Manager(3);
    Serve(0, "https://a.example/");
    Serve(1, "https://b.example/");
    Serve(2, "https://c.example/");
    rt_->Frame();
    Settle();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // TinyPng() is 2 pixels wide, so this shows a decoded picture rather than a mere answer.
        EXPECT_EQ(m->_links[size_t(i)].CpTexture.width, 2);
        EXPECT_EQ(server_.Hits("/" + std::to_string(i) + ".png"), 1);
        EXPECT_EQ(server_.Hits("/" + std::to_string(i) + ".txt"), 1);
    }
    EXPECT_EQ(LogCount("https://b.example/"), 1);  // each body goes to the debug log
    // A tile whose entry is complete shows it at once and starts no download.
    Tile t = MakeTile(2);
    rt_->Frame();
    // The tile started in the frame just run, so a download of its own would be in flight here.
    EXPECT_EQ(Web::InFlight(), 0);
    EXPECT_TRUE(t.image->enabled());
    EXPECT_EQ(t.image->sprite.rgba, m->_links[2].CpTexture.rgba);
    EXPECT_TRUE(t.button->interactable);
    EXPECT_TRUE(t.button->enabled());
    EXPECT_TRUE(t.badge->activeSelf());
    EXPECT_EQ(t.cp->link, "https://c.example/");
    // Three entries with a text and a picture each make 6 requests; the late tile added none.
    EXPECT_EQ(server_.TotalHits(), 6);
}

TEST_F(CrossPromotion, ATileStartedEarlyShowsItsOwnDownload) {
    Manager(1);
    // The delay keeps entry 0 incomplete during the first frame, which makes the tile fetch for
    // itself.
    server_.Route("/0.png", HttpRoute(200, TinyPng(), "image/png").Delay(300));
    server_.Route("/0.txt", HttpRoute(200, "https://a.example/").Delay(300));
    Tile t = MakeTile(0);
    rt_->Frame();  // manager and tile start together; the tile fetches for itself
    EXPECT_FALSE(t.image->enabled());
    EXPECT_FALSE(t.badge->activeSelf());
    size_t before = rt_->openedUrls.size();
    t.cp->OpenLink();  // no link yet: nothing opens
    EXPECT_EQ(rt_->openedUrls.size(), before);
    Settle();
    EXPECT_TRUE(t.image->enabled());
    EXPECT_EQ(t.image->sprite.width, 2);
    EXPECT_TRUE(t.badge->activeSelf());
    EXPECT_EQ(t.cp->link, "");  // the tile's own fetch fills the entry, not its copy
    // With its own copy empty, the tile takes the address from the manager's entry.
    t.cp->OpenLink();
    ASSERT_EQ(rt_->openedUrls.size(), before + 1);
    EXPECT_EQ(rt_->openedUrls.back(), "https://a.example/");
    // One request is the manager's, the other the tile's.
    EXPECT_EQ(server_.Hits("/0.png"), 2);
}

// The "More games" screen's note: what it says while the tiles' pictures are fetched, when none
// came, and when one did.
TEST_F(CrossPromotion, TheMoreGamesNoteSaysWhyTheScreenIsEmptyUntilATileShows) {
    struct Case {
        const char* name;
        bool secondComes;
        bool serverUp;
    } cases[] = {
        {"none decodes", false, true}, {"the second comes", true, true}, {"server down", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so the fixture is rebuilt by hand to give each a new
        // runtime and no manager from the case before.
        TearDown();
        SetUp();
        LocalHttpServer server;
        server.Route("/0.png", HttpRoute(200, "<html>503</html>", "image/png").Delay(200));
        // An empty body answers with status 200 and still yields no picture, so both tiles stay
        // hidden in that case.
        server.Route("/1.png", HttpRoute(200, c.secondComes ? TinyPng() : "", "image/png").Delay(200));
        // Manager() would build its links on server_, but this case needs those of its own server,
        // which may be stopped.
        auto* m = CreateObject("CP")->AddComponent<cpManager>();
        for (int i = 0; i < 2; ++i) {
            std::string n = std::to_string(i);
            m->_links.push_back(
                {"app" + n, server.Url("/" + n + ".txt"), server.Url("/" + n + ".png"), "", {}});
        }
        // The links are built before this, so they lead to a port that refuses.
        if (!c.serverUp) server.Stop();
        Tile a = MakeTile(0), b = MakeTile(1);
        GameObject* go = CreateObject("Note");
        auto* note = go->AddComponent<MoreGamesNote>();
        note->note = go->AddComponent<Text>();
        note->tiles = {a.cp, b.cp};
        rt_->Frame();
        // Without a server the fetches may already have failed in the first frame, so the text in
        // between is checked just for the slow answers.
        if (c.serverUp) {
            EXPECT_EQ(note->note->text, note->fetchingText);
        }
        Settle();
        EXPECT_EQ(b.image->enabled(), c.secondComes);
        // One tile with a picture is enough to empty the note, even though the first tile never
        // shows.
        EXPECT_EQ(note->note->text, c.secondComes ? "" : note->emptyText);
    }
}

TEST_F(CrossPromotion, APictureThatDoesNotDecodeLeavesTheTileHidden) {
    auto* m = Manager(1);
    // The error page comes with status 200 and an image type, so it is rejected by its content
    // alone.
    Serve(0, "https://a.example/", "<html>503 Service Unavailable</html>");
    Tile t = MakeTile(0);
    rt_->Frame();
    Settle();
    EXPECT_TRUE(m->_links[0].CpTexture.empty());
    EXPECT_FALSE(t.image->enabled());
    EXPECT_FALSE(t.button->interactable);
    EXPECT_FALSE(t.button->enabled()) << "a tile with nothing to show is not drawn";
    EXPECT_FALSE(t.badge->activeSelf());
    EXPECT_TRUE(Logged("cp picture 0 is not a picture: "));
    EXPECT_EQ(m->_links[0].Link, "https://a.example/");  // the link still arrived
}

TEST_F(CrossPromotion, HostilePicturesFailCleanly) {
    // Inputs that once reached a faulty decoder: a Huffman table of too many codes, a JPEG with
    // no quantization table, a PNG with an empty image-data chunk; and one over the size limit.
    const char* files[] = {"regression-huffman-overflow.jpg", "regression-no-quant-table.jpg",
                           "regression-empty-idat.png", "seed-wide.png"};
    auto* m = Manager(int(std::size(files)));
    std::vector<Tile> tiles;
    for (size_t i = 0; i < std::size(files); ++i) {
        Serve(int(i), "https://a.example/",
              ReadAll(fs::path(WS_SOURCE_DIR) / "tests/fuzz/picture" / files[i]));
        // The tiles exist before the first frame, so they start beside the manager and each bad
        // picture is decoded twice, once for either fetch.
        tiles.push_back(MakeTile(int(i)));
    }
    rt_->Frame();
    Settle();
    for (size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_TRUE(m->_links[i].CpTexture.empty());
        EXPECT_FALSE(tiles[i].image->enabled());
        EXPECT_FALSE(tiles[i].badge->activeSelf());
        int lines = 0;
        // The space after the number keeps entry 1 from also counting lines of an entry 10.
        for (auto& l : rt_->transcript().lines())
            lines += l.kind == "log" && l.detail.rfind("cp picture " + std::to_string(i) + " ", 0) == 0;
        EXPECT_EQ(lines, 2) << "one line from the manager's pass, one from the tile's own fetch";
    }
    // A refused picture must give back what it reserved; a remainder here would add up over many
    // bad answers.
    EXPECT_EQ(rt_->web().pictureMemory().inUse(), 0u);
}

// The status is not looked at: the picture sent with the 404 is shown, and the text "Not Found" is
// stored as the link. Opening it fails because it is no web address.
TEST_F(CrossPromotion, AnErrorStatusIsAnAnswerButItsBodyIsNoLink) {
    auto* m = Manager(1);
    server_.Route("/0.txt", HttpRoute(404, "Not Found"));
    server_.Route("/0.png", HttpRoute(404, TinyPng(), "image/png"));
    Tile t = MakeTile(0);
    rt_->Frame();
    Settle();
    EXPECT_EQ(m->_links[0].Link, "Not Found");
    EXPECT_TRUE(t.image->enabled());
    t.cp->OpenLink();
    EXPECT_TRUE(rt_->openedUrls.empty());
    EXPECT_TRUE(Logged("cp link 0 not opened: "));
}

TEST_F(CrossPromotion, ASecondManagerGivesWay) {
    auto* first = Manager(0);
    auto* second = CreateObject("CP2")->AddComponent<cpManager>();
    // The second manager gets an entry although the first has none, so a pass started by it would
    // show up as a request.
    second->_links.push_back({"x", server_.Url("/x.txt"), server_.Url("/x.png"), "", {}});
    rt_->Frame();
    EXPECT_EQ(cpManager::instance.get(), first);
    EXPECT_TRUE(first->gameObject().keepAcrossScenes());
    // The newcomer's whole object is gone after one frame, not just its component.
    EXPECT_EQ(FindObject("CP2"), nullptr);
    EXPECT_EQ(Web::InFlight(), 0);  // an empty list ends both passes at once; the newcomer starts none
    EXPECT_EQ(server_.TotalHits(), 0);
}

TEST_F(CrossPromotion, TilesWithoutAManagerOrEntryDoNothing) {
    // This tile starts before there is a manager, so its start and its OpenLink both have to cope
    // with a null instance.
    Tile orphan = MakeTile(0);
    rt_->Frame();
    EXPECT_FALSE(orphan.image->enabled());
    orphan.cp->OpenLink();
    Manager(1);
    // With one entry the valid index is 0, so 5 lies outside the list and must be reported instead
    // of read.
    Tile outside = MakeTile(5);
    rt_->Frame();
    outside.cp->OpenLink();
    EXPECT_TRUE(rt_->openedUrls.empty());
    EXPECT_TRUE(Logged("LoadCp Tile0: no cpManager is live"));
    EXPECT_TRUE(Logged("LoadCp Tile5: no cross-promotion entry 5 (there are 1)"));
}

TEST_F(CrossPromotion, RemoteStatusTextsAreKeptWhenAsked) {
    // Without entries, the two status texts are the only requests of this run.
    auto* m = Manager(0);
    m->isAdBackendCall = true;
    m->AdsStatusLink = server_.Url("/ads.txt");
    m->bannerAdLink = server_.Url("/banner.txt");
    server_.Route("/ads.txt", HttpRoute(200, "2.5\n"));
    server_.Route("/banner.txt", HttpRoute(200, "on"));
    rt_->Frame();
    Settle();
    // The text is kept with its line break, while the number read from it is 2.5.
    EXPECT_EQ(m->getAdsStatus, "2.5\n");
    EXPECT_FLOAT_EQ(m->AdsVersionID, 2.5f);
    EXPECT_EQ(m->getBannerStatus, "on");
    // Reading stops at the second dot, so "1.0.0" gives 1.0.
    EXPECT_FLOAT_EQ(m->versionID, 1.0f);  // "1.0.0"
    EXPECT_EQ(LogCount("2.5\\n"), 1);     // logged on one line
}

}  // namespace
}  // namespace ws::test
