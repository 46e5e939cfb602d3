// The model reader and a model's preparation: material textures, the node
// index, world matrices, transformed vertices and normals.
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "resources/BitmapTexture.h"
#include "resources/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CModel model("fuzz", "data/fuzz.vmd", "data/textures/", GL_TEXTURE_2D);
    CMemoryStream stream;
    vexlor_fuzz::OverInput(stream, data, size);
    std::map<std::string, CBitmapTexture*> textures;
    if (model.Load(stream))
    {
        model.CreateMaterialTextures(textures, false);
        model.Prepare();
    }
    for (auto& [name, texture] : textures)
        delete texture;
    return 0;
}
