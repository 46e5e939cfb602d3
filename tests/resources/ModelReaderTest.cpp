/*
 * Checks that CScene::Load rebuilds what CModelWriter writes, and covers these cases: a minimal
 * file, a full round trip of every node kind and field, how booleans are encoded, tracks with no
 * keys, nodes dropped for a wrong end tag, logging through CModel, rejection of damaged or
 * truncated files, the nesting cap, and a later load replacing the scene. Each test builds bytes
 * with the writer and may alter the writer's fields or the raw bytes first. It then passes them to
 * Load, which points a CMemoryStream at them and calls CScene::Load. A null root with a non-empty
 * error means the whole file was refused. A dropped node leaves a line in the scene's dropped
 * list, and the rest of the file is still read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "lib/ModelWriter.h"
#include "resources/Model.h"
#include "resources/ModelReader.h"
#include "runtime/DemoFixture.h"
#include "runtime/Log.h"
#include "runtime/Stream.h"

namespace {

// Holds the byte buffer next to the scene so the storage the stream reads from lives as long as
// the scene does; root is what CScene::Load returned, null when the file was rejected.
struct LoadedScene
{
    std::vector<uint8_t> bytes;
    CScene scene;
    CSceneNode* root = nullptr;
};

void Load(LoadedScene& loaded, std::vector<uint8_t> bytes)
{
    // The bytes are moved in before the stream takes their address, so the stream reads
    // loaded.bytes and not a parameter that is freed when Load returns.
    loaded.bytes = std::move(bytes);
    CMemoryStream stream;
    stream.SetBuffer(loaded.bytes.data(), int32_t(loaded.bytes.size()));
    // On a null result the scene's error string holds the reason, which the tests print on
    // failure.
    loaded.root = loaded.scene.Load(stream);
}

// Every node kind with every field set to something other than its default.
CModelWriter FullModel()
{
    // Every test that indexes children relies on the order set below: camera, light, group
    // (holding the quad mesh), orphan mesh.
    CModelWriter writer;
    CWriterMaterial first;
    first.name = "hullMat";
    first.ambient = {1, 1, 1, 1};
    first.diffuse = {0.25f, 0.5f, 0.75f, 0.5f};
    first.specular = {0.1f, 0.2f, 0.3f, 0.4f};
    first.shininess = 12;
    first.selfIllumination = 0.3f;
    first.tileTextures = true;
    // The middle layer is unused with empty strings, so the round trip can show that an unused
    // layer stores only its flag and the third layer's data follows straight after.
    first.layers = {CWriterLayer{true, 2, "hull.jpg", "own/hull.jpg"}, CWriterLayer{false, 0, "", ""},
                    CWriterLayer{true, 7, "dirt.png", "dirt2.png"}};
    CWriterMaterial second;
    second.name = "plain";
    // Only hullMat is named by a mesh; plain has no layers, so its loaded layer list is empty.
    writer.materials = {first, second};

    writer.root.name = "Scene";
    writer.root.position = {1, 2, 3, 0};
    writer.root.scale = {2, 2, 2, 0};

    CWriterNode camera = MakeCamera("Camera01", 0, 0, 10, 60);
    camera.zNear = 0.5f;
    camera.zFar = 500;
    // The two leading floats come back as reserved0 and reserved1; the two keys differ in z (10
    // then 9), so key 1 can be told apart.
    camera.positionTrack = CWriterTrack{1.5f, 2.5f, {{0, 0, 10, 1}, {0, 0, 9, 1}}, {}};

    CWriterNode light = MakeLight("Light01", 2.5f, 2.5f, 5);
    light.ambient = {0.1f, 0.1f, 0.1f, 1};
    light.diffuse = {0.9f, 0.8f, 0.7f, 1};
    light.specular = {0.5f, 0.5f, 0.5f, 0.5f};
    // Three scale keys; the reader test reads key 2 and expects y of 3.
    light.scaleTrack = CWriterTrack{0, 0, {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}}, {}};

    CWriterNode group;
    group.type = CWriterNode::kGroup;
    group.name = "Group";
    group.rotation = {0.5f, 0.5f, 0.5f, 0.5f};
    // The first key (2, 0, 0, 0) has length 2, so reading it back as 2 shows that rotation keys
    // are not normalised.
    group.rotationTrack = CWriterTrack{0, 0, {{2, 0, 0, 0}, {0, 1, 0, 0}}, {}};

    // The first vertex carries w = 7 while the loaded vertex has w = 1, showing that the stored w
    // is not used.
    CWriterNode mesh = MakeQuadMesh("Quad", {{{0, 0, 0, 7}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}}, "hullMat");
    // A stored -1 comes back as kNoNormalSource; the value 2 is kept as a vertex index.
    mesh.normalSources = {-1, 0, -1, 2};
    // Only two colours and two uvs for four vertices, so the reader's fill values for the rest
    // (white, zero) can be checked.
    mesh.colours = {{1, 0, 0, 0.5f}, {0, 1, 0, 1}};
    mesh.uvs = {{0.25f, 0.75f}, {1, 0}};
    group.children.push_back(mesh);

    // The name none matches no material, so this mesh loads with its name kept and a null material
    // pointer.
    CWriterNode orphan = MakeQuadMesh("Orphan", {{{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}}, "none");

    // children[1], [2] and [3] are used by the end-tag and log tests, and MeshOf reaches
    // children[2].children[0].
    writer.root.children = {camera, light, group, orphan};
    return writer;
}

TEST(ModelReader, SmallestFileIsARootWithoutChildren)
{
    CModelWriter writer;
    writer.root.name = "";
    const std::vector<uint8_t> bytes = writer.Write();
    // A root with no name, no children and no materials is 78 bytes, with the header at the start
    // and the root's end tag in the last four bytes, 74 to 77.
    ASSERT_EQ(bytes.size(), 78u);
    // The first six bytes must equal these; the damage test shows that changing the writer's
    // magic, major or minor version gets the file rejected.
    const uint8_t header[6] = {0x56, 0x56, 0x00, 0x3D, 1, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), header, 6), 0);
    const uint8_t tag[4] = {0x9B, 0x9E, 0x8E, 0x06};
    EXPECT_EQ(std::memcmp(bytes.data() + 74, tag, 4), 0);

    LoadedScene loaded;
    Load(loaded, bytes);
    ASSERT_NE(loaded.root, nullptr) << loaded.scene.error;
    EXPECT_EQ(loaded.root->type, CSceneNode::kRoot);
    EXPECT_TRUE(loaded.root->children.empty());
    // The material list is empty when the material count is zero, and the load still succeeds.
    EXPECT_TRUE(loaded.scene.materials.empty());
}

TEST(ModelReader, RoundTripKeepsEveryNodeAndField)
{
    LoadedScene loaded;
    // The temporary writer's bytes are moved into loaded.bytes, so nothing is copied twice.
    Load(loaded, FullModel().Write());
    ASSERT_NE(loaded.root, nullptr) << loaded.scene.error;

    ASSERT_EQ(loaded.scene.materials.size(), 2u);
    const CMaterial& hull = *loaded.scene.materials[0];
    EXPECT_EQ(hull.name, "hullMat");
    // The stored ambient is replaced; self-illumination becomes a grey emission.
    EXPECT_EQ(hull.ambient.r, 0.0f);
    // The ambient written as all ones comes back with r at 0 and alpha at 1.
    EXPECT_EQ(hull.ambient.a, 1.0f);
    EXPECT_FLOAT_EQ(hull.diffuse.b, 0.75f);
    EXPECT_FLOAT_EQ(hull.diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(hull.specular.a, 0.4f);
    EXPECT_FLOAT_EQ(hull.shininess, 12.0f);
    // The 0.3 self-illumination written above shows up as each emission channel checked here, with
    // alpha 1.
    EXPECT_FLOAT_EQ(hull.emission.g, 0.3f);
    EXPECT_EQ(hull.emission.a, 1.0f);
    EXPECT_TRUE(hull.tileTextures);
    // layerCount counts the unused layer too: three written, three read.
    ASSERT_EQ(hull.layerCount, 3u);
    ASSERT_EQ(hull.layers.size(), 3u);
    EXPECT_TRUE(hull.layers[0].used);
    EXPECT_EQ(hull.layers[0].kind, 2);
    EXPECT_EQ(hull.layers[0].textureName, "hull.jpg");
    EXPECT_EQ(hull.layers[0].textureFile, "own/hull.jpg");
    EXPECT_FALSE(hull.layers[1].used);
    EXPECT_EQ(hull.layers[1].textureName, "");
    // The unused layer has no data: the third layer's data follows the second used flag directly.
    EXPECT_EQ(hull.layers[2].kind, -1);
    EXPECT_EQ(hull.layers[2].textureName, "dirt.png");
    EXPECT_EQ(hull.layers[2].textureFile, "dirt2.png");
    EXPECT_TRUE(loaded.scene.materials[1]->layers.empty());

    const CSceneNode& root = *loaded.root;
    EXPECT_EQ(root.name, "Scene");
    EXPECT_EQ(root.position.z, 3.0f);
    EXPECT_EQ(root.scale.x, 2.0f);
    ASSERT_EQ(root.children.size(), 4u);

    const auto* camera = dynamic_cast<const CCameraNode*>(root.GetChild(0));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->name, "Camera01");
    // Each loaded node's parent points to the node that owns it; here that is the root.
    EXPECT_EQ(camera->parent, &root);
    EXPECT_EQ(camera->zNear, 0.5f);
    EXPECT_EQ(camera->zFar, 500.0f);
    EXPECT_EQ(camera->fov, 60.0f);
    ASSERT_TRUE(camera->positionTrack);
    EXPECT_EQ(camera->positionTrack->keyCount, 2u);
    // The reserved floats are kept exactly as written (1.5 and 2.5).
    EXPECT_EQ(camera->positionTrack->reserved0, 1.5f);
    EXPECT_EQ(camera->positionTrack->reserved1, 2.5f);
    EXPECT_EQ(camera->positionTrack->GetKey(1).z, 9.0f);
    // No rotation or scale track was written for the camera, so both pointers stay empty.
    EXPECT_FALSE(camera->rotationTrack);
    EXPECT_FALSE(camera->scaleTrack);

    const auto* light = dynamic_cast<const CLightNode*>(root.GetChild(1));
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->ambient.r, 0.1f);
    EXPECT_FLOAT_EQ(light->diffuse.g, 0.8f);
    EXPECT_FLOAT_EQ(light->specular.a, 0.5f);
    EXPECT_EQ(light->position.x, 2.5f);
    ASSERT_TRUE(light->scaleTrack);
    EXPECT_EQ(light->scaleTrack->keys.size(), 3u);
    EXPECT_EQ(light->scaleTrack->GetKey(2).y, 3.0f);

    const auto* group = dynamic_cast<const CGroupNode*>(root.GetChild(2));
    ASSERT_NE(group, nullptr);
    // The quaternion keeps w apart from its vector part v; the written (0.5, 0.5, 0.5, 0.5) lands
    // in both.
    EXPECT_EQ(group->rotation.w, 0.5f);
    EXPECT_EQ(group->rotation.v.z, 0.5f);
    ASSERT_TRUE(group->rotationTrack);
    // Rotation keys come back as stored, not normalised.
    EXPECT_EQ(group->rotationTrack->GetKey(0).w, 2.0f);
    ASSERT_EQ(group->children.size(), 1u);

    const auto* mesh = dynamic_cast<const CMeshNode*>(group->GetChild(0));
    ASSERT_NE(mesh, nullptr);
    // The mesh hangs under the group, not the root, so its parent is the group.
    EXPECT_EQ(mesh->parent, group);
    EXPECT_EQ(mesh->vertexCount, 4u);
    EXPECT_EQ(mesh->faceCount, 2u);
    EXPECT_EQ(mesh->vertices[0].w, 1.0f); // w is taken as 1
    EXPECT_EQ(mesh->vertices[2].y, 1.0f);
    // The quad's second triangle is 0, 2, 3, taken from the four corners in order.
    EXPECT_EQ(mesh->faces[1].a, 0u);
    EXPECT_EQ(mesh->faces[1].b, 2u);
    EXPECT_EQ(mesh->faces[1].c, 3u);
    // The -1 written for vertex 0 reads back as kNoNormalSource; vertex 3 keeps source 2.
    EXPECT_EQ(mesh->normalSources[0], CMeshNode::kNoNormalSource);
    EXPECT_EQ(mesh->normalSources[3], 2u);
    EXPECT_EQ(mesh->colourCount, 2u);
    EXPECT_EQ(mesh->colours[0].g, 0.0f);
    EXPECT_EQ(mesh->colours[0].a, 0.5f);
    EXPECT_EQ(mesh->colours[2], CColor(1, 1, 1)); // past colourCount: white
    EXPECT_EQ(mesh->colours[3].a, 1.0f);
    EXPECT_EQ(mesh->uvCount, 2u);
    EXPECT_EQ(mesh->uvs[0].x, 0.25f);
    EXPECT_EQ(mesh->uvs[0].y, 0.75f);
    // uvs past uvCount read as zero, just as colours past colourCount read as white.
    EXPECT_EQ(mesh->uvs[3].x, 0.0f);
    EXPECT_TRUE(mesh->hasMaterial);
    // The material is resolved by name to the first loaded material, and the scene owns it.
    EXPECT_EQ(mesh->material, loaded.scene.materials[0].get());

    const auto* orphan = dynamic_cast<const CMeshNode*>(root.GetChild(3));
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->materialName, "none");
    EXPECT_EQ(orphan->material, nullptr);
    // The orphan wrote no colours, so every vertex colour is the white default.
    EXPECT_EQ(orphan->colours[1], CColor(1, 1, 1));
}

TEST(ModelReader, BooleansAreTheCharacterOne)
{
    CModelWriter writer;
    writer.root.name = "";
    // A single key, so the flag byte and a short track follow the base data.
    writer.root.positionTrack = CWriterTrack{0, 0, {{5, 0, 0, 0}}, {}};
    std::vector<uint8_t> bytes = writer.Write();
    // hasPositionTrack is the byte after the 48 transform bytes of the base data.
    const std::size_t flag = 6 + 4 + 4 + 1 + 4 + 4 + 48;
    // The offset works out as 6 + 4 + 4 + 1 + 4 + 4 + 48 = 71, and the writer stores true there as
    // the character '1'.
    ASSERT_EQ(bytes[flag], '1');

    LoadedScene asChar;
    Load(asChar, bytes);
    ASSERT_NE(asChar.root, nullptr) << asChar.scene.error;
    EXPECT_TRUE(asChar.root->positionTrack);

    // A byte 0x01 reads as false: the track bytes then stand where the end tag belongs.
    bytes[flag] = 0x01;
    LoadedScene asOne;
    Load(asOne, bytes);
    // A wrong boolean does not give a dropped node but a rejected file, because the reader then
    // finds track bytes where it expects the end tag.
    EXPECT_EQ(asOne.root, nullptr);
}

TEST(ModelReader, TracksWithoutKeysAreAccepted)
{
    CModelWriter writer;
    // A default CWriterTrack has no keys; the flag still says a track exists.
    writer.root.positionTrack = CWriterTrack{};
    LoadedScene loaded;
    Load(loaded, writer.Write());
    ASSERT_NE(loaded.root, nullptr) << loaded.scene.error;
    ASSERT_TRUE(loaded.root->positionTrack);
    // The track object is created even with zero keys, and HasKeys reports that it has none.
    EXPECT_FALSE(loaded.root->positionTrack->HasKeys());
}

// Lists the names of the direct children in file order, for comparing whole sibling lists at once.
std::vector<std::string> ChildNames(const CSceneNode& node)
{
    std::vector<std::string> names;
    for (const std::unique_ptr<CSceneNode>& child : node.children)
        names.push_back(child->name);
    return names;
}

TEST(ModelReader, NodeWithAWrongEndTagIsLeftOutAndReadingGoesOn)
{
    // A leaf: the siblings before and after it stay with the root.
    {
        CModelWriter writer = FullModel();
        // children[1] is Light01; its end tag is set to a value other than the one the reader
        // expects.
        writer.root.children[1].endTagOverride = 0x068E9E9Au;
        LoadedScene loaded;
        Load(loaded, writer.Write());
        ASSERT_NE(loaded.root, nullptr) << loaded.scene.error;
        EXPECT_EQ(ChildNames(*loaded.root), (std::vector<std::string>{"Camera01", "Group", "Orphan"}));
        // The group, now at index 1, still holds its Quad, so later records are read normally.
        EXPECT_EQ(ChildNames(*loaded.root->GetChild(1)), std::vector<std::string>{"Quad"});
        // Dropping a node leaves the materials untouched.
        EXPECT_EQ(loaded.scene.materials.size(), 2u);
        ASSERT_EQ(loaded.scene.dropped.size(), 1u);
        const std::string& line = loaded.scene.dropped[0];
        // rfind with position 0 checks that the string starts with this text; a byte offset
        // follows it.
        EXPECT_EQ(line.rfind("node \"Light01\" left out: wrong end tag at byte ", 0), 0u) << line;
        // Only a node with children gets the clause after a semicolon.
        EXPECT_EQ(line.find(';'), std::string::npos) << "a leaf has no children to place: " << line;
    }
    // A parent: its children are not read as its own; the next record after
    // its end tag (its mesh) is the root's next child, and the root's count
    // of children ends the reading before the last sibling.
    {
        CModelWriter writer = FullModel();
        // children[2] is Group; an end tag of 0 makes the reader drop it.
        writer.root.children[2].endTagOverride = 0;
        LoadedScene loaded;
        Load(loaded, writer.Write());
        ASSERT_NE(loaded.root, nullptr) << loaded.scene.error;
        EXPECT_EQ(ChildNames(*loaded.root), (std::vector<std::string>{"Camera01", "Light01", "Quad"}));
        // The promoted Quad is reparented to the root.
        EXPECT_EQ(loaded.root->GetChild(2)->parent, loaded.root);
        ASSERT_EQ(loaded.scene.dropped.size(), 1u);
        // The line says where the children went.
        const std::string& line = loaded.scene.dropped[0];
        EXPECT_EQ(line.rfind("node \"Group\" left out: wrong end tag at byte ", 0), 0u) << line;
        const std::string tail = "; its children are read as the next children of its parent";
        // This checks that the line ends with the tail, guarding against a tail longer than the
        // line.
        EXPECT_TRUE(line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            << line;
    }
}

TEST(ModelReader, TheModelLogsWhatWasLeftOutAndWhatWasRejected)
{
    // The log file written below is later read back from scratch.dir.
    demo_test::ScratchDir scratch;
    CLog log(true, "demoLog.txt");
    CModelWriter damaged = FullModel();
    // children[3] is Orphan, so one node is dropped and the file is still accepted.
    damaged.root.children[3].endTagOverride = 7;
    CModelWriter rejected = FullModel();
    // A minor version of 1 makes the whole file rejected at the header.
    rejected.minor = 1;
    for (const CModelWriter* writer : {&damaged, &rejected})
    {
        std::vector<uint8_t> bytes = writer->Write();
        CMemoryStream stream;
        stream.SetBuffer(bytes.data(), int32_t(bytes.size()));
        CModel model("ship", "ship.vxm", "", GL_TEXTURE_2D);
        // Load returns true only for the damaged-but-accepted file, false for the rejected one.
        EXPECT_EQ(model.Load(stream, &log), writer == &damaged);
    }
    // The log is closed before its file is read back.
    log.Close();
    const std::vector<std::string> lines = demo_test::Lines(scratch.dir.Read("demoLog.txt"));
    // One line per model: the dropped node, then the rejection, each prefixed with the model's
    // file name.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Model file \"ship.vxm\": node \"Orphan\" left out: wrong end tag at byte ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1], "Model file \"ship.vxm\" rejected: not a model file (header)");
}

// Damaged copies of one good file: each must be rejected as a whole.
struct Damage
{
    const char* what;
    // Each entry sets exactly one of the two functions: the loop uses damageModel when present,
    // else copies the good bytes and applies damageBytes.
    std::function<void(CModelWriter&)> damageModel;
    std::function<void(std::vector<uint8_t>&)> damageBytes;
};

// The quad mesh inside the group of FullModel.
CWriterNode& MeshOf(CModelWriter& writer)
{
    return writer.root.children[2].children[0];
}

TEST(ModelReader, DamagedFilesAreRejectedWhole)
{
    const std::vector<uint8_t> good = FullModel().Write();
    // Counts are pushed either to huge values or just past the data, and indices to the vertex
    // count (4), negative values or huge values. Normal source -2 is rejected while -1 is accepted
    // in the round trip. The byte cuts keep 0, 6, 8 or 40 bytes, a third, all but 200, all but the
    // end tag, or all but one byte.
    const std::vector<Damage> damages = {
        {"wrong magic", [](CModelWriter& w) { w.magic = 0x3D005657u; }, nullptr},
        {"major version 2", [](CModelWriter& w) { w.major = 2; }, nullptr},
        {"minor version 1", [](CModelWriter& w) { w.minor = 1; }, nullptr},
        {"wrong end tag of the root", [](CModelWriter& w) { w.root.endTagOverride = 1; }, nullptr},
        {"unknown node type", [](CModelWriter& w) { w.root.children[2].typeOverride = 5; }, nullptr},
        {"negative node type", [](CModelWriter& w) { w.root.children[0].typeOverride = -1; }, nullptr},
        {"data size too large", [](CModelWriter& w) { w.root.children[0].dataSizeOverride = 16; }, nullptr},
        {"data size too small", [](CModelWriter& w) { MeshOf(w).dataSizeOverride = 4; }, nullptr},
        {"huge material count", [](CModelWriter& w) { w.materialCountOverride = 0x7FFFFFFF; }, nullptr},
        {"material count beyond the data", [](CModelWriter& w) { w.materialCountOverride = 3; }, nullptr},
        {"huge layer count", [](CModelWriter& w) { w.materials[1].layerCountOverride = 0xFFFFFFFFu; }, nullptr},
        {"huge child count", [](CModelWriter& w) { w.root.childCountOverride = 0x7FFFFFFF; }, nullptr},
        {"one child too many", [](CModelWriter& w) { w.root.childCountOverride = 5; }, nullptr},
        {"huge key count", [](CModelWriter& w) { w.root.children[1].scaleTrack->keyCountOverride = 0x10000000u; },
         nullptr},
        {"key count beyond the data",
         [](CModelWriter& w) { w.root.children[0].positionTrack->keyCountOverride = 3; }, nullptr},
        {"huge vertex count", [](CModelWriter& w) { MeshOf(w).vertexCountOverride = 0x7FFFFFFF; }, nullptr},
        {"negative vertex count", [](CModelWriter& w) { MeshOf(w).vertexCountOverride = -4; }, nullptr},
        {"huge face count", [](CModelWriter& w) { MeshOf(w).faceCountOverride = 0x40000000; }, nullptr},
        {"negative face count", [](CModelWriter& w) { MeshOf(w).faceCountOverride = -1; }, nullptr},
        {"more uvs than vertices", [](CModelWriter& w) { MeshOf(w).uvCountOverride = 5; }, nullptr},
        {"more colours than vertices", [](CModelWriter& w) { MeshOf(w).colourCountOverride = 0xFFFFFFFFu; },
         nullptr},
        {"face index at the vertex count", [](CModelWriter& w) { MeshOf(w).faces[1][2] = 4; }, nullptr},
        {"negative face index", [](CModelWriter& w) { MeshOf(w).faces[0][0] = -1; }, nullptr},
        {"huge face index", [](CModelWriter& w) { MeshOf(w).faces[0][1] = 0x7FFFFFFF; }, nullptr},
        {"normal source at the vertex count", [](CModelWriter& w) { MeshOf(w).normalSources[1] = 4; }, nullptr},
        {"normal source -2", [](CModelWriter& w) { MeshOf(w).normalSources[2] = -2; }, nullptr},
        {"empty file", nullptr, [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header only", nullptr, [](std::vector<uint8_t>& b) { b.resize(6); }},
        {"inside the material count", nullptr, [](std::vector<uint8_t>& b) { b.resize(8); }},
        {"inside the first material", nullptr, [](std::vector<uint8_t>& b) { b.resize(40); }},
        {"inside the root record", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() / 3); }},
        {"inside the mesh", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 200); }},
        {"without the last end tag", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }},
        {"one byte short", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
    };
    for (const Damage& damage : damages)
    {
        std::vector<uint8_t> bytes;
        if (damage.damageModel)
        {
            // A fresh FullModel per damage, so no change carries over to the next entry.
            CModelWriter writer = FullModel();
            damage.damageModel(writer);
            bytes = writer.Write();
        }
        else
        {
            bytes = good;
            damage.damageBytes(bytes);
        }
        LoadedScene loaded;
        Load(loaded, bytes);
        // A rejection leaves no partial result: no returned root, no scene root, no materials, and
        // a non-empty error.
        EXPECT_EQ(loaded.root, nullptr) << damage.what;
        EXPECT_FALSE(loaded.scene.root) << damage.what;
        EXPECT_TRUE(loaded.scene.materials.empty()) << damage.what;
        EXPECT_FALSE(loaded.scene.error.empty()) << damage.what;
    }

    // Truncated at every length: never accepted, never out of bounds.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        LoadedScene loaded;
        // Every prefix shorter than the file, from zero bytes up, must fail.
        Load(loaded, std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(length)));
        EXPECT_EQ(loaded.root, nullptr) << "truncated to " << length;
    }

    LoadedScene intact;
    Load(intact, good);
    // The untouched file still loads, so the rejections above come from the damage and not from
    // the harness.
    EXPECT_NE(intact.root, nullptr) << intact.scene.error;
}

TEST(ModelReader, NestingIsCapped)
{
    // Builds a chain of depth group nodes named g, each the only child of the one before, under
    // the root.
    auto nested = [](int depth) {
        CModelWriter writer;
        CWriterNode* node = &writer.root;
        for (int i = 0; i < depth; ++i)
        {
            CWriterNode child;
            child.name = "g";
            node->children.push_back(child);
            // Moves down to the child just added, so the next pass adds one level deeper.
            node = &node->children.back();
        }
        return writer.Write();
    };
    LoadedScene deep;
    // kMaxDepth - 1 nested groups load; one more is rejected with an error that mentions nesting.
    Load(deep, nested(CScene::kMaxDepth - 1));
    EXPECT_NE(deep.root, nullptr) << deep.scene.error;

    LoadedScene tooDeep;
    Load(tooDeep, nested(CScene::kMaxDepth));
    EXPECT_EQ(tooDeep.root, nullptr);
    EXPECT_NE(tooDeep.scene.error.find("nested"), std::string::npos) << tooDeep.scene.error;
}

TEST(ModelReader, ALaterLoadReplacesTheScene)
{
    LoadedScene loaded;
    Load(loaded, FullModel().Write());
    ASSERT_NE(loaded.root, nullptr);
    std::vector<uint8_t> bad = FullModel().Write();
    // Ten bytes end inside the file's first material, so the load must fail.
    bad.resize(10);
    CMemoryStream stream;
    stream.SetBuffer(bad.data(), int32_t(bad.size()));
    // A failed load on the same scene returns null and clears the materials kept from the earlier
    // good load.
    EXPECT_EQ(loaded.scene.Load(stream), nullptr);
    EXPECT_TRUE(loaded.scene.materials.empty());
}

} // namespace

namespace {

TEST(ModelReader, WriterCubeHasCameraLightAndTexturedMesh)
{
    CCubeModelOptions options;
    // Four rotation keys on the cube's rotation track.
    options.rotationKeys = 4;
    const std::vector<uint8_t> bytes = MakeCubeModel(options).Write();
    // Each rotation key adds 16 bytes: 1315 + 16 × 4 = 1379.
    EXPECT_EQ(bytes.size(), 1315u + 16u * 4u);
    LoadedScene loaded;
    Load(loaded, bytes);
    ASSERT_NE(loaded.root, nullptr) << loaded.scene.error;
    ASSERT_EQ(loaded.root->children.size(), 3u);
    EXPECT_EQ(loaded.root->GetChild(0)->type, CSceneNode::kCamera);
    EXPECT_EQ(loaded.root->GetChild(1)->type, CSceneNode::kLight);
    const auto* cube = dynamic_cast<const CMeshNode*>(loaded.root->GetChild(2));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->vertexCount, 24u);
    EXPECT_EQ(cube->faceCount, 12u);
    ASSERT_NE(cube->material, nullptr);
    // at throws if the material has no layers, so the texture name check cannot read past the end.
    EXPECT_EQ(cube->material->layers.at(0).textureName, "crate.png");
    ASSERT_TRUE(cube->rotationTrack);
    EXPECT_EQ(cube->rotationTrack->keys.size(), 4u);
}

} // namespace
