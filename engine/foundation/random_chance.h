// Percent-style chances for the game. All draws come from one generator,
// seeded once per process.
#pragma once

// 0 for n <= 0 or k >= n - 1; 1 for k <= 0; otherwise 1 when a random value
// modulo n is at least k. (100, 90) is one chance in ten.
int RandomChance(int n, int k);

// Reseeds the generator (tests make the draws repeatable with it).
void SeedRandomChance(unsigned seed);
