/*
 * Implements the node types of a model scene. Create picks the subclass by type number, and each
 * subclass reads and writes its own record after the shared base data. ReadBase and WriteBase
 * handle the static transform and the optional key tracks. LocalMatrix prefers track keys over
 * static values for a frame, and UpdateWorldMatrix multiplies the locals up the parent chain. A
 * mesh needs its world matrix updated, then TransformVertices, then ComputeNormals before Render,
 * because both later steps work on the transformed vertices. Drawing uses immediate-mode OpenGL.
 */
#include "resources/SceneNode.h"

#include <cmath>
#include <type_traits>

#include "resources/Material.h"
#include "resources/ModelReader.h"
#include "runtime/Stream.h"

namespace {

// The fixed aspect the camera passes to both FovY and gluPerspective.
const float kAspect = 1.3333334f;

CColor ToColor(const CVector4& v)
{
    return CColor(v.x, v.y, v.z, v.w);
}

CVector4 ToVector(const CColor& c)
{
    return CVector4(c.r, c.g, c.b, c.a);
}

void Vertex(const CVector4& v)
{
    glVertex4f(v.x, v.y, v.z, v.w);
}

} // namespace

CSceneNode::CSceneNode(int32_t type_, CScene* owner_) : type(type_), owner(owner_)
{
}

CSceneNode::~CSceneNode() = default;

std::unique_ptr<CSceneNode> CSceneNode::Create(int32_t type, CScene* owner)
{
    switch (type)
    {
    case kMesh:
        return std::make_unique<CMeshNode>(owner);
    case kCamera:
        return std::make_unique<CCameraNode>(owner);
    case kLight:
        return std::make_unique<CLightNode>(owner);
    case kGroup:
        return std::make_unique<CGroupNode>(owner);
    case kRoot:
        return std::make_unique<CSceneRoot>(owner);
    default:
        return nullptr;
    }
}

// Recurses into the children first, then drops this node's tracks. The child nodes stay in the
// vector; only their data is released.
void CSceneNode::Release()
{
    for (const std::unique_ptr<CSceneNode>& child : children)
        child->Release();
    positionTrack.reset();
    rotationTrack.reset();
    scaleTrack.reset();
}

void CSceneNode::AddChild(std::unique_ptr<CSceneNode> child)
{
    // The parent link is set before the move so UpdateWorldMatrix can walk up from the child.
    child->parent = this;
    children.push_back(std::move(child));
}

int32_t CSceneNode::ReadBase(CStream& stream)
{
    bool hasPosition = false, hasRotation = false, hasScale = false;
    int32_t bytes = stream.ReadVector4(position);
    bytes += stream.ReadQuaternion(rotation);
    bytes += stream.ReadVector4(scale);
    bytes += stream.ReadBool(hasPosition);
    bytes += stream.ReadBool(hasRotation);
    bytes += stream.ReadBool(hasScale);
    // 51 is the full size of the fixed part, so a short read of any field gives a smaller total
    // and the whole node is rejected.
    if (bytes != 51)
        return 0;

    // A track is complete when it holds all the keys it announces.
    auto readTrack = [&](auto& track) -> bool {
        using Track = typename std::remove_reference_t<decltype(track)>::element_type;
        track = std::make_unique<Track>();
        const int32_t n = track->Read(stream);
        // A track must hold exactly the keys it announces and take exactly 12 bytes plus 16 per
        // key. For 3 keys that is 60 bytes; any other total fails the base read.
        if (track->keys.size() != track->keyCount || int64_t(n) != 12 + 16 * int64_t(track->keyCount))
            return false;
        // bytes is captured by reference, so each accepted track adds to the total that ReadBase
        // returns.
        bytes += n;
        return true;
    };
    if (hasPosition && !readTrack(positionTrack))
        return 0;
    if (hasRotation && !readTrack(rotationTrack))
        return 0;
    if (hasScale && !readTrack(scaleTrack))
        return 0;
    return bytes;
}

int32_t CSceneNode::WriteBase(CStream& stream) const
{
    int32_t bytes = stream.WriteVector4(position);
    bytes += stream.WriteQuaternion(rotation);
    bytes += stream.WriteVector4(scale);
    bytes += stream.WriteBool(positionTrack != nullptr);
    bytes += stream.WriteBool(rotationTrack != nullptr);
    bytes += stream.WriteBool(scaleTrack != nullptr);
    if (positionTrack)
        bytes += positionTrack->Write(stream);
    if (rotationTrack)
        bytes += rotationTrack->Write(stream);
    if (scaleTrack)
        bytes += scaleTrack->Write(stream);
    return bytes;
}

CMatrix4 CSceneNode::LocalMatrix(int32_t frame) const
{
    CMatrix4 m = CMatrix4::Identity();
    // A track that exists but has no keys falls back to the static value, and the same holds for
    // rotation and scale.
    const CVector4 p = (positionTrack && positionTrack->HasKeys()) ? positionTrack->GetKey(frame) : position;
    MatrixTranslate(p.x, p.y, p.z, m);
    const CQuaternion q = (rotationTrack && rotationTrack->HasKeys()) ? rotationTrack->GetKey(frame) : rotation;
    MatrixMultiply(q.ToMatrix(), m);
    const CVector4 s = (scaleTrack && scaleTrack->HasKeys()) ? scaleTrack->GetKey(frame) : scale;
    MatrixScale(s.x, s.y, s.z, m);
    return m;
}

void CSceneNode::UpdateWorldMatrix(int32_t frame)
{
    CMatrix4 w = CMatrix4::Identity();
    // Starts from this node and multiplies each ancestor's local on the left, so root R, parent P
    // and node N give R * P * N. Every call rebuilds the chain from the locals rather than reusing
    // the parent's cached worldMatrix.
    for (const CSceneNode* n = this; n != nullptr; n = n->parent)
        w = n->LocalMatrix(frame) * w;
    worldMatrix = w;
}

// Mesh

void CMeshNode::Create(uint32_t newVertexCount, uint32_t newFaceCount)
{
    vertexCount = newVertexCount;
    faceCount = newFaceCount;
    // Resets every per-vertex array to its default and discards earlier contents. uvCount and
    // colourCount are left for the caller to set.
    faces.assign(faceCount, CMeshFace());
    vertices.assign(vertexCount, CVector4(0, 0, 0, 1));
    normals.assign(vertexCount, CVector4(0, 0, 0, 1));
    transformedVertices.assign(vertexCount, CVector4(0, 0, 0, 0));
    colours.assign(vertexCount, CColor(1, 1, 1, 1));
    uvs.assign(vertexCount, CVector2(0, 0));
    normalSources.assign(vertexCount, 0);
}

void CMeshNode::SetVertex(uint32_t i, float x, float y, float z)
{
    // w is always 1, so TransformPoint applies the translation.
    vertices[i] = CVector4(x, y, z, 1);
}

void CMeshNode::SetFace(uint32_t i, uint32_t a, uint32_t b, uint32_t c)
{
    faces[i].a = a;
    faces[i].b = b;
    faces[i].c = c;
}

void CMeshNode::SetRenderFlags(bool newSmooth, bool newWire)
{
    smooth = newSmooth;
    wire = newWire;
}

bool CMeshNode::Read(CStream& stream)
{
    int32_t vertexTotal = 0, faceTotal = 0;
    uint32_t uvTotal = 0, colourTotal = 0;
    if (!stream.ReadInt(vertexTotal) || !stream.ReadInt(faceTotal) || !stream.ReadUInt(uvTotal) ||
        !stream.ReadUInt(colourTotal) || !stream.ReadBool(hasMaterial))
        return false;
    // The uv and colour counts may not exceed the vertex count, because those arrays are sized by
    // vertexCount in Create.
    if (vertexTotal < 0 || faceTotal < 0 || uvTotal > uint32_t(vertexTotal) || colourTotal > uint32_t(vertexTotal))
        return false;
    // The bytes the rest of the record needs at least: 16 for a position plus 4 for a normal
    // source per vertex, 12 per face, 16 per colour and 8 per uv. With 4 vertices, 2 faces and no
    // colours or uvs, 104 bytes must remain. The check runs before Create, so a huge count fails
    // before anything is allocated.
    const int64_t needed = 20 * int64_t(vertexTotal) + 12 * int64_t(faceTotal) + 16 * int64_t(colourTotal) +
                           8 * int64_t(uvTotal) + (hasMaterial ? 1 : 0);
    if (needed > BytesLeft(stream))
        return false;

    Create(uint32_t(vertexTotal), uint32_t(faceTotal));
    uvCount = uvTotal;
    colourCount = colourTotal;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        CVector4 v;
        if (!stream.ReadVector4(v))
            return false;
        // The w stored in the file is dropped and replaced by 1.
        SetVertex(i, v.x, v.y, v.z);
    }
    for (uint32_t i = 0; i < faceCount; ++i)
    {
        int32_t index[3];
        for (int32_t& k : index)
            if (!stream.ReadInt(k) || k < 0 || uint32_t(k) >= vertexCount)
                return false;
        SetFace(i, uint32_t(index[0]), uint32_t(index[1]), uint32_t(index[2]));
    }
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        int32_t source = 0;
        if (!stream.ReadInt(source))
            return false;
        // -1 means no source and is stored as kNoNormalSource; any other value must be a vertex
        // index.
        if (source != -1 && (source < 0 || uint32_t(source) >= vertexCount))
            return false;
        normalSources[i] = source == -1 ? kNoNormalSource : uint32_t(source);
    }
    for (uint32_t i = 0; i < colourCount; ++i)
    {
        CVector4 c;
        if (!stream.ReadVector4(c))
            return false;
        // Colours past colourCount keep the white from Create, and uvs past uvCount keep (0, 0).
        colours[i] = ToColor(c);
    }
    for (uint32_t i = 0; i < uvCount; ++i)
        if (!stream.ReadVector2(uvs[i]))
            return false;
    if (hasMaterial)
    {
        if (!ReadModelString(stream, materialName))
            return false;
        // A name with no matching material, or a node with no owner, leaves material null;
        // materialName is kept either way so Write can store it again.
        material = owner ? owner->FindMaterial(materialName) : nullptr;
    }
    return true;
}

bool CMeshNode::Write(CStream& stream) const
{
    bool ok = stream.WriteInt(int32_t(vertexCount)) && stream.WriteInt(int32_t(faceCount)) &&
              stream.WriteUInt(uvCount) && stream.WriteUInt(colourCount) && stream.WriteBool(hasMaterial);
    for (uint32_t i = 0; ok && i < vertexCount; ++i)
        ok = stream.WriteVector4(CVector4(vertices[i].x, vertices[i].y, vertices[i].z, 1)) != 0;
    for (uint32_t i = 0; ok && i < faceCount; ++i)
        ok = stream.WriteInt(int32_t(faces[i].a)) && stream.WriteInt(int32_t(faces[i].b)) &&
             stream.WriteInt(int32_t(faces[i].c));
    for (uint32_t i = 0; ok && i < vertexCount; ++i)
        ok = stream.WriteInt(normalSources[i] == kNoNormalSource ? -1 : int32_t(normalSources[i])) != 0;
    for (uint32_t i = 0; ok && i < colourCount; ++i)
        ok = stream.WriteVector4(ToVector(colours[i])) != 0;
    for (uint32_t i = 0; ok && i < uvCount; ++i)
        ok = stream.WriteVector2(uvs[i]) != 0;
    if (ok && hasMaterial)
        ok = WriteModelString(stream, materialName);
    return ok;
}

void CMeshNode::Release()
{
    // The base call releases the children and the tracks; vertexCount and faceCount are left as
    // they were.
    CSceneNode::Release();
    faces.clear();
    vertices.clear();
    transformedVertices.clear();
    normals.clear();
    colours.clear();
    normalSources.clear();
    uvs.clear();
}

void CMeshNode::TransformVertices()
{
    for (uint32_t i = 0; i < vertexCount; ++i)
        transformedVertices[i] = worldMatrix.TransformPoint(vertices[i]);
}

void CMeshNode::ComputeNormals()
{
    const std::vector<CVector4>& tv = transformedVertices;
    for (CMeshFace& face : faces)
    {
        // The normal's direction follows the winding a, b, c through the cross product of (a - b)
        // and (b - c).
        const CVector4 ab = tv[face.a] - tv[face.b];
        const CVector4 bc = tv[face.b] - tv[face.c];
        CVector3 n;
        Cross(n, CVector3(ab.x, ab.y, ab.z), CVector3(bc.x, bc.y, bc.z));
        face.normal = CVector4(n.x, n.y, n.z, 0);
        face.normal.Normalize();
        // Each vertex adds the normals of the faces that use it; normalising below turns the sum
        // into one direction.
        normals[face.a] += face.normal;
        normals[face.b] += face.normal;
        normals[face.c] += face.normal;
    }
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        // A vertex with a source takes that vertex's accumulated normal. Copying before
        // normalising gives the same direction whether or not the source has been normalised yet.
        if (normalSources[i] != kNoNormalSource)
            normals[i] = normals[normalSources[i]];
        normals[i].Normalize();
    }
}

void CMeshNode::Render()
{
    glPushMatrix();
    glEnable(GL_LIGHTING);
    for (const CMeshFace& face : faces)
    {
        const uint32_t corners[3] = {face.a, face.b, face.c};
        // Fill mode and colour are reset for each face because the wire pass below switches to
        // line mode.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColor4f(1, 1, 1, 1);
        if (smooth)
        {
            glBegin(GL_TRIANGLES);
            for (uint32_t k : corners)
            {
                // The vertex colour's alpha is ignored and drawn as 1.
                glColor4f(colours[k].r, colours[k].g, colours[k].b, 1);
                glTexCoord2f(uvs[k].x, uvs[k].y);
                glNormal3f(normals[k].x, normals[k].y, normals[k].z);
                Vertex(transformedVertices[k]);
            }
            glEnd();
        }
        else
        {
            // Flat shading sets one face normal for all three corners.
            glNormal3f(face.normal.x, face.normal.y, face.normal.z);
            glBegin(GL_TRIANGLES);
            for (uint32_t k : corners)
            {
                glColor4f(colours[k].r, colours[k].g, colours[k].b, 1);
                glTexCoord2f(uvs[k].x, uvs[k].y);
                Vertex(transformedVertices[k]);
            }
            glEnd();
        }
        if (wire)
        {
            // The wire overlay is unlit line triangles drawn over the fill. Fill mode and lighting
            // are restored afterwards for the next face.
            glDisable(GL_LIGHTING);
            glLineWidth(1);
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glColor4f(wireColour.r, wireColour.g, wireColour.b, wireColour.a);
            glBegin(GL_TRIANGLES);
            for (uint32_t k : corners)
                Vertex(transformedVertices[k]);
            glEnd();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glEnable(GL_LIGHTING);
        }
    }
    // Lighting is left disabled once the mesh is drawn.
    glDisable(GL_LIGHTING);
    glPopMatrix();
}

// Camera

bool CCameraNode::Read(CStream& stream)
{
    // The fields are read in order near, far, fov; && stops at the first failure and leaves the
    // later fields unchanged.
    return stream.ReadFloat(zNear) && stream.ReadFloat(zFar) && stream.ReadFloat(fov);
}

bool CCameraNode::Write(CStream& stream) const
{
    return stream.WriteFloat(zNear) && stream.WriteFloat(zFar) && stream.WriteFloat(fov);
}

float CCameraNode::FovY(float aspect) const
{
    // Converts degrees to half-angle radians and back, giving 2 * atan(tan(fov / 2) / aspect). For
    // fov 90 and aspect 4/3: tan 45° = 1, divided by 1.333 gives 0.75, atan gives 36.87°, and
    // doubling gives 73.74°.
    return std::atan(std::tan(fov * 0.008726646f) / aspect) * 114.59156036376953f;
}

void CCameraNode::Render()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FovY(kAspect), kAspect, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    // The model view stays identity because meshes draw vertices already transformed into world
    // space.
    glLoadIdentity();
}

// Light

bool CLightNode::Read(CStream& stream)
{
    CVector4 a, d, s;
    if (!stream.ReadVector4(a) || !stream.ReadVector4(d) || !stream.ReadVector4(s))
        return false;
    ambient = ToColor(a);
    diffuse = ToColor(d);
    specular = ToColor(s);
    return true;
}

bool CLightNode::Write(CStream& stream) const
{
    return stream.WriteVector4(ToVector(ambient)) && stream.WriteVector4(ToVector(diffuse)) &&
           stream.WriteVector4(ToVector(specular));
}

void CLightNode::UpdatePosition()
{
    worldPosition = worldMatrix.TransformPoint(position);
}

void CLightNode::Enable(int32_t index)
{
    // lightId is kept so Disable turns off the same light.
    lightId = GLenum(GL_LIGHT0 + index);
    glEnable(lightId);
    // Alphas are forced to 1; the position's w of 1 makes it a positional light. The specular
    // colour is not passed to the light.
    const float a[4] = {ambient.r, ambient.g, ambient.b, 1};
    const float d[4] = {diffuse.r, diffuse.g, diffuse.b, 1};
    const float p[4] = {worldPosition.x, worldPosition.y, worldPosition.z, 1};
    glLightfv(lightId, GL_AMBIENT, a);
    glLightfv(lightId, GL_DIFFUSE, d);
    glLightfv(lightId, GL_POSITION, p);
    // Draws a white point at the light's position.
    glColor4f(1, 1, 1, 1);
    glBegin(GL_POINTS);
    glVertex4fv(p);
    glEnd();
}

void CLightNode::Disable() const
{
    glDisable(lightId);
}

// Root

void CSceneRoot::Render()
{
    // Unlike the light colours, the root's ambient keeps its own alpha.
    const float a[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
}
