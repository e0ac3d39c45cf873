// Scenario text as the scenario driver reads it before running anything: the line checks, then
// every argument through the value readers that commands use. Whole numbers must read back as
// they were written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzRuntime.h"
#include "app/ScenarioDriver.h"
#include "app/ValueText.h"

namespace {

struct Record {
    int count = 0;
    float delay = 0;
    std::string label;
    bool armed = false;
    ws::Vec2 at;
    ws::Vec3 spot;
    static void Describe(ws::StructBuilder<Record>& b) {
        b.Field("count", &Record::count)
            .Field("delay", &Record::delay)
            .Field("label", &Record::label)
            .Field("armed", &Record::armed)
            .Field("at", &Record::at)
            .Field("spot", &Record::spot);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ws;
    // The built-in commands register with the first driver.
    static app::ScenarioDriver driver(fuzz::BareRuntime(), "fuzz.scn");
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<app::ScenarioDriver::Line> lines;
    std::string error;
    if (!app::ScenarioDriver::Parse(in, "fuzz.scn", lines, error)) {
        if (error.rfind("fuzz.scn:", 0) != 0) std::abort();
        return 0;
    }
    static const TypeDesc* record = TypeOf<Record>();
    for (const auto& line : lines) {
        if (line.number < 1 || line.tokens.empty()) std::abort();
        for (const std::string& arg : line.tokens) {
            int i;
            float f;
            if (app::ParseInt(arg, i) && app::FormatValue(*TypeOf<int>(), &i) != arg && arg[0] != '+' &&
                arg[0] != '0' && arg.rfind("-0", 0) != 0)
                std::abort();
            app::ParseFloat(arg, f);
            for (const FieldDesc& field : record->st->fields) {
                Record r;
                void* at = field.addr(&r);
                if (app::ParseValue(*field.type, at, arg, error)) {
                    std::string shown = app::FormatValue(*field.type, at);
                    app::MatchValue(*field.type, at, shown, error);
                }
            }
        }
    }
    return 0;
}
