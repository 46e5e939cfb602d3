#pragma once

// Red, green, blue and alpha; 0..1 by convention, never clamped.
class CColor
{
public:
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    CColor() = default;
    CColor(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
    CColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    void Set(float r_, float g_, float b_)
    {
        r = r_;
        g = g_;
        b = b_;
    }
    void Set(float r_, float g_, float b_, float a_)
    {
        r = r_;
        g = g_;
        b = b_;
        a = a_;
    }

    // Colours compare by their colour alone; alpha takes no part.
    bool operator==(const CColor& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const CColor& o) const { return !(*this == o); }
};
