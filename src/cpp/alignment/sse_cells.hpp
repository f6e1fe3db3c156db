// The SSE2 operations on 16 bytes of score cells that the anti-diagonal strip kernels need.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace quendal_seqs::backend_generic::detail {

// 8-bit cells are kept in lane form, their sign bit flipped, since SSE2 has an unsigned byte max
// but no signed one: the flip keeps the order and commutes with wrapping sums (flip(x) + d =
// flip(x + d)). SSE2 has no max for 32- and 64-bit lanes, so those widths keep scalar code.
template <class Cell>
struct SseCells {
    static constexpr bool supported = sizeof(Cell) <= 2;
    static constexpr std::size_t lanes = 16 / sizeof(Cell);
    using Token = std::make_unsigned_t<Cell>; // tokens are widened to the lane width

    static Cell to_lane(Cell x) {
        if constexpr (sizeof(Cell) == 1)
            return static_cast<Cell>(x ^ 0x80);
        else
            return x;
    }
    static Cell from_lane(Cell x) { return to_lane(x); }
    static __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static __m128i splat(Cell x) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_set1_epi8(x);
        else
            return _mm_set1_epi16(x);
    }
    static __m128i add(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_add_epi8(a, b);
        else
            return _mm_add_epi16(a, b);
    }
    static __m128i max(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_max_epu8(a, b);
        else
            return _mm_max_epi16(a, b);
    }
    // All ones where a > b, lane form taken into account.
    static __m128i greater(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1) {
            const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
            return _mm_cmpgt_epi8(_mm_xor_si128(a, flip), _mm_xor_si128(b, flip));
        } else {
            return _mm_cmpgt_epi16(a, b);
        }
    }
    // One byte per lane (each lane holds a small non-negative value) at p.
    static void store_bytes(std::uint8_t* p, __m128i v) {
        if constexpr (sizeof(Cell) == 1)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        else
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi16(v, v));
    }
    static __m128i equal(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_cmpeq_epi8(a, b);
        else
            return _mm_cmpeq_epi16(a, b);
    }
    // a in the lanes where mask is all ones, b where it is zero.
    static __m128i select(__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // Lane r of the result is lane r-1 of v; lane 0 is x.
    static __m128i shift_in(__m128i v, Cell x) {
        return _mm_or_si128(_mm_slli_si128(v, sizeof(Cell)),
                            _mm_cvtsi32_si128(static_cast<Token>(x)));
    }
    static Cell last(__m128i v) {
        return static_cast<Cell>(_mm_cvtsi128_si32(_mm_srli_si128(v, 16 - sizeof(Cell))));
    }
    static Cell lane(__m128i v, std::size_t r) {
        Cell cells[lanes];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), v);
        return cells[r];
    }
    // The largest lane, out of lane form.
    static Cell largest(__m128i v) {
        Cell cells[lanes];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), v);
        Cell result = from_lane(cells[0]);
        for (const Cell x : cells)
            result = from_lane(x) > result ? from_lane(x) : result;
        return result;
    }
    // All ones in the lanes from..to-1, zero elsewhere (from, to <= lanes).
    static __m128i lanes_between(std::size_t from, std::size_t to) {
        static constexpr std::uint8_t ones_then_zeros[32] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                             0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                             0xff, 0xff, 0xff, 0xff};
        const auto below = [](std::size_t k) {
            return load(ones_then_zeros + 16 - k * sizeof(Cell));
        };
        return _mm_andnot_si128(below(from), below(to));
    }
};

// step(masked, t) for the steps t = 1..m+rows-1 of a strip of rows <= L rows along m columns, in
// order; masked is std::true_type unless every lane of step t lies inside columns 1..m, which
// happens at steps L..m of a full strip.
template <std::size_t L, class Step>
void for_each_strip_step(std::size_t rows, std::size_t m, Step&& step) {
    const std::size_t steps = m + rows - 1;
    const std::size_t full_from = rows == L ? L : steps + 1, full_to = rows == L ? m : steps;
    std::size_t t = 1;
    for (; t < std::min(full_from, steps + 1); ++t)
        step(std::true_type{}, t);
    for (; t <= full_to; ++t)
        step(std::false_type{}, t);
    for (; t <= steps; ++t)
        step(std::true_type{}, t);
}

} // namespace quendal_seqs::backend_generic::detail
#endif
