/*
 * A three-float vector with arithmetic, length and normalisation, plus free functions for the
 * cross product and negation that write into an out parameter. Normalize leaves a zero vector
 * unchanged by dividing by 1 instead of 0.
 */
#pragma once

#include <cmath>

// Defaults to (1, 1, 1): an unset scale stays neutral.
class CVector3
{
public:
    float x = 1.0f;
    float y = 1.0f;
    float z = 1.0f;

    CVector3() = default;
    CVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }

    CVector3 operator+(const CVector3& b) const { return CVector3(x + b.x, y + b.y, z + b.z); }
    CVector3 operator-(const CVector3& b) const { return CVector3(x - b.x, y - b.y, z - b.z); }
    CVector3 operator+=(const CVector3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    CVector3 operator/(float s) const { return CVector3(x / s, y / s, z / s); }
    CVector3 operator*(float s) const { return CVector3(x * s, y * s, z * s); }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    void Normalize()
    {
        float len = Length();
        if (len == 0.0f)
            len = 1.0f;
        x /= len;
        y /= len;
        z /= len;
    }
};

inline void Cross(CVector3& out, const CVector3& a, const CVector3& b)
{
    // All three components are computed before out is written, so out may be the same object as a
    // or b.
    const float x = a.y * b.z - a.z * b.y;
    const float y = a.z * b.x - a.x * b.z;
    const float z = a.x * b.y - a.y * b.x;
    // For example, a = (1, 0, 0) and b = (0, 1, 0) give (0, 0, 1).
    out.Set(x, y, z);
}

inline void Negate(CVector3& out, const CVector3& v)
{
    out.Set(-v.x, -v.y, -v.z);
}
