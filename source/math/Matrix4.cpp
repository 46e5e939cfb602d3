/*
 * Holds a 4 x 4 float matrix in row-major order. It supplies its products and sums, a transpose,
 * point transforms, a per-row scale and an inverse for rotation plus translation, together with
 * builders that append translation, scale, Euler rotation or a given matrix to an existing matrix.
 * Because the builders multiply on the right, a chain of calls applies to a point in the reverse
 * of the order the calls were made. The default constructor leaves the elements unset, so every
 * operator starts from a fresh out and writes all sixteen elements.
 */
#include "math/Matrix4.h"

#include <cmath>

CMatrix4::CMatrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                   float m9, float m10, float m11, float m12, float m13, float m14, float m15)
{
    Set(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15);
}

// Each vector fills one row, so row0.w lands in m[3], which is where the scene graph keeps the x
// translation.
CMatrix4::CMatrix4(const CVector4& row0, const CVector4& row1, const CVector4& row2, const CVector4& row3)
{
    SetRow(0, row0);
    SetRow(1, row1);
    SetRow(2, row2);
    SetRow(3, row3);
}

CMatrix4 CMatrix4::Identity()
{
    return CMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

CMatrix4 CMatrix4::Zero()
{
    return CMatrix4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

void CMatrix4::Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                   float m9, float m10, float m11, float m12, float m13, float m14, float m15)
{
    m[0] = m0;
    m[1] = m1;
    m[2] = m2;
    m[3] = m3;
    m[4] = m4;
    m[5] = m5;
    m[6] = m6;
    m[7] = m7;
    m[8] = m8;
    m[9] = m9;
    m[10] = m10;
    m[11] = m11;
    m[12] = m12;
    m[13] = m13;
    m[14] = m14;
    m[15] = m15;
}

void CMatrix4::SetRow(int i, const CVector4& row)
{
    m[4 * i + 0] = row.x;
    m[4 * i + 1] = row.y;
    m[4 * i + 2] = row.z;
    m[4 * i + 3] = row.w;
}

CMatrix4 CMatrix4::operator*(const CMatrix4& b) const
{
    CMatrix4 out;
    // This is the ordinary product, out(r, c) = sum over k of this(r, k) * b(k, c), so A * B
    // applied to a column vector applies B first.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[4 * r + k] * b.m[4 * k + c];
            out.m[4 * r + c] = sum;
        }
    return out;
}

CMatrix4 CMatrix4::operator*(float s) const
{
    CMatrix4 out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = m[i] * s;
    return out;
}

// Both additions and ElementProduct work element by element; operator+(float) adds s to all
// sixteen elements, the diagonal included.
CMatrix4 CMatrix4::operator+(const CMatrix4& b) const
{
    CMatrix4 out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = m[i] + b.m[i];
    return out;
}

CMatrix4 CMatrix4::operator+(float s) const
{
    CMatrix4 out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = m[i] + s;
    return out;
}

CMatrix4 CMatrix4::ElementProduct(const CMatrix4& b) const
{
    CMatrix4 out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = m[i] * b.m[i];
    return out;
}

bool CMatrix4::IsIdentity() const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[4 * r + c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

CMatrix4 CMatrix4::Transposed() const
{
    CMatrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[4 * r + c] = m[4 * c + r];
    return out;
}

// The bottom row is not read and the result's w is always 1, so this covers affine matrices only;
// the CVector4 overload drops the point's own w.
CVector4 CMatrix4::TransformPoint(const CVector3& p) const
{
    return CVector4(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                    m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11], 1.0f);
}

CVector4 CMatrix4::TransformPoint(const CVector4& p) const
{
    return TransformPoint(CVector3(p.x, p.y, p.z));
}

CVector3 CMatrix4::GetRowXYZ(int i) const
{
    return CVector3(m[4 * i], m[4 * i + 1], m[4 * i + 2]);
}

// These are the lengths of the xyz parts of the first three rows; a diagonal scale (2, 3, 4) gives
// (2, 3, 4).
CVector3 CMatrix4::GetScale() const
{
    return CVector3(GetRowXYZ(0).Length(), GetRowXYZ(1).Length(), GetRowXYZ(2).Length());
}

// Exact for rotation plus translation; the translation terms use the undivided columns,
// which is what the camera views of existing scenes were made with.
CMatrix4 CMatrix4::InverseAffine() const
{
    const CVector3 s = GetScale();
    const float scale[3] = {s.x, s.y, s.z};
    const float tx = m[3], ty = m[7], tz = m[11];
    // The bottom row stays (0, 0, 0, 1) from Identity.
    CMatrix4 out = Identity();
    for (int i = 0; i < 3; ++i)
    {
        const float cx = m[i], cy = m[4 + i], cz = m[8 + i];
        const float s2 = scale[i] * scale[i];
        out.m[4 * i + 0] = cx / s2;
        out.m[4 * i + 1] = cy / s2;
        out.m[4 * i + 2] = cz / s2;
        // For a matrix that only translates by (2, 3, 4), the three columns are the unit axes, so
        // this gives (-2, -3, -4).
        out.m[4 * i + 3] = -(tx * cx + ty * cy + tz * cz);
    }
    return out;
}

CVector4 CVector4::Transform(const CMatrix4& mat) const
{
    const float v[4] = {x, y, z, w};
    float r[4];
    for (int i = 0; i < 4; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
            sum += v[k] * mat.m[4 * k + i];
        r[i] = sum;
    }
    return CVector4(r[0], r[1], r[2], r[3]);
}

void MatrixTranslate(float x, float y, float z, CMatrix4& m)
{
    // Because T comes after m in the product, a point is translated first and then transformed by
    // the old m.
    m = m * CMatrix4(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}

void MatrixMultiply(const CMatrix4& x, CMatrix4& m)
{
    m = m * x;
}

void MatrixScale(float x, float y, float z, CMatrix4& m)
{
    m = m * CMatrix4(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}

void MatrixRotateEuler(float ax, float ay, float az, CMatrix4& m)
{
    // The angles are taken in degrees.
    const float toRadians = 0.017453292f;
    // A zero angle skips its factor, which leaves m bit-for-bit unchanged.
    if (ax != 0.0f)
    {
        const float c = std::cos(ax * toRadians), s = std::sin(ax * toRadians);
        m = m * CMatrix4(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
    }
    if (ay != 0.0f)
    {
        const float c = std::cos(ay * toRadians), s = std::sin(ay * toRadians);
        m = m * CMatrix4(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
    }
    if (az != 0.0f)
    {
        const float c = std::cos(az * toRadians), s = std::sin(az * toRadians);
        // Since m ends as m * Rx * Ry * Rz, the z rotation acts on a point first; with column
        // vectors, az = 90 takes (1, 0, 0) to (0, 1, 0).
        m = m * CMatrix4(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    }
}
