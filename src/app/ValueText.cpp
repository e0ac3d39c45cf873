/*
 * Converts typed field values to and from scenario text, switching on the kind held in a type
 * descriptor while the value itself arrives as an untyped pointer. Formatting recurses through
 * lists and records. Matching parses the expected text for booleans, numbers and vectors, and for
 * the other kinds compares it with the formatted value, so a change to the formatted text also
 * changes what matches. The pointer must really address a value of the described type, since the
 * casts are unchecked.
 */
#include "app/ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/EventList.h"

namespace ws::app {

// The whole text must be consumed: "12" passes, while "12x", "+5", " 5" and a number too big for
// int fail. Use the result only after true, because "12x" has already stored 12 when the end check
// fails.
bool ParseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// strtod needs a terminated string, which a view does not promise, hence the copy. Text left over
// after the number, infinity and NaN are refused, and `out` is then left unchanged.
bool ParseFloat(std::string_view s, float& out) {
    std::string str(s);
    if (str.empty()) return false;
    char* end = nullptr;
    double d = std::strtod(str.c_str(), &end);
    if (end != str.c_str() + str.size() || !std::isfinite(d)) return false;
    out = float(d);
    return true;
}

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads exactly n numbers in parentheses, with spaces allowed around each. On failure the earlier
// elements of `out` may already be written, so callers pass a temporary array.
bool ParseFloats(std::string_view s, size_t n, float* out) {
    s = Trim(s);
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
    s = s.substr(1, s.size() - 2);
    for (size_t i = 0; i < n; ++i) {
        size_t comma = s.find(',');
        // A comma must follow each number but the last. With n = 2, "(1)" fails at i = 0 for lack
        // of a comma, and "(1, 2, 3)" fails at i = 1 because one remains.
        if ((comma == std::string_view::npos) != (i == n - 1)) return false;
        if (!ParseFloat(Trim(s.substr(0, comma)), out[i])) return false;
        if (comma != std::string_view::npos) s = s.substr(comma + 1);
    }
    return true;
}

// The comma operator assigns `b` and then returns true; on any other word `b` stays unassigned.
bool ParseBool(std::string_view s, bool& b) {
    if (s == "true" || s == "1") return b = true, true;
    if (s == "false" || s == "0") return b = false, true;
    return false;
}

}  // namespace

std::string FormatValue(const TypeDesc& t, const void* v) {
    switch (t.kind) {
        case Kind::Bool:
            return *static_cast<const bool*>(v) ? "true" : "false";
        case Kind::Int:
            return std::to_string(*static_cast<const int*>(v));
        case Kind::Enum:
            return std::to_string(t.getInt(v));
        case Kind::Float:
            return FormatFloat(*static_cast<const float*>(v));
        case Kind::String:
            return *static_cast<const std::string*>(v);
        case Kind::Vec2: {
            auto p = static_cast<const Vec2*>(v);
            return "(" + FormatFloat(p->x) + ", " + FormatFloat(p->y) + ")";
        }
        case Kind::Vec3: {
            auto p = static_cast<const Vec3*>(v);
            return "(" + FormatFloat(p->x) + ", " + FormatFloat(p->y) + ", " + FormatFloat(p->z) + ")";
        }
        case Kind::ObjectRef:
        case Kind::ComponentRef: {
            // An object gives its own name and a component the name of the object it sits on, so
            // two components of one object read the same.
            Object* o = t.getRef(v);
            if (!o) return "none";
            if (auto* g = dynamic_cast<GameObject*>(o)) return g->name();
            if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().name();
            return "none";
        }
        case Kind::Clip: {
            auto c = static_cast<const AudioClip*>(v);
            return c->empty() ? "none" : c->name;
        }
        case Kind::Sprite: {
            auto s = static_cast<const Sprite*>(v);
            // A sprite that is present but nameless reads "set", which keeps it distinct from
            // "none".
            return s->empty() ? "none" : (s->name.empty() ? "set" : s->name);
        }
        case Kind::Events:
            return std::to_string(static_cast<const EventList*>(v)->size()) + " listener(s)";
        case Kind::List: {
            std::string s = "[";
            // The descriptor's element access takes a non-const pointer; the elements are only
            // read here.
            void* list = const_cast<void*>(v);
            for (size_t i = 0; i < t.size(v); ++i) s += (i ? ", " : "") + FormatValue(*t.elem, t.at(list, i));
            return s + "]";
        }
        case Kind::Struct: {
            std::string s = "{";
            bool first = true;
            for (auto& f : t.st->fields) {
                s += (first ? "" : ", ") + f.name + ": " + FormatValue(*f.type, f.addr(const_cast<void*>(v)));
                first = false;
            }
            return s + "}";
        }
    }
    return "?";
}

// False has two meanings: `error` is set when the text is unreadable and left alone when the value
// simply differs, so callers should clear it first.
bool MatchValue(const TypeDesc& t, const void* v, std::string_view expected, std::string& error) {
    expected = Trim(expected);
    switch (t.kind) {
        case Kind::Bool: {
            bool b;
            if (!ParseBool(expected, b)) return error = "true or false", false;
            return b == *static_cast<const bool*>(v);
        }
        case Kind::Int:
        case Kind::Enum: {
            int i;
            if (!ParseInt(expected, i)) return error = "a whole number", false;
            return i == (t.kind == Kind::Int ? *static_cast<const int*>(v) : t.getInt(v));
        }
        case Kind::Float: {
            float f;
            if (!ParseFloat(expected, f)) return error = "a number", false;
            // For a field holding 0.5, the text "0.50005" matches and "0.5002" does not.
            return std::fabs(f - *static_cast<const float*>(v)) <= 1e-4f;
        }
        case Kind::Vec2: {
            float f[2];
            if (!ParseFloats(expected, 2, f)) return error = "(x, y)", false;
            auto p = static_cast<const Vec2*>(v);
            return std::fabs(f[0] - p->x) <= 1e-4f && std::fabs(f[1] - p->y) <= 1e-4f;
        }
        case Kind::Vec3: {
            float f[3];
            if (!ParseFloats(expected, 3, f)) return error = "(x, y, z)", false;
            auto p = static_cast<const Vec3*>(v);
            return std::fabs(f[0] - p->x) <= 1e-4f && std::fabs(f[1] - p->y) <= 1e-4f &&
                   std::fabs(f[2] - p->z) <= 1e-4f;
        }
        // Exact text comparison, so a list needs the same ", " separators, and floats inside lists
        // or records get no tolerance.
        default:
            return FormatValue(t, v) == expected;
    }
}

bool ParseValue(const TypeDesc& t, void* v, std::string_view text, std::string& error) {
    text = Trim(text);
    switch (t.kind) {
        case Kind::Bool:
            if (!ParseBool(text, *static_cast<bool*>(v))) return error = "true or false", false;
            return true;
        case Kind::Int:
            if (!ParseInt(text, *static_cast<int*>(v))) return error = "a whole number", false;
            return true;
        case Kind::Enum: {
            int i;
            if (!ParseInt(text, i)) return error = "a whole number", false;
            // Stored through the descriptor rather than an int pointer, as the reads do with
            // getInt.
            t.setInt(v, i);
            return true;
        }
        case Kind::Float:
            if (!ParseFloat(text, *static_cast<float*>(v))) return error = "a number", false;
            return true;
        case Kind::String:
            *static_cast<std::string*>(v) = std::string(text);
            return true;
        case Kind::Vec2: {
            // Parsed into a temporary first, so a bad vector leaves the field untouched.
            float f[2];
            if (!ParseFloats(text, 2, f)) return error = "(x, y)", false;
            *static_cast<Vec2*>(v) = {f[0], f[1]};
            return true;
        }
        case Kind::Vec3: {
            float f[3];
            if (!ParseFloats(text, 3, f)) return error = "(x, y, z)", false;
            *static_cast<Vec3*>(v) = {f[0], f[1], f[2]};
            return true;
        }
        // References, clips, sprites, event lists, lists and records are refused without being
        // written.
        default:
            return error = "a value that can be set from a scenario (bool, number, text, vector)", false;
    }
}

}  // namespace ws::app
