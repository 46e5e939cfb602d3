#pragma once

#include "runtime/Demo.h"
#include "runtime/GLWindow.h"

// A driver without a window of its own: tearing it down must not close the
// one GL window the benchmarks share.
struct BenchDemo : CDemo
{
    BenchDemo()
    {
        delete window;
        window = nullptr;
    }
};
