/*
 * Tests for Scene_Standard: Init's model lookup and shading word, FrameIndex's mapping of demo
 * time to key frames, and pixel tests that draw a cube through its camera on both texture targets.
 * The cube is written in memory by CModelWriter, loaded into a CModel through a memory stream,
 * given material textures and prepared. The fixtures register it in demo.models under "cube" and
 * clear the map when they finish, since the model belongs to the test. The pixel tests check which
 * sides show at each key, flat against smooth shading, the wire outlines, the GL state left
 * behind, and the single log line for a camera the model lacks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "effects/scene/Scene_Standard.h"
#include "effects/ParseTable.h"
#include "effects/SceneFixture.h"
#include "lib/ModelWriter.h"
#include "resources/Model.h"
#include "runtime/Log.h"

using namespace scene_test;

namespace
{

// A cube of eight shared corners (so smooth normals differ from face
// normals), wound counter-clockwise from outside, turned 45 degrees about y
// per key over two keys, seen by Camera01 from z = 6 and lit from far off
// to the front left, so that one face normal gives one colour.
CModelWriter SharedCornerCube()
{
    CModelWriter writer;
    CWriterMaterial matte;
    matte.name = "matte";
    matte.diffuse = {1, 1, 1, 1};
    writer.materials.push_back(matte);

    CWriterNode cube;
    cube.type = CWriterNode::kMesh;
    cube.name = "Cube";
    for (int i = 0; i < 8; ++i)
        cube.vertices.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1});
    // Two triangles per side, twelve in all, each using the shared corner indices above.
    cube.faces = {{4, 5, 7}, {4, 7, 6}, {1, 0, 2}, {1, 2, 3}, {5, 1, 3}, {5, 3, 7},
                  {0, 4, 6}, {0, 6, 2}, {6, 7, 3}, {6, 3, 2}, {0, 1, 5}, {0, 5, 4}};
    cube.hasMaterial = true;
    cube.materialName = "matte";

    CWriterNode spin;
    spin.name = "Spin";
    spin.rotationTrack = TurnAboutY(2, 45);
    spin.children.push_back(cube);

    CWriterNode light = MakeLight("Light01", -300, 100, 800);
    // A black ambient term leaves the light's diffuse part as the only shading, so sides facing
    // different ways differ clearly.
    light.ambient = {0, 0, 0, 1};
    writer.root.children.push_back(MakeCamera("Camera01", 0, 0, 6, 60));
    writer.root.children.push_back(light);
    writer.root.children.push_back(spin);
    return writer;
}

// Serialises the writer, loads the bytes through a memory stream and prepares the model for
// drawing. A failed load is reported with the scene's error text, and bytes stays alive until Load
// has finished.
std::unique_ptr<CModel> PreparedModel(const CModelWriter& writer, std::map<std::string, CBitmapTexture*>& textures,
                                      GLenum target)
{
    const std::vector<uint8_t> bytes = writer.Write();
    CMemoryStream stream;
    stream.SetBuffer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    auto model = std::make_unique<CModel>("cube", "cube.vxm", "data\\models", target);
    EXPECT_TRUE(model->Load(stream)) << model->scene->error;
    model->CreateMaterialTextures(textures, false);
    model->Prepare();
    return model;
}

using parse_test::InitFailure;

// A scene effect set up for Init and FrameIndex alone, with no GL context.
class SceneStandardInit : public testing::Test
{
protected:
    SceneStandardInit()
    {
        scene.name = "scene";
        scene.modelName = "cube";
        scene.camera = "Camera01";
    }
    // The demo's model map holds pointers to models the tests own, so it is emptied first.
    ~SceneStandardInit() override { demo.models.clear(); }
    CDemo demo;
    std::map<std::string, CBitmapTexture*> textures;
    Scene_Standard scene{&demo};
};

TEST_F(SceneStandardInit, NamesTheEffectAndTheMissingModel)
{
    EXPECT_EQ(InitFailure(scene), "Scene_Standard \"scene\": modelName \"cube\" names no model");

    std::unique_ptr<CModel> model = PreparedModel(SharedCornerCube(), textures, GL_TEXTURE_2D);
    demo.models["cube"] = model.get();
    EXPECT_EQ(InitFailure(scene), "no failure");
    EXPECT_EQ(scene.modelEntry, model.get());
    // A camera the model lacks is no failure: the first frame tells of it.
    scene.camera = "camera01"; // names match exactly
    EXPECT_EQ(InitFailure(scene), "no failure");
}

TEST_F(SceneStandardInit, ShadingWordSelectsFlatOrSmooth)
{
    // An empty CModel is enough for the lookup to succeed, so only the shading word is under test.
    CModel model;
    demo.models["cube"] = &model;
    scene.camera = "";
    const struct
    {
        const char* shading;
        uint32_t smooth;
    } table[] = {{"Flat", 0}, {"FLAT", 0}, {"fLaT", 0}, {"Flat ", 1}, {"Smooth", 1}, {"", 1}, {"Flatter", 1}};
    for (const auto& row : table)
    {
        scene.Shading = row.shading;
        scene.Init();
        EXPECT_EQ(scene.smooth, row.smooth) << '"' << row.shading << '"';
    }
}

TEST_F(SceneStandardInit, FrameIndexCountsFromBeginOnTheDemoTime)
{
    scene.begin = 1000;
    scene.fps.value = 25;
    const struct
    {
        int32_t time;
        bool relative;
        int32_t frame;
    } table[] = {{1000, false, 0}, {2999, false, 49}, {3000, false, 50}, {1039, false, 0}, {1040, false, 1},
                 {999, false, 0},  {0, false, -25},   {3000, true, 50},  {2999, true, 49}};
    for (const auto& row : table)
    {
        scene.relativeTiming = row.relative;
        EXPECT_EQ(scene.FrameIndex(row.time), row.frame) << row.time << (row.relative ? " relative" : "");
    }

    // A curve for fps is read at the demo time, not at the time since begin.
    Block curve("= curve(\"Linear\") { value = (0, 0) value = (10000, 100) }");
    // fps rises linearly from 0 at 0 ms to 100 at 10000 ms.
    curve.tokenizer.ReadCurveParam(&scene.fps);
    scene.begin = 4000;
    scene.relativeTiming = true;
    // 5000 ms reads 50 fps; (5000 - 4000) * 50 / 1000 = 50.
    EXPECT_EQ(scene.FrameIndex(5000), 50); // 50 fps at 5000 ms, for 1 s

    // Wild rates stay defined; the key tracks clamp what they get.
    scene.fps.constant = true;
    scene.fps.value = 1e30f;
    // A rate too large for the result saturates at the int32 limits rather than overflowing; NaN
    // gives 0.
    EXPECT_EQ(scene.FrameIndex(5000), INT32_MAX);
    scene.fps.value = -1e30f;
    EXPECT_EQ(scene.FrameIndex(5000), INT32_MIN);
    scene.fps.value = NAN;
    EXPECT_EQ(scene.FrameIndex(5000), 0);
}

class SceneGlTest : public SceneGl
{
protected:
    void SetUp() override
    {
        SceneGl::SetUp();
        // The base may have skipped (no display) or failed; then no model is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        model = PreparedModel(SharedCornerCube(), textures, demo.textureTarget);
        demo.models["cube"] = model.get();
        scene = std::make_unique<Scene_Standard>(&demo);
        scene->name = "scene";
        scene->modelName = "cube";
        scene->camera = "Camera01";
        scene->begin = 1000;
        scene->end = 100000;
        scene->fps.value = 25;
        scene->Shading = "Flat";
    }
    void TearDown() override
    {
        demo.models.clear();
        SceneGl::TearDown();
    }
    // Clears to grey, sets the shading word ("" is smooth, "flat" is flat) and the wire switch,
    // then runs Init again so that Render uses them.
    void Show(int32_t time, bool smooth, bool wire, float grey = 0)
    {
        StartFrame(grey, grey, grey);
        scene->Shading = smooth ? "" : "flat";
        scene->ShowWire = wire;
        scene->Init();
        scene->Render(time);
    }
    static Rgb Pixel(int x, int y) { return demo_test::ReadPixel(GL_BACK, x, y); }

    std::map<std::string, CBitmapTexture*> textures;
    std::unique_ptr<CModel> model;
    std::unique_ptr<Scene_Standard> scene;
};

TEST_P(SceneGlTest, CubeThroughItsCameraAtTheKeyFrameOfTheDemoTime)
{
    // Key 0: the front side alone, about 88 px to each side of the centre.
    Show(1039, false, false);
    const Rgb front = Pixel(256, 256);
    EXPECT_GT(front.r, 100) << demo_test::Show(front);
    EXPECT_TRUE(Near(Pixel(256 + 80, 256), front, 2));
    EXPECT_TRUE(Near(Pixel(256 + 96, 256), {0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(256 - 96, 256), {0, 0, 0}));

    // Key 1, and every later frame (the tracks hold the last key): turned 45
    // degrees, two sides meet at the centre, about 104 px to each side, each
    // in its own shade.
    for (int32_t time : {1040, 99999})
    {
        Show(time, false, false);
        const Rgb left = Pixel(256 - 45, 256), right = Pixel(256 + 45, 256);
        EXPECT_TRUE(Near(Pixel(256 + 96, 256), right, 2)) << time << " " << demo_test::Show(Pixel(256 + 96, 256));
        EXPECT_TRUE(Near(Pixel(256 - 96, 256), left, 2)) << time << " " << demo_test::Show(Pixel(256 - 96, 256));
        // The two visible sides face the light at different angles, so their red differs by more
        // than 60.
        EXPECT_GT(std::abs(left.r - right.r), 60) << demo_test::Show(left) << " " << demo_test::Show(right);
        EXPECT_GT(std::min(left.r, right.r), 20);
        EXPECT_TRUE(Near(Pixel(256 + 115, 256), {0, 0, 0}));
        EXPECT_TRUE(Near(Pixel(256, 480), {0, 0, 0}));
    }
}

TEST_P(SceneGlTest, FlatShadingIsEvenOverASideAndSmoothShadingIsNot)
{
    Show(1040, false, false);
    // Two points on the left-hand side, far apart from each other.
    const Rgb flatA = Pixel(256 - 15, 256 - 30), flatB = Pixel(256 - 90, 256 + 30);
    EXPECT_TRUE(Near(flatA, flatB, 2)) << demo_test::Show(flatA) << " " << demo_test::Show(flatB);
    Show(1040, true, false);
    const Rgb smoothA = Pixel(256 - 15, 256 - 30), smoothB = Pixel(256 - 90, 256 + 30);
    EXPECT_GT(std::abs(smoothA.r - smoothB.r), 10) << demo_test::Show(smoothA) << " " << demo_test::Show(smoothB);
}

TEST_P(SceneGlTest, WirePassOutlinesTheTrianglesInBlack)
{
    // Counts near-black pixels in a 192 x 112 box around the centre.
    auto blackInside = [] {
        int black = 0;
        for (int y = 200; y < 312; ++y)
            for (int x = 160; x < 352; ++x)
            {
                const Rgb p = Pixel(x, y);
                black += p.r < 16 && p.g < 16 && p.b < 16;
            }
        return black;
    };
    // A mid-grey background means black can come only from the wire pass.
    Show(1040, false, false, 0.5f);
    EXPECT_EQ(blackInside(), 0);
    Show(1040, false, true, 0.5f);
    EXPECT_GT(blackInside(), 100); // the shared edge at the centre, the diagonals of the sides
}

TEST_P(SceneGlTest, RenderLeavesTheModelsStateAndTheMatrixItFound)
{
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    const std::array<float, 16> before = Matrix(GL_MODELVIEW_MATRIX);
    glEnable(demo.textureTarget);
    scene->ShowWire = true;
    scene->Init();
    scene->Render(2000);

    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), before);
    EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Render leaves the depth test on with the ALWAYS function.
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_ALWAYS);
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW); // the model's own winding
    glMatrixMode(GL_PROJECTION);
    const std::array<float, 16> projection = Matrix(GL_PROJECTION_MATRIX);
    glLoadIdentity();
    // Rebuilds the frame's 45-degree perspective to show that Render left the projection as it
    // was.
    gluPerspective(45, 1.333f, 1, 1000);
    EXPECT_EQ(projection, Matrix(GL_PROJECTION_MATRIX));
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(SceneGlTest, ACameraTheModelLacksIsToldOnceAndTheIdentityViewDraws)
{
    demo_test::ScratchDir scratch;
    // A fresh log writing demoLog.txt into the scratch directory, so that the warning can be read
    // back.
    delete demo.log;
    demo.log = new CLog(true, "demoLog.txt");
    // An 11 x 11 grid of samples, every 48 px from 16 to 496.
    auto picture = [] {
        std::vector<Rgb> pixels;
        for (int y = 16; y < kSide; y += 48)
            for (int x = 16; x < kSide; x += 48)
                pixels.push_back(Pixel(x, y));
        return pixels;
    };
    scene->camera = "";
    // No camera named gives the identity view; 1120 is frame 3.
    Show(1120, true, false, 0.25f);
    const std::vector<Rgb> identityView = picture();

    // As through no camera, frame after frame, and one line in the log.
    scene->camera = "Nowhere";
    Show(1040, true, false, 0.25f);
    // Two more frames, the last at 1120, so the missing camera's picture is compared at the same
    // frame index as the identity view.
    for (int32_t time : {1080, 1120})
    {
        StartFrame(0.25f, 0.25f, 0.25f);
        scene->Render(time);
    }
    const std::vector<Rgb> missingCamera = picture();
    for (std::size_t i = 0; i < identityView.size(); ++i)
        EXPECT_TRUE(Near(missingCamera[i], identityView[i])) << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Close before the file is read, so that everything written is in it.
    demo.log->Close();
    // Three frames with the missing camera still leave exactly one line.
    EXPECT_EQ(demo_test::Lines(scratch.dir.Read("demoLog.txt")),
              std::vector<std::string>{
                  "Scene_Standard \"scene\": model \"cube\" has no camera \"Nowhere\"; drawn with the identity view"});
}

// false runs the rectangle target and true the power-of-two target.
INSTANTIATE_TEST_SUITE_P(Targets, SceneGlTest, testing::Values(false, true), TargetLabel);

} // namespace
