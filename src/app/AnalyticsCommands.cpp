// Scenario commands for the analytics service:
//   analytics-status NAME   later dependency checks report NAME ("UnavailableOther", ...; "Available"
//                           runs the real check again). Give it before the first frame to steer the
//                           check the splash scene starts.
//   analytics-wait          waits (real time) for every check under way, then runs one frame, so its
//                           completion has run when the next command starts
//   expect-stored NAME      the event store holds an event NAME after the last one matched
#include <cstdint>
#include <string>

#include "app/ScenarioDriver.h"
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
    return true;
}();

}  // namespace
}  // namespace ws::app
