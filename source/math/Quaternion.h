#pragma once

#include "math/Matrix4.h"
#include "math/Vector3.h"

// A rotation, w first (memory and stream order w, x, y, z). Taken as unit length.
class CQuaternion
{
public:
    float w = 1.0f;
    CVector3 v = CVector3(0.0f, 0.0f, 0.0f);

    CQuaternion() = default;
    CQuaternion(float w_, float x, float y, float z) : w(w_), v(x, y, z) {}
    CQuaternion(float w_, const CVector3& v_) : w(w_), v(v_) {}

    // The transpose of the usual rotation matrix: with column vectors it turns by the inverse of q.
    CMatrix4 ToMatrix() const;
    void Normalize();
    void ToAxisAngle(float& angle, float& ax, float& ay, float& az) const;
    CQuaternion Slerp(const CQuaternion& q2, float t) const;
};
