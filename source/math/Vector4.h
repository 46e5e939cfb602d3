/*
 * A four-float vector that defaults to zero, unlike CVector3, which defaults to one. Its
 * arithmetic works on all four components, while Length and Normalize use x, y and z only. The
 * matrix product is defined in Matrix4.cpp, so this header needs only a forward declaration.
 */
#pragma once

#include <cmath>

class CMatrix4;

class CVector4
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    CVector4() = default;
    CVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Index 0 is x, 1 is y, 2 is z, and any other index returns w.
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    CVector4 operator+(const CVector4& b) const { return CVector4(x + b.x, y + b.y, z + b.z, w + b.w); }
    CVector4 operator-(const CVector4& b) const { return CVector4(x - b.x, y - b.y, z - b.z, w - b.w); }
    CVector4 operator/(float s) const { return CVector4(x / s, y / s, z / s, w / s); }
    CVector4 operator+=(const CVector4& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        w += b.w;
        return *this;
    }
    // Length and normalisation look at (x, y, z) only; normalising makes a point (w = 1).
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    void Normalize()
    {
        float len = Length();
        if (len == 0.0f)
            len = 1.0f;
        x /= len;
        y /= len;
        z /= len;
        w = 1.0f;
    }

    // Row vector times matrix: r = v * M.
    CVector4 Transform(const CMatrix4& m) const;
};
