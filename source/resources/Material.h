#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Color.h"

class CStream;

class CMaterialLayer
{
public:
    bool used = false;
    int32_t kind = -1;
    std::string textureName;
    std::string textureFile;
    // The name of the texture made for this layer in the model-texture map.
    std::string modelTextureName;
};

class CMaterial
{
public:
    std::string name;
    CColor ambient = CColor(0, 0, 0, 0);
    CColor diffuse = CColor(0, 0, 0, 0);
    CColor specular = CColor(0, 0, 0, 0);
    CColor emission = CColor(0, 0, 0, 0);
    float shininess = 0.0f;
    bool tileTextures = false;
    uint32_t layerCount = 0;
    std::vector<CMaterialLayer> layers;

    // False when the record is incomplete or its counts exceed the data.
    bool Read(CStream& stream);
    // Writes the record as it is read; ambient as stored, emission's red as the self-illumination.
    bool Write(CStream& stream) const;
    void Apply() const;
    static void ApplyDefault();
};
