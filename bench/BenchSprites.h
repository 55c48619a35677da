#pragma once

// What the library benchmarks share about the libraries they build: how
// many sprites (QV_BENCH_SPRITES, 20,000 unless set) and how large, sides
// from 32 to 256 with small sprites the most common, as in game libraries.

#include <cstdlib>
#include <iterator>
#include <random>

namespace qvbench {

inline int SpriteCount() {
  const char* text = std::getenv("QV_BENCH_SPRITES");
  const int n = text ? std::atoi(text) : 20000;
  return n > 0 ? n : 20000;
}

inline int PickSide(std::mt19937& rng) {
  static const int kSides[] = {32, 40, 48, 64, 80, 96, 128, 160, 192, 256};
  static const int kWeights[] = {22, 16, 14, 12, 9, 8, 7, 5, 4, 3};
  std::discrete_distribution<int> pick(std::begin(kWeights), std::end(kWeights));
  return kSides[pick(rng)];
}

}  // namespace qvbench
