// The show's one source of random values: the minimal standard Lehmer generator
// (multiplier 48271, modulus 2147483647) from seed 1, so every run draws the same sequence.
#pragma once

#include <random>

// Largest value randomValue() can return; effects scale by it.
constexpr long randomMax = 2147483647;

// The next value of the sequence, 1 … 2147483646.
long randomValue();

// Restarts the sequence from the given seed (1 at program start).
void seedRandom(unsigned long seed);

// The generator as it stands, and putting it back: a snapshot of the show keeps its place in
// the sequence (std::minstd_rand is exactly this generator).
std::minstd_rand randomGenerator();
void setRandomGenerator(const std::minstd_rand &g);
