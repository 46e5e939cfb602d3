#pragma once

#include <cstdint>

// Marching cubes on a cell whose corners and edges are numbered:
//   corner  0 (0,0,1)  1 (1,0,1)  2 (1,0,0)  3 (0,0,0)
//           4 (0,1,1)  5 (1,1,1)  6 (1,1,0)  7 (0,1,0)
//   edge    0: 0-1  1: 1-2  2: 2-3  3: 3-0  4: 4-5  5: 5-6
//           6: 6-7  7: 7-4  8: 0-4  9: 1-5  10: 2-6  11: 3-7
// The edge table gives, per cube index, the mask of the edges the surface
// crosses; the triangle table lists up to five triangles as triples of edge
// numbers, ended by -1.
extern const int32_t kMarchingEdgeTable[256];
extern const int32_t kMarchingTriTable[256][16];
