/*
 * Parses the binary model file into a scene: a header with magic and version 1.0, a material list,
 * then one root node whose records nest their children depth first. The readers throw a
 * std::string describing the damage, and Load turns any such throw into an empty scene with error
 * set, so a file is taken whole or not at all. A node with a wrong end tag is skipped rather than
 * fatal, and its line goes to dropped.
 */
#include "resources/ModelReader.h"

#include "runtime/Stream.h"

namespace {

// type, empty name, childCount, dataSize, base data without tracks, end tag.
const int64_t kSmallestNodeRecord = 4 + 1 + 4 + 4 + 51 + 4;
// empty name, three colours, shininess, self-illumination, tiling, layer count.
const int64_t kSmallestMaterialRecord = 1 + 48 + 4 + 4 + 1 + 4;

std::string At(CStream& stream)
{
    return " at byte " + std::to_string(stream.Tell());
}

} // namespace

int64_t BytesLeft(CStream& stream)
{
    return int64_t(stream.GetSize()) - stream.Tell();
}

bool ReadModelString(CStream& stream, std::string& value)
{
    // True only when the stream moved by the string's length plus one byte, so a short read fails.
    const int64_t before = stream.Tell();
    stream.ReadString(value);
    return stream.Tell() - before == int64_t(value.size()) + 1;
}

bool WriteModelString(CStream& stream, const std::string& value)
{
    const int64_t before = stream.Tell();
    stream.WriteString(value);
    return stream.Tell() - before == int64_t(value.size()) + 1;
}

CSceneNode* CScene::Load(CStream& stream)
{
    root.reset();
    materials.clear();
    error.clear();
    dropped.clear();
    try
    {
        if (!ReadHeader(stream))
            throw std::string("not a model file (header)");
        ReadMaterials(stream);
        std::unique_ptr<CSceneNode> node = ReadNode(stream, this);
        if (!node)
            throw dropped.back();
        root = std::move(node);
    }
    catch (const std::string& message)
    {
        root.reset();
        materials.clear();
        error = message;
    }
    // The root pointer doubles as the result: null after any failure.
    return root.get();
}

bool CScene::ReadHeader(CStream& stream)
{
    uint32_t magic = 0;
    unsigned char major = 0, minor = 0;
    if (!stream.ReadUInt(magic) || !stream.ReadBytes(&major, 1) || !stream.ReadBytes(&minor, 1))
        return false;
    return magic == kMagic && major == 1 && minor == 0;
}

void CScene::ReadMaterials(CStream& stream)
{
    int32_t count = 0;
    if (!stream.ReadInt(count))
        throw "truncated material count" + At(stream);
    if (count < 1)
        return;
    // Every material takes at least 62 bytes, so a count of 1000 needs 62000 bytes left before
    // anything is allocated.
    if (int64_t(count) * kSmallestMaterialRecord > BytesLeft(stream))
        throw "material count " + std::to_string(count) + " exceeds the data";
    for (int32_t i = 0; i < count; ++i)
    {
        auto material = std::make_unique<CMaterial>();
        if (!material->Read(stream))
            throw "damaged material " + std::to_string(i) + At(stream);
        materials.push_back(std::move(material));
    }
}

std::unique_ptr<CSceneNode> CScene::ReadNode(CStream& stream, CScene* owner, int32_t depth)
{
    if (depth >= kMaxDepth)
        throw "nodes nested deeper than " + std::to_string(kMaxDepth) + At(stream);
    int32_t type = 0, childCount = 0, dataSize = 0;
    std::string name;
    if (!stream.ReadInt(type) || !ReadModelString(stream, name) || !stream.ReadInt(childCount) ||
        !stream.ReadInt(dataSize))
        throw "truncated node record" + At(stream);
    const int64_t start = stream.Tell();

    std::unique_ptr<CSceneNode> node = CSceneNode::Create(type, owner);
    if (!node)
        throw "unknown node type " + std::to_string(type) + At(stream);
    node->SetName(name);

    const int32_t baseSize = node->ReadBase(stream);
    if (baseSize == 0)
        throw "damaged base data of node \"" + name + "\"" + At(stream);
    if (!node->Read(stream))
        throw "damaged data of node \"" + name + "\"" + At(stream);
    // Only the type-specific part counts against dataSize: with start at 100, 51 base bytes and 24
    // type bytes, Tell is 175 and typeSize is 24.
    const int64_t typeSize = stream.Tell() - start - baseSize;
    uint32_t endTag = 0;
    if (!stream.ReadUInt(endTag))
        throw "truncated node \"" + name + "\"";
    if (endTag != kEndTag)
    {
        // Only the node is left out: the caller reads its next child from
        // here, so the node's own children take the places of the caller's.
        std::string line = "node \"" + name + "\" left out: wrong end tag" + At(stream);
        if (childCount > 0)
            line += "; its children are read as the next children of its parent";
        dropped.push_back(line);
        return nullptr;
    }
    if (typeSize != dataSize)
        throw "data size of node \"" + name + "\" does not match its data";

    // Each child takes at least 68 bytes, which bounds the count before recursing; each level adds
    // one to depth, up to kMaxDepth.
    if (childCount > 0 && int64_t(childCount) * kSmallestNodeRecord > BytesLeft(stream))
        throw "child count " + std::to_string(childCount) + " of node \"" + name + "\" exceeds the data";
    for (int32_t i = 0; i < childCount; ++i)
        if (std::unique_ptr<CSceneNode> child = ReadNode(stream, owner, depth + 1))
            node->AddChild(std::move(child));

    // The node's world matrix is set for frame 0 once its children are attached.
    node->UpdateWorldMatrix(0);
    return node;
}

CMaterial* CScene::FindMaterial(const std::string& name) const
{
    // The first material with the name is returned; an absent name gives null.
    for (const std::unique_ptr<CMaterial>& material : materials)
        if (material->name == name)
            return material.get();
    return nullptr;
}
