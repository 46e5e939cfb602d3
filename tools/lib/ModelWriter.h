#pragma once

// Writes model files: a header, a material block and one root node record
// with the other nodes nested in it. Everything is written as given, without
// checks, so the damaged files of tests can be made through the overrides.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using WriterVec4 = std::array<float, 4>;

struct CWriterLayer
{
    bool used = true;
    int32_t kind = 0;
    std::string textureName;
    std::string textureFile;
};

struct CWriterMaterial
{
    std::string name;
    WriterVec4 ambient = {0, 0, 0, 1};
    WriterVec4 diffuse = {0.8f, 0.8f, 0.8f, 1};
    WriterVec4 specular = {0, 0, 0, 1};
    float shininess = 0;
    float selfIllumination = 0;
    bool tileTextures = false;
    std::vector<CWriterLayer> layers;
    std::optional<uint32_t> layerCountOverride;
};

struct CWriterTrack
{
    float reserved0 = 0;
    float reserved1 = 0;
    std::vector<WriterVec4> keys; // x, y, z, w; rotations w, x, y, z
    std::optional<uint32_t> keyCountOverride;
};

struct CWriterNode
{
    enum Type : int32_t
    {
        kMesh = 0,
        kCamera = 1,
        kLight = 2,
        kGroup = 3,
        kRoot = 4,
    };

    int32_t type = kGroup;
    std::string name;
    WriterVec4 position = {0, 0, 0, 1};
    WriterVec4 rotation = {1, 0, 0, 0}; // w, x, y, z
    WriterVec4 scale = {1, 1, 1, 1};
    std::optional<CWriterTrack> positionTrack;
    std::optional<CWriterTrack> rotationTrack;
    std::optional<CWriterTrack> scaleTrack;

    // Camera.
    float zNear = 1;
    float zFar = 1000;
    float fov = 45;

    // Light.
    WriterVec4 ambient = {0, 0, 0, 1};
    WriterVec4 diffuse = {1, 1, 1, 1};
    WriterVec4 specular = {1, 1, 1, 1};

    // Mesh.
    std::vector<WriterVec4> vertices;
    std::vector<std::array<int32_t, 3>> faces;
    std::vector<int32_t> normalSources; // missing entries are written as -1
    std::vector<WriterVec4> colours;
    std::vector<std::array<float, 2>> uvs;
    bool hasMaterial = false;
    std::string materialName;

    std::vector<CWriterNode> children;

    // Damage for tests.
    std::optional<int32_t> typeOverride;
    std::optional<int32_t> childCountOverride;
    std::optional<int32_t> dataSizeOverride;
    std::optional<uint32_t> endTagOverride;
    std::optional<int32_t> vertexCountOverride;
    std::optional<int32_t> faceCountOverride;
    std::optional<uint32_t> uvCountOverride;
    std::optional<uint32_t> colourCountOverride;
};

class CModelWriter
{
public:
    uint32_t magic = 0x3D005656u;
    uint8_t major = 1;
    uint8_t minor = 0;
    std::vector<CWriterMaterial> materials;
    std::optional<int32_t> materialCountOverride;
    CWriterNode root = RootNode();

    std::vector<uint8_t> Write() const;
    // False with a reason when the file cannot be written.
    bool WriteFile(const std::string& path, std::string* error = nullptr) const;

    static CWriterNode RootNode(const std::string& name = "Scene");
};

// Building blocks.
CWriterNode MakeCamera(const std::string& name, float x, float y, float z, float fov);
CWriterNode MakeLight(const std::string& name, float x, float y, float z);
// An axis-aligned box of 24 vertices (4 per side) and 12 triangles wound
// counter-clockwise seen from outside, with texture coordinates 0..1 per side.
CWriterNode MakeBoxMesh(const std::string& name, float halfSize, const std::string& materialName);
// A quad from four corners in order, as the triangles (0, 1, 2) and (0, 2, 3).
CWriterNode MakeQuadMesh(const std::string& name, const std::array<WriterVec4, 4>& corners,
                         const std::string& materialName);
// The quaternion, as the file stores it, that turns a node by degrees about y.
WriterVec4 RotationAboutY(float degrees);
// A rotation track of keys turning by degreesPerKey more at each key.
CWriterTrack TurnAboutY(uint32_t keyCount, float degreesPerKey);

struct CCubeModelOptions
{
    float halfSize = 1;
    std::string materialName = "crateMat";
    std::string textureName = "crate.png"; // empty: a material without layers
    uint32_t rotationKeys = 0;              // 0: no rotation track
    float degreesPerKey = 3;
    std::string cameraName = "Camera01";
    float cameraDistance = 10;
    float cameraFov = 60;
};

// Root "Scene" with a camera on +z looking at the origin, one light and a
// textured cube "Cube" that may turn about y.
CModelWriter MakeCubeModel(const CCubeModelOptions& options);
