/*
 * Checks scene node maths on hand-built nodes, with no file involved: local and world matrices,
 * animation tracks, track bytes, mesh vertex transforms and normals, camera field of view, and
 * light position. Node makes a parentless group with a position and a uniform scale. Matrices are
 * row-major, with translation in m[3], m[7] and m[11], and a frame number picks a track key
 * directly. Mesh tests must call UpdateWorldMatrix, then TransformVertices, then ComputeNormals,
 * since each step works on the previous step's results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "resources/ModelReader.h"
#include "resources/SceneNode.h"
#include "runtime/Stream.h"

namespace {

// Compares only x, y and z within 1e-5; tests check w separately where it matters.
void ExpectNear(const CVector4& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// A group with no parent, at the given position, with the same scale s on all three axes.
std::unique_ptr<CGroupNode> Node(float px, float py, float pz, float s)
{
    auto node = std::make_unique<CGroupNode>(nullptr);
    node->position = CVector4(px, py, pz, 0);
    node->scale = CVector4(s, s, s, 0);
    return node;
}

TEST(ModelScene, LocalMatrixIsTranslateRotateScale)
{
    auto parent = Node(1, 2, 3, 2);
    const CMatrix4 local = parent->LocalMatrix(0);
    // Uniform scale 2 on the diagonal and translation (1, 2, 3) in the last column, row by row.
    const float expected[16] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(local.m[i], expected[i]) << i;

    CSceneNode* child = parent.get();
    parent->AddChild(Node(1, 2, 3, 2));
    // AddChild takes ownership, so the child is fetched back through the parent.
    child = parent->GetChild(0);
    EXPECT_EQ(child->parent, parent.get());
    // The world matrix is the parent's local matrix times the child's: scale 2 × 2 = 4, and
    // translation (1, 2, 3) + 2 × (1, 2, 3) = (3, 6, 9).
    child->UpdateWorldMatrix(0);
    const CMatrix4 world = child->GetWorldMatrix();
    EXPECT_FLOAT_EQ(world.m[0], 4.0f);
    EXPECT_FLOAT_EQ(world.m[10], 4.0f);
    EXPECT_FLOAT_EQ(world.m[3], 3.0f);
    EXPECT_FLOAT_EQ(world.m[7], 6.0f);
    EXPECT_FLOAT_EQ(world.m[11], 9.0f);

    // Rotation sits between: scale first, then rotation, then translation.
    auto turned = Node(5, 0, 0, 2);
    const float h = std::sqrt(0.5f);
    turned->rotation = CQuaternion(h, 0, 0, h); // turns (1, 0, 0) to (0, -1, 0)
    // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, -2, 0), then moved by (5, 0, 0) to (5, -2,
    // 0).
    ExpectNear(turned->LocalMatrix(0).TransformPoint(CVector3(1, 0, 0)), 5, -2, 0);
}

TEST(ModelScene, TracksReplaceStaticValuesAndClampFrames)
{
    auto node = Node(9, 9, 9, 1);
    node->positionTrack = std::make_unique<CPositionTrack>();
    node->positionTrack->keyCount = 3;
    node->positionTrack->keys = {CVector4(0, 0, 0, 0), CVector4(1, 0, 0, 0), CVector4(2, 0, 0, 0)};
    // Frame 1 picks key 1, so x is 1 instead of the static 9.
    EXPECT_EQ(node->LocalMatrix(1).m[3], 1.0f);
    EXPECT_EQ(node->LocalMatrix(2).m[3], 2.0f);
    // Beyond the keys: the last key; before them: the first.
    EXPECT_EQ(node->LocalMatrix(3).m[3], 2.0f);
    EXPECT_EQ(node->LocalMatrix(100000).m[3], 2.0f);
    EXPECT_EQ(node->LocalMatrix(-5).m[3], 0.0f);
    // The track replaces the whole static position: y is 0 from the key, not 9.
    EXPECT_EQ(node->LocalMatrix(1).m[7], 0.0f);

    // A track without keys leaves the static value in force.
    node->scaleTrack = std::make_unique<CScaleTrack>();
    node->positionTrack->keys.clear();
    EXPECT_EQ(node->LocalMatrix(4).m[3], 9.0f);
    // The scale track is empty, so the static scale of 1 stays.
    EXPECT_EQ(node->LocalMatrix(4).m[0], 1.0f);

    CRotationTrack empty;
    // A rotation track with no keys still answers GetKey, with w = 1.
    EXPECT_EQ(empty.GetKey(3).w, 1.0f);
}

TEST(ModelScene, TrackReadReturnsBytesAndWriteMirrorsIt)
{
    unsigned char buffer[64] = {};
    CMemoryStream out;
    out.SetBuffer(buffer, sizeof buffer);
    CRotationTrack written;
    written.keyCount = 2;
    written.reserved0 = 3;
    written.keys = {CQuaternion(2, 0, 0, 0), CQuaternion(0, 1, 2, 3)};
    // 12 bytes come before the keys and each quaternion key takes 16: 12 + 2 × 16 = 44.
    EXPECT_EQ(written.Write(out), 44);

    CMemoryStream in;
    in.SetBuffer(buffer, 44);
    CRotationTrack read;
    EXPECT_EQ(read.Read(in), 44);
    EXPECT_EQ(read.keyCount, 2u);
    EXPECT_EQ(read.reserved0, 3.0f);
    EXPECT_EQ(read.GetKey(0).w, 2.0f);
    EXPECT_EQ(read.GetKey(1).v.z, 3.0f);

    // A key count beyond the data allocates and reads no keys.
    CMemoryStream shortIn;
    // 40 bytes cannot hold 44, so Read stops after the 12 leading bytes.
    shortIn.SetBuffer(buffer, 40);
    CRotationTrack partial;
    EXPECT_EQ(partial.Read(shortIn), 12);
    EXPECT_TRUE(partial.keys.empty());
}

TEST(ModelScene, RootScaleReachesEveryDescendant)
{
    auto root = std::make_unique<CSceneRoot>(nullptr);
    root->position = CVector4(0, 0, 0, 0);
    root->scale = CVector4(2, 2, 2, 0);
    root->AddChild(Node(0, 0, 0, 1));
    root->GetChild(0)->AddChild(Node(1, 0, 0, 1));
    CSceneNode* leaf = root->GetChild(0)->GetChild(0);
    leaf->UpdateWorldMatrix(0);
    // The leaf's local translation turns (1, 1, 1) into (2, 1, 1); the root's scale of 2 then
    // gives (4, 2, 2).
    ExpectNear(leaf->GetWorldMatrix().TransformPoint(CVector3(1, 1, 1)), 4, 2, 2);
}

// Four vertices and one face; vertex 3 is in no face, and every normal source starts as none.
void Triangle(CMeshNode& mesh)
{
    mesh.position = CVector4(0, 0, 0, 0);
    mesh.scale = CVector4(1, 1, 1, 0);
    mesh.Create(4, 1);
    mesh.SetVertex(0, 0, 0, 0);
    mesh.SetVertex(1, 1, 0, 0);
    mesh.SetVertex(2, 0, 1, 0);
    mesh.SetVertex(3, 5, 5, 5);
    mesh.SetFace(0, 0, 1, 2);
    for (uint32_t& source : mesh.normalSources)
        source = CMeshNode::kNoNormalSource;
}

TEST(ModelScene, NormalsFromTransformedVertices)
{
    CMeshNode mesh(nullptr);
    Triangle(mesh);
    // Before any transform, colours default to white and the transformed vertices have w = 0.
    EXPECT_EQ(mesh.colours[0], CColor(1, 1, 1));
    EXPECT_EQ(mesh.transformedVertices[0].w, 0.0f);
    // Vertex 3 takes vertex 1's normal, which is why its normal below is (0, 0, 1) although it
    // lies in no face.
    mesh.normalSources[3] = 1; // belongs to no face
    mesh.UpdateWorldMatrix(0);
    mesh.TransformVertices();
    EXPECT_EQ(mesh.transformedVertices[3].w, 1.0f);
    mesh.ComputeNormals();
    // Corners (0,0,0), (1,0,0), (0,1,0) taken in order give (1,0,0) × (0,1,0) = (0,0,1).
    ExpectNear(mesh.faces[0].normal, 0, 0, 1);
    EXPECT_EQ(mesh.faces[0].normal.w, 1.0f);
    for (int i = 0; i < 4; ++i)
    {
        ExpectNear(mesh.normals[i], 0, 0, 1);
        EXPECT_EQ(mesh.normals[i].w, 1.0f);
    }

    // Two faces at right angles share a vertex: its normal is their normalised mean.
    CMeshNode bent(nullptr);
    bent.position = CVector4(0, 0, 0, 0);
    bent.scale = CVector4(1, 1, 1, 0);
    bent.Create(4, 2);
    bent.SetVertex(0, 0, 0, 0);
    bent.SetVertex(1, 1, 0, 0);
    bent.SetVertex(2, 0, 1, 0);
    bent.SetVertex(3, 0, 0, 1);
    bent.SetFace(0, 0, 1, 2); // normal +z
    bent.SetFace(1, 0, 2, 3); // normal +x
    for (uint32_t& source : bent.normalSources)
        source = CMeshNode::kNoNormalSource;
    bent.UpdateWorldMatrix(0);
    bent.TransformVertices();
    bent.ComputeNormals();
    ExpectNear(bent.faces[1].normal, 1, 0, 0);
    const float h = std::sqrt(0.5f);
    // Vertex 0 lies in both faces: (0,0,1) + (1,0,0) normalised gives (h, 0, h); vertex 1 lies
    // only in face 0.
    ExpectNear(bent.normals[0], h, 0, h);
    ExpectNear(bent.normals[1], 0, 0, 1);
}

TEST(ModelScene, DegenerateFaceAddsNothing)
{
    CMeshNode mesh(nullptr);
    Triangle(mesh);
    // Create is called again to make two faces; vertex 3 is left unset and the normal sources are
    // reset below.
    mesh.Create(4, 2);
    mesh.SetVertex(0, 0, 0, 0);
    mesh.SetVertex(1, 1, 0, 0);
    mesh.SetVertex(2, 0, 1, 0);
    mesh.SetFace(0, 0, 1, 2);
    // Face 1 has zero area, so its normal is zero with w = 1 and it does not shift the normals of
    // vertices 0 and 1.
    mesh.SetFace(1, 0, 0, 1);
    for (uint32_t& source : mesh.normalSources)
        source = CMeshNode::kNoNormalSource;
    mesh.UpdateWorldMatrix(0);
    mesh.TransformVertices();
    mesh.ComputeNormals();
    ExpectNear(mesh.faces[1].normal, 0, 0, 0);
    EXPECT_EQ(mesh.faces[1].normal.w, 1.0f);
    ExpectNear(mesh.normals[0], 0, 0, 1);
    ExpectNear(mesh.normals[1], 0, 0, 1);
    // A vertex in no face keeps a zero normal.
    ExpectNear(mesh.normals[3], 0, 0, 0);
}

TEST(ModelScene, MeshVerticesFollowTheWorldMatrix)
{
    CMeshNode mesh(nullptr);
    Triangle(mesh);
    mesh.position = CVector4(0, 0, -5, 0);
    mesh.scale = CVector4(2, 2, 2, 0);
    mesh.UpdateWorldMatrix(0);
    mesh.TransformVertices();
    // Vertex 1 at (1, 0, 0) is scaled by 2 and moved by (0, 0, -5).
    ExpectNear(mesh.transformedVertices[1], 2, 0, -5);
    ExpectNear(mesh.transformedVertices[2], 0, 2, -5);
}

TEST(ModelScene, CameraFieldOfViewAndLightPosition)
{
    CCameraNode camera(nullptr);
    camera.fov = 90;
    // The results match treating fov as horizontal: 2·atan(tan(45°) / 1.333) = 73.74° and
    // 2·atan(tan(30°) / 1.333) = 46.83°.
    EXPECT_NEAR(camera.FovY(1.3333334f), 73.74f, 0.01f);
    camera.fov = 60;
    EXPECT_NEAR(camera.FovY(1.3333334f), 46.83f, 0.01f);

    // The world matrix is applied to the static position: the translation counts twice.
    CLightNode light(nullptr);
    light.position = CVector4(1, 0, 0, 0);
    light.scale = CVector4(1, 1, 1, 0);
    light.UpdateWorldMatrix(0);
    light.UpdatePosition();
    // (1, 0, 0) moved by the world translation of 1 gives x = 2.
    ExpectNear(light.worldPosition, 2, 0, 0);
    EXPECT_EQ(light.worldPosition.w, 1.0f);
}

} // namespace
