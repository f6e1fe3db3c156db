// The SSE2 fill of both gap models over anti-diagonal strips of `lanes` rows, for every route that
// fills in vectors: score passes, the path functions' full matrix, the CIGARs' band and their
// checkpoint blocks. At step t lane r holds cell (above + 1 + r, t - r): a lane needs itself
// (left) and the lane above it (up) at step t - 1 and the lane above it at step t - 2 (diagonal),
// so a step costs a dozen vector operations on a short chain for `lanes` cells. Horz stays in its
// lane (it runs along the row), Vert and H come down from the lane above; the bottom lane goes
// back to the row that the next strip reads.
//
// Cell is the signed type of the kernel width: the score bound ((n + m) x the largest score
// magnitude) fits it, so every real value lies within +-(max - 1) and the minimum stands only for
// minus infinity. A value in a lane inside the region is H, Vert or Horz of a cell, or such a
// value plus one step (a candidate), the score of a path within the bound, so wrapping sums are
// exact there. Minus infinity enters in two ways:
// - every column (AllColumns): only through Horz of column 0 (read at steps t <= rows) and Vert of
//   row 0 (read by the strip below row 0); only those steps take the guarded sum;
// - a band (Band): H, Vert and Horz are minus infinity outside it, exactly what a row-by-row band
//   leaves where its next row reads, so every gap sum keeps minus infinity: saturating when both
//   gap scores are at most 0, guarded otherwise. A cell inside the band has its diagonal inside.
// Lanes outside the region (and outside columns 1..m) may wrap; they are reset before a lane
// inside reads them (H to the column-0 value at column 0, minus infinity where a band's edge
// needs it) and stay out of the best; their bytes land in padding. Each byte is built from
// compare masks, so it is a code of 0..15 whatever the lane held.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/sse_cells.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace quendal_seqs::backend_generic::detail {

// How a band's gap sums keep minus infinity.
enum class BandSums { saturating, guarded };

// Steps first..last of a strip (of a row when the strip has one lane: its columns).
struct StripSteps {
    std::uint64_t first, last;
};

// Every column of every row.
struct AllColumns {
    static constexpr bool band = false;
    static constexpr BandSums sums = BandSums::guarded; // of the steps that keep minus infinity
    StripSteps steps(std::uint64_t, std::uint64_t rows, std::uint64_t m) const {
        return {1, m + rows - 1};
    }
    // The steps where every lane lies inside columns 1..m and no lane reads Horz of column 0
    // (steps t <= rows do): from L + 1 on, in a strip of L rows.
    template <std::size_t L>
    StripSteps full(std::uint64_t, std::uint64_t rows, std::uint64_t m) const {
        return {L + 1, rows == L ? m : 0};
    }
    bool holds(std::uint64_t, std::uint64_t) const { return true; }
};

// The band |i - j| <= v.
struct SymmetricBand {
    static constexpr bool band = true;
    std::uint64_t v;

    // Lane 0 from column lo(i1) on, the last lane to column hi(i1 + rows - 1).
    StripSteps steps(std::uint64_t i1, std::uint64_t rows, std::uint64_t m) const {
        return {i1 > v ? i1 - v : 1, std::min(m, i1 + rows - 1 + v) + rows - 1};
    }
    template <std::size_t L>
    StripSteps full(std::uint64_t i1, std::uint64_t rows, std::uint64_t m) const {
        return {std::max<std::uint64_t>(L, i1 + 2 * (L - 1) > v ? i1 + 2 * (L - 1) - v : 0),
                rows == L ? std::min(m, i1 + v) : 0};
    }
    bool holds(std::uint64_t i, std::uint64_t j) const { return (i > j ? i - j : j - i) <= v; }
};

// The band as the strips fill it, its gap sums kept as Sums says.
template <BandSums Sums>
struct Band : SymmetricBand {
    static constexpr BandSums sums = Sums;
};

} // namespace quendal_seqs::backend_generic::detail

#if defined(__SSE2__)
namespace quendal_seqs::backend_generic::detail {

// Whether the strips take Cell: every signed cell of the lane layer, 32-bit ones included, whose
// wrapping sums the header proves exact.
template <class Cell>
inline constexpr bool strips_take = std::is_signed_v<Cell> && SseCells<Cell>::available;

// The first cell in row-major order whose H is `value`, looked for while `active`.
template <class Cell>
struct SoughtCell {
    Cell value = 0;
    bool active = false, found = false;
    std::uint64_t row = 0, column = 0;
};

template <bool Local, bool Affine, class Cell>
struct StripFill {
    using V = SseCells<Cell>;
    static constexpr std::size_t lanes = V::lanes;
    static constexpr bool affine = Affine;

    AlignmentScores<Cell> sc;
    std::uint64_t m;
    std::vector<typename V::Token> rev; // rev[lanes + k] = target token m - k, 1-based
    // H and Vert of the row above the next strip, lane form, columns 0..m + lanes (Vert is only
    // kept when Affine).
    std::vector<Cell> H, Vt;
    __m128i best; // the largest H so far in some lane, lane form (Local, or when tracked)

    // target(k): target token k, 1-based, so that reversed views need no copy. Row 0 of the
    // region: the border, minus infinity outside a band.
    template <class Target, class Region>
    StripFill(std::uint64_t columns, Target&& target, const AlignmentScores<Cell>& s, Region region)
        : sc(s), m(columns), rev(m + 2 * lanes, 0),
          H(m + lanes + 1, V::to_lane(Region::band ? minus_infinity<Cell> : Cell{0})),
          Vt(Affine ? m + lanes + 1 : 0, V::to_lane(minus_infinity<Cell>)),
          best(V::splat(V::to_lane(0))) {
        for (std::uint64_t k = 0; k < m; ++k)
            rev[lanes + k] = static_cast<typename V::Token>(target(m - k));
        for (std::uint64_t j = 0; j <= m && region.holds(0, j); ++j)
            H[j] = V::to_lane(border<Local>(j, sc));
    }

    // Rows above + 1..above + rows (rows <= lanes, q[r] the token of row above + 1 + r) from H
    // and Vt, which then hold row above + rows. Keep: the direction byte of step t, lane r goes
    // to bytes[(t - first step) x lanes + r]. Track: keep the best when global too. Seek: look for
    // sought's value while it is active.
    template <bool Keep = false, bool Track = Local, bool Seek = false, class Q, class Region>
    [[gnu::flatten]] void strip(const Q* q, std::uint64_t above, std::uint64_t rows, Region region,
                                std::uint8_t* bytes = nullptr, SoughtCell<Cell>* sought = nullptr) {
        constexpr std::size_t L = lanes;
        const std::uint64_t i1 = above + 1;
        typename V::Token query_lanes[L] = {};
        for (std::uint64_t r = 0; r < rows; ++r)
            query_lanes[r] = static_cast<typename V::Token>(q[r]);
        const __m128i query = V::load(query_lanes);
        const __m128i inf = V::splat(V::to_lane(minus_infinity<Cell>));
        // lane r: H(i1 + r, 0) while that cell is in the region; lanes below the strip repeat its
        // last row.
        Cell column0_lanes[L];
        for (std::uint64_t r = 0; r < L; ++r) {
            const std::uint64_t i = i1 + std::min(r, rows - 1);
            column0_lanes[r] =
                V::to_lane(region.holds(i, 0) ? border<Local>(i, sc) : minus_infinity<Cell>);
        }
        const __m128i column0 = V::load(column0_lanes);
        const StripSteps steps = region.steps(i1, rows, m);
        const StripSteps full = region.template full<L>(i1, rows, m);
        const Cell corner = H[0];
        H[0] = column0_lanes[rows - 1];
        const __m128i vopen = V::splat(sc.gap_open), vextend = V::splat(sc.gap_extend),
                      negated_open [[maybe_unused]] = V::splat(static_cast<Cell>(-sc.gap_open)),
                      negated_extend [[maybe_unused]] = V::splat(static_cast<Cell>(-sc.gap_extend)),
                      vmismatch = V::splat(sc.mismatch),
                      vdelta = V::splat(static_cast<Cell>(sc.match - sc.mismatch)),
                      zero [[maybe_unused]] = V::splat(V::to_lane(0)),
                      horizontal [[maybe_unused]] = V::splat(dir_horizontal),
                      vert_bit [[maybe_unused]] = V::splat(dir_vert_extend),
                      horz_bit [[maybe_unused]] = V::splat(dir_horz_extend),
                      wanted [[maybe_unused]] = V::splat(V::to_lane(sought ? sought->value : 0));
        // Minus infinity kept through a sum: a band's every sum, the guarded steps' gap states.
        const auto sum = [&](auto guarded, __m128i base, __m128i g,
                             [[maybe_unused]] __m128i negated_g) {
            if constexpr (!decltype(guarded)::value)
                return V::add(base, g);
            else if constexpr (!Region::band || Region::sums == BandSums::guarded)
                return V::add_guarded(base, g, inf);
            else if constexpr (sizeof(Cell) == 1)
                return V::sub_saturating(base, negated_g);
            else
                return V::add_saturating(base, g);
        };
        constexpr std::bool_constant<Region::band> band_sum{};
        // A local copy: the row stores may alias the caller's vector, which would keep it in
        // memory.
        __m128i lanes_best = best;
        // The cells of step first - 1: in a band, a column-0 cell at most, in lane 0.
        __m128i cur_h = column0, cur_v = inf, cur_z = inf;
        if constexpr (Region::band)
            cur_h = steps.first == 1 ? V::select(V::lanes_between(0, 1), column0, inf) : inf;
        __m128i diag = V::shift_in(Region::band ? inf : column0,
                                   steps.first == 1 ? corner : H[steps.first - 1]);
        std::uint64_t hit_column[L];
        unsigned hit_lanes = 0;
        const auto step = [&](auto masked, auto guarded, std::uint64_t t) {
            const __m128i up_h = V::shift_in(cur_h, H[t]);
            const __m128i same = V::equal(query, V::load(rev.data() + L + m - t));
            const __m128i d = V::add(diag, V::add(vmismatch, _mm_and_si128(same, vdelta)));
            __m128i h, vert, horz, ext_v, ext_z;
            if constexpr (!Affine && !Keep) {
                // max(up, left) + gap = max(up + gap, left + gap): one sum off the chain.
                h = V::max(Local ? V::max(d, zero) : d,
                           sum(band_sum, V::max(up_h, cur_h), vopen, negated_open));
            } else {
                vert = sum(band_sum, up_h, vopen, negated_open);
                horz = sum(band_sum, cur_h, vopen, negated_open);
                if constexpr (Affine) {
                    constexpr std::bool_constant<Region::band || decltype(guarded)::value>
                        state_sum{};
                    ext_v = sum(state_sum, V::shift_in(cur_v, Vt[t]), vextend, negated_extend);
                    ext_z = sum(state_sum, cur_z, vextend, negated_extend);
                    vert = V::max(vert, ext_v);
                    horz = V::max(horz, ext_z);
                }
                // The floor and the diagonal join last: both lie off the chain through H.
                h = V::max(V::max(vert, horz), Local ? V::max(d, zero) : d);
            }
            if constexpr (Keep) {
                // The code from equalities with the winner: 3 (horizontal), less 1 when Vert or
                // the diagonal holds H, less 1 more when the diagonal does; ties go to the
                // diagonal, then Vert. A state equal to its extended candidate came by extension.
                const __m128i from_diag = V::equal(h, d);
                __m128i code = V::add(
                    V::add(horizontal, _mm_or_si128(V::equal(h, vert), from_diag)), from_diag);
                if constexpr (Local)
                    code = _mm_andnot_si128(V::equal(h, zero), code);
                if constexpr (Affine)
                    code = _mm_or_si128(
                        code, _mm_or_si128(_mm_and_si128(V::equal(vert, ext_v), vert_bit),
                                           _mm_and_si128(V::equal(horz, ext_z), horz_bit)));
                V::store_bytes(bytes + (t - steps.first) * L, code);
            }
            __m128i inside [[maybe_unused]];
            if constexpr (decltype(masked)::value) {
                inside = lanes_inside(region, t, i1, rows);
                __m128i outside = column0;
                if constexpr (Region::band)
                    outside = t < rows ? V::select(V::lanes_between(t, t + 1), column0, inf) : inf;
                h = V::select(inside, h, outside);
                if constexpr (Affine) {
                    vert = V::select(inside, vert, inf);
                    horz = V::select(inside, horz, inf);
                }
                if (t + 1 >= rows) {
                    H[t + 1 - rows] = V::lane(h, rows - 1);
                    if constexpr (Affine)
                        Vt[t + 1 - rows] = V::lane(vert, rows - 1);
                }
            } else {
                H[t + 1 - L] = V::last(h);
                if constexpr (Affine)
                    Vt[t + 1 - L] = V::last(vert);
            }
            if constexpr (Track)
                lanes_best = V::max(lanes_best, h);
            if constexpr (Seek) {
                if (sought->active) {
                    __m128i hit = V::equal(h, wanted);
                    if constexpr (decltype(masked)::value)
                        hit = _mm_and_si128(hit, inside);
                    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0)
                        for (std::uint64_t r = 0; r < rows; ++r)
                            if ((mask >> (r * sizeof(Cell)) & 1) && !(hit_lanes >> r & 1)) {
                                hit_lanes |= 1u << r;
                                hit_column[r] = t - r;
                            }
                }
            }
            diag = up_h;
            cur_h = h;
            if constexpr (Affine) {
                cur_v = vert;
                cur_z = horz;
            }
        };
        std::uint64_t t = steps.first;
        const auto run = [&](auto masked, auto guarded, std::uint64_t to) {
            for (; t <= to; ++t)
                step(masked, guarded, t);
        };
        // Horz of column 0 is read only by steps t <= rows, which the first range holds; Vert of
        // row 0 by every step of the strip below it.
        run(std::true_type{}, std::true_type{}, std::min(steps.last, full.first - 1));
        if (Affine && !Region::band && above == 0) {
            run(std::false_type{}, std::true_type{}, std::min(steps.last, full.last));
            run(std::true_type{}, std::true_type{}, steps.last);
        } else {
            run(std::false_type{}, std::false_type{}, std::min(steps.last, full.last));
            run(std::true_type{}, std::false_type{}, steps.last);
        }
        best = lanes_best;
        if (hit_lanes != 0) {
            const auto r = static_cast<std::uint64_t>(__builtin_ctz(hit_lanes));
            *sought = {sought->value, false, true, i1 + r, hit_column[r]};
        }
    }

    // The lanes of step t whose cells lie inside the region, columns 1..m and the strip's rows.
    template <class Region>
    __m128i lanes_inside(const Region& region, std::uint64_t t, std::uint64_t i1,
                         std::uint64_t rows) const {
        if constexpr (!Region::band) {
            return V::lanes_between(t > m ? t - m : 0, std::min(t, rows));
        } else {
            const auto ts = static_cast<std::int64_t>(t), i1s = static_cast<std::int64_t>(i1),
                       vs = static_cast<std::int64_t>(region.v), ms = static_cast<std::int64_t>(m);
            const std::int64_t r_hi =
                std::min({ts - 1, ts - i1s + vs >= 0 ? (ts - i1s + vs) / 2 : -1,
                          static_cast<std::int64_t>(rows) - 1});
            const std::int64_t r_lo = std::max(
                {ts - ms, ts - i1s - vs > 0 ? (ts - i1s - vs + 1) / 2 : 0, std::int64_t{0}});
            return r_lo <= r_hi ? V::lanes_between(static_cast<std::size_t>(r_lo),
                                                   static_cast<std::size_t>(r_hi + 1))
                                : _mm_setzero_si128();
        }
    }
};

// Rows 1..n of `query` through the strips of `fill`, every column, from the row `fill` holds (row
// 0 as built). Keep: strip s puts its direction bytes at bytes(s). after(rows done) follows each
// strip; false stops the fill. Track: keep the best. End: the result is the first cell in row-major
// order holding the largest H, found as the one rule for a local end wherever the strips fill: each
// strip gives its best only as a lane maximum, so the row above each strip is copied before it runs
// and kept while that strip holds the largest best so far, and that strip alone is filled again
// looking for the value; `fill` then holds that strip's rows. All zero when no H rises above 0.
template <bool Keep, bool Track, bool End = Track, class Fill, class Q, class BytesOf, class After>
auto fill_all_columns(Fill& fill, std::span<const Q> query, BytesOf&& bytes, After&& after) {
    using V = typename Fill::V;
    using Cell = std::remove_cvref_t<decltype(fill.sc.match)>;
    constexpr std::uint64_t L = Fill::lanes;
    constexpr bool affine = Fill::affine;
    const std::uint64_t n = query.size(), m = fill.m;
    std::vector<Cell> h_above, v_above, h_winner, v_winner;
    ScoredCell<Cell> end;
    std::uint64_t winner = 0;
    for (std::uint64_t i = 0; i < n; i += L) {
        const std::uint64_t rows = std::min(L, n - i);
        if constexpr (End) {
            h_above.assign(fill.H.begin(), fill.H.begin() + static_cast<std::ptrdiff_t>(m + 1));
            if constexpr (affine)
                v_above.assign(fill.Vt.begin(),
                               fill.Vt.begin() + static_cast<std::ptrdiff_t>(m + 1));
        }
        fill.template strip<Keep, Track>(query.data() + i, i, rows, AllColumns{},
                                         Keep ? bytes(i / L) : nullptr);
        if constexpr (End) {
            if (const Cell b = V::largest(fill.best); b > end.score) {
                end.score = b;
                winner = i;
                h_winner.swap(h_above);
                v_winner.swap(v_above);
            }
        }
        if (!after(i + rows))
            break;
    }
    if constexpr (End) {
        if (end.score > 0) {
            std::copy(h_winner.begin(), h_winner.end(), fill.H.begin());
            std::copy(v_winner.begin(), v_winner.end(), fill.Vt.begin());
            SoughtCell<Cell> sought{end.score, true};
            fill.template strip<false, false, true>(query.data() + winner, winner,
                                                    std::min(L, n - winner), AllColumns{}, nullptr,
                                                    &sought);
            end.row = sought.row;
            end.column = sought.column;
        }
    }
    return end;
}

// The optimal score through the strips, both sides non-empty: the largest H when Local, else
// H(n, m).
template <bool Local, bool Affine, class Cell, class Token>
std::int64_t strip_score(std::span<const Token> query, std::span<const Token> target,
                         const AlignmentScores<Cell>& sc) {
    using Fill = StripFill<Local, Affine, Cell>;
    const std::uint64_t m = target.size();
    Fill fill(m, [&](std::uint64_t k) { return target[k - 1]; }, sc, AllColumns{});
    fill_all_columns<false, Local, false>(
        fill, query, [](std::uint64_t) { return nullptr; }, [](std::uint64_t) { return true; });
    if constexpr (Local)
        return Fill::V::largest(fill.best); // best starts at 0
    else
        return Fill::V::from_lane(fill.H[m]);
}

} // namespace quendal_seqs::backend_generic::detail
#endif
