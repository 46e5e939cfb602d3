/*
 * Pins the conventions of CMatrix4 and CQuaternion that other code depends on. Storage is
 * row-major, a product applies its right factor first, and the builder functions multiply onto the
 * right of the matrix they are given. TransformPoint keeps translation in the last column, while
 * CVector4::Transform multiplies a row vector from the left. The affine inverse, the scale read
 * from the columns, and the quaternion conversions, normalization, axis-angle and slerp are
 * checked against hand-worked numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Matrix4.h"
#include "math/Quaternion.h"

namespace {

// Compares all 16 stored elements within 1e-5 and names the index of each element that differs.
void ExpectMatrixNear(const CMatrix4& actual, const float (&expected)[16])
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected[i], 1e-5f) << "element " << i;
}

// TransformPoint is expected to return a homogeneous point with w exactly 1.
void ExpectPointNear(const CVector4& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
    EXPECT_EQ(p.w, 1.0f);
}

// Applies the translation to an identity matrix. The inverse test below shows that it lands in
// elements 3, 7 and 11.
CMatrix4 Translation(float x, float y, float z)
{
    CMatrix4 m = CMatrix4::Identity();
    MatrixTranslate(x, y, z, m);
    return m;
}

TEST(Matrix4, StorageIsRowMajor)
{
    // m(1, 2) is element 1 * 4 + 2 = 6, and row 2 starts at element 8.
    const CMatrix4 m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    EXPECT_EQ(m(1, 2), 6.0f);
    EXPECT_EQ(m.GetRowXYZ(2).x, 8.0f);
    EXPECT_EQ(m.GetRow(3).w, 15.0f);
    const CMatrix4 rows(CVector4(0, 1, 2, 3), CVector4(4, 5, 6, 7), CVector4(8, 9, 10, 11),
                        CVector4(12, 13, 14, 15));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rows.m[i], float(i));
    // Transposing swaps the indices: t(2, 1) is m(1, 2) = 6, and t.m[3], which is t(0, 3), is m(3,
    // 0) = 12.
    const CMatrix4 t = m.Transposed();
    EXPECT_EQ(t(2, 1), 6.0f);
    EXPECT_EQ(t.m[3], 12.0f);
    EXPECT_TRUE(CMatrix4::Identity().IsIdentity());
    EXPECT_FALSE(m.IsIdentity());
}

TEST(Matrix4, ProductAppliesRightFactorFirst)
{
    CMatrix4 scale = CMatrix4::Identity();
    MatrixScale(2, 2, 2, scale);
    // T * S scales first: (1,1,1) becomes (2,2,2), then (3,4,5). S * T translates first: (2,3,4),
    // then (4,6,8).
    const CMatrix4 ab = Translation(1, 2, 3) * scale;
    ExpectPointNear(ab.TransformPoint(CVector3(1, 1, 1)), 3, 4, 5);
    const CMatrix4 ba = scale * Translation(1, 2, 3);
    ExpectPointNear(ba.TransformPoint(CVector3(1, 1, 1)), 4, 6, 8);

    // Hand-computed product of two general matrices.
    const CMatrix4 a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const CMatrix4 b(1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // Row 0 of a, (1,2,0,0), times column 0 of b, (1,3,0,0), gives 1 + 6 = 7, and times column 1,
    // (0,1,0,0), gives 2.
    ExpectMatrixNear(a * b, {7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST(Matrix4, BuildersMultiplyOnTheRight)
{
    CMatrix4 m = CMatrix4::Identity();
    MatrixTranslate(1, 0, 0, m);
    MatrixScale(2, 2, 2, m);
    // m is T * S, so the scale is applied first: (1,1,1) becomes (2,2,2), then (3,2,2).
    ExpectPointNear(m.TransformPoint(CVector3(1, 1, 1)), 3, 2, 2);

    CMatrix4 n = CMatrix4::Identity();
    MatrixMultiply(Translation(0, 5, 0), n);
    // TransformPoint treats even a w = 0 argument as a point: the translation of 5 reaches y and
    // the result's w is 1.
    ExpectPointNear(n.TransformPoint(CVector4(1, 1, 1, 0)), 1, 6, 1);

    CMatrix4 r = CMatrix4::Identity();
    // Angles are in degrees. 90 about z takes x to y, 90 about x takes y to z, and 90 about y
    // takes z to x.
    MatrixRotateEuler(0, 0, 90, r);
    ExpectPointNear(r.TransformPoint(CVector3(1, 0, 0)), 0, 1, 0);
    CMatrix4 rx = CMatrix4::Identity();
    MatrixRotateEuler(90, 0, 0, rx);
    ExpectPointNear(rx.TransformPoint(CVector3(0, 1, 0)), 0, 0, 1);
    CMatrix4 ry = CMatrix4::Identity();
    MatrixRotateEuler(0, 90, 0, ry);
    ExpectPointNear(ry.TransformPoint(CVector3(0, 0, 1)), 1, 0, 0);
}

// Transform multiplies the vector as a row from the left, so the translation that acts here sits
// in the last row: (1,0,0,1) picks row 0 plus row 3, giving (6,6,7,1).
TEST(Matrix4, RowVectorTransform)
{
    const CMatrix4 m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    const CVector4 r = CVector4(1, 0, 0, 1).Transform(m);
    EXPECT_EQ(r.x, 6.0f);
    EXPECT_EQ(r.y, 6.0f);
    EXPECT_EQ(r.z, 7.0f);
    EXPECT_EQ(r.w, 1.0f);

    const CMatrix4 g(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // With g: x = 1*1 + 1*5 + 0*9 + 2*13 = 32, and w = 4 + 8 + 2*16 = 44.
    const CVector4 s = CVector4(1, 1, 0, 2).Transform(g);
    EXPECT_EQ(s.x, 1 + 5 + 26.0f);
    EXPECT_EQ(s.w, 4 + 8 + 32.0f);
}

TEST(Matrix4, ScaleAndInverseAffine)
{
    const CMatrix4 inv = Translation(1, 2, 3).InverseAffine();
    // The inverse of a pure translation negates the translation terms in elements 3, 7 and 11.
    ExpectMatrixNear(inv, {1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3, 0, 0, 0, 1});

    // The translation terms use the undivided columns.
    const CMatrix4 scaled(2, 0, 0, 2, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    // The scale is read from the matrix's columns, so the translation of 2 in element 3 does not
    // change it.
    const CVector3 s = scaled.GetScale();
    EXPECT_FLOAT_EQ(s.x, 2.0f);
    EXPECT_FLOAT_EQ(s.z, 2.0f);
    ExpectMatrixNear(scaled.InverseAffine(), {0.5f, 0, 0, -4, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1});

    // Rotation plus translation: the exact inverse.
    CMatrix4 m = Translation(1, 2, 3);
    MatrixRotateEuler(0, 0, 90, m);
    // For a rotation plus a translation, the affine inverse times the matrix gives the identity to
    // within 1e-5.
    const CMatrix4 round = m.InverseAffine() * m;
    ExpectMatrixNear(round, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST(Quaternion, ToMatrixIsTransposedRotation)
{
    const CQuaternion identity;
    // A default quaternion is the identity, with w = 1. The constructor takes w first, then x, y,
    // z.
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_TRUE(identity.ToMatrix().IsIdentity());

    const float h = std::sqrt(0.5f);
    const CQuaternion z90(h, 0, 0, h);
    // A 90-degree turn about z in quaternion form takes x to -y, the opposite way from
    // MatrixRotateEuler above; its matrix is the transpose of that rotation.
    ExpectPointNear(z90.ToMatrix().TransformPoint(CVector3(1, 0, 0)), 0, -1, 0);
    ExpectMatrixNear(z90.ToMatrix(), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    const CQuaternion x90(h, h, 0, 0);
    // In the same way, the x turn takes y to -z.
    ExpectPointNear(x90.ToMatrix().TransformPoint(CVector3(0, 1, 0)), 0, 0, -1);
}

TEST(Quaternion, NormalizeAxisAngleAndSlerp)
{
    CQuaternion q(2, 0, 0, 2);
    // (2,0,0,2) has length sqrt(8), so each nonzero component becomes 2 / sqrt(8) = sqrt(0.5).
    q.Normalize();
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.v.z, std::sqrt(0.5f), 1e-6f);

    float angle = 0, ax = 0, ay = 0, az = 0;
    // The angle comes back in degrees: w = sqrt(0.5) is half of 90 degrees, about the z axis.
    q.ToAxisAngle(angle, ax, ay, az);
    EXPECT_NEAR(angle, 90.0f, 1e-3f);
    EXPECT_NEAR(az, 1.0f, 1e-6f);

    // Identity has no axis: no division by zero.
    CQuaternion().ToAxisAngle(angle, ax, ay, az);
    EXPECT_FALSE(std::isnan(ax));
    EXPECT_NEAR(angle, 0.0f, 1e-4f);

    // The target (0,0,0,1) is a half turn about z. Halfway along is a quarter turn, with w = z =
    // sqrt(0.5).
    const CQuaternion half = CQuaternion().Slerp(CQuaternion(0, 0, 0, 1), 0.5f);
    EXPECT_NEAR(half.w, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(half.v.z, std::sqrt(0.5f), 1e-5f);

    // The shorter way round: a negated target is the same rotation.
    const CQuaternion neg = CQuaternion().Slerp(CQuaternion(-1, 0, 0, 0), 0.3f);
    EXPECT_NEAR(neg.w, 1.0f, 1e-5f);
    EXPECT_FALSE(std::isnan(neg.w));
}

} // namespace
