#pragma once
// The run's transcript: one line per happening, `t=SECONDS KIND DETAIL`, t being real time since
// start. Lines can also be kept in memory so the scenario driver can look for them.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ws::engine {

class Transcript {
public:
    struct Line {
        double t;
        std::string kind;
        std::string detail;
    };
    Transcript() = default;
    ~Transcript();
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // "-" for stdout, a path for a file, empty for none; `keep`: hold every line for lines().
    // Returns false when the file cannot be opened.
    bool Open(const std::string& target, bool keep);
    void Write(double t, std::string_view kind, std::string_view detail);
    const std::vector<Line>& lines() const { return lines_; }
    // Hears every line as it is written (the autoplay bot's statistics and run checks) until
    // Unlisten with the number returned; a listener that goes before the transcript unlistens.
    int Listen(std::function<void(const Line&)> listener);
    void Unlisten(int id);
    static std::string Format(const Line& l);

private:
    FILE* out_ = nullptr;
    bool ownsFile_ = false;
    bool keep_ = true;
    std::vector<Line> lines_;
    std::vector<std::pair<int, std::function<void(const Line&)>>> listeners_;
    int nextListener_ = 1;
};

}  // namespace ws::engine
