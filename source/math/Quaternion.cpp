/*
 * Converts a rotation quaternion to a matrix, normalises it, splits it into an angle and an axis,
 * and interpolates between two quaternions. Every function except Normalize reads the quaternion
 * as it stands without renormalising, so the caller must keep it unit length.
 */
#include "math/Quaternion.h"

#include <cmath>

CMatrix4 CQuaternion::ToMatrix() const
{
    const float x = v.x, y = v.y, z = v.z;
    return CMatrix4(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                    2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                    2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                    0, 0, 0, 1);
}

void CQuaternion::Normalize()
{
    const float len = std::sqrt(w * w + v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero quaternion is left as it is rather than divided by zero.
    if (len == 0.0f)
        return;
    w /= len;
    v = v / len;
}

void CQuaternion::ToAxisAngle(float& angle, float& ax, float& ay, float& az) const
{
    // w = 1 gives 0 and w = 0 gives 180.
    angle = std::acos(w) * 114.59156f;
    float len = v.Length();
    // With no rotation, v is zero and the axis comes out (0, 0, 0) instead of NaN.
    if (len == 0.0f)
        len = 1.0f;
    ax = v.x / len;
    ay = v.y / len;
    az = v.z / len;
}

CQuaternion CQuaternion::Slerp(const CQuaternion& q2, float t) const
{
    float cosTheta = w * q2.w + v.x * q2.v.x + v.y * q2.v.y + v.z * q2.v.z;
    CQuaternion other = q2;
    if (cosTheta < 0.0f)
    {
        cosTheta = -cosTheta;
        // q and -q are the same rotation; flipping q2 makes the blend take the shorter arc.
        other = CQuaternion(-q2.w, -q2.v.x, -q2.v.y, -q2.v.z);
    }
    float a = 1.0f - t;
    float b = t;
    // Nearly equal rotations: sin(theta) goes to 0, so blend linearly instead of dividing by it.
    if (cosTheta < 0.9999f)
    {
        const float theta = std::acos(cosTheta);
        const float sinTheta = std::sin(theta);
        a = std::sin((1.0f - t) * theta) / sinTheta;
        b = std::sin(t * theta) / sinTheta;
    }
    // t = 0 returns this quaternion and t = 1 returns q2, or its negation when it was flipped.
    return CQuaternion(a * w + b * other.w, a * v.x + b * other.v.x, a * v.y + b * other.v.y,
                       a * v.z + b * other.v.z);
}
