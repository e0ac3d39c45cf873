// Scenario commands for the analytics service:
//   analytics-status NAME   later dependency checks report NAME ("UnavailableOther", ...; "Available"
//                           runs the real check again). Give it before the first frame to steer the
//                           check the splash scene starts.
//   analytics-wait          waits (real time) for every check under way, then runs one frame, so its
//                           completion has run when the next command starts
//   expect-stored NAME      the event store holds an event NAME after the last one matched
//   analytics-log NAME [N]  sends the event NAME (N times) as the game does
//   analytics-deliver SECONDS  asks the delivery to send now and plays on, a frame per 50 ms of
//                           real time, until the store is empty: every event taken by the
//                           collector (exit 1 otherwise)
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "sdk/AnalyticsSdk.h"

namespace ws::app {
namespace {

std::string Join(const std::vector<std::string>& a) {
    std::string s;
    for (size_t i = 0; i < a.size(); ++i) s += (i ? " " : "") + a[i];
    return s;
}

const bool registered = [] {
    using Args = const std::vector<std::string>&;
    ScenarioDriver::AddCommand("analytics-status",
                               {1, 1, [](ScenarioDriver&, Args a) {
                                    auto status = AnalyticsSdk::ParseStatus(a[0]);
                                    if (!status)
                                        ScenarioDriver::Bad("unknown dependency status \"" + a[0] + "\"");
                                    if (*status == Analytics::DependencyStatus::Available) status.reset();
                                    AnalyticsSdk::Current().ForceStatus(status);
                                }});
    ScenarioDriver::AddCommand("analytics-wait", {0, 0, [](ScenarioDriver& d, Args) {
                                                      AnalyticsSdk::Current().SettleChecks();
                                                      d.RunFrames(1);
                                                  }});
    ScenarioDriver::AddCommand(
        "expect-stored", {1, -1, [](ScenarioDriver&, Args a) {
                              // Where the next search starts: the sequence number last matched.
                              static int64_t after = 0;
                              static const AnalyticsSdk* owner = nullptr;
                              AnalyticsSdk& sdk = AnalyticsSdk::Current();
                              if (owner != &sdk) owner = &sdk, after = 0;
                              const std::string name = Join(a);
                              EventStore* store = sdk.store();
                              if (!store)
                                  ScenarioDriver::Fail("stored event \"" + name + "\"", "no event store");
                              for (const auto& e : store->All())
                                  if (e.seq > after && e.name == name) {
                                      after = e.seq;
                                      return;
                                  }
                              ScenarioDriver::Fail("stored event \"" + name + "\"", "none such");
                          }});
    ScenarioDriver::AddCommand("analytics-log",
                               {1, 2, [](ScenarioDriver&, Args a) {
                                    int n = 1;
                                    if (a.size() == 2 && (!ParseInt(a[1], n) || n < 1))
                                        ScenarioDriver::Bad("expected a count, got \"" + a[1] + "\"");
                                    for (int i = 0; i < n; ++i) Analytics::LogEvent(a[0]);
                                }});
    ScenarioDriver::AddCommand("analytics-deliver",
                               {1, 1, [](ScenarioDriver& d, Args a) {
                                    float seconds = 0;
                                    if (!ParseFloat(a[0], seconds) || seconds <= 0)
                                        ScenarioDriver::Bad("expected seconds, got \"" + a[0] + "\"");
                                    AnalyticsSdk& sdk = AnalyticsSdk::Current();
                                    EventStore* store = sdk.store();
                                    if (!store || !sdk.delivery())
                                        ScenarioDriver::Fail("an event store delivering", "no event store");
                                    const auto end = std::chrono::steady_clock::now() +
                                                     std::chrono::duration<double>(seconds);
                                    size_t left = store->All().size();
                                    while (left > 0 && std::chrono::steady_clock::now() < end) {
                                        sdk.delivery()->SendNow();
                                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                        d.RunFrames(1);  // the game goes on: the delivery's log lines come
                                        left = store->All().size();
                                    }
                                    if (left > 0)
                                        ScenarioDriver::Fail("every event delivered within " + a[0] + " s",
                                                             std::to_string(left) + " left in the store");
                                }});
    return true;
}();

}  // namespace
}  // namespace ws::app
