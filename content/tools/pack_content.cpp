// ws_pack_content FILE.json...: writes FILE.pack beside each content file, its tree as the game's
// reader reads it, so that loading a scene is one read and a check instead of a parse. The build
// runs it on every scene and asset; the game reads a pack only while its file is unchanged, so a
// missing or stale pack costs time, never correctness. A file the reader refuses gets no pack
// (the game's own check says why: wavestrike --check-content).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "engine/Content.h"
#include "engine/JsonDoc.h"

namespace fs = std::filesystem;
using ws::engine::Content;
using ws::engine::JsonDoc;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: ws_pack_content FILE.json...\n";
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const fs::path file = argv[i];
        fs::path pack = file;
        pack.replace_extension(".pack");
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << file.string() << ": cannot be read\n";
            return 2;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::error_code ec;
        const std::optional<JsonDoc> doc = JsonDoc::Parse(text, Content::kMaxJsonDepth);
        if (!doc) {
            fs::remove(pack, ec);
            std::cerr << file.string()
                      << ": not read as content (wavestrike --check-content says why); no pack\n";
            continue;
        }
        // Written aside and renamed into place: a game reading the folder meanwhile sees the old
        // pack or the new one, never half of one.
        const std::string bytes = doc->Pack(text.size(), JsonDoc::SourceHash(text));
        fs::path part = pack;
        part += ".part";
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            if (!out.flush()) {
                std::cerr << part.string() << ": cannot be written\n";
                return 2;
            }
        }
        fs::rename(part, pack, ec);
        if (ec) {
            std::cerr << pack.string() << ": cannot be written: " << ec.message() << "\n";
            return 2;
        }
    }
    return 0;
}
