/*
 * Checks the default values and edge rules of the small value types. CColor defaults to opaque
 * white and compares only its colour channels. CVector3 defaults to ones while CVector2 and
 * CVector4 default to zeros. Normalizing a zero vector leaves it zero, and a CVector4 is
 * normalized over x, y and z with w set to 1. The file also checks the vector operators, cross
 * products whose output aliases an input, the point layout of CVertexGrid, and the row-major
 * indexing of CBuffer2D.
 */
#include <gtest/gtest.h>

#include "math/Buffer2D.h"
#include "math/Color.h"
#include "math/Vector.h"
#include "math/VertexGrid.h"

namespace {

TEST(ValueTypes, DefaultsAreWhiteOnesAndZeros)
{
    // The defaults differ by type, so code that relies on a fresh value has to know which type it
    // has.
    const CColor c;
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.a, 1.0f);
    const CVector3 v3;
    EXPECT_EQ(v3.x, 1.0f);
    EXPECT_EQ(v3.y, 1.0f);
    EXPECT_EQ(v3.z, 1.0f);
    const CVector4 v4;
    EXPECT_EQ(v4.x, 0.0f);
    EXPECT_EQ(v4.w, 0.0f);
    const CVector2 v2;
    EXPECT_EQ(v2.x, 0.0f);
    EXPECT_EQ(v2.y, 0.0f);
    // The three-argument colour constructor sets alpha to 1.
    EXPECT_EQ(CColor(0.1f, 0.2f, 0.3f).a, 1.0f);
}

TEST(ValueTypes, ColorComparisonIgnoresAlpha)
{
    // == and != look at r, g and b only, so alpha 0 and alpha 1 compare equal.
    EXPECT_TRUE(CColor(1, 1, 1, 0) == CColor(1, 1, 1, 1));
    EXPECT_FALSE(CColor(1, 1, 1, 0) != CColor(1, 1, 1, 1));
    EXPECT_TRUE(CColor(1, 1, 0.5f, 1) != CColor(1, 1, 1, 1));
    EXPECT_FALSE(CColor(1, 1, 0.5f, 1) == CColor(1, 1, 1, 1));

    CColor c(0, 0, 0, 0.25f);
    // The three-argument Set keeps the old alpha; the four-argument Set replaces it.
    c.Set(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(c.a, 0.25f);
    c.Set(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(c.a, 0.4f);
}

TEST(ValueTypes, NormalizeKeepsZeroAndScalesOthers)
{
    CVector3 zero(0, 0, 0);
    // A zero-length vector stays zero instead of becoming NaN from dividing by zero.
    zero.Normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);

    CVector3 v(3, 0, 4);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);

    CVector4 w(0, 0, 0, 7);
    // The length covers x, y and z only; w is set to 1 even when the xyz part is zero.
    w.Normalize();
    EXPECT_EQ(w.x, 0.0f);
    EXPECT_EQ(w.w, 1.0f);

    CVector4 p(0, 3, 4, 9);
    // Length ignores w: (0,3,4,9) has length 5.
    EXPECT_FLOAT_EQ(p.Length(), 5.0f);
    p.Normalize();
    EXPECT_FLOAT_EQ(p.y, 0.6f);
    EXPECT_FLOAT_EQ(p.z, 0.8f);
    EXPECT_EQ(p.w, 1.0f);

    CVector2 u(3, 4);
    EXPECT_FLOAT_EQ(u.Length(), 5.0f);
    u.Normalize();
    EXPECT_FLOAT_EQ(u.x, 0.6f);
    CVector2 u0;
    u0.Normalize();
    EXPECT_EQ(u0.x, 0.0f);
}

TEST(ValueTypes, ArithmeticAndCross)
{
    CVector3 out;
    Cross(out, CVector3(1, 0, 0), CVector3(0, 1, 0));
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 1.0f);

    // The output may alias an input.
    CVector3 a(0, 1, 0);
    // Cross computes its result in full before writing, so the output may be an input: y cross z
    // gives x.
    Cross(a, a, CVector3(0, 0, 1));
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(a.z, 0.0f);

    Negate(out, CVector3(1, -2, 3));
    EXPECT_EQ(out.x, -1.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, -3.0f);

    const CVector3 s = CVector3(1, 2, 3) + CVector3(1, 1, 1) - CVector3(0, 0, 4);
    EXPECT_EQ(s.x, 2.0f);
    EXPECT_EQ(s.y, 3.0f);
    EXPECT_EQ(s.z, 0.0f);
    EXPECT_EQ((CVector3(2, 4, 6) / 2.0f).z, 3.0f);
    EXPECT_EQ((CVector3(2, 4, 6) * 0.5f).y, 2.0f);

    CVector4 v(1, 2, 3, 4);
    // += returns the updated value as well as changing v.
    const CVector4 r = v += CVector4(1, 1, 1, 1);
    EXPECT_EQ(v.w, 5.0f);
    EXPECT_EQ(r.x, 2.0f);
    EXPECT_EQ((CVector4(2, 4, 6, 8) / 2.0f).w, 4.0f);
    EXPECT_EQ((CVector4(2, 4, 6, 8) - CVector4(1, 1, 1, 1)).w, 7.0f);
}

TEST(ValueTypes, VertexGridLaysOutPointsRowByRow)
{
    CVertexGrid grid;
    // Create(2, 1, 0.5, 2) spans 2 cells across and 1 down, giving (2+1) * (1+1) = 6 points.
    // Points are spaced 0.5 in x and 2 in y and laid out row by row.
    grid.Create(2, 1, 0.5f, 2.0f);
    ASSERT_EQ(grid.points.size(), 6u);
    const float expected[6][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 2}, {0.5f, 2}, {1, 2}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(grid.points[i].x, expected[i][0]) << i;
        EXPECT_EQ(grid.points[i].y, expected[i][1]) << i;
        EXPECT_EQ(grid.points[i].z, 0.0f) << i;
    }
    // One vertex and one normal per cell: 2 * 1 = 2.
    ASSERT_EQ(grid.vertices.size(), 2u);
    ASSERT_EQ(grid.normals.size(), 2u);
    EXPECT_EQ(grid.vertices[0].x, 0.0f);
    EXPECT_EQ(grid.normals[1].z, 0.0f);

    // SetVertex(1, 0, ...) writes vertices[1] and leaves vertices[0] untouched.
    grid.SetVertex(1, 0, 7, 8, 9);
    EXPECT_EQ(grid.vertices[1].x, 7.0f);
    EXPECT_EQ(grid.vertices[1].z, 9.0f);
    EXPECT_EQ(grid.vertices[0].x, 0.0f);
    grid.SetNormal(0, 0, 0, 0, 1);
    EXPECT_EQ(grid.normals[0].z, 1.0f);

    CVertexGrid empty;
    // Zero cells across still gives (0+1) * (3+1) = 4 points, but no vertices and no normals.
    empty.Create(0, 3, 1, 1);
    EXPECT_EQ(empty.points.size(), 4u);
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_TRUE(empty.normals.empty());
}

TEST(ValueTypes, Buffer2DIsRowMajor)
{
    CBuffer2D buffer(3, 2);
    ASSERT_EQ(buffer.data.size(), 6u);
    EXPECT_EQ(buffer.width, 3u);
    EXPECT_EQ(buffer.height, 2u);
    // Element (x = 2, y = 1) is at y * width + x = 3 * 1 + 2 = 5.
    buffer.data[3 * 1 + 2] = 42;
    EXPECT_EQ(buffer.data[5], 42u);
}

} // namespace
