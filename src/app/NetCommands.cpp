// Scenario commands for the network: the device's reachability, and waiting for web requests.
//   net online|wifi|offline   internet through carrier data, a local network, or none
//   settle [MAX_SECONDS]      run frames until no web request is in flight, then one more frame
#include <algorithm>
#include <chrono>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "engine/WebClient.h"

namespace ws::app {
namespace {

using Args = const std::vector<std::string>&;

void Net(ScenarioDriver& d, Args a) {
    auto& rt = d.runtime();
    if (a[0] == "online")
        rt.reachability = Device::Reachability::ViaCarrierData;
    else if (a[0] == "wifi")
        rt.reachability = Device::Reachability::ViaLocalArea;
    else if (a[0] == "offline")
        rt.reachability = Device::Reachability::NotReachable;
    else
        ScenarioDriver::Bad("expected online, wifi or offline, got \"" + a[0] + "\"");
}

// Answers come from a worker thread in real time; frames run only when an answer is waiting, so
// the game time a settle takes depends on the requests made, not on how fast the network is.
void Settle(ScenarioDriver& d, Args a) {
    float max = 10;
    if (!a.empty() && (!ParseFloat(a[0], max) || max < 0))
        ScenarioDriver::Bad("expected seconds, got \"" + a[0] + "\"");
    auto& rt = d.runtime();
    engine::WebClient& web = rt.web();
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(max));
    while (web.inFlight() > 0 && !rt.quitRequested()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0 || !web.WaitForDelivery(left))
            ScenarioDriver::Fail("no web request in flight within " + FormatFloat(max) + " s",
                                 std::to_string(web.inFlight()) + " still in flight");
        d.RunFrames(1);
    }
    d.RunFrames(1);
}

[[maybe_unused]] const bool registered = [] {
    ScenarioDriver::AddCommand("net", {1, 1, Net});
    ScenarioDriver::AddCommand("settle", {0, 1, Settle});
    return true;
}();

}  // namespace
}  // namespace ws::app
