/*
 * Maps the class name a script gives to the function that creates that effect for a demo. A fixed
 * table pairs each keyword with its creator, and CreateEffect scans it without regard to case, so
 * adding an effect class means declaring its creator here, adding one row and raising the asserted
 * count. Creators are defined by each effect's own file through the macro, except the two defined
 * here after their headers are included.
 */
#include "script/EffectFactory.h"

#include <iterator>

#include "effects/screen/System_ClearFramebuffer.h"
#include "effects/screen/System_Setviewport.h"
#include "script/Tokenizer.h"

// Creators of every class a script may name. An effect class defines its own
// with VEXLOR_EFFECT_CREATOR in its .cpp (or here, after including its
// header); its row below then names the creator instead of nullptr.
CEffect* Create_System_ClearFramebuffer(CDemo* demo);
// Every table row takes the address of its creator, so each creator declared here must be defined
// in some linked file or the program fails to link, rather than failing at lookup.
CEffect* Create_System_Rendertotexture(CDemo* demo);
CEffect* Create_System_Scissor(CDemo* demo);
CEffect* Create_System_SetStencil(CDemo* demo);
CEffect* Create_System_Setviewport(CDemo* demo);
CEffect* Create_Transition_Cellrotation(CDemo* demo);
CEffect* Create_Transition_Fade(CDemo* demo);
CEffect* Create_Transition_Crossfade(CDemo* demo);
CEffect* Create_Transition_FadingStrips(CDemo* demo);
CEffect* Create_Transition_FadingTiles(CDemo* demo);
CEffect* Create_Transition_FourQuads(CDemo* demo);
CEffect* Create_Transition_CellExplosion(CDemo* demo);
CEffect* Create_Distortion_Aqua(CDemo* demo);
CEffect* Create_Distortion_Standard(CDemo* demo);
CEffect* Create_Distortion_Pixelize(CDemo* demo);
CEffect* Create_Distortion_Mosaic(CDemo* demo);
CEffect* Create_Distortion_Lateral(CDemo* demo);
CEffect* Create_Distortion_Water(CDemo* demo);
CEffect* Create_Distortion_GaussBell(CDemo* demo);
CEffect* Create_Blur_Box(CDemo* demo);
CEffect* Create_Blur_Radial(CDemo* demo);
CEffect* Create_Blur_Motion(CDemo* demo);
CEffect* Create_Bitmap_Standard(CDemo* demo);
CEffect* Create_Bitmap_Blur(CDemo* demo);
CEffect* Create_Structure_Terrain(CDemo* demo);
CEffect* Create_Structure_Metaballs(CDemo* demo);
CEffect* Create_Particle_Expansion(CDemo* demo);
CEffect* Create_Particle_Fire(CDemo* demo);
CEffect* Create_ParticleSystem_LinearPath(CDemo* demo);
CEffect* Create_ParticleSystem_Explosion(CDemo* demo);
CEffect* Create_Flare_LensFlare(CDemo* demo);
CEffect* Create_Flare_Vortex(CDemo* demo);
CEffect* Create_Nature_Rain(CDemo* demo);
CEffect* Create_Nature_Snow(CDemo* demo);
CEffect* Create_Nature_Water(CDemo* demo);
CEffect* Create_Postprocess_Glow(CDemo* demo);
CEffect* Create_Postprocess_Saturate(CDemo* demo);
CEffect* Create_Postprocess_Inverse(CDemo* demo);
CEffect* Create_Postprocess_TelevisionLines(CDemo* demo);
CEffect* Create_Postprocess_TelevisionNoise(CDemo* demo);
CEffect* Create_Postprocess_GodRays(CDemo* demo);
CEffect* Create_Overlays_Frame(CDemo* demo);
CEffect* Create_Overlays_Dots(CDemo* demo);
CEffect* Create_Overlays_Grid(CDemo* demo);
CEffect* Create_Overlays_DotGrid(CDemo* demo);
CEffect* Create_Overlays_Bitmapsequence(CDemo* demo);
CEffect* Create_Text_Static(CDemo* demo);
CEffect* Create_Text_Random(CDemo* demo);
CEffect* Create_Text_Changing(CDemo* demo);
// Fifty creators are declared in all, one for each row of the table below.
CEffect* Create_Scene_Standard(CDemo* demo);

// Defines the creators for the two classes whose headers are included at the top of this file.
VEXLOR_EFFECT_CREATOR(System_ClearFramebuffer)
VEXLOR_EFFECT_CREATOR(System_Setviewport)

namespace {

// Compared in this order; a row without a creator answers as an unknown class.
const SEffectClass kEffectClasses[] = {
    {"System_ClearFramebuffer", Create_System_ClearFramebuffer},
    {"System_Rendertotexture", Create_System_Rendertotexture},
    {"System_Scissor", Create_System_Scissor},
    {"System_SetStencil", Create_System_SetStencil},
    {"System_Setviewport", Create_System_Setviewport},
    {"Transition_Cellrotation", Create_Transition_Cellrotation},
    {"Transition_Fade", Create_Transition_Fade},
    {"Transition_Crossfade", Create_Transition_Crossfade},
    {"Transition_FadingStrips", Create_Transition_FadingStrips},
    {"Transition_FadingTiles", Create_Transition_FadingTiles},
    {"Transition_FourQuads", Create_Transition_FourQuads},
    {"Transition_CellExplosion", Create_Transition_CellExplosion},
    {"Distortion_Aqua", Create_Distortion_Aqua},
    {"Distortion_Standard", Create_Distortion_Standard},
    {"Distortion_Pixelize", Create_Distortion_Pixelize},
    {"Distortion_Mosaic", Create_Distortion_Mosaic},
    {"Distortion_Lateral", Create_Distortion_Lateral},
    {"Distortion_Water", Create_Distortion_Water},
    {"Distortion_GaussBell", Create_Distortion_GaussBell},
    {"Blur_Box", Create_Blur_Box},
    {"Blur_Radial", Create_Blur_Radial},
    {"Blur_Motion", Create_Blur_Motion},
    {"Bitmap_Standard", Create_Bitmap_Standard},
    {"Bitmap_Blur", Create_Bitmap_Blur},
    {"Structure_Terrain", Create_Structure_Terrain},
    {"Structure_Metaballs", Create_Structure_Metaballs},
    {"Particle_Expansion", Create_Particle_Expansion},
    {"Particle_Fire", Create_Particle_Fire},
    {"ParticleSystem_LinearPath", Create_ParticleSystem_LinearPath},
    {"ParticleSystem_Explosion", Create_ParticleSystem_Explosion},
    {"Flare_LensFlare", Create_Flare_LensFlare},
    {"Flare_Vortex", Create_Flare_Vortex},
    {"Nature_Rain", Create_Nature_Rain},
    {"Nature_Snow", Create_Nature_Snow},
    {"Nature_Water", Create_Nature_Water},
    {"Postprocess_Glow", Create_Postprocess_Glow},
    {"Postprocess_Saturate", Create_Postprocess_Saturate},
    {"Postprocess_Inverse", Create_Postprocess_Inverse},
    {"Postprocess_TelevisionLines", Create_Postprocess_TelevisionLines},
    {"Postprocess_TelevisionNoise", Create_Postprocess_TelevisionNoise},
    {"Postprocess_GodRays", Create_Postprocess_GodRays},
    {"Overlays_Frame", Create_Overlays_Frame},
    {"Overlays_Dots", Create_Overlays_Dots},
    {"Overlays_Grid", Create_Overlays_Grid},
    {"Overlays_DotGrid", Create_Overlays_DotGrid},
    {"Overlays_Bitmapsequence", Create_Overlays_Bitmapsequence},
    {"Text_Static", Create_Text_Static},
    {"Text_Random", Create_Text_Random},
    {"Text_Changing", Create_Text_Changing},
    {"Scene_Standard", Create_Scene_Standard},
};

// Fails the build when a row is added or removed without changing this count, so the table and the
// expected class list cannot drift apart silently.
static_assert(std::size(kEffectClasses) == 50);

} // namespace

// Returns null both for an unknown name and for a row without a creator, so callers cannot tell
// the two apart.
CEffect* CreateEffect(const std::string& className, CDemo* demo)
{
    // A linear scan over fifty rows, done once for each effect the script names.
    for (const SEffectClass& row : kEffectClasses)
    {
        // The first row that matches wins, so a later keyword equal to an earlier one ignoring
        // case could never be reached; for example blur_box selects the Blur_Box row.
        if (EqualsIgnoreCase(className, row.keyword))
            return row.create != nullptr ? row.create(demo) : nullptr;
    }
    // Reached only when no keyword matches the name.
    return nullptr;
}
