// The one fill entry of the engine: fill<Local, Affine>(query, target, scores, region, store, end)
// runs the SSE2 strips (strip_fill.hpp) where they take the cell type and the token width, else
// the scalar rows (row_fill.hpp), over every column, the band |i - j| <= v or (rows only) a band
// of diagonals, writing the direction bytes into a store that the walk then reads; a
// CheckpointedFill keeps saved rows and fills a block of rows from the one above it. The local end
// rule lives here once: the first maximum in row-major order, sought when its value is known,
// found otherwise (offered cell by cell in rows; in strips the winning strip filled again).
#pragma once

#include "alignment/directions.hpp"
#include "alignment/gap_model.hpp"
#include "alignment/row_fill.hpp"
#include "alignment/sse_cells.hpp"
#include "alignment/strip_fill.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace quendal_seqs::backend_generic::detail {

// The direction bytes of rows first+1..last that both fills write and the walk reads, shaped by
// the fill: rows go in groups of L (a strip's lanes, 1 for the rows; a power of 2), a group keeps
// its bytes by step t = j + r (r its row in the group) over the steps the region gives it, L bytes
// a step, so that a strip step stores one vector. L = 1 is row-major, each row over its region's
// columns.
class DirectionBytes {
  public:
    static constexpr bool keeps = true;

    template <class Region>
    void shape(std::uint64_t L, std::uint64_t first, std::uint64_t last, std::uint64_t m,
               const Region& region) {
        assert(L != 0 && (L & (L - 1)) == 0);
        shift_ = static_cast<unsigned>(__builtin_ctzll(L));
        first_ = first;
        offset_.clear();
        base_.clear();
        std::uint64_t total = 0;
        for (std::uint64_t i0 = first; i0 < last; i0 += L) {
            const StripSteps steps = region.steps(i0 + 1, std::min(L, last - i0), m);
            offset_.push_back(total);
            base_.push_back(total - steps.first * L); // wraps; at() adds the step back
            total += (steps.last - steps.first + 1) * L;
        }
        // Not cleared: the walk reads only written cells. The bytes of the last shape go first,
        // so that a checkpoint block takes the memory of the block before it.
        bytes_.reset();
        bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(total);
    }
    // Group g's bytes: the strip fill's.
    std::uint8_t* group(std::uint64_t g) { return bytes_.get() + offset_[g]; }
    // Row i's from column `from` on: the row fill's (L = 1).
    std::uint8_t* row(std::uint64_t i, std::uint64_t from, std::uint64_t) {
        return bytes_.get() + at(i, from);
    }
    void done(std::uint64_t, std::uint64_t, std::uint64_t) {}
    // (i, j), i, j >= 1, inside the region and the rows.
    std::uint8_t operator()(std::uint64_t i, std::uint64_t j) const { return bytes_[at(i, j)]; }

  private:
    std::uint64_t at(std::uint64_t i, std::uint64_t j) const {
        const std::uint64_t k = i - 1 - first_, g = k >> shift_, r = k & ((1u << shift_) - 1);
        return base_[g] + ((j + r) << shift_) + r;
    }

    unsigned shift_ = 0; // L = 2^shift_: a walk's every step reads a byte
    std::uint64_t first_ = 0;
    // Group g from offset_[g]; the byte of its step t, lane r at base_[g] + t L + r.
    std::vector<std::uint64_t> offset_, base_;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

// The end a fill gives: global, none (H(n, m) is read); FindEnd, the first maximum in row-major
// order; SeekEnd, the first cell holding `value`, which is that maximum wherever the rows' largest
// H is the value (a driver that knows the optimal score accepts only then).
struct NoEnd {};
struct FindEnd {};
template <class Cell>
struct SeekEnd {
    Cell value;
};

// What a fill leaves: the score (Local, the largest H; global, H(n, m), minus infinity where a
// band does not reach it) and the end cell, (0, 0) when Local and none was looked for or none
// rose above 0; found: SeekEnd found its value.
template <class Cell>
struct FillEnd {
    Cell score = 0;
    std::uint64_t row = 0, column = 0;
    bool found = false;
};

// The row fill as an engine of groups of one row. H and Vert of the row held are kept as they
// are.
template <bool Local, bool Affine, class Cell, class Token>
class RowEngine {
  public:
    static constexpr std::uint64_t lanes = 1;

    template <class Region>
    RowEngine(std::span<const Token> query, std::span<const Token> target,
              const AlignmentScores<Cell>& sc, const Region& region)
        : query_(query), target_(target), sc_(sc),
          band_(diagonals(region, query.size(), target.size())), rows_(target.size()) {
        start_rows<Local>(rows_, band_, sc_);
    }
    // Rows first+1..last from row `first`, their bytes into `store`; when Local each cell is
    // offered to the end (ScoredCell::offer), whatever the end sought or tracked.
    template <bool Track = Local, class Store>
    void fill(std::uint64_t first, std::uint64_t last, Store& store, bool = false) {
        fill_rows<Local, Affine, two_passes_pay<Cell>>(query_, target_, sc_, band_, first, last,
                                                       rows_, store, best_);
    }
    Cell largest() const { return best_.score; }
    FillEnd<Cell> end(std::optional<Cell> sought) const {
        return {best_.score, best_.row, best_.column, sought && best_.score == *sought};
    }
    Cell h(std::uint64_t j) const { return rows_.h[j]; }
    Cell* h_row() { return rows_.h.data(); }
    Cell* vert_row() { return rows_.vert.data(); }

  private:
    static DiagonalBand diagonals(const AllColumns&, std::uint64_t n, std::uint64_t m) {
        return DiagonalBand::all(n, m);
    }
    static DiagonalBand diagonals(const SymmetricBand& b, std::uint64_t, std::uint64_t) {
        return {-static_cast<std::int64_t>(b.v), static_cast<std::int64_t>(b.v)};
    }
    static DiagonalBand diagonals(const DiagonalBand& b, std::uint64_t, std::uint64_t) { return b; }

    std::span<const Token> query_, target_;
    AlignmentScores<Cell> sc_;
    DiagonalBand band_;
    RowState<Affine, Cell> rows_;
    ScoredCell<Cell> best_;
};

#if defined(__SSE2__)
// The strip fill as an engine of groups of `lanes` rows over Region (AllColumns or a Band<Sums>).
// H and Vert of the row held are kept in lane form.
template <bool Local, bool Affine, class Cell, class Token, class Region>
class StripEngine {
    using Fill = StripFill<Local, Affine, Cell>;
    using V = typename Fill::V;

  public:
    static constexpr std::uint64_t lanes = Fill::lanes;

    StripEngine(std::span<const Token> query, std::span<const Token> target,
                const AlignmentScores<Cell>& sc, const Region& region)
        : query_(query), region_(region),
          fill_(target.size(), [&](std::uint64_t k) { return target[k - 1]; }, sc, region) {}
    // Rows first+1..last (first a multiple of lanes) from row `first`, their bytes into `store`;
    // Track: keep the largest H; seek: look for sought's value (set by seek()).
    template <bool Track = Local, class Store>
    void fill(std::uint64_t first, std::uint64_t last, Store& store, bool seek = false) {
        for (std::uint64_t i = first; i < last; i += lanes) {
            std::uint8_t* bytes = nullptr;
            if constexpr (Store::keeps)
                bytes = store.group((i - first) / lanes);
            const std::uint64_t rows = std::min(lanes, last - i);
            if (seek)
                fill_.template strip<Store::keeps, Track, true>(query_.data() + i, i, rows, region_,
                                                                bytes, &sought_);
            else
                fill_.template strip<Store::keeps, Track>(query_.data() + i, i, rows, region_,
                                                          bytes);
        }
    }
    void seek(Cell value) { sought_ = {value, true}; }
    Cell largest() const { return V::largest(fill_.best); }
    FillEnd<Cell> end(std::optional<Cell>) const {
        return {largest(), sought_.row, sought_.column, sought_.found};
    }
    Cell h(std::uint64_t j) const { return V::from_lane(fill_.H[j]); }
    Cell* h_row() { return fill_.H.data(); }
    Cell* vert_row() { return fill_.Vt.data(); }

  private:
    std::span<const Token> query_;
    Region region_;
    Fill fill_;
    SoughtCell<Cell> sought_;
};

template <class Cell, class Token>
inline constexpr bool strips_serve = strips_take<Cell> && sizeof(Token) <= sizeof(Cell);
#endif

// The engine of every column for Cell and Token: the strips where they serve, else the rows.
template <bool Local, bool Affine, class Cell, class Token>
using EveryColumnEngine =
#if defined(__SSE2__)
    std::conditional_t<strips_serve<Cell, Token>,
                       StripEngine<Local, Affine, Cell, Token, AllColumns>,
                       RowEngine<Local, Affine, Cell, Token>>;
#else
    RowEngine<Local, Affine, Cell, Token>;
#endif

// Rows 1..n of query against target inside `region`, bytes into `store` (NoBytes keeps none),
// with the end `end` asks for; both sides non-empty. A band's strips keep minus infinity by
// saturating sums where SSE2 saturates the cells (8 and 16 bits) and both gap scores are <= 0,
// by guarded ones otherwise; a DiagonalBand runs in rows.
template <bool Local, bool Affine, class Token, class Cell, class Region, class Store, class End>
FillEnd<Cell> fill(std::span<const Token> query, std::span<const Token> target,
                   const AlignmentScores<Cell>& sc, const Region& region, Store& store, End end) {
    const std::uint64_t n = query.size(), m = target.size();
    constexpr bool seek = Local && !std::is_same_v<End, NoEnd> && !std::is_same_v<End, FindEnd>;
    const auto run = [&](auto engine) {
        store.shape(decltype(engine)::lanes, 0, n, m, region);
        std::optional<Cell> sought;
        if constexpr (seek) {
            sought = end.value;
            if constexpr (decltype(engine)::lanes > 1)
                engine.seek(end.value);
        }
        engine.fill(0, n, store, seek);
        FillEnd<Cell> result = engine.end(sought);
        if constexpr (!Local)
            result = {engine.h(m), n, m, true};
        return result;
    };
#if defined(__SSE2__)
    if constexpr (strips_serve<Cell, Token> && !std::is_same_v<Region, DiagonalBand>) {
        if constexpr (std::is_same_v<Region, AllColumns>) {
            if constexpr (Local && std::is_same_v<End, FindEnd>) {
                // The end found: each strip gives its best only as a lane maximum.
                StripFill<Local, Affine, Cell> strips(
                    m, [&](std::uint64_t k) { return target[k - 1]; }, sc, region);
                store.shape(strips.lanes, 0, n, m, region);
                const ScoredCell<Cell> best = fill_all_columns<Store::keeps, true>(
                    strips, query,
                    [&](std::uint64_t s) -> std::uint8_t* {
                        if constexpr (Store::keeps)
                            return store.group(s);
                        else
                            return nullptr;
                    },
                    [](std::uint64_t) { return true; });
                return {best.score, best.row, best.column, true};
            } else {
                return run(
                    StripEngine<Local, Affine, Cell, Token, AllColumns>(query, target, sc, region));
            }
        } else {
            if constexpr (sizeof(Cell) <= 2) // SSE2 saturates 8- and 16-bit sums only
                if (sc.gap_open <= 0 && sc.gap_extend <= 0)
                    return run(StripEngine<Local, Affine, Cell, Token, Band<BandSums::saturating>>(
                        query, target, sc, {region}));
            return run(StripEngine<Local, Affine, Cell, Token, Band<BandSums::guarded>>(
                query, target, sc, {region}));
        }
    }
#endif
    return run(RowEngine<Local, Affine, Cell, Token>(query, target, sc, region));
}

// The checkpointed fill of every column: a forward pass saves the held row (H and, Affine, Vert,
// in the engine's form) every K rows, K the interval rounded up to whole groups of the engine,
// and a block of rows is filled again from the checkpoint above it, with its direction bytes,
// over the columns still needed. Memory: about 2 (n / K) (m + 1) cells plus K (m + 1) bytes.
template <bool Local, bool Affine, class Token, class Cell>
class CheckpointedFill {
    using Engine = EveryColumnEngine<Local, Affine, Cell, Token>;
    static constexpr std::uint64_t rows_a_slot = Affine ? 2 : 1;

  public:
    // Both sides non-empty. The store is one allocation, left uninitialised: a store that cannot
    // fit is refused (std::bad_alloc) before any cell is computed, and pages are touched only as
    // rows are saved (blocks read only saved rows).
    CheckpointedFill(std::span<const Token> query, std::span<const Token> target,
                     const AlignmentScores<Cell>& sc, std::uint64_t interval)
        : query_(query), target_(target), sc_(sc),
          interval_((interval + Engine::lanes - 1) / Engine::lanes * Engine::lanes),
          row_len_(target.size() + 1), cells_(std::make_unique_for_overwrite<Cell[]>(
                                           store_cells(query.size() / interval_ + 1, row_len_))) {}

    // The forward pass; the end cell: global (n, m); local the first maximum in row-major order,
    // sought in the first block whose rows raise the best to its final value (score 0 at (0, 0)
    // when none rises above 0).
    FillEnd<Cell> forward() {
        const std::uint64_t n = query_.size(), m = target_.size(), K = interval_;
        Engine engine(query_, target_, sc_, AllColumns{});
        save(0, engine);
        NoBytes none;
        Cell best = 0;
        std::uint64_t end_block = 0;
        for (std::uint64_t c = 0; c < n; c += K) {
            const std::uint64_t R = std::min(c + K, n);
            engine.fill(c, R, none);
            if constexpr (Local) {
                if (const Cell b = engine.largest(); b > best) {
                    best = b;
                    end_block = c;
                }
            }
            if (R % K == 0 && R < n)
                save(R / K, engine);
        }
        if constexpr (!Local)
            return {engine.h(m), n, m, true};
        if (best <= 0)
            return {};
        load(end_block, m, best);
        FillEnd<Cell> end = block_->end(best);
        end.score = best; // a block fill keeps no largest of its own
        return end;
    }

    // The byte of (i, j), i, j >= 1, filling the block that holds row i over columns 0..j when
    // another is held: a walk moves only up and left, so each block is filled at most once more
    // and needs no column past the one it enters at.
    std::uint8_t operator()(std::uint64_t i, std::uint64_t j) {
        if (const std::uint64_t c = (i - 1) / interval_ * interval_; c != loaded_)
            load(c, j, std::nullopt);
        return bytes_(i, j);
    }

  private:
    void save(std::uint64_t slot, Engine& engine) {
        Cell* at = cells_.get() + rows_a_slot * slot * row_len_;
        std::copy_n(engine.h_row(), row_len_, at);
        if constexpr (Affine)
            std::copy_n(engine.vert_row(), row_len_, at + row_len_);
    }
    // Rows c+1..c+K over columns 0..columns from the checkpoint of row c, looking for `sought`.
    void load(std::uint64_t c, std::uint64_t columns, std::optional<Cell> sought) {
        const std::uint64_t R = std::min(c + interval_, query_.size());
        block_.emplace(query_, target_.first(columns), sc_, AllColumns{});
        const Cell* at = cells_.get() + rows_a_slot * (c / interval_) * row_len_;
        std::copy_n(at, columns + 1, block_->h_row());
        if constexpr (Affine)
            std::copy_n(at + row_len_, columns + 1, block_->vert_row());
        bytes_.shape(Engine::lanes, c, R, columns, AllColumns{});
        if constexpr (Engine::lanes > 1)
            if (sought)
                block_->seek(*sought);
        block_->template fill<false>(c, R, bytes_, sought.has_value());
        loaded_ = c;
    }
    // A count whose bytes overflow is refused as the allocation it stands for.
    static std::size_t store_cells(std::uint64_t count, std::uint64_t len) {
        std::uint64_t total = 0;
        if (__builtin_mul_overflow(rows_a_slot * count, len, &total) ||
            total > SIZE_MAX / sizeof(Cell))
            throw std::bad_alloc();
        return static_cast<std::size_t>(total);
    }

    std::span<const Token> query_, target_;
    AlignmentScores<Cell> sc_;
    std::uint64_t interval_, row_len_;
    std::unique_ptr<Cell[]> cells_; // slot s holds row s * interval: H, then Vert when Affine
    std::optional<Engine> block_;
    DirectionBytes bytes_;
    std::uint64_t loaded_ = std::numeric_limits<std::uint64_t>::max();
};

} // namespace quendal_seqs::backend_generic::detail
