#pragma once
// The persistent key-value store the game keeps its progress in.
//
// Contract (every implementation):
//  - a key that was never written reads 0 / 0.0;
//  - every Set* is saved when it returns (no explicit save exists or is needed): it survives
//    the game being killed; surviving a power cut follows within about a second;
//  - integers are 32-bit signed, floats are single precision;
//  - an integer and a float under the same key are one entry: the last write wins,
//    and reading it as the other type reads 0 / 0.0.
#include <string_view>

namespace ws {

class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    virtual int GetInt(std::string_view key) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
};

// The running game's store. Set up by the runtime before any scene loads.
PrefsStore& Prefs();

}  // namespace ws
