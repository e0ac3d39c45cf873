/*
 * Turns a binary glTF model into a ModelAsset, and computes poses and matrices from the result.
 * Load and FromMemory both go through Parse, which checks the bytes, has tinygltf read them under
 * ModelReadRules and passes the outcome to Convert. Convert copies pictures, materials, nodes with
 * their triangles, and clips, mirroring x on the way; when it fails it returns null with the
 * reason in error. Nodes are stored parents first, which NodeMatrices relies on. A caller starts
 * from RestPose, lays clips over it with Sample and then calls NodeMatrices.
 */
#include "desktop/ModelAsset.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>

#include "desktop/ModelGuard.h"

namespace ws::desktop {

namespace {

// Mirrors glTF's x into the world's (see the header).
glm::vec3 Mirror(glm::vec3 v) { return {-v.x, v.y, v.z}; }
// Mirroring x keeps turns about x and reverses those about y and z: a quarter turn about y, (w
// 0.707, y 0.707), becomes (w 0.707, y -0.707). The constructor takes w first.
glm::quat Mirror(glm::quat q) { return {q.w, q.x, -q.y, -q.z}; }

// The bytes an accessor reads, checked against its view and buffer in arithmetic that cannot
// wrap (a count of 2^62 is refused, not multiplied): `start` and `stride` for reading element i
// at start + i * stride, `size` bytes each. False when it does not fit.
bool Span(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t size, size_t& start, size_t& stride,
          const std::vector<unsigned char>*& data) {
    if (a.sparse.isSparse || a.bufferView < 0 || a.bufferView >= int(m.bufferViews.size())) return false;
    const auto& v = m.bufferViews[a.bufferView];
    if (v.buffer < 0 || v.buffer >= int(m.buffers.size())) return false;
    data = &m.buffers[v.buffer].data;
    // The offset is tested first so that the subtraction after it cannot wrap below zero.
    if (v.byteOffset > data->size() || v.byteLength > data->size() - v.byteOffset) return false;
    // A stride of 0 means the elements are packed with no gap.
    stride = v.byteStride ? v.byteStride : size;
    if (stride < size) return false;  // elements may not overlap
    if (a.byteOffset > v.byteLength) return false;
    const size_t room = v.byteLength - a.byteOffset;  // bytes of the view from the first element on
    // The last element needs only its own size, not a whole stride. Three 12-byte positions at
    // stride 16 take 2 * 16 + 12 = 44 bytes: with 44, (44 - 12) / 16 = 2 lets them pass; with 43
    // it is 1 and they are refused.
    if (a.count > 0 && (room < size || (a.count - 1) > (room - size) / stride)) return false;
    start = v.byteOffset + a.byteOffset;
    return true;
}

// The accessor's elements as floats, `width` per element; false when it is not float data.
bool Floats(const tinygltf::Model& m, int index, int width, std::vector<float>& out) {
    if (index < 0 || index >= int(m.accessors.size())) return false;
    const auto& a = m.accessors[index];
    // Integer data is refused as well, so a primitive whose texture coordinates are stored as
    // bytes or shorts is read as having none.
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) return false;
    if (tinygltf::GetNumComponentsInType(a.type) != width) return false;
    size_t start = 0, stride = 0;
    const std::vector<unsigned char>* data = nullptr;
    if (!Span(m, a, sizeof(float) * width, start, stride, data)) return false;
    out.resize(a.count * width);
    // Copied byte by byte because nothing guarantees that start + i * stride is aligned for a
    // float.
    for (size_t i = 0; i < a.count; ++i)
        std::memcpy(&out[i * width], &(*data)[start + i * stride], sizeof(float) * width);
    return true;
}

// Gives every index as 32 bits and below vertexCount, whatever width it was stored in; false when
// that cannot be done.
bool Indices(const tinygltf::Model& m, int index, size_t vertexCount, std::vector<uint32_t>& out) {
    if (index < 0) {  // not indexed: the vertices in order
        out.resize(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) out[i] = uint32_t(i);
        return true;
    }
    if (index >= int(m.accessors.size())) return false;
    const auto& a = m.accessors[index];
    if (tinygltf::GetNumComponentsInType(a.type) != 1) return false;
    const int bytes = tinygltf::GetComponentSizeInBytes(a.componentType);
    if (bytes != 1 && bytes != 2 && bytes != 4) return false;
    const size_t size = size_t(bytes);
    size_t start = 0, stride = 0;
    const std::vector<unsigned char>* data = nullptr;
    if (!Span(m, a, size, start, stride, data)) return false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        // Cleared each time, since a 1- or 2-byte index fills only the low bytes.
        uint32_t x = 0;
        std::memcpy(&x, &(*data)[start + i * stride], size);  // little-endian, as glTF is
        // ReadPart looks up positions, normals and uvs by these numbers without testing them
        // again.
        if (x >= vertexCount) return false;
        out[i] = x;
    }
    return true;
}

// A member of a JSON object in an extension, or null: never the parser's asserting lookups.
const tinygltf::Value* Member(const tinygltf::Value& v, const char* key) {
    return v.IsObject() && v.Has(key) ? &v.Get(key) : nullptr;
}

// A whole number in [0, bound), or -1.
int IndexIn(const tinygltf::Value* v, size_t bound) {
    if (!v || !v->IsNumber()) return -1;
    const double d = v->GetNumberAsDouble();
    // Written as a negated range so that NaN fails too. With a bound of 3, the values 0, 1 and 2
    // pass, while 3, -1 and 1.5 give -1.
    if (!(d >= 0 && d < double(bound)) || d != std::floor(d)) return -1;
    return int(d);
}

// Appends one primitive to part as plain triangles, three vertices each with no sharing. The count
// in vertices runs over the whole model, so a mesh used by two nodes is counted twice.
bool ReadPart(const tinygltf::Model& m, const tinygltf::Primitive& p,
              const std::vector<std::string>& variants, size_t& vertices, ModelPart& part,
              std::string& error) {
    if (p.mode != TINYGLTF_MODE_TRIANGLES) {
        error = "only triangle lists are drawn";
        return false;
    }
    auto pos = p.attributes.find("POSITION");
    std::vector<float> positions, normals, uvs;
    if (pos == p.attributes.end() || !Floats(m, pos->second, 3, positions)) {
        error = "a primitive without float positions";
        return false;
    }
    size_t n = positions.size() / 3;
    auto nrm = p.attributes.find("NORMAL");
    // Normals that cannot be read, or whose number differs from the positions', are treated as
    // absent and replaced by flat ones; texture coordinates in that case become 0.
    bool hasNormals =
        nrm != p.attributes.end() && Floats(m, nrm->second, 3, normals) && normals.size() == n * 3;
    auto tex = p.attributes.find("TEXCOORD_0");
    bool hasUv = tex != p.attributes.end() && Floats(m, tex->second, 2, uvs) && uvs.size() == n * 2;
    std::vector<uint32_t> idx;
    // The loop below takes indices three at a time, so their number must be a multiple of three.
    if (!Indices(m, p.indices, n, idx) || idx.size() % 3) {
        error = "bad triangle indices";
        return false;
    }
    if (p.material >= int(m.materials.size()) || (p.material >= 0 && m.materials.empty())) {
        error = "material " + std::to_string(p.material) + " of " + std::to_string(m.materials.size());
        return false;
    }
    // Counted after the indices are expanded: a square of 4 positions and 6 indices adds 6. The
    // limit is tested before the memory for them is reserved.
    vertices += idx.size();
    if (vertices > ModelLimits::kVertices) {
        error = "more than " + std::to_string(ModelLimits::kVertices) + " vertices";
        return false;
    }
    // A primitive without a material has -1 and takes material 0, which exists because Convert
    // adds a default to an empty list.
    part.material = std::max(0, p.material);
    part.vertices.reserve(idx.size());
    for (size_t t = 0; t < idx.size(); t += 3) {
        ModelVertex v[3];
        for (int k = 0; k < 3; ++k) {
            uint32_t i = idx[t + k];
            v[k].position = Mirror(glm::vec3(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]));
            v[k].normal = hasNormals
                              ? Mirror(glm::vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]))
                              : glm::vec3(0);
            v[k].uv = hasUv ? glm::vec2(uvs[i * 2], uvs[i * 2 + 1]) : glm::vec2(0);
        }
        if (!hasNormals) {  // flat: the face's own normal
            // A triangle (0,0,0), (1,0,0), (0,1,0) faces +z in glTF. Mirrored, its second corner
            // is (-1,0,0) and the cross product gives -z, hence the minus below. A triangle
            // without area has no direction and gets the up vector instead of a division by zero.
            glm::vec3 fn = glm::cross(v[1].position - v[0].position, v[2].position - v[0].position);
            float len = glm::length(fn);
            // (the cross product of mirrored numbers points inwards)
            for (auto& x : v) x.normal = len > 0 ? -fn / len : glm::vec3(0, 1, 0);
        }
        // The mirrored numbers in a left-handed world keep the faces' turn as seen from outside,
        // so the winding stays as it is.
        part.vertices.push_back(v[0]);
        part.vertices.push_back(v[1]);
        part.vertices.push_back(v[2]);
    }
    auto ext = p.extensions.find("KHR_materials_variants");
    if (const tinygltf::Value* maps = ext != p.extensions.end() ? Member(ext->second, "mappings") : nullptr) {
        // Each mapping names one material and the variants that use it. A wrong index fails the
        // whole model instead of being skipped.
        for (size_t i = 0; i < maps->ArrayLen(); ++i) {
            const auto& mapping = maps->Get(int(i));
            const int mat = IndexIn(Member(mapping, "material"), m.materials.size());
            const tinygltf::Value* vs = Member(mapping, "variants");
            if (mat < 0 || !vs || !vs->IsArray()) {
                error = "variant mapping " + std::to_string(i) + ": not a material of the model";
                return false;
            }
            for (size_t k = 0; k < vs->ArrayLen(); ++k) {
                const int vi = IndexIn(&vs->Get(int(k)), variants.size());
                if (vi < 0) {
                    error = "variant mapping " + std::to_string(i) + ": not a variant of the model";
                    return false;
                }
                // If two mappings name the same variant, the later one wins.
                part.variantMaterial[vi] = mat;
            }
        }
    }
    return true;
}

// The order of the steps matters. Variant names come first because ReadPart checks mappings
// against them, pictures come before the materials that refer to them, and nodes before clips,
// whose channels are renumbered through newIndex.
std::unique_ptr<ModelAsset> Convert(const tinygltf::Model& m, ModelReadRules& rules, std::string& error) {
    auto out = std::make_unique<ModelAsset>();
    if (m.nodes.size() > ModelLimits::kNodes) {
        error = std::to_string(m.nodes.size()) + " nodes, more than " + std::to_string(ModelLimits::kNodes);
        return nullptr;
    }
    auto root = m.extensions.find("KHR_materials_variants");
    // A name's place in this list is the variant's index, used as the key in variantMaterial and
    // returned by FindVariant.
    if (const tinygltf::Value* vs = root != m.extensions.end() ? Member(root->second, "variants") : nullptr) {
        for (size_t i = 0; i < vs->ArrayLen(); ++i) {
            const tinygltf::Value* name = Member(vs->Get(int(i)), "name");
            if (!name || !name->IsString()) {
                error = "variant " + std::to_string(i) + " has no name";
                return nullptr;
            }
            out->variants.push_back(name->Get<std::string>());
        }
    }
    for (const auto& stored : m.images) {
        // A copy, because decoding writes into the image and the model is const.
        tinygltf::Image img = stored;
        ModelTexture t;
        // A picture in a buffer view is decoded here, from a view checked against its buffer.
        if (img.image.empty() && img.bufferView >= 0) {
            const tinygltf::BufferView* v =
                img.bufferView < int(m.bufferViews.size()) ? &m.bufferViews[size_t(img.bufferView)] : nullptr;
            const auto* data = v && v->buffer >= 0 && v->buffer < int(m.buffers.size())
                                   ? &m.buffers[size_t(v->buffer)].data
                                   : nullptr;
            if (!data || v->byteOffset > data->size() || v->byteLength > data->size() - v->byteOffset) {
                error = "image \"" + img.name + "\": a buffer view outside its buffer";
                return nullptr;
            }
            std::string why;
            if (!rules.DecodeInto(img, data->data() + v->byteOffset, v->byteLength, why)) {
                error = "image \"" + img.name + "\": " + why;
                return nullptr;
            }
        }
        // Applies however the picture was decoded, and also stops one that still has no pixels.
        // The byte count must match the size: 2 by 2 pixels take 16 bytes.
        if (img.component != 4 || img.bits != 8 || img.width <= 0 || img.height <= 0 ||
            img.image.size() != size_t(img.width) * img.height * 4) {
            error = "image \"" + img.name + "\" is not 8-bit RGBA";
            return nullptr;
        }
        t.width = img.width;
        t.height = img.height;
        t.rgba = img.image;
        out->textures.push_back(std::move(t));
    }
    for (const auto& mat : m.materials) {
        ModelMaterial x;
        x.name = mat.name;
        const auto& c = mat.pbrMetallicRoughness.baseColorFactor;
        if (c.size() == 4) x.color = glm::vec4(c[0], c[1], c[2], c[3]);
        if (mat.emissiveFactor.size() == 3)
            x.emissive = glm::vec3(mat.emissiveFactor[0], mat.emissiveFactor[1], mat.emissiveFactor[2]);
        x.blend = mat.alphaMode == "BLEND";
        int tex = mat.pbrMetallicRoughness.baseColorTexture.index;
        // An index of -1 means no texture and passes. The order of the tests keeps m.textures from
        // being read before tex is known to be in range.
        if (tex >= int(m.textures.size()) ||
            (tex >= 0 && (m.textures[tex].source >= int(out->textures.size()) ||
                          m.textures[tex].sampler >= int(m.samplers.size())))) {
            error = "material \"" + mat.name + "\": a texture the model does not have";
            return nullptr;
        }
        if (tex >= 0) {
            int src = m.textures[tex].source;
            if (src >= 0) {
                x.texture = src;
                int s = m.textures[tex].sampler;
                // The filter is stored with the picture, so materials sharing a picture share the
                // setting read last. A sampler that names no filter counts as smooth.
                if (s >= 0)
                    out->textures[src].smooth = m.samplers[s].magFilter != TINYGLTF_TEXTURE_FILTER_NEAREST;
            }
        }
        out->materials.push_back(std::move(x));
    }
    // At least one material has to exist, since parts without one point at index 0. This one is
    // light grey, with no texture (-1) and no blending.
    if (out->materials.empty())
        out->materials.push_back({"default", glm::vec4(0.8f), glm::vec3(0), -1, false});

    // Nodes, parents first, from the default scene's roots.
    int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
    // Also catches a model without scenes, where index 0 is already out of range.
    if (sceneIndex >= int(m.scenes.size())) {
        error = "no scene";
        return nullptr;
    }
    size_t vertices = 0, keys = 0;
    std::vector<int> order, parentOf;
    // Maps a glTF node number to its place in out->nodes; -1 marks a node the scene does not
    // reach.
    std::vector<int> newIndex(m.nodes.size(), -1);
    for (int r : m.scenes[sceneIndex].nodes) {
        order.push_back(r);
        parentOf.push_back(-1);
    }
    // The list grows while it is walked, level by level, so a parent always lands before its
    // children. A root 2 with children 0 and 1 gives the order 2, 0, 1, and newIndex becomes 1, 2,
    // 0.
    for (size_t i = 0; i < order.size(); ++i) {
        int n = order[i];
        // Meeting a node twice means it has two parents or lies on a cycle. Stopping here is also
        // what ends the walk on a cycle, which would otherwise grow the list forever.
        if (n < 0 || n >= int(m.nodes.size()) || newIndex[n] >= 0) {
            error = "a node tree that is not a tree";
            return nullptr;
        }
        newIndex[n] = int(i);
        for (int c : m.nodes[n].children) {
            order.push_back(c);
            parentOf.push_back(int(i));
        }
    }
    for (size_t i = 0; i < order.size(); ++i) {
        const auto& src = m.nodes[order[i]];
        ModelNode node;
        node.name = src.name;
        node.parent = parentOf[i];
        // Clips replace translation, rotation and scale separately, so a node has to come with the
        // three apart.
        if (src.matrix.size() == 16) {
            error = "node \"" + src.name + "\" has a matrix; only translation, rotation and scale are read";
            return nullptr;
        }
        if (src.translation.size() == 3)
            node.t = Mirror(glm::vec3(src.translation[0], src.translation[1], src.translation[2]));
        // glTF stores x, y, z, w, while glm's constructor wants w first.
        if (src.rotation.size() == 4)
            node.r = Mirror(glm::quat(float(src.rotation[3]), float(src.rotation[0]), float(src.rotation[1]),
                                      float(src.rotation[2])));
        // Scale is not mirrored: flipping x before and after a scale cancels out.
        if (src.scale.size() == 3) node.s = glm::vec3(src.scale[0], src.scale[1], src.scale[2]);
        if (src.mesh >= int(m.meshes.size())) {
            error = "node \"" + src.name + "\": a mesh the model does not have";
            return nullptr;
        }
        if (src.mesh >= 0) {
            // Each node gets its own copy of the mesh's parts, even when another node uses the
            // same mesh.
            for (const auto& prim : m.meshes[src.mesh].primitives) {
                ModelPart part;
                if (!ReadPart(m, prim, out->variants, vertices, part, error)) {
                    error = "mesh \"" + m.meshes[src.mesh].name + "\": " + error;
                    return nullptr;
                }
                if (part.material >= int(out->materials.size())) part.material = 0;
                node.parts.push_back(int(out->parts.size()));
                out->parts.push_back(std::move(part));
            }
        }
        out->nodes.push_back(std::move(node));
    }

    for (const auto& anim : m.animations) {
        ModelClip clip;
        clip.name = anim.name;
        for (const auto& ch : anim.channels) {
            // A channel for a node outside the scene is dropped without failing the model, as
            // there is nothing for it to move.
            if (ch.target_node < 0 || ch.target_node >= int(newIndex.size()) || newIndex[ch.target_node] < 0)
                continue;
            if (ch.sampler < 0 || ch.sampler >= int(anim.samplers.size())) continue;
            ModelClip::Channel c;
            c.node = newIndex[ch.target_node];
            int width = 3;
            if (ch.target_path == "rotation") {
                c.path = ModelClip::Path::Rotation;
                width = 4;
            } else if (ch.target_path == "translation") {
                c.path = ModelClip::Path::Translation;
            } else if (ch.target_path == "scale") {
                c.path = ModelClip::Path::Scale;
            } else {
                continue;  // morph weights: not drawn
            }
            const auto& s = anim.samplers[ch.sampler];
            std::vector<float> values;
            // There must be exactly one value per key: two rotation keys need 8 floats. Cubic
            // spline data carries three values per key, 24 floats here, and is refused. Sample
            // relies on a channel having at least one key.
            if (!Floats(m, s.input, 1, c.times) || !Floats(m, s.output, width, values) ||
                values.size() != c.times.size() * width || c.times.empty()) {
                error = "animation \"" + anim.name + "\": bad keys";
                return nullptr;
            }
            // The limit covers the keys of all clips together.
            keys += c.times.size();
            if (keys > ModelLimits::kKeys) {
                error = "more than " + std::to_string(ModelLimits::kKeys) + " animation keys";
                return nullptr;
            }
            for (size_t k = 0; k < c.times.size(); ++k) {
                const float* v = &values[k * width];
                glm::vec4 x(v[0], v[1], v[2], width == 4 ? v[3] : 0);
                if (c.path == ModelClip::Path::Translation) x = glm::vec4(Mirror(glm::vec3(x)), 0);
                // The same mirroring as for a node's rotation, on a vector that keeps w last;
                // Sample puts w first again when it builds the quaternion.
                if (c.path == ModelClip::Path::Rotation) x = glm::vec4(x.x, -x.y, -x.z, x.w);
                c.values.push_back(x);
            }
            // Channels may end at different times; the clip lasts as long as its longest one.
            clip.length = std::max(clip.length, c.times.back());
            clip.channels.push_back(std::move(c));
        }
        out->clips.push_back(std::move(clip));
    }

    // The bounds are those of the rest pose, so a clip can carry parts beyond them. bound is a
    // radius about the model's origin, not about the middle of the box.
    std::vector<glm::mat4> world;
    out->NodeMatrices(out->RestPose(), world);
    bool first = true;
    for (size_t i = 0; i < out->nodes.size(); ++i)
        for (int p : out->nodes[i].parts)
            for (const auto& v : out->parts[p].vertices) {
                glm::vec3 w(world[i] * glm::vec4(v.position, 1));
                out->bound = std::max(out->bound, glm::length(w));
                // The first vertex replaces the starting values, so the box does not stretch to
                // take in a point the model never touches.
                out->boundsMin = first ? w : glm::min(out->boundsMin, w);
                out->boundsMax = first ? w : glm::max(out->boundsMax, w);
                first = false;
            }
    return out;
}

}  // namespace

// A variant this part has no mapping for, including the -1 FindVariant gives for an unknown name,
// uses the part's own material.
int ModelPart::MaterialFor(int variant) const {
    auto it = variantMaterial.find(variant);
    return it == variantMaterial.end() ? material : it->second;
}

namespace {

std::unique_ptr<ModelAsset> Parse(const std::vector<uint8_t>& glb, const std::string& folder,
                                  std::string& error) {
    // An empty string from CheckGlb means the bytes passed; the parser sees them only after that.
    if (error = CheckGlb(glb); !error.empty()) return nullptr;
    tinygltf::TinyGLTF loader;
    // Convert decodes pictures through the same object, so it has to live until Convert returns.
    ModelReadRules rules(folder);
    rules.SetOn(loader);
    tinygltf::Model m;
    std::string err, warn;
    if (!loader.LoadBinaryFromMemory(&m, &err, &warn, glb.data(), unsigned(glb.size()), folder)) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // Joins a message of several lines into one, after trailing breaks are stripped.
        for (char& c : err)
            if (c == '\n') c = ';';
        // A refusal by the rules is reported ahead of the parser's own message, and a fixed text
        // stands in when neither gave one.
        error = !rules.refused.empty() ? rules.refused : err.empty() ? "not a glTF binary file" : err;
        return nullptr;
    }
    return Convert(m, rules, error);
}

}  // namespace

std::unique_ptr<ModelAsset> ModelAsset::Load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file;
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    // The size is tested before anything is read into memory. If tellg fails, its -1 becomes a
    // huge size_t and is refused here too.
    if (size_t(in.tellg()) > ModelLimits::kFileBytes) {
        error = file + ": larger than 64 MB";
        return nullptr;
    }
    // Without going back to the start, the read below would find nothing.
    in.seekg(0);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Outside files only from the model's own folder.
    const auto folder =
        std::filesystem::absolute(std::filesystem::path(file)).parent_path().lexically_normal();
    auto m = Parse(bytes, folder.string(), error);
    if (!m) error = file + ": " + error;
    return m;
}

std::unique_ptr<ModelAsset> ModelAsset::FromMemory(const std::vector<uint8_t>& glb, std::string& error) {
    return Parse(glb, "", error);
}

// When several nodes share a name the first is returned, and since parents are stored first, that
// is never one below another of the same name.
int ModelAsset::FindNode(std::string_view n) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == n) return int(i);
    return -1;
}

int ModelAsset::FindVariant(std::string_view v) const {
    for (size_t i = 0; i < variants.size(); ++i)
        if (variants[i] == v) return int(i);
    return -1;
}

// The pointer leads into clips, so it lasts only as long as the asset and that list stay
// unchanged.
const ModelClip* ModelAsset::FindClip(std::string_view c) const {
    for (const auto& clip : clips)
        if (clip.name == c) return &clip;
    return nullptr;
}

// One entry per node in the order of nodes, which is how Sample and NodeMatrices index a pose.
ModelPose ModelAsset::RestPose() const {
    ModelPose p;
    for (const auto& n : nodes) {
        p.t.push_back(n.t);
        p.r.push_back(n.r);
        p.s.push_back(n.s);
    }
    return p;
}

// Mixes the clip into what out already holds: weight 1 replaces it, 0 leaves it, and nodes the
// clip has no channel for keep their values. With x keyed 0 at 0 s and 2 at 1 s, time 0.25 gives
// 0.5; at weight 0.5 over a pose with x = 0 the result is 0.25.
void ModelAsset::Sample(const ModelClip& clip, float time, bool loop, float weight, ModelPose& out) const {
    // A looping clip of 2 s at time 5 is read at 1; one that does not loop stays on its last key.
    // Negative times count as 0, since fmod would keep the sign.
    if (clip.length > 0)
        time = loop ? std::fmod(std::max(time, 0.0f), clip.length) : std::clamp(time, 0.0f, clip.length);
    weight = std::clamp(weight, 0.0f, 1.0f);
    for (const auto& c : clip.channels) {
        // Skips nodes the pose has no entry for. Only t is tested, so r and s must be as long as
        // t.
        if (c.node >= int(out.t.size())) continue;
        // The key pair around `time` (keys are few: a linear walk is quick).
        size_t k = 0;
        while (k + 1 < c.times.size() && c.times[k + 1] <= time) ++k;
        // From the last key on, b is the same key as a. Before the first key, f is clamped to 0,
        // so the first value holds.
        glm::vec4 a = c.values[k], b = c.values[std::min(k + 1, c.values.size() - 1)];
        float span = k + 1 < c.times.size() ? c.times[k + 1] - c.times[k] : 0;
        float f = span > 0 ? std::clamp((time - c.times[k]) / span, 0.0f, 1.0f) : 0;
        switch (c.path) {
            case ModelClip::Path::Translation:
                out.t[c.node] = glm::mix(out.t[c.node], glm::vec3(glm::mix(a, b, f)), weight);
                break;
            case ModelClip::Path::Scale:
                out.s[c.node] = glm::mix(out.s[c.node], glm::vec3(glm::mix(a, b, f)), weight);
                break;
            case ModelClip::Path::Rotation: {
                glm::quat qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
                // The inner slerp goes between the two keys, the outer one from the pose to that
                // result; mixing the four numbers directly would not keep the rotation at unit
                // length.
                out.r[c.node] = glm::slerp(out.r[c.node], glm::slerp(qa, qb, f), weight);
                break;
            }
        }
    }
}

// Gives each node's matrix in the model's space. The pose must have an entry for every node.
void ModelAsset::NodeMatrices(const ModelPose& pose, std::vector<glm::mat4>& out) const {
    out.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Read from the right: a vertex is scaled, then turned, then moved.
        glm::mat4 local = glm::translate(glm::mat4(1), pose.t[i]) * glm::mat4_cast(pose.r[i]) *
                          glm::scale(glm::mat4(1), pose.s[i]);
        // The parent's matrix is already final here, because its index is lower than i.
        out[i] = nodes[i].parent >= 0 ? out[nodes[i].parent] * local : local;
    }
}

}  // namespace ws::desktop
