// Processor features the builtin test does not name on every compiler: the
// 256-bit AES and carry-less multiply instructions (CPUID leaf 7, ECX bits 9
// and 10). Callers test AVX2 first, which covers the operating system's part.
#pragma once
#include <cpuid.h>

inline bool CpuLeaf7Ecx(unsigned bit)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (c >> bit & 1u) != 0;
}

inline bool CpuHasVaes() { return CpuLeaf7Ecx(9); }
inline bool CpuHasVpclmulqdq() { return CpuLeaf7Ecx(10); }
