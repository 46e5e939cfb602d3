/*
 * GL tests of CModel that work through pictures: each builds a model in memory with CModelWriter,
 * loads it from a memory stream, creates its material textures, prepares it, renders it into the
 * GlTest framebuffer and reads pixels back. The fixture sets a known projection, model view and
 * depth state before each test, and deletes the textures it collected afterwards. Prepared runs
 * the calls in the order the model needs: Load, CreateMaterialTextures, Prepare, then Render. The
 * tests cover camera choice and animation keys, face winding, flat and smooth normals, the wire
 * pass, the GL state Render leaves, texture naming and lookup, missing textures, rejected data and
 * the light limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "lib/ModelWriter.h"
#include "resources/BitmapTexture.h"
#include "resources/Model.h"
#include "runtime/DataSource.h"
#include "runtime/Stream.h"
#include "support/GlTest.h"

namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kBlack{0, 0, 0, 255};
// 128 is what the 0.5 grey clear colour reads back as.
const Rgba kGrey{128, 128, 128, 255};

// A material lit by nothing but its own emission: the drawn colour is exactly v.
CWriterMaterial Glowing(const std::string& name, float v)
{
    CWriterMaterial material;
    material.name = name;
    material.diffuse = {0, 0, 0, 1};
    // On a 0..1 scale, so 0.25 comes out as 0.25 * 255 = 63.75, read back as 64.
    material.selfIllumination = v;
    return material;
}

class ModelGl : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // The frame's starting state.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A 45-degree vertical field of view, aspect 1.333, near 1 and far 1000: the same
        // projection RenderLeavesTheDocumentedState expects Render to restore.
        gluPerspective(45, 1.333f, 1, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        // GL_LESS together with the depth clear to 1 lets the first fragment at each pixel pass.
        glDepthFunc(GL_LESS);
        Clear(0, 0, 0);
    }
    void TearDown() override
    {
        // The fixture owns every texture CreateMaterialTextures put into the map, so it deletes
        // them here.
        for (auto& entry : textures)
            delete entry.second;
        textures.clear();
        GlTest::TearDown();
    }

    static void Clear(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClearDepth(1);
        // The depth buffer is cleared too, so a second Render in the same test is not hidden by
        // the depth values left from the first.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    std::unique_ptr<CModel> Prepared(const CModelWriter& writer, const std::string& name = "cube")
    {
        // bytes is kept as a member so the stream's buffer outlives this call and tests can load
        // the same data again.
        bytes = writer.Write();
        CMemoryStream stream;
        stream.SetBuffer(bytes.data(), int32_t(bytes.size()));
        // Texture files resolve under "data\\models", and texture keys start with the model name
        // followed by "_".
        auto model = std::make_unique<CModel>(name, name + ".vxm", "data\\models", GL_TEXTURE_2D);
        // EXPECT rather than ASSERT, so the steps below still run; on failure the scene's error
        // text is printed.
        EXPECT_TRUE(model->Load(stream)) << model->scene->error;
        EXPECT_TRUE(model->CreateMaterialTextures(textures, false));
        model->Prepare();
        return model;
    }

    std::vector<uint8_t> bytes;
    std::map<std::string, CBitmapTexture*> textures;
};

// Six sides of a cube, one mesh and one grey level each, under a group that
// turns 90 degrees about y per key.
CModelWriter SpinningCube()
{
    CModelWriter writer;
    const float levels[6] = {1.0f, 0.75f, 0.5f, 0.25f, 0.6f, 0.4f}; // +z, -z, +x, -x, +y, -y
    // The box's vertices come four per side, in the side order given for levels above.
    CWriterNode box = MakeBoxMesh("box", 1, "");
    CWriterNode spin;
    spin.name = "Spin";
    spin.rotationTrack = TurnAboutY(2, 90);
    for (int side = 0; side < 6; ++side)
    {
        const std::string material = "side" + std::to_string(side);
        writer.materials.push_back(Glowing(material, levels[side]));
        std::array<WriterVec4, 4> corners;
        for (int k = 0; k < 4; ++k)
            corners[std::size_t(k)] = box.vertices[std::size_t(4 * side + k)];
        // Each side becomes its own quad mesh and material, giving the six meshes checked in the
        // test.
        spin.children.push_back(MakeQuadMesh("side" + std::to_string(side), corners, material));
    }
    // The camera sits at z = 10 on the axis, facing the +z side at frame 0.
    writer.root.children.push_back(MakeCamera("Camera01", 0, 0, 10, 60));
    writer.root.children.push_back(spin);
    return writer;
}

TEST_F(ModelGl, CubeSeenThroughItsCameraTurnsWithTheKeys)
{
    std::unique_ptr<CModel> model = Prepared(SpinningCube());
    ASSERT_EQ(model->meshes.size(), 6u);
    ASSERT_EQ(model->cameras.count("Camera01"), 1u);

    // The arguments are the frame, the camera name, smooth normals, and the wire pass.
    model->Render(0, "Camera01", true, false);
    EXPECT_TRUE(ColorNear(ReadPixel(128, 128), kWhite));
    EXPECT_TRUE(ColorNear(ReadPixel(140, 150), kWhite));
    EXPECT_TRUE(ColorNear(ReadPixel(10, 10), kBlack));
    EXPECT_TRUE(ColorNear(ReadPixel(128, 200), kBlack)); // above the cube

    // A quarter turn brings the -x side to the camera; frames past the keys hold the last pose.
    for (int frame : {1, 7})
    {
        Clear(0, 0, 0);
        model->Render(frame, "Camera01", true, false);
        // The -x side glows at 0.25, which reads back as 64 grey.
        EXPECT_TRUE(ColorNear(ReadPixel(128, 128), Rgba{64, 64, 64, 255})) << "frame " << frame;
        EXPECT_TRUE(ColorNear(ReadPixel(10, 10), kBlack)) << "frame " << frame;
    }
}

TEST_F(ModelGl, CounterClockwiseFacesAreTheFrontFaces)
{
    CModelWriter writer;
    writer.materials.push_back(Glowing("white", 1));
    // Left quad counter-clockwise seen from the viewer, right quad clockwise.
    writer.root.children.push_back(MakeQuadMesh(
        "front", {{{-2, -1, -5, 1}, {-0.5f, -1, -5, 1}, {-0.5f, 1, -5, 1}, {-2, 1, -5, 1}}}, "white"));
    writer.root.children.push_back(MakeQuadMesh(
        "back", {{{0.5f, -1, -5, 1}, {0.5f, 1, -5, 1}, {2, 1, -5, 1}, {2, -1, -5, 1}}}, "white"));
    std::unique_ptr<CModel> model = Prepared(writer);

    // An empty camera name draws with the model view the fixture set up.
    model->Render(0, "", true, false);
    EXPECT_TRUE(ColorNear(ReadPixel(128 - 60, 128), kWhite));
    // The clockwise quad is not drawn at all, so back faces are culled while drawing, even though
    // GL_CULL_FACE is off once Render returns.
    EXPECT_TRUE(ColorNear(ReadPixel(128 + 60, 128), kBlack));
    GLint frontFace = 0;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_EQ(frontFace, GL_CCW);
}

// Two faces meeting at a ridge, lit from far in front: flat shading gives both
// faces cos 45; smooth shading brightens towards the ridge, whose normal faces the light.
CModelWriter Roof()
{
    CModelWriter writer;
    CWriterMaterial matte;
    matte.name = "matte";
    // Fully diffuse and not self-lit, so brightness comes only from the light.
    matte.diffuse = {1, 1, 1, 1};
    writer.materials.push_back(matte);
    CWriterNode light = MakeLight("far", 0, 0, 250); // placed at twice its position
    // No ambient term, so unlit parts stay black and brightness follows the normals alone.
    light.ambient = {0, 0, 0, 1};
    writer.root.children.push_back(light);
    CWriterNode roof;
    roof.type = CWriterNode::kMesh;
    roof.name = "roof";
    // The ridge runs along y at x = 0, z = -4, and the outer edges lie at x = ±1, z = -5, so each
    // face is tilted 45 degrees to the viewer.
    roof.vertices = {{0, -1, -4, 1}, {0, 1, -4, 1}, {-1, 1, -5, 1}, {-1, -1, -5, 1}, {1, -1, -5, 1}, {1, 1, -5, 1}};
    // The first two triangles form the left face and the last two the right; all four share vertex
    // 0 on the ridge.
    roof.faces = {{0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 1}};
    roof.hasMaterial = true;
    roof.materialName = "matte";
    writer.root.children.push_back(roof);
    return writer;
}

TEST_F(ModelGl, FlatAndSmoothNormals)
{
    std::unique_ptr<CModel> model = Prepared(Roof());
    // round(255 * 0.7071) = 180.
    const int cosine45 = int(std::lround(255 * std::sqrt(0.5)));

    // Smooth shading is off: flat normals.
    model->Render(0, "", false, false);
    const Rgba flatRidge = ReadPixel(126, 128);
    const Rgba flatOuter = ReadPixel(88, 128);
    // Both points on a flat face agree with cos 45 to within 4 levels.
    EXPECT_TRUE(ColorNear(flatRidge, Rgba{uint8_t(cosine45), uint8_t(cosine45), uint8_t(cosine45), 255}, 4));
    EXPECT_TRUE(ColorNear(flatOuter, flatRidge, 2));
    EXPECT_TRUE(ColorNear(ReadPixel(168, 128), flatRidge, 2)); // the right face alike

    Clear(0, 0, 0);
    model->Render(0, "", true, false);
    const Rgba smoothRidge = ReadPixel(126, 128);
    const Rgba smoothOuter = ReadPixel(88, 128);
    // Smooth normals at the ridge point at the light, so it comes out almost full white, while the
    // outer parts stay within 15 of cos 45.
    EXPECT_GE(smoothRidge.r, 240) << smoothRidge;
    EXPECT_LE(smoothOuter.r, cosine45 + 15) << smoothOuter;
    EXPECT_GT(smoothRidge.r, smoothOuter.r + 40);
}

TEST_F(ModelGl, WirePassOutlinesEveryTriangleInBlack)
{
    CModelWriter writer;
    writer.materials.push_back(Glowing("white", 1));
    writer.root.children.push_back(
        MakeQuadMesh("quad", {{{-1, -1, -5, 1}, {1, -1, -5, 1}, {1, 1, -5, 1}, {-1, 1, -5, 1}}}, "white"));
    std::unique_ptr<CModel> model = Prepared(writer);
    // The quad covers about x 82..174, y 66..190.
    auto countBlack = [] {
        int black = 0;
        for (const Rgba& p : ReadRegion(76, 60, 104, 136))
            black += (p.r < 40 && p.g < 40 && p.b < 40) ? 1 : 0;
        return black;
    };

    // A grey background, so an outline is the only thing that can be dark.
    Clear(0.5f, 0.5f, 0.5f);
    model->Render(0, "", true, false);
    EXPECT_EQ(countBlack(), 0);
    EXPECT_TRUE(ColorNear(ReadPixel(128, 128), kWhite));
    EXPECT_TRUE(ColorNear(ReadPixel(70, 128), kGrey));

    Clear(0.5f, 0.5f, 0.5f);
    model->Render(0, "", true, true);
    // With the wire pass on, more than 100 dark pixels show the outlines.
    EXPECT_GT(countBlack(), 100);
    EXPECT_TRUE(ColorNear(ReadPixel(110, 120), kWhite)); // inside stays filled
}

TEST_F(ModelGl, RenderLeavesTheDocumentedState)
{
    std::unique_ptr<CModel> model = Prepared(SpinningCube());
    // Switching texturing on and off again means a still-disabled texture unit afterwards is left
    // by Render itself.
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
    model->Render(0, "Camera01", true, true);

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunc = 0, frontFace = 0, matrixMode = 0, polygonMode[2] = {0, 0};
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    // Render leaves the depth test at GL_ALWAYS, not the GL_LESS that SetUp set.
    EXPECT_EQ(depthFunc, GL_ALWAYS);
    EXPECT_EQ(frontFace, GL_CCW);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // The projection is the frame's 45-degree perspective again.
    float projection[16], expected[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45, 1.333f, 1, 1000);
    glGetFloatv(GL_PROJECTION_MATRIX, expected);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // The projection Render leaves matches the SetUp projection exactly, element by element.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(projection[i], expected[i]) << i;

    // The model view still holds the camera's view: the inverse of its translation to z = 10.
    float view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    // Column-major: element 14 is the z translation, the inverse of the camera at z = 10. Element
    // 0 at 1 means no rotation at frame 0.
    EXPECT_FLOAT_EQ(view[14], -10.0f);
    EXPECT_FLOAT_EQ(view[0], 1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelGl, UnknownCameraDrawsLikeNoCamera)
{
    CModelWriter writer;
    writer.materials.push_back(Glowing("white", 1));
    writer.root.children.push_back(MakeCamera("Camera01", 0, 0, 100, 10));
    writer.root.children.push_back(
        MakeQuadMesh("quad", {{{-1, -1, -5, 1}, {1, -1, -5, 1}, {1, 1, -5, 1}, {-1, 1, -5, 1}}}, "white"));
    std::unique_ptr<CModel> model = Prepared(writer);

    // A model view shifted 50 along x; element 12 is the x translation.
    glLoadMatrixf(std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 50, 0, 0, 1}.data());
    model->Render(0, "NoSuchCamera", true, false);
    EXPECT_EQ(model->cameras.size(), 1u);
    EXPECT_TRUE(ColorNear(ReadPixel(128, 128), kWhite));
    EXPECT_TRUE(ColorNear(ReadPixel(70, 128), kBlack));
    float view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    // The x shift is gone, so Render loaded its own view rather than multiplying into the one it
    // found, and the quad is drawn centred.
    EXPECT_EQ(view[12], 0.0f);
}

TEST_F(ModelGl, MaterialTexturesAreNamedAfterTheModel)
{
    CModelWriter writer;
    CWriterMaterial hull;
    hull.name = "hull";
    hull.tileTextures = true;
    // The hull material has one in-use layer with a file name and its own path, and one unused
    // layer with empty names.
    hull.layers = {CWriterLayer{true, 0, "hull.jpg", "own\\hull.jpg"}, CWriterLayer{false, 0, "", ""}};
    writer.materials.push_back(hull);
    CWriterMaterial bare;
    bare.name = "bare";
    writer.materials.push_back(bare);
    std::unique_ptr<CModel> ship = Prepared(writer, "ship");

    // Two textures, both from hull: the layer with a file and the empty layer. bare has no layers
    // and adds none.
    ASSERT_EQ(textures.size(), 2u);
    ASSERT_EQ(textures.count("ship_hull.jpg"), 1u);
    // Without the layer's own path, the file is the model's folder joined with the layer's file
    // name.
    EXPECT_EQ(textures["ship_hull.jpg"]->file, "data\\models\\hull.jpg");
    EXPECT_TRUE(textures["ship_hull.jpg"]->tiling);
    ASSERT_EQ(textures.count("ship_"), 1u);
    // The empty layer gives a key of the model name and "_" alone, and its file is just the
    // folder.
    EXPECT_EQ(textures["ship_"]->file, "data\\models\\");
    EXPECT_EQ(ship->scene->materials[0]->layers[1].modelTextureName, "ship_");
    // The model keeps a pointer to the map passed in, not a copy.
    EXPECT_EQ(ship->modelTextures, &textures);

    // A second model with the same names keeps the first one's textures.
    CBitmapTexture* first = textures["ship_hull.jpg"];
    CModel again("ship", "other.vxm", "elsewhere", GL_TEXTURE_2D);
    CMemoryStream stream;
    stream.SetBuffer(bytes.data(), int32_t(bytes.size()));
    ASSERT_TRUE(again.Load(stream));
    // The key already exists, so the entry, its pointer and its file all stay the first model's.
    EXPECT_TRUE(again.CreateMaterialTextures(textures, true));
    EXPECT_EQ(textures["ship_hull.jpg"], first);
    EXPECT_EQ(again.scene->materials[0]->layers[0].modelTextureName, "ship_hull.jpg");

    // With the layer files in use, the file is the layer's own.
    std::map<std::string, CBitmapTexture*> own;
    // A fresh map, so the entry is created with the layer's own path. These textures belong to the
    // test, which deletes them below, since TearDown frees only the fixture's map.
    EXPECT_TRUE(again.CreateMaterialTextures(own, true));
    EXPECT_EQ(own["ship_hull.jpg"]->file, "own\\hull.jpg");
    for (auto& entry : own)
        delete entry.second;
}

TEST_F(ModelGl, TextureFilesResolveThroughTheDataSource)
{
    namespace fs = std::filesystem;
    // The process id keeps the folder separate from other test runs.
    const fs::path dir = fs::temp_directory_path() / ("vexlor_models_" + std::to_string(getpid()));
    fs::create_directories(dir / "data" / "models");
    // Exactly 7 bytes, which is the size expected below.
    std::ofstream(dir / "data" / "models" / "crate.png", std::ios::binary) << "PNGDATA";
    const fs::path previous = fs::current_path();
    // Switching the working directory makes the relative texture path resolve inside the temporary
    // tree; it is switched back at the end.
    fs::current_path(dir);

    CModelWriter writer = MakeCubeModel(CCubeModelOptions{});
    // An unused layer added to the cube's material, giving the "cube_" entry.
    writer.materials[0].layers.push_back(CWriterLayer{false, 0, "", ""});
    std::unique_ptr<CModel> model = Prepared(writer);
    const CDataSource source;
    int size = -1;
    // The texture path is stored with backslashes and still resolves to the file written above.
    void* data = source.ReadFile(&size, textures.at("cube_crate.png")->file);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 7);
    std::free(data);
    // The unused layer names the folder alone, which is no file.
    size = -1;
    data = source.ReadFile(&size, textures.at("cube_")->file);
    EXPECT_EQ(data, nullptr);
    // A folder-only path returns null and sets the size to 0.
    EXPECT_EQ(size, 0);
    std::free(data);

    fs::current_path(previous);
    fs::remove_all(dir);
}

TEST_F(ModelGl, MaterialsWithoutTexturesDrawUntextured)
{
    CModelWriter writer;
    writer.materials.push_back(Glowing("noLayers", 1));
    CWriterMaterial missing = Glowing("missing", 0.5f);
    // gone.png has no texture in the map once its entry is removed below; it draws at its glow of
    // 0.5, read back as 128.
    missing.layers = {CWriterLayer{true, 0, "gone.png", ""}};
    writer.materials.push_back(missing);
    CWriterMaterial red = Glowing("red", 1);
    red.layers = {CWriterLayer{true, 0, "red.png", ""}};
    writer.materials.push_back(red);
    writer.root.children.push_back(MakeQuadMesh(
        "a", {{{-2.5f, -1, -5, 1}, {-1, -1, -5, 1}, {-1, 1, -5, 1}, {-2.5f, 1, -5, 1}}}, "noLayers"));
    writer.root.children.push_back(
        MakeQuadMesh("b", {{{-0.5f, -1, -5, 1}, {0.5f, -1, -5, 1}, {0.5f, 1, -5, 1}, {-0.5f, 1, -5, 1}}}, "missing"));
    writer.root.children.push_back(
        MakeQuadMesh("c", {{{1, -1, -5, 1}, {2.5f, -1, -5, 1}, {2.5f, 1, -5, 1}, {1, 1, -5, 1}}}, "red"));
    std::unique_ptr<CModel> model = Prepared(writer);

    // Only the red texture gets a picture; "cube_gone.png" stays out of the map.
    delete textures["cube_gone.png"];
    // Erasing the key, and not only deleting the texture, keeps TearDown from deleting it a second
    // time.
    textures.erase("cube_gone.png");
    CBitmapTexture* texture = textures.at("cube_red.png");
    // The picture is a 1×1 red GL texture attached straight to the texture object, with nearest
    // filtering so the red is exact.
    glGenTextures(1, &texture->textureId);
    glBindTexture(GL_TEXTURE_2D, texture->textureId);
    const unsigned char pixel[4] = {255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    model->Render(0, "", true, false);
    EXPECT_TRUE(ColorNear(ReadPixel(128 - 60, 128), kWhite));
    EXPECT_TRUE(ColorNear(ReadPixel(128, 128), Rgba{128, 128, 128, 255}));
    // The red texture multiplied by full glow reads back as pure red.
    EXPECT_TRUE(ColorNear(ReadPixel(128 + 60, 128), Rgba{255, 0, 0, 255}));
    // Texturing is switched off again after the textured mesh.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(ModelGl, RejectedModelDrawsNothing)
{
    std::vector<uint8_t> damaged = SpinningCube().Write();
    // Dropping the last 4 bytes is enough for Load to reject the data.
    damaged.resize(damaged.size() - 4);
    CMemoryStream stream;
    stream.SetBuffer(damaged.data(), int32_t(damaged.size()));
    CModel model("cube", "cube.vxm", "data", GL_TEXTURE_2D);
    EXPECT_FALSE(model.Load(stream));
    // A rejected model adds no textures and still reports success.
    EXPECT_TRUE(model.CreateMaterialTextures(textures, false));
    EXPECT_TRUE(textures.empty());
    model.Prepare();
    EXPECT_TRUE(model.meshes.empty());
    model.Render(3, "Camera01", true, true);
    // Nothing is drawn, yet Render still leaves depth at GL_ALWAYS as after a normal frame.
    EXPECT_TRUE(RegionNear(0, 0, 256, 256, kBlack));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_ALWAYS);
}

TEST_F(ModelGl, LightsOnlyBelowTen)
{
    for (int count : {9, 10})
    {
        CModelWriter writer;
        // Every light sits at z = -100 on the axis.
        for (int i = 0; i < count; ++i)
            writer.root.children.push_back(MakeLight("l" + std::to_string(i), 0, 0, -100));
        std::unique_ptr<CModel> model = Prepared(writer);
        ASSERT_EQ(model->lights.size(), std::size_t(count));
        model->Render(0, "", true, false);
        // Render switches them off again; their ids show which were switched on.
        EXPECT_EQ(model->lights[3]->lightId, count < 10 ? GLenum(GL_LIGHT3) : GLenum(GL_LIGHT0)) << count;
        // No light is left enabled, and no GL error shows that Render stayed within the light
        // range.
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << count;
    }
}

} // namespace
