// The SSE2 operations on 16 bytes of score cells that the anti-diagonal strip kernels need.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace quendal_seqs::backend_generic::detail {

// Cells of each width in lane form. SSE2 orders bytes unsigned and 16-bit words signed, so int8_t
// and uint16_t cells are kept with their sign bit flipped (int8_t, uint8_t, int16_t and uint16_t
// then all take SSE2's one max and its saturating sums): the flip keeps the order and commutes
// with wrapping sums (flip(x) + d = flip(x + d)), and a uint16_t cell's saturating sum with a
// signed delta saturates at 0 and 65535. SSE2 has no signed max for 32-bit lanes: max is a
// compare and a select there. SSE2 has no 64-bit compare at all, so 64-bit cells keep scalar code.
template <class Cell>
struct SseCells {
    // Every operation below exists for Cell.
    static constexpr bool available = sizeof(Cell) <= 4 && !std::is_same_v<Cell, std::uint32_t>;
    static constexpr bool flipped = (sizeof(Cell) == 1) == std::is_signed_v<Cell>;
    static constexpr std::size_t lanes = 16 / sizeof(Cell);
    using Token = std::make_unsigned_t<Cell>; // tokens are widened to the lane width

    static Cell to_lane(Cell x) {
        if constexpr (flipped && sizeof(Cell) == 1)
            return static_cast<Cell>(x ^ 0x80);
        else if constexpr (flipped)
            return static_cast<Cell>(x ^ 0x8000);
        else
            return x;
    }
    static Cell from_lane(Cell x) { return to_lane(x); }
    static __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static __m128i splat(Cell x) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_set1_epi8(static_cast<char>(x));
        else if constexpr (sizeof(Cell) == 2)
            return _mm_set1_epi16(static_cast<short>(x));
        else
            return _mm_set1_epi32(x);
    }
    static __m128i add(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_add_epi8(a, b);
        else if constexpr (sizeof(Cell) == 2)
            return _mm_add_epi16(a, b);
        else
            return _mm_add_epi32(a, b);
    }
    static void store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    // a - b, wrapping.
    static __m128i sub(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_sub_epi8(a, b);
        else if constexpr (sizeof(Cell) == 2)
            return _mm_sub_epi16(a, b);
        else
            return _mm_sub_epi32(a, b);
    }
    static __m128i min(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_min_epu8(a, b);
        else if constexpr (sizeof(Cell) == 2)
            return _mm_min_epi16(a, b);
        else
            return select(_mm_cmpgt_epi32(a, b), b, a);
    }
    static __m128i max(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_max_epu8(a, b);
        else if constexpr (sizeof(Cell) == 2)
            return _mm_max_epi16(a, b);
        else
            return select(_mm_cmpgt_epi32(a, b), a, b);
    }
    // Sums that saturate at the ends of the cell range (a in lane form, d a plain delta; for
    // 8-bit cells an unsigned one): 8- and 16-bit cells. With the minimum as minus infinity, a
    // gap score <= 0 keeps it.
    static __m128i add_saturating(__m128i a, __m128i d) {
        static_assert(sizeof(Cell) <= 2);
        if constexpr (sizeof(Cell) == 1)
            return _mm_adds_epu8(a, d);
        else
            return _mm_adds_epi16(a, d);
    }
    static __m128i sub_saturating(__m128i a, __m128i d) {
        static_assert(sizeof(Cell) <= 2);
        if constexpr (sizeof(Cell) == 1)
            return _mm_subs_epu8(a, d);
        else
            return _mm_subs_epi16(a, d);
    }
    // a + d, minus infinity (inf, the lane minimum) kept as itself: for gap scores of any sign.
    static __m128i add_guarded(__m128i a, __m128i d, __m128i inf) {
        return select(equal(a, inf), inf, add(a, d));
    }
    // All ones where a > b, lane form taken into account.
    static __m128i greater(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1) {
            const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
            return _mm_cmpgt_epi8(_mm_xor_si128(a, flip), _mm_xor_si128(b, flip));
        } else if constexpr (sizeof(Cell) == 2) {
            return _mm_cmpgt_epi16(a, b);
        } else {
            return _mm_cmpgt_epi32(a, b);
        }
    }
    // One byte per lane (each lane holds a small non-negative value) at p.
    static void store_bytes(std::uint8_t* p, __m128i v) {
        if constexpr (sizeof(Cell) == 1) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        } else if constexpr (sizeof(Cell) == 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi16(v, v));
        } else {
            const __m128i words = _mm_packs_epi32(v, v);
            const int bytes = _mm_cvtsi128_si32(_mm_packs_epi16(words, words));
            std::memcpy(p, &bytes, 4);
        }
    }
    static __m128i equal(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_cmpeq_epi8(a, b);
        else if constexpr (sizeof(Cell) == 2)
            return _mm_cmpeq_epi16(a, b);
        else
            return _mm_cmpeq_epi32(a, b);
    }
    // a in the lanes where mask is all ones, b where it is zero.
    static __m128i select(__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // v with lane 0 set to x. The 16-bit edge moves are pinsrw and pextrw, one instruction each
    // instead of two or three.
    static __m128i with_first(__m128i v, Cell x) {
        if constexpr (sizeof(Cell) == 1) {
            const __m128i first = _mm_cvtsi32_si128(0xff);
            return _mm_or_si128(_mm_andnot_si128(first, v),
                                _mm_cvtsi32_si128(static_cast<int>(static_cast<Token>(x))));
        } else if constexpr (sizeof(Cell) == 2) {
            return _mm_insert_epi16(v, static_cast<int>(static_cast<Token>(x)), 0);
        } else {
            return _mm_castps_si128(_mm_move_ss(
                _mm_castsi128_ps(v), _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(x)))));
        }
    }
    // Lane r of the result is lane r-1 of v; lane 0 is x.
    static __m128i shift_in(__m128i v, Cell x) {
        if constexpr (sizeof(Cell) == 2)
            return with_first(_mm_slli_si128(v, 2), x);
        else
            return _mm_or_si128(_mm_slli_si128(v, sizeof(Cell)),
                                _mm_cvtsi32_si128(static_cast<int>(static_cast<Token>(x))));
    }
    // Bytes: some lane of max(a, b) differs from b, two operations where greater takes three.
    static bool any_greater(__m128i a, __m128i b) {
        if constexpr (sizeof(Cell) == 1)
            return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(a, b), b)) != 0xFFFF;
        else
            return _mm_movemask_epi8(greater(a, b)) != 0;
    }
    static Cell last(__m128i v) {
        if constexpr (sizeof(Cell) == 2)
            return static_cast<Cell>(_mm_extract_epi16(v, 7));
        else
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

} // namespace quendal_seqs::backend_generic::detail
#endif
