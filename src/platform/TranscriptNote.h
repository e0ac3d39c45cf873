#pragma once
// Game-side lines of the run's transcript (`t=SECONDS KIND DETAIL`), for happenings that no
// engine step sees, such as an enemy brought in or a kill counted.
#include <string_view>

namespace ws::Transcript {

void Note(std::string_view kind, std::string_view detail);

}  // namespace ws::Transcript
