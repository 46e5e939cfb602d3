#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Gl.h"
#include "resources/ModelReader.h"
#include "resources/SceneNode.h"

class CBitmapTexture;
class CLog;
class CStream;

// A model of the script: its scene, the nodes indexed by type, and its
// material textures in the driver's model-texture map.
class CModel
{
public:
    CModel();
    CModel(const std::string& name, const std::string& file, const std::string& texturesPath, GLenum textureTarget);
    ~CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    std::vector<CSceneRoot*> roots;
    std::vector<CMeshNode*> meshes;
    std::vector<CLightNode*> lights;
    std::vector<CGroupNode*> groups;
    std::map<std::string, CCameraNode*> cameras;
    std::map<std::string, CBitmapTexture*>* modelTextures = nullptr;
    std::string name;
    std::string file;
    std::string texturesPath;
    GLenum textureTarget = GL_TEXTURE_2D;
    std::unique_ptr<CScene> scene;

    // False when the file was rejected; the model then has no nodes and draws
    // nothing. The reason goes to log when one is given.
    bool Load(CStream& stream, CLog* log = nullptr);
    // One texture per material layer, named <model>_<textureName>, inserted into
    // map unless the name is taken. The map owns what it holds.
    bool CreateMaterialTextures(std::map<std::string, CBitmapTexture*>& map, bool useLayerFiles);
    void Prepare();
    // A camera name the model lacks draws like an empty one: identity view
    // under the projection in force.
    void Render(int32_t frame, const std::string& cameraName, bool smooth, bool wire);

    // Lights are switched on only below this count.
    static constexpr std::size_t kLightLimit = 10;

private:
    void Index(CSceneNode* node);
    CBitmapTexture* FirstLayerTexture(const CMaterial& material) const;
};
