/*
 * Judges whether a downloaded link may be opened and makes downloaded text printable for the log.
 * Both helpers are static and look only at the text they are given, so the caller decides when to
 * apply them to a tile's fields.
 */
#include "services/Links.h"

#include <cctype>
#include <cstdio>

namespace ws {

void Links::Describe(StructBuilder<Links>& b) {
    b.Field("name", &Links::name)
        .Field("TextUrl", &Links::TextUrl)
        .Field("ImageUrl", &Links::ImageUrl)
        .Field("Link", &Links::Link)
        .Field("CpTexture", &Links::CpTexture);
}

// Stops at the first objection. `why` is written only when the answer is false and is otherwise
// left untouched.
bool Links::IsOpenable(std::string_view link, std::string& why) {
    if (link.empty()) {
        why = "it is empty";
        return false;
    }
    // Read as unsigned so that bytes from 0x80 up are not negative and mistaken for control
    // characters.
    for (unsigned char ch : link) {
        if (ch < 0x20 || ch == 0x7f) {
            why = "it contains a control character";
            return false;
        }
        if (ch == ' ') {
            why = "it contains white space";
            return false;
        }
        if (ch == '\\') {
            // URL parsers disagree on whether a backslash ends the host ("a.example\@b.example").
            why = "it contains a backslash";
            return false;
        }
        if (ch >= 0x80) {
            // Addresses travel percent-encoded; raw bytes here could hide Unicode spaces or controls.
            why = "it contains characters outside plain ASCII";
            return false;
        }
    }
    size_t colon = link.find(':');
    std::string scheme;
    if (colon != std::string_view::npos)
        for (char ch : link.substr(0, colon)) scheme += char(std::tolower(static_cast<unsigned char>(ch)));
    // A colon after a slash, question mark or hash belongs to the path or later, not to a scheme:
    // in "/a:b" the slash at 0 precedes the colon at 2. With none of these present the search
    // gives npos, which is never below the colon.
    if (colon == std::string_view::npos || colon == 0 || link.find_first_of("/?#") < colon) {
        why = "it is not an absolute address";
        return false;
    }
    if (scheme != "http" && scheme != "https") {
        why = "its scheme \"" + scheme + "\" is not http or https";
        return false;
    }
    std::string_view rest = link.substr(colon + 1);
    if (rest.substr(0, 2) != "//") {
        why = "it is not an absolute address";
        return false;
    }
    // For "//a.example/x" the slash is found at 11, so 9 characters are taken. Without a delimiter
    // the length stays huge and substr stops at the end.
    std::string_view host = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (host.empty()) {
        why = "it names no host";
        return false;
    }
    return true;
}

std::string Links::ForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char ch : text) {
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\r')
            out += "\\r";
        else if (ch == '\t')
            out += "\\t";
        else if (ch == '\\')
            out += "\\\\";  // so that an escape in the log is never the server's own text
        else if (ch < 0x20 || ch >= 0x7f) {
            // An escape takes four characters and the terminator, as in \x1b for byte 0x1b.
            char b[8];
            snprintf(b, sizeof b, "\\x%02x", ch);
            out += b;
        } else
            out += char(ch);
    }
    return out;
}

}  // namespace ws
