#pragma once
// Combat pays cash into the persistent "Cash" balance as it happens (body hits, head shots).
// The balance never wraps: an addition that would pass the largest value stops there.
namespace ws {

class CashReward {
public:
    // Read, add, write. Returns the new balance.
    static int Add(int amount);
};

}  // namespace ws
