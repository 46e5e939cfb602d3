#pragma once

#include <cstdint>

// The program's one generator: state * 214013 + 2531011, each value
// (state >> 16) & 0x7FFF, initial state 1. Pictures depend on this sequence,
// so the C library's rand is never used.
void SeedRandom(uint32_t seed);
int32_t Rand();

// A value in lo..hi outside a band of width gap around the middle; two draws.
float RandomRange(float lo, float hi, float gap);
