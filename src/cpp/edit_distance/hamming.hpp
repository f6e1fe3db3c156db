// Hamming distance: the number of positions at which two equal-length sequences differ.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quendal_seqs::backend_generic {

// Equal lengths (the caller checks). 16 bytes per step: bytes are compared lane by lane, and a
// token of S bytes is equal when all S bits of its lanes in the byte mask are set.
template <class Token>
std::uint64_t hamming_distance(std::span<const Token> query, std::span<const Token> target) {
    assert(query.size() == target.size());
    const std::size_t n = query.size();
    std::uint64_t distance = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    constexpr std::size_t per_step = 16 / sizeof(Token);
    const auto* q = reinterpret_cast<const unsigned char*>(query.data());
    const auto* t = reinterpret_cast<const unsigned char*>(target.data());
    for (; i + per_step <= n; i += per_step) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i * sizeof(Token)));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i * sizeof(Token)));
        unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        // Fold each token's lanes onto its lowest lane bit.
        if constexpr (sizeof(Token) >= 2)
            equal &= equal >> 1;
        if constexpr (sizeof(Token) >= 4)
            equal &= equal >> 2;
        if constexpr (sizeof(Token) >= 8)
            equal &= equal >> 4;
        constexpr unsigned lowest_lanes = sizeof(Token) == 1   ? 0xFFFFu
                                          : sizeof(Token) == 2 ? 0x5555u
                                          : sizeof(Token) == 4 ? 0x1111u
                                                               : 0x0101u;
        distance += per_step - static_cast<std::uint64_t>(std::popcount(equal & lowest_lanes));
    }
#endif
    for (; i < n; ++i)
        distance += query[i] != target[i];
    return distance;
}

// 1 - d / n, n the query's length; the equal-length check keeps d <= n.
inline double hamming_normalize(std::uint64_t distance, std::uint64_t query_length) {
    if (query_length == 0)
        return 1.0;
    return 1.0 - static_cast<double>(distance) / static_cast<double>(query_length);
}

} // namespace quendal_seqs::backend_generic
