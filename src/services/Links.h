#pragma once
// One promoted app of the cross-promotion tiles: two web addresses authored with the scene, and
// the link and picture downloaded from them during the run (kept in memory only).
#include <string>
#include <string_view>

#include "platform/Assets.h"
#include "platform/Registry.h"

namespace ws {

struct Links {
    std::string name;      // a label for the scene's author
    std::string TextUrl;   // a plain-text file whose whole body is the link to open
    std::string ImageUrl;  // the tile's picture
    std::string Link;      // downloaded; empty until its download succeeds
    Sprite CpTexture;      // downloaded; empty until its download succeeds

    static void Describe(StructBuilder<Links>& b);

    // A downloaded link is opened only when it is an absolute http or https address made of
    // plain, visible ASCII characters (no white space, no control characters, no backslash).
    // Otherwise `why` says what is wrong with it.
    static bool IsOpenable(std::string_view link, std::string& why);
    // Downloaded text made safe for one debug line: \n, \r, \t, a backslash as \\, and every
    // other byte outside printable ASCII (controls, DEL, 0x80-0xFF) as \xHH.
    static std::string ForLog(std::string_view text);
};

}  // namespace ws
