// The affine cell rule over anti-diagonal strips of `lanes` rows restricted to the band
// |i - j| <= v, with the same values, ties and direction bytes as the row-by-row band: lane r of
// step t holds the cell (first + 1 + r + strip rows above, t - r). Cells outside the band (and
// outside columns 1..m) are minus infinity, a column-0 cell inside it keeps its border value,
// exactly the values that the row-by-row band leaves where its next row reads. Inside the band
// every H is a real score; Vert and Horz are minus infinity only on its right and left edges,
// and the gap sums keep that minus infinity: saturating when both gap scores are at most 0,
// selected otherwise. Direction bytes are kept per strip and step, `lanes` bytes a step.
#pragma once

#include "profile_traceback/profile.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
namespace quendal_seqs::profile_traceback {

// The direction bytes of strips of L rows from row first + 1 on: strip s covers rows
// first + s L + 1 ..., steps start[s]..start[s] + steps[s] - 1, L bytes a step from offset[s].
struct StripBytes {
    std::uint64_t lanes = 0, first = 0;
    std::vector<std::uint64_t> start, offset;
    std::unique_ptr<std::uint8_t[]> bytes; // not cleared: the walk reads only written cells

    // (i, j), i > first, inside the band of the strips.
    std::uint8_t at(std::uint64_t i, std::uint64_t j) const {
        const std::uint64_t s = (i - first - 1) / lanes, r = (i - first - 1) % lanes;
        return bytes[offset[s] + (j + r - start[s]) * lanes + r];
    }
};

// What a strip fill finds: in a local fill the largest H (from `best` on entry), and while
// `seek` the first cell in row-major order whose H equals `sought`.
template <class Cell>
struct StripFinds {
    Cell best = 0;
    bool seek = false, found = false;
    Cell sought = 0;
    std::uint64_t row = 0, column = 0;
};

// The steps of the strip of `rows` rows from row i1: lane 0 from column lo(i1) on, the last lane
// to column hi(i1 + rows - 1).
struct StripSteps {
    std::uint64_t first, last;
};
inline StripSteps strip_steps(std::uint64_t i1, std::uint64_t rows, std::uint64_t m,
                              std::uint64_t v) {
    return {i1 > v ? i1 - v : 1, std::min(m, i1 + rows - 1 + v) + rows - 1};
}

// Rows first+1..last from H and Vert of row `first` in lane form (H[j], Vt[j] for j = 0..m, both
// readable and writable up to m + lanes; minus infinity outside the band of row `first`); on exit
// they hold row `last`. Bytes: keep the direction bytes in `out`.
template <bool Local, bool Saturating, bool Bytes, class Cell>
void affine_band_strips(Codes query, Codes target, const AlignmentScores<Cell>& sc, std::uint64_t v,
                        std::uint64_t first, std::uint64_t last, Cell* H, Cell* Vt, StripBytes& out,
                        StripFinds<Cell>& finds) {
    using W = backend_generic::detail::SseCells<Cell>;
    using Token = typename W::Token;
    constexpr std::uint64_t L = W::lanes;
    const std::uint64_t m = target.size();
    std::vector<Token> rev(m + 2 * L, 0);
    std::reverse_copy(target.begin(), target.end(), rev.begin() + static_cast<std::ptrdiff_t>(L));
    const __m128i minus_infinity = W::splat(W::to_lane(backend_generic::minus_infinity<Cell>));
    const __m128i open = W::splat(sc.gap_open), extend = W::splat(sc.gap_extend),
                  negated_open = W::splat(static_cast<Cell>(-sc.gap_open)),
                  negated_extend = W::splat(static_cast<Cell>(-sc.gap_extend)),
                  mismatch = W::splat(sc.mismatch),
                  delta = W::splat(static_cast<Cell>(sc.match - sc.mismatch)),
                  zero [[maybe_unused]] = W::splat(W::to_lane(0)),
                  one_lane [[maybe_unused]] = W::splat(W::to_lane(1)), one = W::splat(1),
                  three = W::splat(3), four = W::splat(4), eight = W::splat(8),
                  sought [[maybe_unused]] = W::splat(W::to_lane(finds.sought));
    __m128i best = W::splat(W::to_lane(finds.best));
    // base + g, minus infinity kept; 8-bit saturating sums take the unsigned -g.
    const auto sum = [&](__m128i base, [[maybe_unused]] __m128i g,
                         [[maybe_unused]] __m128i negated_g) {
        if constexpr (!Saturating)
            return W::add_guarded(base, g, minus_infinity);
        else if constexpr (sizeof(Cell) == 1)
            return W::sub_saturating(base, negated_g);
        else
            return W::add_saturating(base, g);
    };
    if constexpr (Bytes) {
        out.lanes = L;
        out.first = first;
        std::uint64_t total = 0;
        for (std::uint64_t i0 = first; i0 < last; i0 += L) {
            const StripSteps steps = strip_steps(i0 + 1, std::min(L, last - i0), m, v);
            out.start.push_back(steps.first);
            out.offset.push_back(total);
            total += (steps.last - steps.first + 1) * L;
        }
        out.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(total);
    }

    for (std::uint64_t i0 = first, s = 0; i0 < last; i0 += L, ++s) {
        const std::uint64_t rows = std::min(L, last - i0), i1 = i0 + 1;
        const StripSteps steps = strip_steps(i1, rows, m, v);
        Token query_lanes[L] = {};
        std::copy(query.begin() + static_cast<std::ptrdiff_t>(i0),
                  query.begin() + static_cast<std::ptrdiff_t>(i0 + rows), query_lanes);
        const __m128i q = W::load(query_lanes);
        // lane r: H(i1 + r, 0) while that cell is inside the band, else minus infinity
        Cell column0_lanes[L];
        for (std::uint64_t r = 0; r < L; ++r)
            column0_lanes[r] =
                W::to_lane(r < rows && i1 + r <= v ? border<Local>(i1 + r, sc)
                                                   : backend_generic::minus_infinity<Cell>);
        const __m128i column0 = W::load(column0_lanes);
        std::uint8_t* D = nullptr;
        if constexpr (Bytes)
            D = out.bytes.get() + out.offset[s] - steps.first * L;
        // The cells of step steps.first - 1, in column lo(i1) - 1: a border cell at most, in lane
        // 0.
        __m128i h = steps.first == 1 ? W::select(W::lanes_between(0, 1), column0, minus_infinity)
                                     : minus_infinity;
        __m128i vert = minus_infinity, horz = minus_infinity;
        __m128i diag = W::shift_in(minus_infinity, H[steps.first - 1]);
        std::uint64_t hit_column[L];
        unsigned hit_lanes = 0;
        const auto i1s = static_cast<std::int64_t>(i1), vs = static_cast<std::int64_t>(v),
                   ms = static_cast<std::int64_t>(m), rows_s = static_cast<std::int64_t>(rows);
        const auto step = [&](auto masked, std::uint64_t t) {
            const __m128i up = W::shift_in(h, H[t]), vert_up = W::shift_in(vert, Vt[t]);
            const __m128i same = W::equal(q, W::load(rev.data() + L + m - t));
            const __m128i diagonal = W::add(diag, W::add(mismatch, _mm_and_si128(same, delta)));
            const __m128i open_v = sum(up, open, negated_open),
                          ext_v = sum(vert_up, extend, negated_extend);
            const __m128i open_h = sum(h, open, negated_open),
                          ext_h = sum(horz, extend, negated_extend);
            vert = W::max(open_v, ext_v);
            horz = W::max(open_h, ext_h);
            const __m128i from_up = W::greater(vert, diagonal);
            __m128i next = W::max(diagonal, vert);
            const __m128i from_left = W::greater(horz, next);
            next = W::max(next, horz);
            __m128i code = _mm_or_si128(W::add(one, _mm_and_si128(from_up, one)),
                                        _mm_and_si128(from_left, three));
            if constexpr (Local) {
                code = _mm_andnot_si128(W::greater(one_lane, next), code);
                next = W::max(next, zero);
            }
            code = _mm_or_si128(code, _mm_andnot_si128(W::greater(open_v, ext_v), four));
            code = _mm_or_si128(code, _mm_andnot_si128(W::greater(open_h, ext_h), eight));
            if constexpr (decltype(masked)::value) {
                // lanes r_lo..r_hi hold cells inside the band and columns 1..m
                const auto ts = static_cast<std::int64_t>(t);
                const std::int64_t r_hi =
                    std::min({ts - 1, ts - i1s + vs >= 0 ? (ts - i1s + vs) / 2 : -1, rows_s - 1});
                const std::int64_t r_lo = std::max(
                    {ts - ms, ts - i1s - vs > 0 ? (ts - i1s - vs + 1) / 2 : 0, std::int64_t{0}});
                const __m128i inside = r_lo <= r_hi
                                           ? W::lanes_between(static_cast<std::size_t>(r_lo),
                                                              static_cast<std::size_t>(r_hi + 1))
                                           : _mm_setzero_si128();
                const __m128i outside =
                    t < rows ? W::select(W::lanes_between(t, t + 1), column0, minus_infinity)
                             : minus_infinity;
                next = W::select(inside, next, outside);
                vert = W::select(inside, vert, minus_infinity);
                horz = W::select(inside, horz, minus_infinity);
                if (t + 1 >= rows) {
                    H[t + 1 - rows] = W::lane(next, rows - 1);
                    Vt[t + 1 - rows] = W::lane(vert, rows - 1);
                }
            } else {
                H[t + 1 - L] = W::last(next);
                Vt[t + 1 - L] = W::last(vert);
            }
            if constexpr (Bytes)
                W::store_bytes(D + t * L, code);
            if constexpr (Local) {
                best = W::max(best, next);
                if (finds.seek) {
                    const auto mask =
                        static_cast<unsigned>(_mm_movemask_epi8(W::equal(next, sought)));
                    if (mask != 0)
                        for (std::uint64_t r = 0; r < rows; ++r)
                            if ((mask >> (r * sizeof(Cell)) & 1) && !(hit_lanes >> r & 1)) {
                                hit_lanes |= 1u << r;
                                hit_column[r] = t - r;
                            }
                }
            }
            diag = up;
            h = next;
        };
        // Every lane inside the band and columns 1..m from full_first to full_last.
        const std::uint64_t full_first =
            std::max(L, i1 + 2 * (L - 1) > v ? i1 + 2 * (L - 1) - v : 0);
        const std::uint64_t full_last = rows == L ? std::min(m, i1 + v) : 0;
        std::uint64_t t = steps.first;
        for (; t <= steps.last && t < full_first; ++t)
            step(std::true_type{}, t);
        for (; t <= std::min(steps.last, full_last); ++t)
            step(std::false_type{}, t);
        for (; t <= steps.last; ++t)
            step(std::true_type{}, t);
        if (hit_lanes != 0) {
            const auto r = static_cast<std::uint64_t>(__builtin_ctz(hit_lanes));
            finds.seek = false;
            finds.found = true;
            finds.row = i1 + r;
            finds.column = hit_column[r];
        }
    }
    if constexpr (Local)
        finds.best = W::largest(best);
}

} // namespace quendal_seqs::profile_traceback
#endif
