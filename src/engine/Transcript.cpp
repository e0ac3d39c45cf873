/*
 * Writes timed lines to stdout or a file, passes them to listeners and can keep them in memory.
 * Open chooses the target and whether lines are kept, and Write then does the three in that order.
 * Without Open, lines are only kept and heard.
 */
#include "engine/Transcript.h"

#include <utility>

namespace ws::engine {

Transcript::~Transcript() {
    if (out_) fflush(out_);
    if (ownsFile_ && out_) fclose(out_);
}

bool Transcript::Open(const std::string& target, bool keep) {
    keep_ = keep;
    if (target.empty()) return true;
    if (target == "-") {
        out_ = stdout;
        return true;
    }
    out_ = fopen(target.c_str(), "w");
    ownsFile_ = out_ != nullptr;
    return out_ != nullptr;
}

int Transcript::Listen(std::function<void(const Line&)> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void Transcript::Unlisten(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// A line without detail ends at its kind: t 1.5 and kind "scene" give "t=1.500 scene".
std::string Transcript::Format(const Line& l) {
    char t[32];
    snprintf(t, sizeof t, "t=%.3f ", l.t);
    std::string s = t + l.kind;
    if (!l.detail.empty()) s += " " + l.detail;
    return s;
}

void Transcript::Write(double t, std::string_view kind, std::string_view detail) {
    if (!keep_ && !out_ && listeners_.empty()) return;
    Line line{t, std::string(kind), std::string(detail)};
    if (out_) {
        std::string s = Format(line);
        s += '\n';
        fwrite(s.data(), 1, s.size(), out_);
        // Flushed per line: a killed run keeps everything it wrote.
        fflush(out_);
    }
    for (auto& [id, l] : listeners_) l(line);
    // Moved last, since the file and the listeners read the line before it.
    if (keep_) lines_.push_back(std::move(line));
}

}  // namespace ws::engine
