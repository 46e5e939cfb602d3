#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/Material.h"
#include "resources/SceneNode.h"

class CStream;

// The scene of one model file: its materials and its node tree.
//
// The reader trusts nothing in the file: counts are checked against the bytes
// left before anything is allocated, indices against the arrays they index,
// and nesting is capped. A node whose end tag is wrong is left out alone and
// reading goes on right after that tag, so its children are read as its
// parent's next children (dropped tells which node).
// Any other damage rejects the whole file, as does a root left out: the
// scene then holds no materials and no root, and error tells why.
class CScene
{
public:
    static constexpr uint32_t kMagic = 0x3D005656u;
    static constexpr uint32_t kEndTag = 0x068E9E9Bu;
    static constexpr int32_t kMaxDepth = 256;

    std::unique_ptr<CSceneNode> root;
    std::vector<std::unique_ptr<CMaterial>> materials;
    std::string error;
    std::vector<std::string> dropped;

    // The root, or none for a rejected file.
    CSceneNode* Load(CStream& stream);
    bool ReadHeader(CStream& stream);
    // Throw a message on damaged data.
    void ReadMaterials(CStream& stream);
    // Null for a node left out.
    std::unique_ptr<CSceneNode> ReadNode(CStream& stream, CScene* owner, int32_t depth = 0);

    // First material of that exact name, in file order.
    CMaterial* FindMaterial(const std::string& name) const;
};

// Strings of the format may be empty, which the stream's string result does
// not tell from a failure: these look at the bytes consumed instead.
bool ReadModelString(CStream& stream, std::string& value);
bool WriteModelString(CStream& stream, const std::string& value);
int64_t BytesLeft(CStream& stream);
