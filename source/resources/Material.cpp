/*
 * Reads, writes and applies a model material: colours, shininess, self-illumination, tiling flag
 * and texture layers. The record stores all layer flags first and then, for each used layer only,
 * its kind and two strings, so both Read and Write walk the layers twice. Apply and ApplyDefault
 * set the same five OpenGL material values on front and back faces. The model calls ApplyDefault
 * after each mesh that has a material, to restore the defaults.
 */
#include "resources/Material.h"

#include "math/Vector4.h"
#include "platform/Gl.h"
#include "resources/ModelReader.h"
#include "runtime/Stream.h"

namespace {

CColor ToColor(const CVector4& v)
{
    return CColor(v.x, v.y, v.z, v.w);
}

CVector4 ToVector(const CColor& c)
{
    return CVector4(c.r, c.g, c.b, c.a);
}

void ApplyColours(const float* ambient, const float* diffuse, const float* specular, float shininess,
                  const float* emission)
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
}

} // namespace

bool CMaterial::Read(CStream& stream)
{
    CVector4 storedAmbient, storedDiffuse, storedSpecular;
    float selfIllumination = 0.0f;
    if (!ReadModelString(stream, name) || !stream.ReadVector4(storedAmbient) ||
        !stream.ReadVector4(storedDiffuse) || !stream.ReadVector4(storedSpecular) || !stream.ReadFloat(shininess) || !stream.ReadFloat(selfIllumination) ||
        !stream.ReadBool(tileTextures) || !stream.ReadUInt(layerCount))
        return false;
    // Lighting is diffuse only: the stored ambient is never used.
    ambient = CColor(0, 0, 0, 1);
    diffuse = ToColor(storedDiffuse);
    specular = ToColor(storedSpecular);
    // The single self-illumination value becomes a grey emission with full alpha; Write stores its
    // red part back.
    emission = CColor(selfIllumination, selfIllumination, selfIllumination, 1);

    // One flag byte per layer at least: a count beyond the data is damage, not a reason to allocate.
    if (int64_t(layerCount) > BytesLeft(stream))
        return false;
    // Layers are sized from the count, so layers.size() equals layerCount after a successful Read.
    layers.assign(layerCount, CMaterialLayer());
    for (CMaterialLayer& layer : layers)
        if (!stream.ReadBool(layer.used))
            return false;
    for (CMaterialLayer& layer : layers)
    {
        if (!layer.used)
            continue;
        int32_t kind = 0;
        if (!stream.ReadInt(kind) || !ReadModelString(stream, layer.textureName) ||
            !ReadModelString(stream, layer.textureFile))
            return false;
        // Kinds outside 0..2 are kept as -1, so a layer of unknown kind still reads its names and
        // keeps its place.
        layer.kind = (kind >= 0 && kind <= 2) ? kind : -1;
    }
    return true;
}

bool CMaterial::Write(CStream& stream) const
{
    // After Read, ambient is opaque black, and that is the ambient a read record writes back.
    bool ok = WriteModelString(stream, name) && stream.WriteVector4(ToVector(ambient)) &&
              stream.WriteVector4(ToVector(diffuse)) && stream.WriteVector4(ToVector(specular)) &&
              stream.WriteFloat(shininess) && stream.WriteFloat(emission.r) && stream.WriteBool(tileTextures) &&
              stream.WriteUInt(uint32_t(layers.size()));
    for (const CMaterialLayer& layer : layers)
        ok = ok && stream.WriteBool(layer.used);
    for (const CMaterialLayer& layer : layers)
        if (layer.used)
            ok = ok && stream.WriteInt(layer.kind) && WriteModelString(stream, layer.textureName) &&
                 WriteModelString(stream, layer.textureFile);
    return ok;
}

void CMaterial::Apply() const
{
    const float a[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
    const float d[4] = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
    const float s[4] = {specular.r, specular.g, specular.b, specular.a};
    const float e[4] = {emission.r, emission.g, emission.b, emission.a};
    ApplyColours(a, d, s, shininess, e);
}

void CMaterial::ApplyDefault()
{
    // These are OpenGL's default material values, so the next mesh without a material draws as if
    // none had been applied.
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ApplyColours(ambient, diffuse, specular, 0.0f, emission);
}
