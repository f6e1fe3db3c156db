// The checkpointed traceback of either gap model: a forward pass saves the H (and, affine, Vert)
// rows every K rows; the walk recomputes one block of at most K rows with direction bytes from the
// checkpoint above it, walks through it and moves on to the block above. Same fill, end cell and
// walk as the full traceback, hence the same text, in memory of about 2 (n / K) (m + 1) cells plus
// K (m + 1) bytes.
#pragma once

#include "alignment/path_fill.hpp"
#include "alignment/strip_fill.hpp"
#include "profile_traceback/driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace quendal_seqs::profile_traceback {

// The least K: one block's direction bytes within 65,536 while m + 1 <= 4096; between 16 and 128.
inline std::uint64_t minimum_checkpoint_interval(std::uint64_t m) {
    return std::clamp<std::uint64_t>(65536 / (m + 1), 16, 128);
}

// The smallest k with k * k >= x.
inline std::uint64_t ceil_sqrt(std::uint64_t x) {
    auto k = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(x)));
    while (k * k > x)
        --k;
    while (k * k < x)
        ++k;
    return k;
}

// The store holds 2 (n / K + 1) rows of m + 1 cells and one block of K (m + 1) bytes, least near
// K = sqrt(2 (n + 1) cell_bytes), which keeps it about O(n sqrt(n)) when n and m grow together.
// The text does not depend on K, and each block is recomputed once whatever its height.
inline std::uint64_t checkpoint_interval(std::uint64_t n, std::uint64_t m,
                                         std::uint64_t cell_bytes) {
    return std::max(minimum_checkpoint_interval(m), ceil_sqrt(2 * cell_bytes * (n + 1)));
}

// One allocation, left uninitialised: a store that cannot fit is refused before any cell is
// computed, and pages are touched only as rows are saved (the walk reads only saved rows).
template <bool Affine, class Cell>
struct Checkpoints {
    static constexpr std::uint64_t rows_a_slot = Affine ? 2 : 1;
    std::uint64_t interval, checkpoint_count, row_len;
    std::unique_ptr<Cell[]> cells; // slot s holds row s * interval: H, then Vert when Affine

    Checkpoints(std::uint64_t n, std::uint64_t m, std::uint64_t K)
        : interval(K), checkpoint_count(n / interval + 1), row_len(m + 1),
          cells(std::make_unique_for_overwrite<Cell[]>(store_cells(checkpoint_count, row_len))) {}

    // The first m + 1 cells of h and vert.
    void save(std::uint64_t slot, const std::vector<Cell>& h, const std::vector<Cell>& vert) {
        Cell* at = cells.get() + rows_a_slot * slot * row_len;
        std::copy_n(h.begin(), row_len, at);
        if constexpr (Affine)
            std::copy_n(vert.begin(), row_len, at + row_len);
    }
    // Columns 0..columns of the row.
    void load(std::uint64_t slot, std::vector<Cell>& h, std::vector<Cell>& vert,
              std::uint64_t columns) const {
        const Cell* at = cells.get() + rows_a_slot * slot * row_len;
        std::copy_n(at, columns + 1, h.begin());
        if constexpr (Affine)
            std::copy_n(at + row_len, columns + 1, vert.begin());
    }
    void load(std::uint64_t slot, std::vector<Cell>& h, std::vector<Cell>& vert) const {
        load(slot, h, vert, row_len - 1);
    }

  private:
    // A count whose bytes overflow is refused as the allocation it stands for.
    static std::size_t store_cells(std::uint64_t count, std::uint64_t len) {
        std::uint64_t total = 0;
        if (__builtin_mul_overflow(rows_a_slot * count, len, &total) ||
            total > SIZE_MAX / sizeof(Cell))
            throw std::bad_alloc();
        return static_cast<std::size_t>(total);
    }
};

// Rows c+1..c+K of a block, row-major from row c + 1 at `bytes`, m + 1 bytes a row: a store of
// the row fill.
struct BlockBytes {
    static constexpr bool keeps = true;
    std::uint8_t* bytes;
    std::uint64_t c, stride;
    std::uint8_t* row(std::uint64_t i, std::uint64_t from, std::uint64_t) {
        return bytes + (i - c - 1) * stride + from;
    }
    void done(std::uint64_t, std::uint64_t, std::uint64_t) {}
};

template <bool Local, bool Affine, class Cell>
ScoredCell<Cell> checkpoint_forward(Codes query, Codes target, const AlignmentScores<Cell>& sc,
                                    Checkpoints<Affine, Cell>& store) {
    const std::uint64_t n = query.size(), m = target.size(), K = store.interval;
    const DiagonalBand all = DiagonalBand::all(n, m);
    RowState<Affine, Cell> rows(m);
    start_rows<Local>(rows, all, sc);
    store.save(0, rows.h, rows.vert);
    ScoredCell<Cell> best;
    NoBytes none;
    for (std::uint64_t c = 0; c < n; c += K) {
        const std::uint64_t R = std::min(c + K, n);
        fill_rows<Local, Affine, false>(query, target, sc, all, c, R, rows, none, best);
        if (R % K == 0)
            store.save(R / K, rows.h, rows.vert);
    }
    if constexpr (!Local)
        best = {rows.h[m], n, m};
    return best;
}

// The rows, for every cell width; K rows a block.
template <bool Local, bool Affine = true, class Cell>
ProfileCigarResult checkpointed_cigar_rows(Codes query, Codes target,
                                           const AlignmentScores<Cell>& sc, std::uint64_t K) {
    const std::uint64_t n = query.size(), m = target.size(), stride = m + 1;
    if (Local && (n == 0 || m == 0))
        return {};
    Checkpoints<Affine, Cell> store(n, m, K);
    const ScoredCell<Cell> end = checkpoint_forward<Local>(query, target, sc, store);
    if (Local && end.score <= 0)
        return {};

    // The block of rows (c, R] with its direction bytes; the walk only moves up, so each block
    // is computed at most once.
    std::vector<std::uint8_t> block;
    RowState<Affine, Cell> rows(m);
    std::uint64_t c = 0, R = 0;
    auto byte = [&](std::uint64_t i, std::uint64_t j) -> std::uint8_t {
        if (i <= c || i > R) {
            c = (i - 1) / K * K;
            R = std::min(c + K, n);
            block.resize((R - c) * stride);
            store.load(c / K, rows.h, rows.vert);
            BlockBytes bytes{block.data(), c, stride};
            ScoredCell<Cell> unused;
            fill_rows<Local, Affine, false>(query, target, sc, DiagonalBand::all(n, m), c, R, rows,
                                            bytes, unused);
        }
        return block[(i - c - 1) * stride + j];
    };
    RunList runs = make_op_run_list();
    std::uint64_t i = end.row, j = end.column;
    walk_into_runs<Local>(query, target, i, j, byte, runs);
    return {cigar_from_runs(runs), end.score, i, end.row, j, end.column};
}

#if defined(__SSE2__)
// The same blocks through the vector strips, n, m >= 1, with K rounded up to whole strips: the
// forward pass is the score fill, whose checkpoints keep H and Vert in lane form, and each block is
// filled again from the checkpoint above it with its direction bytes. The local end cell, the
// first maximum in row-major order, lies in the first block whose rows raise the best to its final
// value, and is sought as that block is filled.
template <bool Local, bool Affine, class Cell>
ProfileCigarResult checkpointed_cigar_strips(Codes query, Codes target,
                                             const AlignmentScores<Cell>& sc,
                                             std::uint64_t interval) {
    namespace detail = backend_generic::detail;
    using Fill = detail::StripFill<Local, Affine, Cell>;
    using V = typename Fill::V;
    constexpr std::uint64_t L = Fill::lanes;
    const std::uint64_t n = query.size(), m = target.size();
    const std::uint64_t K = (interval + L - 1) / L * L;
    const auto target_at = [&](std::uint64_t k) { return target[k - 1]; };
    Checkpoints<Affine, Cell> store(n, m, K);
    Cell best = 0, last; // last: H(n, m)
    std::uint64_t end_block = 0;
    {
        Fill forward(m, target_at, sc, detail::AllColumns{});
        store.save(0, forward.H, forward.Vt);
        detail::fill_all_columns<false, Local, false>(
            forward, query, [](std::uint64_t) { return nullptr; },
            [&](std::uint64_t row) {
                if (row % K != 0 && row != n)
                    return true;
                if constexpr (Local) {
                    if (const Cell b = V::largest(forward.best); b > best) {
                        best = b;
                        end_block = (row - 1) / K * K;
                    }
                }
                if (row % K == 0 && row < n)
                    store.save(row / K, forward.H, forward.Vt);
                return true;
            });
        last = V::from_lane(forward.H[m]);
    }
    // The block of rows (loaded, loaded + K] over columns 0..columns: the walk only moves up and
    // left, so a block entered in column j needs no column past j.
    std::optional<backend_generic::detail::DirectionMatrix<L>> block;
    std::uint64_t loaded = n; // n for none
    const auto load = [&](auto seek, std::uint64_t c, std::uint64_t columns,
                          detail::SoughtCell<Cell>* sought) {
        const std::uint64_t rows = std::min(c + K, n) - c;
        Fill fill(columns, target_at, sc, detail::AllColumns{});
        store.load(c / K, fill.H, fill.Vt, columns);
        block.emplace(rows, columns);
        for (std::uint64_t i = 0; i < rows; i += L)
            fill.template strip<true, false, decltype(seek)::value>(
                query.data() + c + i, c + i, std::min(L, rows - i), detail::AllColumns{},
                block->bytes.get() + i / L * block->layout.group_bytes(), sought);
        loaded = c;
    };
    std::uint64_t end_i = n, end_j = m;
    if constexpr (Local) {
        if (best <= 0)
            return {};
        detail::SoughtCell<Cell> sought{best, true};
        load(std::true_type{}, end_block, m, &sought);
        end_i = sought.row;
        end_j = sought.column;
    }
    RunList runs = make_op_run_list();
    std::uint64_t i = end_i, j = end_j;
    walk_into_runs<Local>(
        query, target, i, j,
        [&](std::uint64_t r, std::uint64_t col) -> std::uint8_t {
            if (const std::uint64_t c = (r - 1) / K * K; c != loaded)
                load(std::false_type{}, c, col, nullptr);
            return (*block)(r - loaded, col);
        },
        runs);
    return {cigar_from_runs(runs), Local ? best : last, i, end_i, j, end_j};
}
#endif

// interval: K, 0 for checkpoint_interval's. Vector strips for 8- to 32-bit cells. The result is
// the full traceback's, text, score and ranges.
template <bool Local, bool Affine = true, class Cell>
ProfileCigarResult checkpointed_result(Codes query, Codes target, const AlignmentScores<Cell>& sc,
                                       std::uint64_t interval = 0) {
    const std::uint64_t K =
        interval != 0 ? interval : checkpoint_interval(query.size(), target.size(), sizeof(Cell));
#if defined(__SSE2__)
    if constexpr (backend_generic::detail::strips_take<Cell>)
        if (!query.empty() && !target.empty())
            return checkpointed_cigar_strips<Local, Affine>(query, target, sc, K);
#endif
    return checkpointed_cigar_rows<Local, Affine>(query, target, sc, K);
}

} // namespace quendal_seqs::profile_traceback
