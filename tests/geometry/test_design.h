// The design every geometry test works in: six layers over a square board,
// zones of 4096 units, the five zone indexes built.
#pragma once

#include <cstdint>

constexpr int kTestLayers = 6;
constexpr int32_t kTestBoard = 1000000;
constexpr int32_t kTestZone = 4096;

// Sets the design up and builds the indexes once per program; later calls
// only check that nothing changed it.
void use_test_design();
