#pragma once

#include "math/Vector3.h"
#include "math/Vector4.h"

// Sixteen floats, row-major: element (r, c) is m[4r + c].
// The scene graph treats points as column vectors (translation in m[3], m[7], m[11]);
// CVector4::Transform treats the vector as a row. No default value: users set it.
class CMatrix4
{
public:
    float m[16];

    CMatrix4() = default;
    CMatrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
             float m10, float m11, float m12, float m13, float m14, float m15);
    CMatrix4(const CVector4& row0, const CVector4& row1, const CVector4& row2, const CVector4& row3);

    static CMatrix4 Identity();
    static CMatrix4 Zero();

    void Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
             float m10, float m11, float m12, float m13, float m14, float m15);
    void SetRow(int i, const CVector4& row);
    CVector4 GetRow(int i) const { return CVector4(m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]); }

    float operator()(int r, int c) const { return m[4 * r + c]; }

    CMatrix4 operator*(const CMatrix4& b) const;
    CMatrix4 operator*(float s) const;
    CMatrix4 operator+(const CMatrix4& b) const;
    CMatrix4 operator+(float s) const;
    CMatrix4 ElementProduct(const CMatrix4& b) const;
    bool IsIdentity() const;

    CMatrix4 Transposed() const;
    CVector4 TransformPoint(const CVector3& p) const;
    CVector4 TransformPoint(const CVector4& p) const;
    CVector3 GetRowXYZ(int i) const;
    CVector3 GetScale() const;
    CMatrix4 InverseAffine() const;
};

// Builders multiply on the right (M = M * X): a factor added later acts first on a point.
void MatrixTranslate(float x, float y, float z, CMatrix4& m);
void MatrixMultiply(const CMatrix4& x, CMatrix4& m);
void MatrixScale(float x, float y, float z, CMatrix4& m);
void MatrixRotateEuler(float ax, float ay, float az, CMatrix4& m);
