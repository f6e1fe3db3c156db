// The scalar row fill of both gap models: rows first+1..last from the row above them, over all
// columns or a band of diagonals, with the byte store the caller chooses. Every scalar route that
// keeps direction codes or scores by rows runs here; the cell rule is gap_model.hpp's, in the
// steps it names there.
//
// A row runs the diagonal and Vert (which need only the row above) and then Horz from the left
// (the chain through the left neighbour), cell by cell or, TwoPasses, as two passes over the row,
// of which the first vectorises; two_passes_pay says where that pays. A band cell's neighbour
// outside the band is absent: its candidate is minus infinity, which loses every comparison, so the
// fill skips it instead of summing with it. H is then real in every cell the fill reads (the
// diagonal neighbour always lies inside), and sums with H stay plain; only the gap states meet
// minus infinity, through the guarded extend.
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace quendal_seqs::backend_generic::detail {

// The cells with d = j - i in [lo, hi].
struct DiagonalBand {
    std::int64_t lo = 0, hi = 0;

    // Every cell of an n x m matrix.
    static DiagonalBand all(std::uint64_t n, std::uint64_t m) {
        return {-static_cast<std::int64_t>(n), static_cast<std::int64_t>(m)};
    }
    std::uint64_t width() const { return static_cast<std::uint64_t>(hi - lo + 1); }
    bool holds(std::uint64_t i, std::uint64_t j) const {
        const std::int64_t k = static_cast<std::int64_t>(j) - static_cast<std::int64_t>(i);
        return lo <= k && k <= hi;
    }
    // The columns of row i inside the band and inside 0..m; empty when first > last.
    std::int64_t first(std::int64_t i) const { return std::max<std::int64_t>(0, i + lo); }
    std::int64_t last(std::int64_t i, std::int64_t m) const { return std::min(m, i + hi); }
};

// The byte stores. For each row i whose inner columns from..to (from >= 1) hold cells,
// row(i, from, to) is where the byte of column `from` goes, those of the next columns after it,
// and done(i, from, to) follows once they are final; a fill first gives shape(L, first, last, m,
// region) its row groups (fill.hpp). keeps = false: no byte is written.
struct NoBytes {
    static constexpr bool keeps = false;
    template <class Region>
    void shape(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, const Region&) {}
    std::uint8_t* row(std::uint64_t, std::uint64_t, std::uint64_t) { return nullptr; }
    void done(std::uint64_t, std::uint64_t, std::uint64_t) {}
};

// H and, when Affine, Vert of one row, columns 0..m (cells outside the band meaningless), and the
// row being filled.
template <bool Affine, class Cell>
struct RowState {
    std::vector<Cell> h, vert, h_next, vert_next;

    explicit RowState(std::uint64_t m)
        : h(m + 1), vert(Affine ? m + 1 : 0, minus_infinity<Cell>), h_next(m + 1), vert_next(vert) {
    }
    void swap() {
        h.swap(h_next);
        vert.swap(vert_next);
    }
};

// Two passes pay where the first vectorises and the rows stay in cache (bands, and the short rows
// of the linear-space recursion's windows). Timed on DNA pairs against one pass: band walks of
// 5,000 ran 0.86x in 16-bit cells and 0.90x in 32-bit ones, but 1.65x in 64-bit cells (SSE2 has no
// 64-bit compare); full-width 64-bit rows of 1,500 columns ran 1.3x-1.5x, and full-width local
// score rows of 5,000 in 32-bit cells 1.1x. So two passes for cells up to 32 bits under SSE2
// where rows are short, one pass for full-width score rows and 64-bit cells.
template <class Cell>
inline constexpr bool two_passes_pay =
#if defined(__SSE2__)
    sizeof(Cell) <= 4;
#else
    false;
#endif

// Row 0: H at the band's columns, Vert minus infinity.
template <bool Local, bool Affine, class Cell>
void start_rows(RowState<Affine, Cell>& rows, DiagonalBand band, const AlignmentScores<Cell>& sc) {
    const std::int64_t m = static_cast<std::int64_t>(rows.h.size()) - 1;
    for (std::int64_t j = band.first(0); j <= band.last(0, m); ++j)
        rows.h[static_cast<std::size_t>(j)] = border<Local>(static_cast<std::uint64_t>(j), sc);
    std::fill(rows.vert.begin(), rows.vert.end(), minus_infinity<Cell>);
}

// Rows first+1..last of query against target inside the band, TwoPasses as above; on entry `rows`
// holds row `first`, on exit row `last`. When Local, every cell computed is offered to `best` in
// row-major order (ScoredCell::offer's rule). The band must hold row 0's column 0 when global, and
// every row's band columns read only cells of the band above.
template <bool Local, bool Affine, bool TwoPasses, class Token, class Cell, class Store>
void fill_rows(std::span<const Token> query, std::span<const Token> target,
               const AlignmentScores<Cell>& scores, DiagonalBand band, std::uint64_t first,
               std::uint64_t last, RowState<Affine, Cell>& rows, Store& store,
               ScoredCell<Cell>& best) {
    constexpr Cell inf = minus_infinity<Cell>;
    // Local copies: a byte store may alias anything, which would reload them at every cell.
    const AlignmentScores<Cell> sc = scores;
    ScoredCell<Cell> end = best;
    const std::int64_t m = static_cast<std::int64_t>(target.size());
    const Token* t = target.data();
    for (std::uint64_t row = first + 1; row <= last; ++row) {
        const std::int64_t i = static_cast<std::int64_t>(row);
        const std::int64_t lo = band.first(i), hi = band.last(i, m);
        // on entry: H, Vert of row i - 1 at the band's columns
        const Cell* h_up = rows.h.data();
        const Cell* vert_up = rows.vert.data();
        Cell* h = rows.h_next.data();
        Cell* vert = rows.vert_next.data();
        std::int64_t from = lo;
        if (lo == 0) {
            h[0] = border<Local>(row, sc);
            if constexpr (Affine)
                vert[0] = inf;
            from = 1;
        }
        if (from > hi) {
            rows.swap();
            continue;
        }
        const std::uint64_t ufrom = static_cast<std::uint64_t>(from),
                            uhi = static_cast<std::uint64_t>(hi);
        std::uint8_t* out = nullptr; // out[j - from] for column j
        if constexpr (Store::keeps)
            out = store.row(row, ufrom, uhi);
        const Token q = query[row - 1];
        // The diagonal and Vert into h[j] and the byte; has_up false: the cell above is absent,
        // and Vert is minus infinity, extended from minus infinity.
        const auto vertical = [&](std::int64_t j, auto has_up) {
            Cell v = inf;
            bool extended = Affine;
            if constexpr (decltype(has_up)::value)
                extended = gap_state<Affine>(h_up[j], Affine ? vert_up[j] : inf, sc, v);
            std::uint8_t code;
            h[j] = h_from_diagonal_vert<Local>(
                static_cast<Cell>(h_up[j - 1] + sc.substitution(q == t[j - 1])), v, code);
            if constexpr (Affine)
                vert[j] = v;
            if constexpr (Store::keeps)
                out[j - from] = static_cast<std::uint8_t>(code | (extended ? dir_vert_extend : 0));
        };
        // Horz from the left into h[j] and the byte: the chain.
        Cell left = h[from - 1], horz = inf;
        const auto horizontal = [&](std::int64_t j) {
            const bool extended = gap_state<Affine>(left, horz, sc, horz);
            std::uint8_t code = Store::keeps ? out[j - from] : 0;
            left = h_with_horz(h[j], horz, code);
            h[j] = left;
            if constexpr (Store::keeps)
                out[j - from] = static_cast<std::uint8_t>(code | (extended ? dir_horz_extend : 0));
            if constexpr (Local)
                end.offer(left, row, static_cast<std::uint64_t>(j));
        };
        // The left neighbour of column lo lies outside the band unless it is column 0: Horz is
        // then minus infinity, extended from minus infinity.
        const auto no_left = [&](std::int64_t j) {
            if constexpr (Affine && Store::keeps)
                out[j - from] = static_cast<std::uint8_t>(out[j - from] | dir_horz_extend);
            if constexpr (Local)
                end.offer(h[j], row, static_cast<std::uint64_t>(j));
            left = h[j];
        };
        // The cell above lies in the band up to column i - 1 + band.hi.
        const std::int64_t with_up = std::min(hi, i - 1 + band.hi);
        const auto vertical_at = [&](std::int64_t j) {
            if (j <= with_up)
                vertical(j, std::true_type{});
            else
                vertical(j, std::false_type{});
        };
        if constexpr (TwoPasses) {
            for (std::int64_t j = from; j <= with_up; ++j)
                vertical(j, std::true_type{});
            for (std::int64_t j = std::max(from, with_up + 1); j <= hi; ++j)
                vertical(j, std::false_type{});
            std::int64_t j = from;
            if (lo != 0)
                no_left(j++);
            for (; j <= hi; ++j)
                horizontal(j);
        } else {
            std::int64_t j = from;
            if (lo != 0) {
                vertical_at(j);
                no_left(j++);
            }
            for (; j <= with_up; ++j) {
                vertical(j, std::true_type{});
                horizontal(j);
            }
            for (; j <= hi; ++j) {
                vertical(j, std::false_type{});
                horizontal(j);
            }
        }
        store.done(row, ufrom, uhi);
        rows.swap();
    }
    best = end;
}

} // namespace quendal_seqs::backend_generic::detail
