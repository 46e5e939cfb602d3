/*
 * Sets the GL viewport on every Render from the stored width and height. The second constructor
 * takes the sizes directly, and Parse overwrites them with any keys given in the script.
 */
#include "effects/screen/System_Setviewport.h"

#include <string>

#include "script/Tokenizer.h"

System_Setviewport::System_Setviewport(CDemo* demo) : CEffect(demo)
{
}

System_Setviewport::System_Setviewport(CDemo* demo, uint32_t width_, uint32_t height_)
    : CEffect(demo), width(width_), height(height_)
{
}

bool System_Setviewport::Init()
{
    return true;
}

void System_Setviewport::Render(int32_t)
{
    // A "negative" size reaches GL as one and is refused there; the viewport stays.
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

bool System_Setviewport::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "System_Setviewport",
                     {
                         {"width", &width},
                         {"height", &height}
                     });
}
