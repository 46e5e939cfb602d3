#include "effects/screen/System_Scissor.h"

#include <limits>
#include <string>

#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(System_Scissor)

namespace
{

// fraction x size formed in double precision and truncated toward zero; NaN
// and products beyond 32 bits give INT32_MIN, as the x86 conversion does.
int32_t ScaledPixels(float fraction, int32_t size)
{
    const double product = static_cast<double>(fraction) * size;
    if (!(product > -2147483649.0 && product < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(product);
}

} // namespace

System_Scissor::System_Scissor(CDemo* demo) : CEffect(demo)
{
}

bool System_Scissor::Init()
{
    return true;
}

void System_Scissor::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    // A negative size is refused by GL, which keeps the previous box; the flag is set all the same.
    glScissor(ScaledPixels(x.Evaluate(t), processWidth), ScaledPixels(y.Evaluate(t), processHeight),
              ScaledPixels(width.Evaluate(t), processWidth), ScaledPixels(height.Evaluate(t), processHeight));
    demo->scissorActive = status;
}

bool System_Scissor::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "System_Scissor",
                     {
                         {"x", &x},
                         {"y", &y},
                         {"width", &width},
                         {"height", &height},
                         {"status", &status}
                     });
}
