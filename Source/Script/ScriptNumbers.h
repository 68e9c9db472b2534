#pragma once
// Number conversions at the script boundary, defined for every input: the
// engine's number-to-integer conversion rounds to nearest (ties to even);
// truncations go toward zero. NaN gives 0 and out-of-range numbers saturate.
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace Nivra {

inline int64_t SaturateToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value < -9223372036854775808.0) return INT64_MIN;
  return int64_t(value);
}

// Round to nearest, ties to even: adding and taking away 1.5 * 2^52 leaves the
// rounded value under the default rounding mode (what the engine itself does),
// without a call into the math library.
// Round to nearest, ties to even (the processor's default rounding).
inline int64_t RoundToInt64(double value) {
#if defined(__SSE2__) && defined(__x86_64__)
  // One conversion instruction; it answers INT64_MIN for NaN and for values
  // out of range, which take the saturating way.
  int64_t rounded = _mm_cvtsd_si64(_mm_set_sd(value));
  if (rounded != INT64_MIN) return rounded;
#else
  if (value > -4503599627370496.0 && value < 4503599627370496.0) {
    double shifted = value + 6755399441055744.0;
    return int64_t(shifted - 6755399441055744.0);
  }
#endif
  return SaturateToInt64(value);  // already integral, or NaN
}
inline int64_t TruncateToInt64(double value) { return SaturateToInt64(value); }

inline uint64_t TruncateToUInt64(double value) {
  if (value >= 9223372036854775808.0 && value < 18446744073709551616.0) return uint64_t(value);
  return uint64_t(SaturateToInt64(value));
}

// A number argument as a native integer or floating-point type: 8-, 16- and
// 32-bit integers round to nearest and keep the low bits, unsigned 32-bit
// truncates through a 64-bit integer (values above 2^31 arrive intact), the
// 64-bit types truncate, float and double take the number.
template <typename T>
T NumberArgument(double value) {
  if constexpr (std::is_floating_point_v<T>) {
    return T(value);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return TruncateToInt64(value);
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    return TruncateToUInt64(value);
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return uint32_t(TruncateToInt64(value));
  } else {
    return T(RoundToInt64(value));
  }
}

// The low 32 bits of a value read as signed: what scripts see of 32- and
// 64-bit unsigned and 64-bit signed results.
inline int32_t Low32Signed(uint64_t value) { return int32_t(uint32_t(value)); }

}  // namespace Nivra
