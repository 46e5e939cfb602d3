#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Color.h"
#include "math/Matrix4.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
#include "platform/Gl.h"
#include "resources/KeyTrack.h"

class CStream;
class CScene;
class CMaterial;

// A node of a model's scene graph. Local matrix T * R * S from the static
// transform or the key tracks; world matrix = ancestors' locals times its own
// (column vectors).
class CSceneNode
{
public:
    enum Type : int32_t
    {
        kMesh = 0,
        kCamera = 1,
        kLight = 2,
        kGroup = 3,
        kRoot = 4,
    };

    CSceneNode(int32_t type, CScene* owner);
    virtual ~CSceneNode();
    CSceneNode(const CSceneNode&) = delete;
    CSceneNode& operator=(const CSceneNode&) = delete;

    // A node of the given type, or none for a type outside 0..4.
    static std::unique_ptr<CSceneNode> Create(int32_t type, CScene* owner);

    int32_t type;
    std::string name;
    CSceneNode* parent = nullptr;
    CVector4 position;
    CQuaternion rotation;
    CVector4 scale;
    std::unique_ptr<CPositionTrack> positionTrack;
    std::unique_ptr<CRotationTrack> rotationTrack;
    std::unique_ptr<CScaleTrack> scaleTrack;
    CMatrix4 worldMatrix = CMatrix4::Identity();
    CScene* owner;
    std::vector<std::unique_ptr<CSceneNode>> children;

    // The type data of the node record; false when it is incomplete or damaged.
    virtual bool Read(CStream& stream) = 0;
    virtual bool Write(CStream& stream) const = 0;
    virtual void Render() {}
    virtual void Release();

    void AddChild(std::unique_ptr<CSceneNode> child);
    CSceneNode* GetChild(std::size_t i) const { return children[i].get(); }
    std::string GetName() const { return name; }
    void SetName(const std::string& newName) { name = newName; }

    // The base data with its tracks. Returns the bytes read, or 0 when the data
    // ends early or a track holds more keys than the data.
    int32_t ReadBase(CStream& stream);
    int32_t WriteBase(CStream& stream) const;

    CMatrix4 LocalMatrix(int32_t frame) const;
    void UpdateWorldMatrix(int32_t frame);
    CMatrix4 GetWorldMatrix() const { return worldMatrix; }
};

class CMeshFace
{
public:
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    CVector4 normal = CVector4(0, 0, 0, 1);
};

class CMeshNode : public CSceneNode
{
public:
    explicit CMeshNode(CScene* owner) : CSceneNode(kMesh, owner) {}

    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    uint32_t uvCount = 0;
    uint32_t colourCount = 0;
    std::vector<CMeshFace> faces;
    std::vector<CVector4> vertices;
    std::vector<CVector4> transformedVertices;
    std::vector<CVector4> normals;
    std::vector<CColor> colours;
    std::vector<uint32_t> normalSources;
    std::vector<CVector2> uvs;
    std::string materialName;
    bool hasMaterial = false;
    CMaterial* material = nullptr;
    bool smooth = true;
    bool wire = false;
    CColor wireColour = CColor(0, 0, 0, 1);

    static constexpr uint32_t kNoNormalSource = 0xFFFFFFFFu;

    // Every count and index is checked against the data and the arrays before use.
    bool Read(CStream& stream) override;
    bool Write(CStream& stream) const override;
    void Render() override;
    void Release() override;

    void Create(uint32_t newVertexCount, uint32_t newFaceCount);
    void SetVertex(uint32_t i, float x, float y, float z);
    void SetFace(uint32_t i, uint32_t a, uint32_t b, uint32_t c);
    void SetRenderFlags(bool newSmooth, bool newWire);
    void TransformVertices();
    void ComputeNormals();
};

class CCameraNode : public CSceneNode
{
public:
    explicit CCameraNode(CScene* owner) : CSceneNode(kCamera, owner) {}

    float zNear = 1.0f;
    float zFar = 1000.0f;
    float fov = 45.0f; // horizontal, degrees

    bool Read(CStream& stream) override;
    bool Write(CStream& stream) const override;
    // Sets the camera's projection and an identity model view.
    void Render() override;

    // Vertical field of view in degrees for the horizontal fov.
    float FovY(float aspect) const;
};

class CLightNode : public CSceneNode
{
public:
    explicit CLightNode(CScene* owner) : CSceneNode(kLight, owner) {}

    CColor ambient;
    CColor diffuse;
    CColor specular;
    CVector4 worldPosition;
    GLenum lightId = GL_LIGHT0;

    bool Read(CStream& stream) override;
    bool Write(CStream& stream) const override;

    // The world matrix applied to the node's static position.
    void UpdatePosition();
    void Enable(int32_t index);
    void Disable() const;
};

class CGroupNode : public CSceneNode
{
public:
    explicit CGroupNode(CScene* owner) : CSceneNode(kGroup, owner) {}

    bool Read(CStream&) override { return true; }
    bool Write(CStream&) const override { return true; }
};

class CSceneRoot : public CSceneNode
{
public:
    explicit CSceneRoot(CScene* owner) : CSceneNode(kRoot, owner) {}

    CColor ambient; // not stored in the file

    bool Read(CStream&) override { return true; }
    bool Write(CStream&) const override { return true; }
    // Sets the global ambient light.
    void Render() override;
};
