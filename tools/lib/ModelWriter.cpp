/*
 * Serializes a CModelWriter scene into bytes and a file, and builds the stock nodes and the cube
 * scene the tools use. CBytes appends little-endian integers and floats, one-byte '1'/'0' flags
 * and zero-terminated strings. Write emits the header, every material, then the root record, and
 * WriteNode recurses so that each node's record is followed by its children's, depth first. Each
 * count and size comes from its container unless the matching override is set, and nothing is
 * checked, so an override can make the file disagree with what follows it. TypeData builds a
 * node's type-specific payload first so that its byte size can be written ahead of it.
 */
#include "lib/ModelWriter.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Written after each node's payload and before its children, unless endTagOverride replaces it.
const uint32_t kEndTag = 0x068E9E9Bu;

// Append-only byte builder; every multi-byte value goes out least significant byte first, whatever
// the host byte order.
class CBytes
{
public:
    std::vector<uint8_t> data;

    void U8(uint8_t v) { data.push_back(v); }
    // U32(0x01020304) appends 04 03 02 01.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(v >> (8 * i)));
    }
    // Two's complement bits, so -1 becomes FF FF FF FF.
    void I32(int32_t v) { U32(uint32_t(v)); }
    // Copies the float's raw bits instead of converting it, so the exact IEEE pattern is kept.
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    // A text digit, not a 0 or 1 byte.
    void Bool(bool v) { U8(v ? '1' : '0'); }
    // The characters and then one zero byte, so "ab" takes 3 bytes.
    void String(const std::string& s)
    {
        data.insert(data.end(), s.begin(), s.end());
        data.push_back(0);
    }
    void Vec4(const WriterVec4& v)
    {
        for (float f : v)
            F32(f);
    }
};

// Order: name, three colours, shininess, self-illumination, tiling flag, layer count, then a used
// flag for every layer, and after all the flags a record for each used layer only.
void WriteMaterial(CBytes& out, const CWriterMaterial& m)
{
    out.String(m.name);
    out.Vec4(m.ambient);
    out.Vec4(m.diffuse);
    out.Vec4(m.specular);
    out.F32(m.shininess);
    out.F32(m.selfIllumination);
    out.Bool(m.tileTextures);
    // With layerCountOverride set, the written count can differ from the number of flags that
    // follow.
    out.U32(m.layerCountOverride.value_or(uint32_t(m.layers.size())));
    for (const CWriterLayer& layer : m.layers)
        out.Bool(layer.used);
    // Unused layers contribute only their flag: layers used, unused, used give three flags and
    // then two records.
    for (const CWriterLayer& layer : m.layers)
        if (layer.used)
        {
            out.I32(layer.kind);
            out.String(layer.textureName);
            out.String(layer.textureFile);
        }
}

// A track is its key count, the two reserved floats, then 16 bytes per key.
void WriteTrack(CBytes& out, const CWriterTrack& track)
{
    out.U32(track.keyCountOverride.value_or(uint32_t(track.keys.size())));
    out.F32(track.reserved0);
    out.F32(track.reserved1);
    for (const WriterVec4& key : track.keys)
        out.Vec4(key);
}

// The payload follows the real type, not typeOverride, so overriding the type keeps the payload of
// the original kind. Group, root and any other type give an empty payload, written with size 0.
CBytes TypeData(const CWriterNode& node)
{
    CBytes out;
    switch (node.type)
    {
    case CWriterNode::kMesh:
    {
        // The four counts and the material flag take 17 bytes.
        out.I32(node.vertexCountOverride.value_or(int32_t(node.vertices.size())));
        out.I32(node.faceCountOverride.value_or(int32_t(node.faces.size())));
        out.U32(node.uvCountOverride.value_or(uint32_t(node.uvs.size())));
        out.U32(node.colourCountOverride.value_or(uint32_t(node.colours.size())));
        out.Bool(node.hasMaterial);
        for (const WriterVec4& v : node.vertices)
            out.Vec4(v);
        for (const auto& face : node.faces)
            for (int32_t index : face)
                out.I32(index);
        // Exactly one normal source per vertex: a short normalSources is padded with -1, and
        // entries beyond the vertex count are dropped.
        for (std::size_t i = 0; i < node.vertices.size(); ++i)
            out.I32(i < node.normalSources.size() ? node.normalSources[i] : -1);
        for (const WriterVec4& c : node.colours)
            out.Vec4(c);
        for (const auto& uv : node.uvs)
        {
            out.F32(uv[0]);
            out.F32(uv[1]);
        }
        // The name is present only when the flag is set. A MakeQuadMesh quad with material "mat"
        // has 17 + 64 + 24 + 16 + 32 + 4 = 157 payload bytes.
        if (node.hasMaterial)
            out.String(node.materialName);
        break;
    }
    case CWriterNode::kCamera:
        // A camera payload is 12 bytes.
        out.F32(node.zNear);
        out.F32(node.zFar);
        out.F32(node.fov);
        break;
    case CWriterNode::kLight:
        // A light payload is 48 bytes.
        out.Vec4(node.ambient);
        out.Vec4(node.diffuse);
        out.Vec4(node.specular);
        break;
    default:
        break;
    }
    return out;
}

// Record order: type, name, child count, payload size, position, rotation, scale, three track
// flags, the present tracks as position, rotation, scale, the payload and the end tag; the
// children follow as whole records.
void WriteNode(CBytes& out, const CWriterNode& node)
{
    const CBytes typeData = TypeData(node);
    out.I32(node.typeOverride.value_or(node.type));
    out.String(node.name);
    out.I32(node.childCountOverride.value_or(int32_t(node.children.size())));
    // The size covers only the type payload, not the tracks: a camera writes 12 whatever tracks it
    // has.
    out.I32(node.dataSizeOverride.value_or(int32_t(typeData.data.size())));
    out.Vec4(node.position);
    out.Vec4(node.rotation);
    out.Vec4(node.scale);
    out.Bool(node.positionTrack.has_value());
    out.Bool(node.rotationTrack.has_value());
    out.Bool(node.scaleTrack.has_value());
    if (node.positionTrack)
        WriteTrack(out, *node.positionTrack);
    if (node.rotationTrack)
        WriteTrack(out, *node.rotationTrack);
    if (node.scaleTrack)
        WriteTrack(out, *node.scaleTrack);
    out.data.insert(out.data.end(), typeData.data.begin(), typeData.data.end());
    out.U32(node.endTagOverride.value_or(kEndTag));
    // The children come after the parent's end tag, so a subtree ends only after the last record
    // of its deepest descendants.
    for (const CWriterNode& child : node.children)
        WriteNode(out, child);
}

} // namespace

// Header: four magic bytes, major and minor as single bytes, then the material count.
std::vector<uint8_t> CModelWriter::Write() const
{
    CBytes out;
    out.U32(magic);
    out.U8(major);
    out.U8(minor);
    out.I32(materialCountOverride.value_or(int32_t(materials.size())));
    for (const CWriterMaterial& material : materials)
        WriteMaterial(out, material);
    WriteNode(out, root);
    return out.data;
}

// Any existing file at path is truncated.
bool CModelWriter::WriteFile(const std::string& path, std::string* error) const
{
    const std::vector<uint8_t> bytes = Write();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // Writes only when the open succeeded; the check below catches both a failed open and a failed
    // write.
    if (file)
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file)
    {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Type kRoot, so the root record carries an empty payload.
CWriterNode CModelWriter::RootNode(const std::string& name)
{
    CWriterNode root;
    root.type = CWriterNode::kRoot;
    root.name = name;
    return root;
}

// Position w is 1; the other camera fields keep the CWriterNode defaults.
CWriterNode MakeCamera(const std::string& name, float x, float y, float z, float fov)
{
    CWriterNode camera;
    camera.type = CWriterNode::kCamera;
    camera.name = name;
    camera.position = {x, y, z, 1};
    camera.fov = fov;
    return camera;
}

CWriterNode MakeLight(const std::string& name, float x, float y, float z)
{
    CWriterNode light;
    light.type = CWriterNode::kLight;
    light.name = name;
    light.position = {x, y, z, 1};
    return light;
}

// An empty materialName clears hasMaterial, so the payload then holds no name.
CWriterNode MakeQuadMesh(const std::string& name, const std::array<WriterVec4, 4>& corners,
                         const std::string& materialName)
{
    CWriterNode mesh;
    mesh.type = CWriterNode::kMesh;
    mesh.name = name;
    mesh.vertices.assign(corners.begin(), corners.end());
    mesh.faces = {{0, 1, 2}, {0, 2, 3}};
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.hasMaterial = !materialName.empty();
    mesh.materialName = materialName;
    return mesh;
}

CWriterNode MakeBoxMesh(const std::string& name, float h, const std::string& materialName)
{
    // Each side: corners counter-clockwise seen from outside, starting at the
    // side's lower left as seen from outside.
    const std::array<std::array<WriterVec4, 4>, 6> sides = {{
        {{{-h, -h, h, 1}, {h, -h, h, 1}, {h, h, h, 1}, {-h, h, h, 1}}},     // +z
        {{{h, -h, -h, 1}, {-h, -h, -h, 1}, {-h, h, -h, 1}, {h, h, -h, 1}}}, // -z
        {{{h, -h, h, 1}, {h, -h, -h, 1}, {h, h, -h, 1}, {h, h, h, 1}}},     // +x
        {{{-h, -h, -h, 1}, {-h, -h, h, 1}, {-h, h, h, 1}, {-h, h, -h, 1}}}, // -x
        {{{-h, h, h, 1}, {h, h, h, 1}, {h, h, -h, 1}, {-h, h, -h, 1}}},     // +y
        {{{-h, -h, -h, 1}, {h, -h, -h, 1}, {h, -h, h, 1}, {-h, -h, h, 1}}}, // -y
    }};
    CWriterNode mesh;
    mesh.type = CWriterNode::kMesh;
    mesh.name = name;
    for (const auto& side : sides)
    {
        // Each side appends four vertices, so its triangles index from base: the third side (+x)
        // uses 8..11, giving (8, 9, 10) and (8, 10, 11).
        const int32_t base = int32_t(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), side.begin(), side.end());
        mesh.faces.push_back({base, base + 1, base + 2});
        mesh.faces.push_back({base, base + 2, base + 3});
        // Texture coordinates repeat for every side, giving 24, one for each vertex.
        mesh.uvs.insert(mesh.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    }
    mesh.hasMaterial = !materialName.empty();
    mesh.materialName = materialName;
    return mesh;
}

WriterVec4 RotationAboutY(float degrees)
{
    // The player turns by the inverse of a stored quaternion.
    const float half = degrees * 3.14159265f / 360.0f;
    // The half angle in radians, with y negated for the inverse: 90 degrees gives about {0.7071,
    // 0, -0.7071, 0}.
    return {std::cos(half), 0, -std::sin(half), 0};
}

CWriterTrack TurnAboutY(uint32_t keyCount, float degreesPerKey)
{
    CWriterTrack track;
    // Key k holds degreesPerKey × k, so key 0 is the identity; at 3 degrees per key, key 120
    // reaches a full turn.
    for (uint32_t k = 0; k < keyCount; ++k)
        track.keys.push_back(RotationAboutY(degreesPerKey * float(k)));
    return track;
}

// There is always exactly one material; the cube names it through the same options.materialName.
CModelWriter MakeCubeModel(const CCubeModelOptions& options)
{
    CModelWriter writer;
    CWriterMaterial material;
    material.name = options.materialName;
    // The only layer is used, has kind 0 and gives the texture name as its file too.
    if (!options.textureName.empty())
        material.layers.push_back(CWriterLayer{true, 0, options.textureName, options.textureName});
    writer.materials.push_back(material);

    // Children in the order camera, light, cube; the camera sits at (0, 0, cameraDistance).
    writer.root.children.push_back(MakeCamera(options.cameraName, 0, 0, options.cameraDistance, options.cameraFov));
    writer.root.children.push_back(MakeLight("Light01", 2.5f, 2.5f, 5));
    CWriterNode cube = MakeBoxMesh("Cube", options.halfSize, options.materialName);
    // With zero keys the cube has no rotation track, and its flag is written as '0'.
    if (options.rotationKeys > 0)
        cube.rotationTrack = TurnAboutY(options.rotationKeys, options.degreesPerKey);
    writer.root.children.push_back(cube);
    return writer;
}
