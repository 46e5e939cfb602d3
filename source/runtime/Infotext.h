#pragma once

#include <cstdint>

#include "platform/Gl.h"

class CDemo;

// The statistics overlay: frame rate, demo time and the active effects with
// their layers, as shadowed bitmap text in the upper-left corner.
class CInfotext
{
public:
    CInfotext* Init(CDemo* owner);
    void Release();
    void Draw(int32_t frameRate, int32_t time);
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CDemo* demo = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    GLuint listBase = 0;
    float originX = 0;
    float originY = 0;
    float lineStep = 0;
    float shadowDy = 0;
    float shadowDx = 0;
};
