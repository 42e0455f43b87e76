#pragma once
// A stage's signal state: every line, filter state and detector level it keeps of what it heard,
// named once, in one list. Clearing the stage (reset) and asking whether it holds nothing but +0
// (the silence check of FxSilence.h) both walk that list, so a piece of state cannot be cleared
// by one and forgotten by the other.
//
// A stage names its list in a private static member, friend to SignalAccess:
//
//   friend struct SignalAccess;
//   template <typename Self>
//   static auto signalState (Self& self) noexcept { return std::tie (self.line, self.filter); }
//
// (one body for the const and the non-const stage). An entry is a float, a std::vector<float>, a
// float array, a std::array of entries, or a stage with a list of its own. Positions, phases and
// settings are not signal state: they stay out of the list, and a stage's reset sets them itself.
//
// +0 means the bits are all clear: a -0 is not +0, as some stages give it back as +0 and a
// file's bits would differ. Render thread, like the stages.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
namespace detail
{
// Whether every one of x[0..n) is +0, four at a time.
inline bool piecePlusZero (const float* x, int n) noexcept
{
    int i = 0;
    uint32_t any = 0;
#if NOLV_SSE2
    if (n >= 4)
    {
        __m128i acc = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4)
            acc = _mm_or_si128 (acc, _mm_castps_si128 (_mm_loadu_ps (x + i)));
        any = (uint32_t) (_mm_movemask_epi8 (_mm_cmpeq_epi8 (acc, _mm_setzero_si128())) != 0xffff);
    }
#endif
    for (; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, x + i, sizeof bits);
        any |= bits;
    }
    return any == 0;
}
} // namespace detail

// Whether every one of x[0..n) is +0: a piece at a time, stopping at the first piece that is not
// (a block that sounds, or a tail still ringing near a line's start, is told after a look at a
// few samples).
inline bool allPlusZero (const float* x, int n) noexcept
{
    constexpr int kPiece = 32;
    int at = 0;
    for (; at + kPiece < n; at += kPiece)
        if (! detail::piecePlusZero (x + at, kPiece))
            return false;
    return detail::piecePlusZero (x + at, n - at);
}

inline bool isPlusZero (float v) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits == 0;
}

// Reaches a stage's private list.
struct SignalAccess
{
    template <typename Stage>
    static auto of (Stage& stage) noexcept -> decltype (std::remove_const_t<Stage>::signalState (stage))
    {
        return std::remove_const_t<Stage>::signalState (stage);
    }
};

namespace detail
{
template <typename T, typename = void>
struct IsStage : std::false_type
{
};

template <typename T>
struct IsStage<T, std::void_t<decltype (SignalAccess::of (std::declval<T&>()))>> : std::true_type
{
};

template <typename T>
struct IsStdArray : std::false_type
{
};

template <typename T, size_t n>
struct IsStdArray<std::array<T, n>> : std::true_type
{
};

template <typename T>
struct IsTuple : std::false_type
{
};

template <typename... T>
struct IsTuple<std::tuple<T...>> : std::true_type
{
};

template <typename T>
struct Unsupported : std::false_type
{
};
} // namespace detail

// Every entry of x (a list, a stage or one entry) set to +0.
template <typename T>
void clearSignal (T&& x) noexcept
{
    using namespace detail;
    using V = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_same_v<V, float>)
        x = 0.0f;
    else if constexpr (std::is_same_v<V, std::vector<float>>)
        std::fill (x.begin(), x.end(), 0.0f);
    else if constexpr (std::is_array_v<V> || IsStdArray<V>::value)
        for (auto& e : x)
            clearSignal (e);
    else if constexpr (IsTuple<V>::value)
        std::apply ([] (auto&... e) { (clearSignal (e), ...); }, x);
    else if constexpr (IsStage<V>::value)
        clearSignal (SignalAccess::of (x));
    else
        static_assert (Unsupported<V>::value, "not an entry of a signal state");
}

// The largest magnitude any entry of x holds (0 for an empty list; a NaN counts as infinite).
template <typename T>
float signalPeak (const T& x) noexcept
{
    using namespace detail;
    if constexpr (std::is_same_v<T, float>)
        return std::isnan (x) ? std::numeric_limits<float>::infinity() : std::abs (x);
    else if constexpr (std::is_same_v<T, std::vector<float>> || std::is_array_v<T> || IsStdArray<T>::value)
    {
        float peak = 0.0f;
        for (const auto& e : x)
            peak = std::max (peak, signalPeak (e));
        return peak;
    }
    else if constexpr (IsTuple<T>::value)
        return std::apply ([] (const auto&... e) { return std::max ({ 0.0f, signalPeak (e)... }); }, x);
    else if constexpr (IsStage<const T>::value)
        return signalPeak (SignalAccess::of (x));
    else
    {
        static_assert (Unsupported<T>::value, "not an entry of a signal state");
        return 0.0f;
    }
}

// Every line (a std::vector or an array of floats) of x whose samples all lie within +-floor, and
// every single float that does, set to +0. A NaN is never within.
template <typename T>
void clearBelow (T&& x, float floor) noexcept
{
    using namespace detail;
    using V = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_same_v<V, float>)
    {
        if (std::abs (x) < floor)
            x = 0.0f;
    }
    else if constexpr (std::is_same_v<V, std::vector<float>>
                       || (std::is_array_v<V> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<V>>, float>))
    {
        if (signalPeak (x) < floor)
            clearSignal (x);
    }
    else if constexpr (std::is_array_v<V> || IsStdArray<V>::value)
        for (auto& e : x)
            clearBelow (e, floor);
    else if constexpr (IsTuple<V>::value)
        std::apply ([floor] (auto&... e) { (clearBelow (e, floor), ...); }, x);
    else if constexpr (IsStage<V>::value)
        clearBelow (SignalAccess::of (x), floor);
    else
        static_assert (Unsupported<V>::value, "not an entry of a signal state");
}

// Whether every entry of x holds +0.
template <typename T>
bool signalIsPlusZero (const T& x) noexcept
{
    using namespace detail;
    if constexpr (std::is_same_v<T, float>)
        return isPlusZero (x);
    else if constexpr (std::is_same_v<T, std::vector<float>>)
        return allPlusZero (x.data(), (int) x.size());
    else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, float>)
        return allPlusZero (x, (int) std::extent_v<T>);
    else if constexpr (std::is_array_v<T> || IsStdArray<T>::value)
        return std::all_of (std::begin (x), std::end (x), [] (const auto& e) { return signalIsPlusZero (e); });
    else if constexpr (IsTuple<T>::value)
        return std::apply ([] (const auto&... e) { return (signalIsPlusZero (e) && ...); }, x);
    else if constexpr (IsStage<const T>::value)
        return signalIsPlusZero (SignalAccess::of (x));
    else
    {
        static_assert (Unsupported<T>::value, "not an entry of a signal state");
        return false;
    }
}
} // namespace nolvdsp
