// Full-matrix fills for the alignment paths: one direction byte per inner cell (directions.hpp),
// the scores only in rolling rows. 8-, 16- and 32-bit cells run as SSE2 anti-diagonal strips,
// 64-bit ones (or a build without SSE2) as scalar rows. Query prefixes are rows, target prefixes
// columns. Cell is the signed type of the kernel width: the score bound ((n + m) x the largest
// score magnitude) fits it, so every real value lies within +-(max - 1) and the minimum is free to
// stand for minus infinity, which is never extended.
//
// Exactness of the 32-bit strips, whose sums do not saturate: a value in a lane inside the matrix
// is H, Vert or Horz of a cell (i, j), the score of a path of at most i + j steps, or such a value
// plus one step (a candidate), so its magnitude is at most the bound <= 2^31 - 1 and the wrapping
// sum is the true one. Minus infinity (-2^31, never a real value) meets a sum only in the steps
// that read Horz of column 0 or Vert of row 0, and those take the guarded sum. Lanes outside the
// matrix may wrap; they are reset (H to column 0, the gap states to minus infinity) before a lane
// inside reads them, stay out of the best, and their bytes land in padding cells: each byte is
// built from compare masks, so it is a code of 0..15 whatever the lane held.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/row_fill.hpp"
#include "alignment/sse_cells.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace quendal_seqs::backend_generic::detail {

// Where the byte of inner cell (i, j), i, j >= 1, lives. Rows go in groups of L (the lanes of a
// strip); a group keeps its bytes by anti-diagonal step t = j + r, r = (i - 1) mod L, L bytes
// per step, one per lane, so that a strip step stores one vector. L = 1 is row-major.
template <std::size_t L>
struct DirectionLayout {
    std::size_t m = 0;
    std::size_t group_bytes() const { return (m + L - 1) * L; }
    std::size_t bytes(std::size_t n) const { return (n + L - 1) / L * group_bytes(); }
    std::size_t at(std::size_t i, std::size_t j) const {
        const std::size_t r = (i - 1) % L;
        return (i - 1) / L * group_bytes() + (j + r - 1) * L + r;
    }
};

// A filled matrix: its bytes, the end cell of the alignment and its score. A local fill whose
// best is 0 leaves the end cell at (0, 0).
template <std::size_t L>
struct DirectionMatrix {
    DirectionLayout<L> layout;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t end_i = 0, end_j = 0;
    std::int64_t score = 0;

    DirectionMatrix(std::size_t n, std::size_t m)
        : layout{m}, bytes(std::make_unique_for_overwrite<std::uint8_t[]>(layout.bytes(n))) {}
    std::uint8_t operator()(std::size_t i, std::size_t j) const { return bytes[layout.at(i, j)]; }
};

// The local end cell: the first cell in row-major order holding the best, `best` > 0, which lies
// in rows first+1..last. Those rows are recomputed in 64 bits from the row above them (H, and
// Vert unless empty: a linear fill keeps none, and Vert(first+1, j) is then H(first, j) + gap,
// which minus infinity above gives). from(x) takes a stored cell out of its lane form, minus
// infinity to that of 64 bits.
template <class Token, class Cell, class From>
void locate_local_end(std::span<const Token> query, std::span<const Token> target,
                      const AlignmentScores<Cell>& sc, std::size_t first, std::size_t last,
                      std::int64_t best, const std::vector<Cell>& h_above,
                      const std::vector<Cell>& v_above, From&& from, std::size_t& end_i,
                      std::size_t& end_j) {
    constexpr std::int64_t inf = minus_infinity<std::int64_t>;
    const AlignmentScores<std::int64_t> wide{sc.match, sc.mismatch, sc.gap_open, sc.gap_extend};
    const std::size_t m = target.size();
    std::vector<std::int64_t> h(m + 1), v(m + 1, inf);
    for (std::size_t j = 0; j <= m; ++j) {
        h[j] = from(h_above[j]);
        if (!v_above.empty())
            v[j] = from(v_above[j]);
    }
    for (std::size_t i = first + 1; i <= last; ++i) {
        std::int64_t diag = h[0], left = 0, horz = inf;
        h[0] = 0;
        for (std::size_t j = 1; j <= m; ++j) {
            const std::int64_t up = h[j];
            left = affine_cell<true>(
                diag, up, left, wide.substitution(query[i - 1] == target[j - 1]), wide, v[j], horz);
            if (left == best) {
                end_i = i;
                end_j = j;
                return;
            }
            diag = up;
            h[j] = left;
        }
    }
}

// Row-major bytes of a DirectionMatrix<1>, a store of the row fill.
struct RowMajorBytes {
    static constexpr bool keeps = true;
    std::uint8_t* bytes;
    std::size_t m;
    std::uint8_t* row(std::uint64_t i, std::uint64_t from, std::uint64_t) {
        return bytes + (i - 1) * m + (from - 1);
    }
    void done(std::uint64_t, std::uint64_t, std::uint64_t) {}
};

// Scalar rows, bytes row-major: a local fill ends at its first maximum, a global one at (n, m).
// Under SSE2 the cells up to 32 bits that come here are the linear-space recursion's windows,
// whose rows are short.
template <bool Local, bool Affine, class Token, class Cell>
DirectionMatrix<1> path_fill_rows(std::span<const Token> query, std::span<const Token> target,
                                  const AlignmentScores<Cell>& sc) {
    const std::size_t n = query.size(), m = target.size();
    DirectionMatrix<1> out(n, m);
    const DiagonalBand all = DiagonalBand::all(n, m);
    RowState<Affine, Cell> rows(m);
    start_rows<Local>(rows, all, sc);
    RowMajorBytes store{out.bytes.get(), m};
    ScoredCell<Cell> end;
    fill_rows<Local, Affine, two_passes_pay<Cell>>(query, target, sc, all, 0, n, rows, store, end);
    out.score = Local ? end.score : rows.h[m];
    out.end_i = Local ? end.row : n;
    out.end_j = Local ? end.column : m;
    return out;
}

#if defined(__SSE2__)
// Rows first+1..first+rows of a fill (rows <= lanes) moving along the strip's anti-diagonals as
// linear_strip's vector does: at step t lane r holds cell (first+1+r, t-r). Affine carries three
// vectors, H, Vert and Horz: Horz stays in its lane (it runs along the row), Vert and H come down
// from the lane above. Minus infinity enters through Horz of column 0 (read at steps t <= rows)
// and Vert of row 0 (read by the first strip): only those steps take the guarded sum. Linear
// needs H alone, its up and left candidates standing for Vert and Horz.
// on entry: H[j] (and Vt[j] when Affine) = H, Vert(first, j) in lane form for j = 0..m, m + lanes
// cells readable; rev as linear_strip takes it. The byte of each cell goes to
// dirs[(t-1) x lanes + r].
template <bool Local, bool Affine, class Token, class Cell>
void path_strip(const Token* q, std::size_t rows, const typename SseCells<Cell>::Token* rev,
                std::size_t m, Cell* H, Cell* Vt, const AlignmentScores<Cell>& sc, bool first_strip,
                __m128i& best, std::uint8_t* dirs) {
    using V = SseCells<Cell>;
    constexpr std::size_t L = V::lanes;
    typename V::Token query_lanes[L] = {};
    std::copy(q, q + rows, query_lanes);
    const __m128i query = V::load(query_lanes);
    const Cell corner = H[0];
    Cell column0_lanes[L]; // lane r: H(first+1+r, 0)
    Cell border = corner;
    for (std::size_t r = 0; r < L; ++r) {
        if constexpr (!Local)
            border =
                static_cast<Cell>(border + (first_strip && r == 0 ? sc.gap_open : sc.gap_extend));
        column0_lanes[r] = border;
    }
    H[0] = column0_lanes[rows - 1];
    const __m128i column0 = V::load(column0_lanes);
    const __m128i inf = V::splat(V::to_lane(minus_infinity<Cell>));
    const __m128i vopen = V::splat(sc.gap_open), vextend = V::splat(sc.gap_extend),
                  vmismatch = V::splat(sc.mismatch),
                  vdelta = V::splat(static_cast<Cell>(sc.match - sc.mismatch)),
                  zero [[maybe_unused]] = V::splat(V::to_lane(0)),
                  horizontal = V::splat(dir_horizontal), vert_bit = V::splat(dir_vert_extend),
                  horz_bit = V::splat(dir_horz_extend);
    __m128i cur_h = column0, cur_v = inf, cur_z = inf, diag = V::shift_in(column0, corner);
    const auto step = [&](auto masked, auto guarded, std::size_t t) {
        const __m128i up_h = V::shift_in(cur_h, H[t]);
        const __m128i same = V::equal(query, V::load(rev + L + m - t));
        const __m128i d = V::add(diag, V::add(vmismatch, _mm_and_si128(same, vdelta)));
        const __m128i open_v = V::add(up_h, vopen), open_z = V::add(cur_h, vopen);
        __m128i vert = open_v, horz = open_z, ext_v, ext_z;
        if constexpr (Affine) {
            const __m128i up_v = V::shift_in(cur_v, Vt[t]);
            if constexpr (decltype(guarded)::value) {
                ext_v = V::add_guarded(up_v, vextend, inf);
                ext_z = V::add_guarded(cur_z, vextend, inf);
            } else {
                ext_v = V::add(up_v, vextend);
                ext_z = V::add(cur_z, vextend);
            }
            vert = V::max(open_v, ext_v);
            horz = V::max(open_z, ext_z);
        }
        // The floor and the diagonal join last: both lie off the chain through H to the left.
        __m128i h = V::max(V::max(vert, horz), Local ? V::max(d, zero) : d);
        // The code from equalities with the winner, off the chain: 3 (horizontal), less 1 when
        // Vert or the diagonal holds H, less 1 more when the diagonal does. A state equal to its
        // extended candidate came by extension.
        const __m128i from_diag = V::equal(h, d);
        __m128i code =
            V::add(V::add(horizontal, _mm_or_si128(V::equal(h, vert), from_diag)), from_diag);
        if constexpr (Local)
            code = _mm_andnot_si128(V::equal(h, zero), code);
        if constexpr (Affine)
            code = _mm_or_si128(code, _mm_or_si128(_mm_and_si128(V::equal(vert, ext_v), vert_bit),
                                                   _mm_and_si128(V::equal(horz, ext_z), horz_bit)));
        V::store_bytes(dirs + (t - 1) * L, code);
        if constexpr (decltype(masked)::value) {
            const __m128i inside = V::lanes_between(t > m ? t - m : 0, std::min(t, rows));
            h = V::select(inside, h, column0);
            if constexpr (Affine) {
                vert = V::select(inside, vert, inf);
                horz = V::select(inside, horz, inf);
            }
            if (t >= rows && t - rows < m) {
                H[t - rows + 1] = V::lane(h, rows - 1);
                if constexpr (Affine)
                    Vt[t - rows + 1] = V::lane(vert, rows - 1);
            }
        } else {
            H[t - L + 1] = V::last(h);
            if constexpr (Affine)
                Vt[t - L + 1] = V::last(vert);
        }
        if constexpr (Local)
            best = V::max(best, h);
        diag = up_h;
        cur_h = h;
        cur_v = vert;
        cur_z = horz;
    };
    // Every lane of step t lies inside columns 1..m for L <= t <= m of a full strip; column 1,
    // which reads Horz of column 0, only at t <= rows.
    const std::size_t steps = m + rows - 1, head = std::min(L, steps);
    const std::size_t body = rows == L ? std::max(head, m) : head;
    const auto run = [&](auto masked, auto guarded, std::size_t from, std::size_t to) {
        for (std::size_t t = from; t <= to; ++t)
            step(masked, guarded, t);
    };
    run(std::true_type{}, std::bool_constant<Affine>{}, 1, head);
    if (Affine && first_strip) {
        run(std::false_type{}, std::true_type{}, head + 1, body);
        run(std::true_type{}, std::true_type{}, body + 1, steps);
    } else {
        run(std::false_type{}, std::false_type{}, head + 1, body);
        run(std::true_type{}, std::false_type{}, body + 1, steps);
    }
}

// The strips over the whole query, bytes in the layout of the lane count. Local: the strip whose
// best first beat every strip above holds the end cell, found again from a copy of the row above
// it.
template <bool Local, bool Affine, class Token, class Cell>
DirectionMatrix<SseCells<Cell>::lanes> path_fill_strips(std::span<const Token> query,
                                                        std::span<const Token> target,
                                                        const AlignmentScores<Cell>& sc) {
    using V = SseCells<Cell>;
    constexpr std::size_t L = V::lanes;
    const std::size_t n = query.size(), m = target.size();
    DirectionMatrix<L> out(n, m);
    std::vector<Cell> h_above, v_above, h_best_above, v_best_above;
    std::size_t first = 0, best_first = 0;
    std::int64_t best = 0;
    // Before each strip (i < n) and after the last (i = n); `row` holds H(i, 0..m) in lane form.
    const auto between = [&](std::size_t i, const std::vector<Cell>& h_row,
                             const std::vector<Cell>& v_row, const __m128i& strip_best) {
        if constexpr (Local) {
            if (i > 0 && V::largest(strip_best) > best) {
                best = V::largest(strip_best);
                best_first = first;
                h_best_above.swap(h_above);
                v_best_above.swap(v_above);
            }
            if (i < n) {
                first = i;
                h_above.assign(h_row.begin(), h_row.begin() + static_cast<std::ptrdiff_t>(m + 1));
                if (Affine)
                    v_above.assign(v_row.begin(),
                                   v_row.begin() + static_cast<std::ptrdiff_t>(m + 1));
            }
        }
        return true;
    };
    std::vector<typename V::Token> rev(m + 2 * L, 0);
    for (std::size_t k = 0; k < m; ++k)
        rev[L + k] = static_cast<typename V::Token>(target[m - 1 - k]);
    std::vector<Cell> row(m + L, V::to_lane(0)), vert;
    if constexpr (!Local)
        for (std::size_t j = 1; j <= m; ++j)
            row[j] = V::to_lane(border<false>(j, sc));
    if constexpr (Affine)
        vert.assign(m + L, V::to_lane(minus_infinity<Cell>));
    __m128i strip_best = V::splat(V::to_lane(0));
    for (std::size_t i = 0; i < n; i += L) {
        between(i, row, vert, strip_best);
        path_strip<Local, Affine>(query.data() + i, std::min(L, n - i), rev.data(), m, row.data(),
                                  vert.data(), sc, i == 0, strip_best,
                                  out.bytes.get() + i * (m + L - 1));
    }
    between(n, row, vert, strip_best);
    if constexpr (Local) {
        out.score = best;
        if (best > 0)
            locate_local_end(
                query, target, sc, best_first, std::min(best_first + L, n), best, h_best_above,
                v_best_above,
                [](Cell x) {
                    return x == V::to_lane(minus_infinity<Cell>) ? minus_infinity<std::int64_t>
                                                                 : std::int64_t{V::from_lane(x)};
                },
                out.end_i, out.end_j);
    } else {
        out.score = V::from_lane(row[m]);
        out.end_i = n;
        out.end_j = m;
    }
    return out;
}
#endif

#if defined(__SSE2__)
// Whether the path fill runs Cell as strips. 32-bit cells are taken here whatever the other strip
// kernels take: the header proves these strips exact under the bound of the cell type.
template <class Cell>
inline constexpr bool path_strips_take =
    SseCells<Cell>::supported || std::is_same_v<Cell, std::int32_t>;
#endif

// walk(matrix) on the filled matrix of the pair; both sides are non-empty.
template <bool Local, bool Affine, class Token, class Cell, class Walk>
decltype(auto) with_path_fill(std::span<const Token> query, std::span<const Token> target,
                              const AlignmentScores<Cell>& sc, Walk&& walk) {
#if defined(__SSE2__)
    if constexpr (path_strips_take<Cell> && sizeof(Token) <= sizeof(Cell))
        return walk(path_fill_strips<Local, Affine>(query, target, sc));
    else
#endif
        return walk(path_fill_rows<Local, Affine>(query, target, sc));
}

} // namespace quendal_seqs::backend_generic::detail
