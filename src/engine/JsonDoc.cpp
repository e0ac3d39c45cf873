#include "engine/JsonDoc.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace ws::engine {

namespace {

// std::string's order (as nlohmann's std::map keeps keys), byte by byte: keys are short.
bool KeyLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
}
bool KeySame(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

class JsonReader {
public:
    JsonReader(JsonDoc& doc, char* text, size_t size, int maxDepth)
        : nodes_(doc.nodeStore_),
          kids_(doc.kidStore_),
          base_(text),
          p_(text),
          end_(text + size),
          maxDepth_(maxDepth) {}

    bool Run();

    using Node = JsonValue::Node;
    static_assert(sizeof(Node) == 16);

    // Two builds of the reader (the desktop's, the web page's) read each other's packs only when
    // they lay a value out alike.
    static Node LayoutProbe() {
        Node n;
        n.keyAt = 0x01020304u;
        n.keyLen = 0x0A0B0C0u;
        n.type = JsonType::Object;
        n.span = {0x11223344u, 0x55667788u};
        return n;
    }

private:
    struct Frame {
        uint32_t node;
        uint32_t base;  // where its entries start in pending_
        bool object;
    };

    // Laid-out files are about half indentation: after each whitespace byte, a run of spaces is
    // passed eight bytes at a time.
    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
            while (end_ - p_ >= 8) {
                uint64_t word;
                std::memcpy(&word, p_, 8);
                const uint64_t other = word ^ 0x2020202020202020u;  // nonzero where a byte is not ' '
                if (other != 0) {
                    p_ += (std::endian::native == std::endian::little ? std::countr_zero(other)
                                                                      : std::countl_zero(other)) /
                          8;
                    break;
                }
                p_ += 8;
            }
        }
    }
    bool Literal(const char* word, size_t n) {
        if (size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }
    // A member's key and its colon, up to the value.
    bool Key(uint32_t& at, uint32_t& n) {
        if (p_ == end_ || *p_ != '"') return false;
        if (!String(at, n)) return false;
        SkipSpace();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        SkipSpace();
        return true;
    }
    bool String(uint32_t& at, uint32_t& n);
    bool Escape(char*& w);
    bool Utf8(char*& w);
    bool Number(Node& node);
    void Close();

    std::vector<Node>& nodes_;
    std::vector<uint32_t>& kids_;
    std::vector<Frame> frames_;
    std::vector<uint32_t> pending_;  // the entries of the open containers, innermost last
    char* const base_;
    char* p_;
    char* const end_;
    const int maxDepth_;
};

bool JsonReader::Run() {
    if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) {
        if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB ||
            static_cast<unsigned char>(p_[2]) != 0xBF)
            return false;
        p_ += 3;
    }
    // A value takes 9 to 25 bytes of a scene file (packed or laid out).
    nodes_.reserve(size_t(end_ - p_) / 16 + 4);
    kids_.reserve(nodes_.capacity());
    SkipSpace();
    uint32_t keyAt = 0, keyLen = 0;
    for (;;) {
        // A value, at p_.
        if (p_ == end_) return false;
        const uint32_t at = uint32_t(nodes_.size());
        Node& node = nodes_.emplace_back();
        node.keyAt = keyAt;
        node.keyLen = keyLen;
        if (!frames_.empty()) pending_.push_back(at);
        const char c = *p_;
        if (c == '{' || c == '[') {
            if (int(frames_.size()) >= maxDepth_) return false;
            ++p_;
            const bool object = c == '{';
            node.type = object ? JsonType::Object : JsonType::Array;
            frames_.push_back({at, uint32_t(pending_.size()), object});
            SkipSpace();
            if (p_ != end_ && *p_ == (object ? '}' : ']')) {
                ++p_;
                Close();
            } else {
                keyAt = keyLen = 0;
                if (object && !Key(keyAt, keyLen)) return false;
                continue;
            }
        } else if (c == '"') {
            node.type = JsonType::String;
            if (!String(node.span.at, node.span.n)) return false;
        } else if (c == 't' || c == 'f') {
            node.type = JsonType::Bool;
            node.b = c == 't';
            if (!(node.b ? Literal("true", 4) : Literal("false", 5))) return false;
        } else if (c == 'n') {
            node.type = JsonType::Null;
            if (!Literal("null", 4)) return false;
        } else if (!Number(node)) {
            return false;
        }
        // After a whole value: close what ends here, then on to the next value or the end.
        for (;;) {
            SkipSpace();
            // nlohmann's parser ends its input at a zero byte where a token would start.
            if (frames_.empty()) return p_ == end_ || *p_ == '\0';
            if (p_ == end_) return false;
            const bool object = frames_.back().object;
            if (*p_ == ',') {
                ++p_;
                SkipSpace();
                keyAt = keyLen = 0;
                if (object && !Key(keyAt, keyLen)) return false;
                break;
            }
            if (*p_ != (object ? '}' : ']')) return false;
            ++p_;
            Close();
        }
    }
}

void JsonReader::Close() {
    const Frame f = frames_.back();
    frames_.pop_back();
    uint32_t* b = pending_.data() + f.base;
    size_t count = pending_.size() - f.base;
    if (f.object && count > 1) {
        // Members in key order, the last of a repeated key kept (as nlohmann's std::map holds them).
        auto key = [this](uint32_t x) { return std::string_view(base_ + nodes_[x].keyAt, nodes_[x].keyLen); };
        auto less = [&key](uint32_t x, uint32_t y) { return KeyLess(key(x), key(y)); };
        if (count <= 32) {
            for (size_t i = 1; i < count; ++i) {
                const uint32_t x = b[i];
                size_t j = i;
                for (; j > 0 && less(x, b[j - 1]); --j) b[j] = b[j - 1];
                b[j] = x;
            }
        } else {
            std::stable_sort(b, b + count, less);
        }
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
            if (i + 1 == count || !KeySame(key(b[i]), key(b[i + 1]))) b[kept++] = b[i];
        count = kept;
    }
    Node& n = nodes_[f.node];
    n.span.at = uint32_t(kids_.size());
    n.span.n = uint32_t(count);
    kids_.insert(kids_.end(), b, b + count);
    pending_.resize(f.base);
}

namespace {

// Bytes a string holds as they are: everything but the quote, the backslash, control characters
// and the bytes of multi-byte UTF-8 sequences, which are checked.
struct PlainBytes {
    bool plain[256];
    constexpr PlainBytes() : plain() {
        for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    }
};
constexpr PlainBytes kPlain;

// Nonzero where a byte of the word is not plain (the lowest such byte is exact; bytes above it
// may be flagged falsely, as the subtractions borrow).
uint64_t NotPlain(uint64_t x) {
    constexpr uint64_t ones = 0x0101010101010101u;
    // A byte of 0x80 or above shows in x itself, which lets each term skip masking it out.
    return ((x - ones * 0x20) | ((x ^ ones * '"') - ones) | ((x ^ ones * '\\') - ones) | x) & (ones * 0x80);
}

}  // namespace

// A string at p_ (its opening quote), its escapes decoded where it stands: the decoded text is
// never longer than the written one.
bool JsonReader::String(uint32_t& at, uint32_t& n) {
    char* w = ++p_;
    const char* s = w;
    at = uint32_t(s - base_);
    for (;;) {
        char* run = p_;
        if constexpr (std::endian::native == std::endian::little) {
            while (end_ - p_ >= 8) {
                uint64_t word;
                std::memcpy(&word, p_, 8);
                if (const uint64_t stop = NotPlain(word)) {
                    p_ += std::countr_zero(stop) / 8;
                    break;
                }
                p_ += 8;
            }
        }
        while (p_ != end_ && kPlain.plain[static_cast<unsigned char>(*p_)]) ++p_;
        if (w != run) std::memmove(w, run, size_t(p_ - run));
        w += p_ - run;
        if (p_ == end_) return false;
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            n = uint32_t(w - s);
            ++p_;
            return true;
        }
        if (c == '\\') {
            if (!Escape(w)) return false;
        } else if (c < 0x20 || !Utf8(w)) {
            return false;
        }
    }
}

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at p, or -1.
int Hex4(const char* p, const char* end) {
    if (end - p < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = Hex(p[i]);
        if (h < 0) return -1;
        v = v << 4 | h;
    }
    return v;
}

}  // namespace

bool JsonReader::Escape(char*& w) {
    ++p_;
    if (p_ == end_) return false;
    const char e = *p_++;
    switch (e) {
        case '"':
        case '\\':
        case '/':
            *w++ = e;
            return true;
        case 'b':
            *w++ = '\b';
            return true;
        case 'f':
            *w++ = '\f';
            return true;
        case 'n':
            *w++ = '\n';
            return true;
        case 'r':
            *w++ = '\r';
            return true;
        case 't':
            *w++ = '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
    }
    long cp = Hex4(p_, end_);
    if (cp < 0) return false;
    p_ += 4;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        // A high surrogate takes its low one from the next escape.
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
        const long lo = Hex4(p_ + 2, end_);
        if (lo < 0xDC00 || lo > 0xDFFF) return false;
        p_ += 6;
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
        return false;
    }
    if (cp < 0x80) {
        *w++ = char(cp);
    } else if (cp < 0x800) {
        *w++ = char(0xC0 | cp >> 6);
        *w++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *w++ = char(0xE0 | cp >> 12);
        *w++ = char(0x80 | (cp >> 6 & 0x3F));
        *w++ = char(0x80 | (cp & 0x3F));
    } else {
        *w++ = char(0xF0 | cp >> 18);
        *w++ = char(0x80 | (cp >> 12 & 0x3F));
        *w++ = char(0x80 | (cp >> 6 & 0x3F));
        *w++ = char(0x80 | (cp & 0x3F));
    }
    return true;
}

// One UTF-8 sequence of two to four bytes, well formed (no overlong form, no surrogate, nothing
// past U+10FFFF), copied to w.
bool JsonReader::Utf8(char*& w) {
    const auto at = [this](size_t i) { return static_cast<unsigned char>(p_[i]); };
    const unsigned char c = at(0);
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return false;
    }
    if (size_t(end_ - p_) < len) return false;
    if (at(1) < lo || at(1) > hi) return false;
    for (size_t i = 2; i < len; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return false;
    for (size_t i = 0; i < len; ++i) *w++ = p_[i];
    p_ += len;
    return true;
}

bool JsonReader::Number(Node& node) {
    const char* start = p_;
    const auto digit = [this] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    // The digits as one whole number (the point left out) at a power of ten, for the exact case
    // below; `digits` counts the significant ones (past leading zeros).
    uint64_t mantissa = 0;
    int digits = 0;
    int scale = 0;
    auto take = [&](char ch) {
        if (mantissa != 0 || ch != '0') ++digits;
        if (digits <= 19) mantissa = mantissa * 10 + uint64_t(ch - '0');
    };
    if (!digit()) return false;
    if (*p_ == '0') {
        ++p_;
    } else {
        while (digit()) take(*p_++);
    }
    const char* wholeEnd = p_;
    bool isFloat = false;
    if (p_ != end_ && *p_ == '.') {
        ++p_;
        if (!digit()) return false;
        isFloat = true;
        while (digit()) {
            take(*p_++);
            --scale;
        }
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        bool down = false;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-')) down = *p_++ == '-';
        if (!digit()) return false;
        isFloat = true;
        int e = 0;
        while (digit()) {
            if (e < 100000) e = e * 10 + (*p_ - '0');
            ++p_;
        }
        scale += down ? -e : e;
    }
    if (!isFloat) {
        // Whole: unsigned when not negative, signed when negative, a double past either's range.
        uint64_t v = 0;
        bool wrapped = false;
        for (const char* q = start + (negative ? 1 : 0); q != wholeEnd && !wrapped; ++q) {
            const uint64_t d = uint64_t(*q - '0');
            if (v > (UINT64_MAX - d) / 10)
                wrapped = true;
            else
                v = v * 10 + d;
        }
        if (!wrapped && !negative) {
            node.type = JsonType::Unsigned;
            node.u = v;
            return true;
        }
        if (!wrapped && v <= uint64_t(INT64_MAX) + 1) {
            node.type = JsonType::Integer;
            node.i = v == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(v);
            return true;
        }
    }
    node.type = JsonType::Float;
    // Few digits at a small power of ten are one correctly rounded operation on exact doubles,
    // which gives what strtod gives; anything else goes to strtod.
    static constexpr double kTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits <= 15 && scale >= -22 && scale <= 22) {
        double d = double(mantissa);
        d = scale < 0 ? d / kTen[-scale] : d * kTen[scale];
        node.d = negative ? -d : d;
        return true;
    }
    const std::string token(start, size_t(p_ - start));
    node.d = std::strtod(token.c_str(), nullptr);
    return std::isfinite(node.d);  // a number too large for a double is refused
}

std::optional<JsonDoc> JsonDoc::Parse(std::string_view text, int maxDepth) {
    if (text.size() >= kMaxText) return std::nullopt;
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    return Adopt(std::move(copy), text.size(), maxDepth);
}

std::optional<JsonDoc> JsonDoc::Adopt(std::unique_ptr<char[]> text, size_t size, int maxDepth) {
    if (size >= kMaxText) return std::nullopt;
    JsonDoc doc;
    doc.text_ = std::move(text);
    JsonReader reader(doc, doc.text_.get(), size, maxDepth);
    if (!reader.Run()) return std::nullopt;
    doc.nodes_ = doc.nodeStore_.data();
    doc.count_ = doc.nodeStore_.size();
    doc.kids_ = doc.kidStore_.data();
    doc.chars_ = doc.text_.get();
    return doc;
}

JsonValue JsonValue::Find(std::string_view key) const {
    if (!n_ || n_->type != JsonType::Object) return {};
    const uint32_t* b = d_->kids_ + n_->span.at;
    const uint32_t* e = b + n_->span.n;
    const char* text = d_->chars_;
    auto keyOf = [&](uint32_t k) {
        const Node& m = d_->nodes_[k];
        return std::string_view(text + m.keyAt, m.keyLen);
    };
    const uint32_t* it = std::lower_bound(
        b, e, key, [&](uint32_t k, std::string_view want) { return KeyLess(keyOf(k), want); });
    if (it == e || !KeySame(keyOf(*it), key)) return {};
    return JsonValue(d_, &d_->nodes_[*it]);
}

std::string JsonDoc::PathTo(JsonValue v) const {
    if (!v.n_ || v.d_ != this) return {};
    std::vector<std::string> parts;
    uint32_t at = uint32_t(v.n_ - nodes_);
    // A container comes before its entries: the one listing `at` is found looking back from it.
    for (bool found = true; at != 0 && found;) {
        found = false;
        for (uint32_t c = at; c-- > 0 && !found;) {
            const JsonValue::Node& n = nodes_[c];
            if (n.type != JsonType::Array && n.type != JsonType::Object) continue;
            for (uint32_t i = 0; i < n.span.n; ++i) {
                if (kids_[n.span.at + i] != at) continue;
                const JsonValue::Node& m = nodes_[at];
                parts.push_back(n.type == JsonType::Object ? std::string(chars_ + m.keyAt, m.keyLen)
                                                           : std::to_string(i));
                at = c;
                found = true;
                break;
            }
        }
    }
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += "/" + *it;
    return path;
}

nlohmann::json JsonValue::ToJson() const {
    switch (type()) {
        case JsonType::Null:
            return nullptr;
        case JsonType::Bool:
            return n_->b;
        case JsonType::Integer:
            return n_->i;
        case JsonType::Unsigned:
            return n_->u;
        case JsonType::Float:
            return n_->d;
        case JsonType::String:
            return std::string(Str());
        case JsonType::Array: {
            nlohmann::json a = nlohmann::json::array();
            for (size_t i = 0; i < size(); ++i) a.push_back((*this)[i].ToJson());
            return a;
        }
        case JsonType::Object: {
            nlohmann::json o = nlohmann::json::object();
            for (size_t i = 0; i < size(); ++i) o[std::string(KeyAt(i))] = (*this)[i].ToJson();
            return o;
        }
    }
    return nullptr;
}

size_t JsonTooDeepAt(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// ---- the packed form ----------------------------------------------------------------------------

namespace {

// A pack: this header, then the values (16 bytes each), the containers' entries (4 bytes each)
// and the characters, all as they lie in memory.
struct PackHeader {
    char magic[8];
    uint64_t sourceSize;
    uint64_t sourceHash;
    uint64_t payloadHash;  // of everything after the header: a damaged pack is not read
    uint32_t values;
    uint32_t entries;
    uint64_t chars;
    unsigned char layout[16];  // a known value as this reader lays it out
};
static_assert(sizeof(PackHeader) == 64);
constexpr char kPackMagic[8] = {'W', 'S', 'J', 'P', 'A', 'C', 'K', '1'};

// Odd constants with well-spread bits, one per lane.
constexpr uint64_t kK[4] = {0xA0761D6478BD642Fu, 0xE7037ED1A0B428DBu, 0x8EBC6AF09C88C6E3u,
                            0x589965CC75374CC3u};

uint64_t Word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
// The 128-bit product folded to 64 bits: every bit of either side reaches most of the result.
uint64_t Fold(uint64_t a, uint64_t b) {
    __extension__ using Wide = unsigned __int128;
    const Wide r = Wide(a) * b;
    return uint64_t(r) ^ uint64_t(r >> 64);
}

}  // namespace

// Four lanes over 64-byte stripes, one multiply per 16 bytes, then the tail: checking a scene's
// pack against its text costs a small part of parsing the text.
uint64_t JsonDoc::HashBlock(const char* p, size_t n, uint64_t seed) {
    const char* const end = p + n;
    uint64_t h = seed ^ kK[0];
    if (n >= 64) {
        uint64_t lane[4] = {seed ^ kK[1], seed ^ kK[2], seed ^ kK[3], seed ^ kK[0]};
        for (; end - p >= 64; p += 64)
            for (int i = 0; i < 4; ++i)
                lane[i] = Fold(Word(p + 16 * i) ^ kK[i], Word(p + 16 * i + 8) ^ lane[i]);
        h = Fold(lane[0] ^ kK[1], lane[1] ^ h) ^ Fold(lane[2] ^ kK[2], lane[3] ^ kK[3]);
    }
    for (; end - p >= 16; p += 16) h = Fold(Word(p) ^ kK[1], Word(p + 8) ^ h);
    uint64_t last[2] = {0, 0};
    std::memcpy(last, p, size_t(end - p));
    h = Fold(last[0] ^ kK[2], last[1] ^ h ^ n);
    return Fold(h ^ kK[3], n ^ kK[0]);
}

uint64_t JsonDoc::SourceHash(std::string_view text) {
    uint64_t h = 0;
    for (size_t at = 0; at < text.size(); at += kHashBlock)
        h = HashBlock(text.data() + at, std::min(kHashBlock, text.size() - at), h);
    return h;
}

std::string JsonDoc::Pack(uint64_t sourceSize, uint64_t sourceHash) const {
    // Only the tree, numbered breadth first from the root (a container before its entries, each
    // value listed once): what Unpack checks. Repeated strings and keys are kept once.
    std::vector<JsonValue::Node> nodes;
    std::vector<uint32_t> kids;
    std::string chars;
    std::unordered_map<std::string_view, uint32_t> placed;
    auto place = [&](uint32_t at, uint32_t n) {
        auto [it, added] = placed.try_emplace(std::string_view(chars_ + at, n), uint32_t(chars.size()));
        if (added) chars.append(chars_ + at, n);
        return it->second;
    };
    nodes.reserve(count_);
    nodes.push_back(nodes_[0]);
    for (size_t i = 0; i < nodes.size(); ++i) {
        JsonValue::Node n = nodes[i];
        n.keyAt = place(n.keyAt, n.keyLen);
        if (n.type == JsonType::String) n.span.at = place(n.span.at, n.span.n);
        if (n.type == JsonType::Array || n.type == JsonType::Object) {
            const uint32_t first = n.span.at;
            n.span.at = uint32_t(kids.size());
            for (uint32_t k = 0; k < n.span.n; ++k) {
                kids.push_back(uint32_t(nodes.size()));
                nodes.push_back(nodes_[kids_[first + k]]);
            }
        }
        nodes[i] = n;
    }
    PackHeader h{};
    std::memcpy(h.magic, kPackMagic, sizeof h.magic);
    h.sourceSize = sourceSize;
    h.sourceHash = sourceHash;
    h.values = uint32_t(nodes.size());
    h.entries = uint32_t(kids.size());
    h.chars = chars.size();
    const JsonValue::Node probe = JsonReader::LayoutProbe();
    std::memcpy(h.layout, &probe, sizeof h.layout);
    std::string out(sizeof h, '\0');
    out.append(reinterpret_cast<const char*>(nodes.data()), nodes.size() * sizeof(JsonValue::Node));
    out.append(reinterpret_cast<const char*>(kids.data()), kids.size() * sizeof(uint32_t));
    out += chars;
    h.payloadHash = HashBlock(out.data() + sizeof h, out.size() - sizeof h, 0);
    std::memcpy(out.data(), &h, sizeof h);
    return out;
}

std::optional<JsonDoc> JsonDoc::Unpack(std::unique_ptr<char[]> bytes, size_t size, uint64_t sourceSize,
                                       uint64_t sourceHash, int maxDepth) {
    using Node = JsonValue::Node;
    PackHeader h;
    if (!bytes || size < sizeof h) return std::nullopt;
    std::memcpy(&h, bytes.get(), sizeof h);
    const Node probe = JsonReader::LayoutProbe();
    if (std::memcmp(h.magic, kPackMagic, sizeof h.magic) != 0 ||
        std::memcmp(h.layout, &probe, sizeof h.layout) != 0 || h.sourceSize != sourceSize ||
        h.sourceHash != sourceHash || h.values == 0 || h.chars >= kMaxText ||
        size != sizeof h + uint64_t(h.values) * sizeof(Node) + uint64_t(h.entries) * 4 + h.chars ||
        h.payloadHash != HashBlock(bytes.get() + sizeof h, size - sizeof h, 0))
        return std::nullopt;
    // Sound whatever the bytes say: every place inside the pack, and a tree (each value an entry
    // of one earlier container, so every walk ends) nested no deeper than a parsed text may be.
    const Node* nodes = reinterpret_cast<const Node*>(bytes.get() + sizeof h);
    const uint32_t* kids = reinterpret_cast<const uint32_t*>(nodes + h.values);
    // within[i]: how many containers hold value i, plus one (0: none lists it yet).
    std::vector<uint16_t> within(h.values, 0);
    within[0] = 1;
    const uint64_t chars = h.chars, entries = h.entries;
    const uint32_t values = h.values;
    for (uint32_t i = 0; i < values; ++i) {
        const Node& n = nodes[i];
        const uint32_t w = within[i];
        if (w == 0 || uint64_t(n.keyAt) + n.keyLen > chars) return std::nullopt;
        switch (n.type) {
            case JsonType::Null:
            case JsonType::Bool:
            case JsonType::Integer:
            case JsonType::Unsigned:
            case JsonType::Float:
                break;
            case JsonType::String:
                if (uint64_t(n.span.at) + n.span.n > chars) return std::nullopt;
                break;
            case JsonType::Array:
            case JsonType::Object: {
                if (w > uint32_t(maxDepth) || uint64_t(n.span.at) + n.span.n > entries) return std::nullopt;
                const uint32_t* entry = kids + n.span.at;
                for (uint32_t k = 0; k < n.span.n; ++k) {
                    const uint32_t kid = entry[k];
                    if (kid <= i || kid >= values || within[kid] != 0) return std::nullopt;
                    within[kid] = uint16_t(w + 1);
                }
                break;
            }
            default:
                return std::nullopt;
        }
    }
    JsonDoc doc;
    doc.nodes_ = nodes;
    doc.count_ = h.values;
    doc.kids_ = kids;
    doc.chars_ = reinterpret_cast<const char*>(kids + h.entries);
    doc.text_ = std::move(bytes);
    return doc;
}

}  // namespace ws::engine
