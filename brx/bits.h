// Integer powers of two, as the stake rules use them.
#pragma once

// How often n can be halved while it is greater than 1: 0 for n <= 1.
constexpr int IntLog2(int n)
{
    int count = 0;
    while (n > 1) {
        n >>= 1;
        ++count;
    }
    return count;
}

// 2^n; 1 for n <= 0. An int holds no power above 2^30, so larger n give 2^30
// rather than a shift past the sign bit.
constexpr int PowerOfTwo(int n)
{
    if (n <= 0)
        return 1;
    if (n > 30)
        n = 30;
    return 1 << n;
}
