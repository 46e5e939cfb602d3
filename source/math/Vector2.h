/*
 * Two floats with a length and an in-place normalisation; a zero vector stays zero because its
 * length is replaced by 1.
 */
#pragma once

#include <cmath>

class CVector2
{
public:
    float x = 0.0f;
    float y = 0.0f;

    CVector2() = default;
    CVector2(float x_, float y_) : x(x_), y(y_) {}

    CVector2 operator+=(const CVector2& b)
    {
        x += b.x;
        y += b.y;
        return *this;
    }
    float Length() const { return std::sqrt(x * x + y * y); }
    void Normalize()
    {
        float len = Length();
        if (len == 0.0f)
            len = 1.0f;
        x /= len;
        y /= len;
    }
};
