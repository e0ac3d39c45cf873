#pragma once
// A content file's JSON, read once into a flat, read-only tree: one table of values over one copy
// of the text, with strings, keys and names left in place (escapes decoded where they stand). A
// scene of a thousand objects is a few allocations, not tens of thousands, and a value takes 16
// bytes (offsets into the text, not pointers), which is most of what reading a big scene touches.
//
// It reads exactly the JSON that nlohmann's parser takes (RFC 8259, a byte-order mark allowed at
// the start, strings checked as UTF-8), with the same numbers (non-negative whole numbers as
// unsigned, negative ones as signed, any other or out-of-range one as a double) and the same
// objects: members in key order, the last of a repeated key kept. It does not say what is wrong
// with a document it refuses; Content re-reads such a file with nlohmann's parser for the message.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws::engine {

enum class JsonType : uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

class JsonDoc;

// A value of a JsonDoc (or none: what Find gives for a key that is not there). Valid while the
// document lives; cheap to copy.
class JsonValue {
public:
    JsonValue() = default;
    explicit operator bool() const { return n_ != nullptr; }

    JsonType type() const;
    bool IsNull() const { return type() == JsonType::Null; }
    bool IsBool() const { return type() == JsonType::Bool; }
    bool IsNumber() const { return IsInteger() || type() == JsonType::Float; }
    bool IsInteger() const { return type() == JsonType::Integer || type() == JsonType::Unsigned; }
    bool IsUnsigned() const { return type() == JsonType::Unsigned; }
    bool IsFloat() const { return type() == JsonType::Float; }
    bool IsString() const { return type() == JsonType::String; }
    bool IsArray() const { return type() == JsonType::Array; }
    bool IsObject() const { return type() == JsonType::Object; }

    bool Bool() const;
    double Double() const;    // any number
    int64_t Int64() const;    // a whole number (an unsigned one past INT64_MAX wraps)
    uint64_t Uint64() const;  // a whole number (a negative one wraps)
    std::string_view Str() const;

    // Elements of an array or members of an object (in key order); 0 for anything else.
    size_t size() const;
    bool empty() const { return size() == 0; }
    JsonValue operator[](size_t i) const;
    std::string_view KeyAt(size_t i) const;      // an object's i-th member's key
    JsonValue Find(std::string_view key) const;  // none when absent or not an object

    // The value as nlohmann's tree (for an error's "got ..." text and the checks of the reader).
    nlohmann::json ToJson() const;

private:
    friend class JsonDoc;
    friend class JsonReader;
    struct Node;
    JsonValue(const JsonDoc* d, const Node* n) : d_(d), n_(n) {}
    const JsonDoc* d_ = nullptr;
    const Node* n_ = nullptr;
};

class JsonDoc {
public:
    // Texts of this size or more are refused (a value's place in the text takes 28 bits).
    static constexpr size_t kMaxText = size_t(1) << 28;

    // The tree of `text`, or nothing when it is not JSON, is kMaxText or more, or nests arrays
    // and objects more than `maxDepth` deep (reading takes no stack however deep the text goes).
    static std::optional<JsonDoc> Parse(std::string_view text, int maxDepth);
    // The same over `text` itself: `size` bytes and a zero byte after them, read in place (its
    // escapes decoded where they stand, so it no longer holds what was read, whatever the outcome).
    static std::optional<JsonDoc> Adopt(std::unique_ptr<char[]> text, size_t size, int maxDepth);

    // The packed form: the tree as it lies in memory (its strings, each kept once), loaded by one
    // read and a check, with no parsing. It names the text it was read from by the text's size
    // and SourceHash, so a pack whose source has changed since is never taken for it.
    std::string Pack(uint64_t sourceSize, uint64_t sourceHash) const;
    // The tree of a pack (`size` bytes), or nothing when the bytes are not a whole, undamaged pack
    // of a text of that size and hash, made by a reader of this layout, nested at most `maxDepth`.
    static std::optional<JsonDoc> Unpack(std::unique_ptr<char[]> bytes, size_t size, uint64_t sourceSize,
                                         uint64_t sourceHash, int maxDepth);
    // A text's hash as a pack names it: HashBlock over its kHashBlock-byte blocks in turn, each
    // block's value the seed of the next (0 for the first), so a file can be hashed as it is read.
    static constexpr size_t kHashBlock = size_t(1) << 16;
    static uint64_t HashBlock(const char* p, size_t n, uint64_t seed);
    static uint64_t SourceHash(std::string_view text);

    JsonValue root() const;
    size_t values() const;  // in the whole document
    // Where `v` sits in the document ("/objects/3/components/1/speed"; "" for the root): a search
    // of the document, for naming the place of a fault.
    std::string PathTo(JsonValue v) const;

private:
    friend class JsonValue;
    friend class JsonReader;
    std::unique_ptr<char[]> text_;  // the text the strings point into, or the whole pack
    // A parsed text's tables (a pack's lie in its bytes).
    std::vector<JsonValue::Node> nodeStore_;
    std::vector<uint32_t> kidStore_;
    // What is read: the values (root first), each container's elements or members by value
    // index, the characters. Pointers into the buffers above, which a move keeps in place.
    const JsonValue::Node* nodes_ = nullptr;
    size_t count_ = 0;
    const uint32_t* kids_ = nullptr;
    const char* chars_ = nullptr;
};

struct JsonValue::Node {
    uint32_t keyAt = 0;  // a member's key: where it starts in the text
    uint32_t keyLen : 28 = 0;
    JsonType type : 4 = JsonType::Null;
    union {
        bool b;
        int64_t i;
        uint64_t u;
        double d;
        struct {
            uint32_t at;  // a string's start in the text, a container's first entry in kids_
            uint32_t n;   // a string's length, a container's size
        } span;
    };
};

// Defined once Node is complete: clang instantiates the vector's members where they are used.
inline JsonValue JsonDoc::root() const { return JsonValue(this, nodes_); }
inline size_t JsonDoc::values() const { return count_; }

inline JsonType JsonValue::type() const { return n_->type; }
inline bool JsonValue::Bool() const { return n_->b; }
inline double JsonValue::Double() const {
    return n_->type == JsonType::Float      ? n_->d
           : n_->type == JsonType::Unsigned ? double(n_->u)
                                            : double(n_->i);
}
inline int64_t JsonValue::Int64() const { return n_->i; }
inline uint64_t JsonValue::Uint64() const { return n_->u; }
inline std::string_view JsonValue::Str() const { return {d_->chars_ + n_->span.at, n_->span.n}; }
inline size_t JsonValue::size() const {
    return n_->type == JsonType::Array || n_->type == JsonType::Object ? n_->span.n : 0;
}
inline JsonValue JsonValue::operator[](size_t i) const {
    return JsonValue(d_, &d_->nodes_[d_->kids_[n_->span.at + i]]);
}
inline std::string_view JsonValue::KeyAt(size_t i) const {
    const Node* m = (*this)[i].n_;
    return {d_->chars_ + m->keyAt, m->keyLen};
}

// Where `text` opens its (limit + 1)th level of arrays and objects (strings skipped), or npos.
// A scan for readers that take no limit of their own (and for naming the place).
size_t JsonTooDeepAt(std::string_view text, int limit);

}  // namespace ws::engine
