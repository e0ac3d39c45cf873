/*
 * Adds an amount to the stored cash balance, holding the result within int's range.
 */
#include "game/CashReward.h"

#include <cstdint>
#include <limits>

#include "game/SaveKeys.h"
#include "platform/PrefsStore.h"

namespace ws {

int CashReward::Add(int amount) {
    auto& prefs = Prefs();
    // Summed in 64 bits so the clamps see the true value: 2147483647 + 10 becomes 2147483647.
    int64_t sum = int64_t(prefs.GetInt(SaveKeys::Cash)) + amount;
    if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) sum = std::numeric_limits<int>::min();
    prefs.SetInt(SaveKeys::Cash, int(sum));
    return int(sum);
}

}  // namespace ws
