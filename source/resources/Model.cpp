/*
 * Ties a loaded scene to drawing: Load fills the scene, and CreateMaterialTextures registers one
 * bitmap texture per material layer in a shared map. Prepare indexes the node tree by type and
 * brings the meshes to frame 0, and Render draws one frame from those lists. Prepare must follow
 * Load, since Render walks only the lists Index filled. Textures are looked up by the name stored
 * in each layer, so CreateMaterialTextures must run before Render for meshes to be textured, and
 * the map it was given is used again at each Render.
 */
#include "resources/Model.h"

#include "resources/BitmapTexture.h"
#include "resources/Material.h"
#include "runtime/Log.h"
#include "runtime/Stream.h"

CModel::CModel() : CModel("model", "", "", GL_TEXTURE_2D)
{
}

CModel::CModel(const std::string& name_, const std::string& file_, const std::string& texturesPath_,
               GLenum textureTarget_)
    : name(name_), file(file_), texturesPath(texturesPath_), textureTarget(textureTarget_),
      scene(std::make_unique<CScene>())
{
}

CModel::~CModel() = default;

bool CModel::Load(CStream& stream, CLog* log)
{
    if (!scene)
        scene = std::make_unique<CScene>();
    if (scene->Load(stream))
    {
        // Nodes left out of an accepted file are reported one line each.
        if (log)
            for (const std::string& left : scene->dropped)
                log->WriteLine("Model file \"" + file + "\": " + left);
        return true;
    }
    if (log)
        log->WriteLine("Model file \"" + file + "\" rejected: " + scene->error);
    return false;
}

bool CModel::CreateMaterialTextures(std::map<std::string, CBitmapTexture*>& map, bool useLayerFiles)
{
    if (!scene)
        return false;
    modelTextures = &map;
    for (const std::unique_ptr<CMaterial>& material : scene->materials)
        for (CMaterialLayer& layer : material->layers)
        {
            // Example: model ship with layer texture hull.bmp gives ship_hull.bmp; a later layer
            // with the same texture name reuses the first texture and its tiling.
            const std::string textureName = name + "_" + layer.textureName;
            if (map.find(textureName) == map.end())
            {
                auto texture = std::make_unique<CBitmapTexture>(textureTarget);
                texture->name = textureName;
                // "\" is the folder separator of the data; the data source reads it like "/".
                texture->file = useLayerFiles ? layer.textureFile : texturesPath + "\\" + layer.textureName;
                texture->tiling = material->tileTextures;
                // Ownership passes to the map here; the layer keeps only the name.
                map[textureName] = texture.release();
            }
            layer.modelTextureName = textureName;
        }
    return true;
}

void CModel::Index(CSceneNode* node)
{
    switch (node->type)
    {
    case CSceneNode::kMesh:
        meshes.push_back(static_cast<CMeshNode*>(node));
        break;
    case CSceneNode::kCamera:
        // emplace keeps the first camera of a name; later cameras with the same name cannot be
        // reached by name.
        cameras.emplace(node->name, static_cast<CCameraNode*>(node));
        break;
    case CSceneNode::kLight:
        lights.push_back(static_cast<CLightNode*>(node));
        break;
    case CSceneNode::kGroup:
        groups.push_back(static_cast<CGroupNode*>(node));
        break;
    case CSceneNode::kRoot:
        roots.push_back(static_cast<CSceneRoot*>(node));
        break;
    default:
        break;
    }
    for (const std::unique_ptr<CSceneNode>& child : node->children)
        Index(child.get());
}

void CModel::Prepare()
{
    // Only a loaded root is indexed; the meshes are then transformed and given normals at frame 0.
    if (scene && scene->root)
        Index(scene->root.get());
    for (CMeshNode* mesh : meshes)
    {
        mesh->UpdateWorldMatrix(0);
        mesh->TransformVertices();
        mesh->ComputeNormals();
    }
}

CBitmapTexture* CModel::FirstLayerTexture(const CMaterial& material) const
{
    if (!modelTextures || material.layers.empty())
        return nullptr;
    const auto found = modelTextures->find(material.layers.front().modelTextureName);
    return found == modelTextures->end() ? nullptr : found->second;
}

void CModel::Render(int32_t frame, const std::string& cameraName, bool smooth, bool wire)
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (CSceneRoot* root : roots)
        root->Render();

    const auto camera = cameraName.empty() ? cameras.end() : cameras.find(cameraName);
    if (camera != cameras.end())
    {
        CCameraNode* node = camera->second;
        node->UpdateWorldMatrix(frame);
        node->Render();
        glMatrixMode(GL_MODELVIEW);
        // Placing the camera by its world matrix means moving the scene by that matrix's inverse.
        const CMatrix4 view = node->GetWorldMatrix().InverseAffine().Transposed();
        glLoadMatrixf(view.m);
    }
    else
        glLoadIdentity();

    // Lights past the implementation's count would only raise GL errors.
    GLint maxLights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    // With 10 or more lights, none are switched on and lighting stays off. With fewer, each gets
    // its position updated, but only the first maxLights are enabled.
    const bool useLights = lights.size() < kLightLimit;
    if (useLights)
        for (std::size_t i = 0; i < lights.size(); ++i)
        {
            glEnable(GL_LIGHTING);
            lights[i]->UpdateWorldMatrix(frame);
            lights[i]->UpdatePosition();
            if (GLint(i) < maxLights)
                lights[i]->Enable(int32_t(i));
        }

    for (CMeshNode* mesh : meshes)
    {
        mesh->UpdateWorldMatrix(frame);
        mesh->TransformVertices();
        mesh->SetRenderFlags(smooth, wire);
    }

    for (CMeshNode* mesh : meshes)
    {
        CBitmapTexture* texture = nullptr;
        if (mesh->material)
        {
            // A material without layers, or whose texture is missing, is applied untextured.
            texture = FirstLayerTexture(*mesh->material);
            // Only the first layer's texture is bound, at time 0.
            if (texture)
                texture->Bind(0);
            mesh->material->Apply();
        }
        mesh->Render();
        if (mesh->material)
        {
            CMaterial::ApplyDefault();
            if (texture)
                texture->Unbind();
        }
    }

    if (useLights)
    {
        for (std::size_t i = 0; i < lights.size(); ++i)
            if (GLint(i) < maxLights)
                lights[i]->Disable();
        glDisable(GL_LIGHTING);
    }

    // The frame ends with blending and culling off, every fragment passing the depth test, and a
    // fresh projection of 45 degrees, aspect 1.333, near 1 and far 1000.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1.333f, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
}
