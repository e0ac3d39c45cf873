#pragma once
// The game's random numbers, seeded once per run (--seed), so headless runs repeat exactly.
namespace ws::Random {

int Range(int minInclusive, int maxExclusive);  // minInclusive when the range is empty
float Range(float minInclusive, float maxInclusive);
float value();  // 0..1

}  // namespace ws::Random
