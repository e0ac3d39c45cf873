/*
 * Runs the bot through the game frame by frame, reports each mission as it ends and turns the
 * outcome into an exit code. The constructor sets up the bot, the optional table and the soak
 * watch; then BeforeFrame, the game's frame and AfterFrame repeat until BeforeFrame returns false,
 * and Finish prints the totals. The flags ok_ and stuck_ carry a failure from the step that finds
 * it to Finish.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>

#include "app/Game.h"
#include "bot/AutoPlayer.h"
#include "bot/SoakWatch.h"

namespace ws::app {

namespace {

// Longer than any menu's own wait (the splash's 5 s, the loading panels) by far.
constexpr double kStuckSeconds = 120;

// Indexed by a mission's mode, so the order must follow the mode numbers 0 to 2.
const char* const kModeNames[] = {"SandStorm", "Scifi", "Zombie"};

// The columns must stay in the order of the header line that the constructor writes.
std::string Row(const bot::MissionRecord& r) {
    char buf[256];
    snprintf(buf, sizeof buf, "%s,%d,%d,%s,%.2f,%.2f,%.1f,%d,%d,%d,%ld", kModeNames[r.mode], r.level,
             r.attempt, r.result.c_str(), r.timeLimit, r.timeUsed, r.healthLeft, r.shots, r.hits, r.headshots,
             r.cashEarned);
    return buf;
}

}  // namespace

AutoplayRun::AutoplayRun(engine::Runtime& rt, const Options& opts)
    : rt_(rt), opts_(opts), table_(nullptr, fclose), began_(std::chrono::steady_clock::now()) {
    bot::BotOptions bo;
    bo.skill = *bot::Skill::Named(opts.skill);
    // A negative value means the option was not given, so the named skill keeps its own figure.
    if (opts.reaction >= 0) bo.skill.reaction = opts.reaction;
    if (opts.aimError >= 0) bo.skill.aimError = float(opts.aimError);
    bo.seed = opts.seed;
    bo.soak = opts.soak;
    bo.levels = opts.levels;
    maxAttempts_ = bo.maxAttempts;
    if (!opts.table.empty()) {
        table_.reset(fopen(opts.table.c_str(), "w"));
        if (!table_) {
            std::cerr << "wavestrike: cannot write the table " << opts.table << "\n";
            ok_ = false;
            // Leaves player_ null, which is why BeforeFrame and Finish test ok_ before anything
            // else.
            return;
        }
        fputs("mode,level,attempt,result,time_limit,time_used,health_left,shots,hits,headshots,cash_earned\n",
              table_.get());
        // Flushed here and after each row, so a run that is killed still leaves the missions
        // finished so far.
        fflush(table_.get());
    }
    player_ = std::make_unique<bot::AutoPlayer>(rt, bo);
    player_->onMission = [this](const bot::MissionRecord& r) {
        // One line per mission as it ends, so a long run shows where it is.
        printf("[%4zu] %-9s level %2d, try %d: %-9s %6.1f of %3.0f s, health %3.0f, hits %d/%d, cash %+ld\n",
               player_->missions().size(), kModeNames[r.mode], r.level, r.attempt, r.result.c_str(),
               r.timeUsed, r.timeLimit, r.healthLeft, r.hits, r.shots, r.cashEarned);
        fflush(stdout);
        std::string row = Row(r);
        rt_.Write("mission", row);
        if (table_) {
            fputs((row + "\n").c_str(), table_.get());
            fflush(table_.get());
        }
    };
    // The watch refers to the player; as the later member it is destroyed first.
    if (opts.soak) watch_ = std::make_unique<bot::SoakWatch>(rt, *player_, opts.seed, opts.soakJournal);
    // In simulated seconds: 2 hours give 7200. Without the option a soak gets one hour, and a
    // campaign a limit too large to matter.
    limit_ = opts.hours >= 0 ? opts.hours * 3600 : opts.soak ? 3600 : 1e12;
}

// Defined here, where the bot's types are complete, as unique_ptr needs to delete them.
AutoplayRun::~AutoplayRun() = default;

bool AutoplayRun::BeforeFrame() {
    if (!ok_ || stuck_ || player_->done() || rt_.quitRequested() || rt_.time.unscaled >= limit_ ||
        (opts_.missions > 0 && long(player_->missions().size()) >= opts_.missions))
        return false;
    player_->BeforeFrame();
    return true;
}

void AutoplayRun::AfterFrame() {
    if (watch_) watch_->AfterFrame();
    // Exactly 120 s is still accepted. The flag makes the message appear once and ends the run at
    // the next BeforeFrame.
    if (player_->idleSeconds() > kStuckSeconds && !stuck_) {
        std::cerr << "wavestrike: autoplay stuck on \"" << rt_.activeScene() << "\" for " << kStuckSeconds
                  << " s at t=" << rt_.time.unscaled << "\n";
        stuck_ = true;
    }
}

void AutoplayRun::PrintTable() const {
    struct Sum {
        int missions = 0, won = 0;
        std::set<int> levelsWon;
        double timeUsed = 0;
        long cash = 0;
    } sums[3], all;
    for (const bot::MissionRecord& r : player_->missions()) {
        // Each mission counts twice, once for its mode and once for the total.
        for (Sum* s : {&sums[r.mode], &all}) {
            s->missions++;
            if (r.result == "won") {
                s->won++;
                // A set, so a level won again counts once. Mode 1 level 7 is stored as 107, which
                // keeps equal level numbers of different modes apart in the total while levels
                // stay below 100.
                s->levelsWon.insert(r.mode * 100 + r.level);
            }
            s->timeUsed += r.timeUsed;
            s->cash += r.cashEarned;
        }
    }
    printf("\n%-9s %8s %5s %6s %13s %11s\n", "mode", "missions", "won", "lost", "levels won", "cash earned");
    for (int m = 0; m < 3; ++m)
        printf("%-9s %8d %5d %6d %13d %11ld\n", kModeNames[m], sums[m].missions, sums[m].won,
               sums[m].missions - sums[m].won, int(sums[m].levelsWon.size()), sums[m].cash);
    double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    printf("%-9s %8d %5d %6d %13d %11ld   (%.0f s of play in %.1f s)\n", "all", all.missions, all.won,
           all.missions - all.won, int(all.levelsWon.size()), all.cash, all.timeUsed, real);
    fflush(stdout);
}

int AutoplayRun::Finish() {
    if (!ok_) return 2;
    PrintTable();
    int code = stuck_ ? 1 : 0;
    // Reaching the requested number of missions is a normal end, even with the campaign
    // incomplete.
    bool enough = opts_.missions > 0 && long(player_->missions().size()) >= opts_.missions;
    if (!opts_.soak && !player_->done() && !enough && code == 0) {
        std::cerr << "wavestrike: autoplay stopped before the campaign was complete\n";
        code = 1;
    }
    if (watch_) {
        double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
        std::cout << watch_->Report(real) << std::flush;
        // A soak plays on past levels it cannot win; only the campaign counts them as failures.
        return watch_->violations().empty() ? code : 1;
    }
    for (const std::string& g : player_->givenUp()) {
        std::cerr << "wavestrike: autoplay could not win " << g << " in " << maxAttempts_ << " tries\n";
        code = 1;
    }
    return code;
}

int RunAutoplay(engine::Runtime& rt, const Options& opts, const std::atomic<bool>& stop) {
    AutoplayRun run(rt, opts);
    // A stop request takes effect between frames, and Finish still runs, so the totals are
    // printed.
    while (!stop && run.BeforeFrame()) {
        Game::Frame(rt);
        run.AfterFrame();
    }
    return run.Finish();
}

}  // namespace ws::app
