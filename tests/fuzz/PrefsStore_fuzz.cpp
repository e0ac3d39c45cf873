// The preferences store driven by fuzzed input, against a map of what it must hold.
// First byte even: the rest is a list of operations (set, get, has, delete all, close and open
// again), with keys of any bytes; every read must give what the map says, across reopening.
// First byte odd: the rest is the file found at the store's path (damaged, foreign, or a real
// store); opening it must not fail, and a value written then must be there after reopening.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "FuzzRuntime.h"
#include "engine/SqlitePrefsStore.h"

namespace {

namespace fs = std::filesystem;

struct Input {
    const uint8_t* p;
    size_t left;
    bool Byte(uint8_t& b) {
        if (!left) return false;
        b = *p++, --left;
        return true;
    }
    bool Bytes(size_t n, std::string& out) {
        if (n > left) return false;
        out.assign(reinterpret_cast<const char*>(p), n);
        p += n, left -= n;
        return true;
    }
};

void Check(bool ok) {
    if (!ok) std::abort();
}

std::unique_ptr<ws::SqlitePrefsStore> Open(const fs::path& file) {
    return std::make_unique<ws::SqlitePrefsStore>(file.string(), [](const std::string&) {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const fs::path dir = ws::fuzz::ScratchDir() / "prefs";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.db";
    Input in{data + 1, size - 1};

    if (data[0] & 1) {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(in.p), std::streamsize(in.left));
        auto store = Open(file);
        store->GetInt("Cash");
        store->SetInt("Cash", 1234);
        store.reset();
        Check(Open(file)->GetInt("Cash") == 1234);
        return 0;
    }

    auto store = Open(file);
    std::map<std::string, std::variant<int, float>> model;
    uint8_t op, len;
    std::string key, value;
    while (in.Byte(op) && in.Byte(len) && in.Bytes(len % 16, key)) {
        switch (op % 7) {
            case 0:
            case 1: {
                if (!in.Bytes(4, value)) return 0;
                if (op % 7 == 0) {
                    int v;
                    std::memcpy(&v, value.data(), 4);
                    store->SetInt(key, v);
                    model[key] = v;
                } else {
                    float v;
                    std::memcpy(&v, value.data(), 4);
                    if (std::isnan(v)) v = 0.5f;  // not a value the game stores
                    store->SetFloat(key, v);
                    model[key] = v;
                }
                break;
            }
            case 2:
            case 3: {
                auto it = model.find(key);
                const int* i = it == model.end() ? nullptr : std::get_if<int>(&it->second);
                const float* f = it == model.end() ? nullptr : std::get_if<float>(&it->second);
                if (op % 7 == 2)
                    Check(store->GetInt(key) == (i ? *i : 0));
                else
                    Check(store->GetFloat(key) == (f ? *f : 0.0f));
                break;
            }
            case 4:
                Check(store->HasKey(key) == (model.count(key) > 0));
                break;
            case 5:
                store->DeleteAll();
                model.clear();
                break;
            case 6:
                store.reset();
                store = Open(file);
                break;
        }
    }
    return 0;
}
