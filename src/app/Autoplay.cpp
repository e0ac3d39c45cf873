#include "app/Autoplay.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "app/Game.h"
#include "bot/AutoPlayer.h"
#include "bot/SoakWatch.h"

namespace ws::app {

namespace {

// Longer than any menu's own wait (the splash's 5 s, the loading panels) by far.
constexpr double kStuckSeconds = 120;

const char* const kModeNames[] = {"SandStorm", "Scifi", "Zombie"};

std::string Row(const bot::MissionRecord& r) {
    char buf[256];
    snprintf(buf, sizeof buf, "%s,%d,%d,%s,%.2f,%.2f,%.1f,%d,%d,%d,%ld", kModeNames[r.mode], r.level,
             r.attempt, r.result.c_str(), r.timeLimit, r.timeUsed, r.healthLeft, r.shots, r.hits, r.headshots,
             r.cashEarned);
    return buf;
}

}  // namespace

int RunAutoplay(engine::Runtime& rt, const Options& opts, const std::atomic<bool>& stop) {
    bot::BotOptions bo;
    bo.skill = *bot::Skill::Named(opts.skill);
    if (opts.reaction >= 0) bo.skill.reaction = opts.reaction;
    if (opts.aimError >= 0) bo.skill.aimError = float(opts.aimError);
    bo.seed = opts.seed;
    bo.soak = opts.soak;
    bo.levels = opts.levels;

    std::unique_ptr<FILE, int (*)(FILE*)> table(nullptr, fclose);
    if (!opts.table.empty()) {
        table.reset(fopen(opts.table.c_str(), "w"));
        if (!table) {
            std::cerr << "wavestrike: cannot write the table " << opts.table << "\n";
            return 2;
        }
        fputs("mode,level,attempt,result,time_limit,time_used,health_left,shots,hits,headshots,cash_earned\n",
              table.get());
        fflush(table.get());
    }
    bot::AutoPlayer player(rt, bo);
    player.onMission = [&](const bot::MissionRecord& r) {
        std::string row = Row(r);
        rt.Write("mission", row);
        if (table) {
            fputs((row + "\n").c_str(), table.get());
            fflush(table.get());
        }
    };

    std::unique_ptr<bot::SoakWatch> watch;
    if (opts.soak) watch = std::make_unique<bot::SoakWatch>(rt, player, opts.seed, opts.soakJournal);
    const auto began = std::chrono::steady_clock::now();
    const double limit = opts.hours >= 0 ? opts.hours * 3600 : opts.soak ? 3600 : 1e12;
    int code = 0;
    auto next = std::chrono::steady_clock::now();
    while (!player.done() && !rt.quitRequested() &&
           (opts.missions < 0 || long(player.missions().size()) < opts.missions) && !stop &&
           rt.time.unscaled < limit) {
        player.BeforeFrame();
        Game::Frame(rt);
        if (watch) watch->AfterFrame();
        if (player.idleSeconds() > kStuckSeconds) {
            std::cerr << "wavestrike: autoplay stuck on \"" << rt.activeScene() << "\" for " << kStuckSeconds
                      << " s at t=" << rt.time.unscaled << "\n";
            code = 1;
            break;
        }
        if (!opts.headless) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(rt.config().frameStep));
            std::this_thread::sleep_until(next);
        }
    }
    bool enough = opts.missions > 0 && long(player.missions().size()) >= opts.missions;
    if (!opts.soak && !player.done() && !enough && code == 0) {
        std::cerr << "wavestrike: autoplay stopped before the campaign was complete\n";
        code = 1;
    }
    if (watch) {
        double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::cout << watch->Report(real) << std::flush;
        if (!watch->violations().empty()) code = 1;
        // A soak plays on past levels it cannot win; only the campaign counts them as failures.
        return code;
    }
    for (const std::string& g : player.givenUp()) {
        std::cerr << "wavestrike: autoplay could not win " << g << " in " << bo.maxAttempts << " tries\n";
        code = 1;
    }
    return code;
}

}  // namespace ws::app
