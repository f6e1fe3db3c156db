// Striped (Farrar 2007) SSE2 score kernels for both gap models: the query profile is built once
// per query and serves every target. Row i (1-based) of a column lives in lane (i-1) / segments
// of segment (i-1) % segments, so a column is `segments` vectors whose lanes hold rows far
// apart: the vertical gap chain crosses a lane boundary only once per column, where a lazy loop
// corrects it, instead of one dependency per row. The kernels serve gap scores <= 0 only.
//
// Exactness, per lane type (the lanes are SseCells of one width, sse_cells.hpp):
// - Global, int16_t lanes: the score bound keeps every real total, and every sum a real cell
//   reads (H plus a substitution or an opening, a gap state plus an extension, up to row n and
//   column m), within +-32767, so no saturating sum saturates. The only other values are minus
//   infinity (-32768: the vertical gap state above each lane before the lazy loop supplies it),
//   which stays -32768 when a gap score <= 0 is added; and the rows past n that pad the last
//   lane, which no real cell reads.
// - A local kernel keeps its gap states floored at 0, by sums that saturate at 0:
//   H = max(diag + s, Vert, Horz, 0) is unchanged, the floor of a state is what its recurrence
//   gives from the floors of its sources (the gap scores are <= 0), and H needs no floor of its
//   own. Its minus infinity is then 0. Padding rows take the lowest substitution, so they stay
//   at or below max(0, the best real cell) and leave the best unchanged.
// - Local, uint8_t lanes: every local value lies in 0..U, U = min(n, m) x the largest
//   substitution score (or 0); the substitution is added with a bias that makes it
//   non-negative and subtracted again, so the kernel serves pairs with U + bias <= 255, where
//   no sum saturates at the top.
// - Local, uint16_t lanes (0..65535, whatever the pair's bound; scores within 16 bits): the
//   cells of a column are at most the best cell before it plus the top substitution score
//   (an induction down the column), so while that stays below 65535 no sum of the column
//   saturates at the top and the column is exact. Before a column where it might not, the
//   kernel hands its exact state (H of the column before and the horizontal states) to the
//   int32_t lanes.
// - int32_t lanes: pairs whose bound (n + m) x the largest score magnitude is below 2^30.
//   Nothing saturates; a local H is floored by a max with 0, the gap states are not; minus
//   infinity and the padding substitution are -2^30, and every sum formed stays within 32 bits:
//   real values and padding cells (which the vertical chain of the last real row reaches) lie
//   above -2^30, and a lane holding minus infinity takes at most n gap extensions before the
//   lazy loop leaves it. Past that bound the caller takes the 64-bit rows (SSE2 has no 64-bit
//   compare).
#pragma once

#include "alignment/gap_model.hpp"
#include "alignment/sse_cells.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace quendal_seqs::backend_generic {

namespace striped {

// std::vector of __m128i itself drops the type's alignment attribute.
struct Vector {
    __m128i v;
};
inline __m128i* data(std::vector<Vector>& vectors) {
    return reinterpret_cast<__m128i*>(vectors.data());
}

// What the kernel needs of its lanes beyond SseCells: how a real value, a substitution and a gap
// score enter them. low is minus infinity in lane form (the floor, 0, when Local).
template <class C, bool Local>
struct Lanes : detail::SseCells<C> {
    using Cell = C;
    using Sse = detail::SseCells<C>;
    static constexpr bool local = Local;

    static Cell cell(std::int64_t v) { return Sse::to_lane(static_cast<Cell>(v)); }
    static std::int64_t value(Cell lane) { return Sse::from_lane(lane); }
    static __m128i floor(__m128i h) { return h; }
    static bool may_saturate(__m128i, std::int64_t) { return false; }
};

// Global: int16_t, minus infinity -32768; border values clamped for the padding rows.
struct GlobalWords : Lanes<std::int16_t, false> {
    static constexpr Cell low = std::numeric_limits<Cell>::min();
    static Cell cell(std::int64_t v) {
        return static_cast<Cell>(std::clamp<std::int64_t>(v, -32767, 32767));
    }
    Cell profile_cell(std::int64_t s) const { return static_cast<Cell>(s); }
    Cell padding_cell() const { return low; }
    static __m128i gap_operand(std::int64_t score) { return splat(static_cast<Cell>(score)); }
    static __m128i gap(__m128i x, __m128i operand) { return add_saturating(x, operand); }
    __m128i substitute(__m128i h, __m128i p) const { return add_saturating(h, p); }
};

// Local: uint16_t cells 0..65535; scores within 16 bits (fits()).
struct LocalWords : Lanes<std::uint16_t, true> {
    static constexpr Cell low = 0x8000; // 0 in lane form
    static bool fits(const AlignmentScores<std::int64_t>& s) {
        return std::min({s.match, s.mismatch, s.gap_open, s.gap_extend}) >= -32768 &&
               std::max(s.match, s.mismatch) <= 32767;
    }
    Cell profile_cell(std::int64_t s) const { return static_cast<Cell>(s); }
    Cell padding_cell() const { return 0x8000; } // -32768
    static __m128i gap_operand(std::int64_t score) { return splat(static_cast<Cell>(score)); }
    static __m128i gap(__m128i x, __m128i operand) { return add_saturating(x, operand); }
    __m128i substitute(__m128i h, __m128i p) const { return add_saturating(h, p); }
    // Whether a cell of the next column might reach 65535: best + top > 65534.
    static bool may_saturate(__m128i best, std::int64_t top) {
        return any_greater(best, splat(cell(65534 - top)));
    }
};

// Local: uint8_t cells 0..255, the substitution biased to be non-negative.
struct LocalBytes : Lanes<std::uint8_t, true> {
    static constexpr Cell low = 0;
    explicit LocalBytes(std::int64_t bias) : bias_(static_cast<Cell>(bias)), vbias_(splat(bias_)) {}
    Cell profile_cell(std::int64_t s) const { return static_cast<Cell>(s + bias_); }
    Cell padding_cell() const { return 0; }
    static __m128i gap_operand(std::int64_t score) {
        return splat(static_cast<Cell>(std::min<std::int64_t>(-score, 255)));
    }
    static __m128i gap(__m128i x, __m128i operand) { return sub_saturating(x, operand); }
    __m128i substitute(__m128i h, __m128i p) const {
        return sub_saturating(add_saturating(h, p), vbias_);
    }

  private:
    Cell bias_;
    __m128i vbias_;
};

// int32_t cells, pairs within fits().
template <bool Local>
struct Ints : Lanes<std::int32_t, Local> {
    using Cell = std::int32_t;
    using Sse = detail::SseCells<Cell>;
    static constexpr Cell low = -(Cell{1} << 30);
    static bool fits(std::size_t n, std::size_t m, const AlignmentScores<std::int64_t>& s) {
        const auto magnitude = [](std::int64_t x) {
            return x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
        };
        const std::uint64_t largest = std::max({magnitude(s.match), magnitude(s.mismatch),
                                                magnitude(s.gap_open), magnitude(s.gap_extend)});
        return largest < (std::uint64_t{1} << 30) / (n + m + 1);
    }
    Cell profile_cell(std::int64_t s) const { return static_cast<Cell>(s); }
    Cell padding_cell() const { return low; }
    static __m128i gap_operand(std::int64_t score) { return Sse::splat(static_cast<Cell>(score)); }
    static __m128i gap(__m128i x, __m128i operand) { return Sse::add(x, operand); }
    __m128i substitute(__m128i h, __m128i p) const { return Sse::add(h, p); }
    static __m128i floor(__m128i h) {
        if constexpr (Local)
            return Sse::max(h, _mm_setzero_si128());
        return h;
    }
};
using LocalInts = Ints<true>;
using GlobalInts = Ints<false>;

// The query's substitution scores in striped order for one lane type: code x segment.
struct Profile {
    std::size_t segments = 0;
    std::vector<Vector> vectors;
};

} // namespace striped

class StripedQuery {
  public:
    // A query with many distinct tokens (objects, text) whose profile would exceed this many
    // cells gets none: the caller takes another kernel. Up to 64 distinct tokens the profile is
    // always built, at most 130 bytes per query token.
    static constexpr std::size_t max_profile_cells = std::size_t{1} << 22;
    static constexpr std::size_t always_built_symbols = 64;

    // Every global pair scored must have a width of 8 or 16 bits (its bound).
    static bool serves(const AlignmentScores<std::int64_t>& s) {
        return s.gap_open <= 0 && s.gap_extend <= 0;
    }
    // Whether every value of a local kernel, 0..min(n, m) x the top substitution score, fits
    // `limit`, whatever the pair's bound.
    static bool local_fits(std::size_t n, std::size_t m, const AlignmentScores<std::int64_t>& s,
                           std::int64_t limit) {
        const std::int64_t top = std::max<std::int64_t>({0, s.match, s.mismatch});
        const std::uint64_t k = std::max<std::size_t>(1, std::min(n, m));
        return static_cast<std::uint64_t>(top) <= static_cast<std::uint64_t>(limit) / k;
    }

    template <class Token>
    StripedQuery(std::span<const Token> query, const AlignmentScores<std::int64_t>& scores)
        : scores_(scores), query_(query.begin(), query.end()),
          bias_(std::max<std::int64_t>(0, -std::min(scores.match, scores.mismatch))) {
        distinct_symbols();
        if (symbols_.size() > always_built_symbols &&
            (symbols_.size() + 1) * (query_.size() + 16) > max_profile_cells)
            return;
        built_ = true;
    }

    bool built() const { return built_; }

    template <class Token>
    bool same(std::span<const Token> query, const AlignmentScores<std::int64_t>& s) const {
        return s.match == scores_.match && s.mismatch == scores_.mismatch &&
               s.gap_open == scores_.gap_open && s.gap_extend == scores_.gap_extend &&
               std::equal(query.begin(), query.end(), query_.begin(), query_.end());
    }

    // The score against one target (see serves(); built() true), or nothing for a pair whose
    // values may outgrow 16 bits and whose bound is past the int32_t lanes'. words: whether the
    // pair's bound fits 16 bits.
    template <bool Local, class Token>
    std::optional<std::int64_t> score(std::span<const Token> target, bool words) const {
        const std::size_t n = query_.size(), m = target.size();
        if (n == 0 || m == 0)
            return Local ? 0 : border<false>(n + m, scores_);
        codes_.resize(m);
        for (std::size_t j = 0; j < m; ++j)
            codes_[j] = code(target[j]);
        if constexpr (!Local) {
            if (words)
                return columns(striped::GlobalWords{}, words_profile());
            if (!striped::GlobalInts::fits(n, m, scores_))
                return std::nullopt;
            return columns(striped::GlobalInts{}, wide_profile());
        } else {
            if (bias_ <= 255 && local_fits(n, m, scores_, 255 - bias_)) {
                const striped::LocalBytes lanes(bias_);
                if (profile8_.vectors.empty())
                    build(lanes, profile8_);
                return columns(lanes, profile8_);
            }
            const bool wide = striped::LocalInts::fits(n, m, scores_);
            if (!striped::LocalWords::fits(scores_)) {
                if (!wide)
                    return std::nullopt;
                return columns(striped::LocalInts{}, wide_profile());
            }
            const striped::LocalWords lanes;
            const striped::Profile& profile = words_profile();
            start(lanes, profile.segments, columns_);
            __m128i best = lanes.splat(lanes.cell(0));
            const std::size_t stop = run(lanes, profile, columns_, 1, best);
            if (stop > m)
                return lanes.largest(best);
            if (!wide)
                return std::nullopt;
            return wider_columns(stop, best);
        }
    }

  private:
    // symbols_ = the distinct query tokens in order, by a table when they all fit a byte.
    void distinct_symbols() {
        small_symbols_ =
            std::all_of(query_.begin(), query_.end(), [](std::uint64_t t) { return t < 256; });
        if (small_symbols_) {
            byte_codes_.fill(0);
            for (const std::uint64_t t : query_)
                byte_codes_[t] = 1;
            symbols_.reserve(256);
            for (std::size_t t = 0; t < 256; ++t)
                if (byte_codes_[t]) {
                    symbols_.push_back(t);
                    byte_codes_[t] = static_cast<std::uint32_t>(symbols_.size());
                }
            return;
        }
        symbols_ = query_;
        std::sort(symbols_.begin(), symbols_.end());
        symbols_.erase(std::unique(symbols_.begin(), symbols_.end()), symbols_.end());
    }

    template <class Token>
    std::uint32_t code(Token t) const {
        if (small_symbols_)
            return static_cast<std::uint64_t>(t) < 256 ? byte_codes_[t] : 0;
        const auto at = std::lower_bound(symbols_.begin(), symbols_.end(), std::uint64_t{t});
        return at != symbols_.end() && *at == t
                   ? static_cast<std::uint32_t>(at - symbols_.begin() + 1)
                   : 0;
    }

    // Code 0 stands for a token absent from the query: a mismatch with every row.
    template <class Lanes>
    void build(const Lanes& lanes, striped::Profile& profile) const {
        using Cell = typename Lanes::Cell;
        constexpr std::size_t L = Lanes::lanes;
        const std::size_t n = query_.size(), seg = std::max<std::size_t>(1, (n + L - 1) / L);
        const std::size_t column = seg * L;
        // Every code's column of mismatches and padding, then each row's match in its code.
        std::vector<Cell> cells((symbols_.size() + 1) * column,
                                lanes.profile_cell(scores_.mismatch));
        for (std::size_t i = n; i < column; ++i)
            cells[(i % seg) * L + i / seg] = lanes.padding_cell();
        for (std::size_t c = 1; c <= symbols_.size(); ++c)
            std::copy(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(column),
                      cells.begin() + static_cast<std::ptrdiff_t>(c * column));
        for (std::size_t i = 0; i < n; ++i)
            cells[code(query_[i]) * column + (i % seg) * L + i / seg] =
                lanes.profile_cell(scores_.match);
        profile.segments = seg;
        profile.vectors.resize((symbols_.size() + 1) * seg);
        for (std::size_t v = 0; v < profile.vectors.size(); ++v)
            profile.vectors[v].v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&cells[v * L]));
    }

    // H(0, k) and H(k, 0) in lane form.
    template <class Lanes>
    typename Lanes::Cell border_cell(std::uint64_t k) const {
        return Lanes::cell(border<Lanes::local>(k, scores_));
    }

    // The score of a kernel run over every column.
    template <class Lanes>
    std::int64_t columns(const Lanes& lanes, const striped::Profile& profile) const {
        const std::size_t seg = profile.segments, n = query_.size();
        start(lanes, seg, columns_);
        __m128i best = Lanes::splat(Lanes::cell(0));
        run(lanes, profile, columns_, 1, best);
        if constexpr (Lanes::local)
            return Lanes::largest(best);
        return Lanes::value(Lanes::lane(columns_[(n - 1) % seg].v, (n - 1) / seg));
    }

    // The uint16_t lanes stopped before column `from`: the rest in int32_t lanes, from the same
    // state moved to their layout (a horizontal state floored at 0 serves as it is: only its
    // floor reaches H).
    std::int64_t wider_columns(std::size_t from, __m128i narrow_best) const {
        using Wide = striped::LocalInts;
        const striped::Profile& profile = wide_profile();
        const std::size_t n = query_.size(), narrow_seg = profile16_.segments,
                          seg = profile.segments;
        std::vector<striped::Vector> work(4 * seg);
        alignas(16) std::int32_t h[4], horz[4];
        for (std::size_t k = 0; k < seg; ++k) {
            for (std::size_t l = 0; l < 4; ++l) {
                const std::size_t r = l * seg + k;
                const std::size_t at = r % narrow_seg, lane = r / narrow_seg;
                h[l] = r < n ? static_cast<std::int32_t>(striped::LocalWords::from_lane(
                                   striped::LocalWords::lane(columns_[at].v, lane)))
                             : 0;
                horz[l] =
                    r < n ? static_cast<std::int32_t>(striped::LocalWords::from_lane(
                                striped::LocalWords::lane(columns_[2 * narrow_seg + at].v, lane)))
                          : Wide::low;
            }
            work[k].v = Wide::load(h);
            work[2 * seg + k].v = Wide::load(horz);
        }
        __m128i best =
            Wide::splat(static_cast<std::int32_t>(striped::LocalWords::largest(narrow_best)));
        run(Wide{}, profile, work, from, best);
        return Wide::largest(best);
    }

    // Both 16-bit lane types share one profile; local pairs in bytes never build it.
    const striped::Profile& words_profile() const {
        if (profile16_.vectors.empty())
            build(striped::GlobalWords{}, profile16_);
        return profile16_;
    }

    const striped::Profile& wide_profile() const {
        if (profile32_.vectors.empty())
            build(striped::LocalInts{}, profile32_);
        return profile32_;
    }

    // work = H of column 0, H scratch, Horz of column 1, Vert: seg vectors each.
    template <class Lanes>
    void start(const Lanes&, std::size_t seg, std::vector<striped::Vector>& work) const {
        using Cell = typename Lanes::Cell;
        constexpr std::size_t L = Lanes::lanes;
        work.resize(4 * seg);
        const __m128i open = Lanes::gap_operand(scores_.gap_open);
        // Horz(i, 1) = H(i, 0) + open since Horz(i, 0) is minus infinity.
        for (std::size_t k = 0; k < seg; ++k) {
            alignas(16) Cell cells[L];
            for (std::size_t l = 0; l < L; ++l)
                cells[l] = border_cell<Lanes>(l * seg + k + 1);
            work[k].v = Lanes::load(cells);
            work[2 * seg + k].v = Lanes::gap(work[k].v, open);
        }
    }

    // Columns from.. of a kernel, from work = H of column from-1 and Horz of column from (see
    // start()), best = the best cell so far (lane form, Local). Returns the first column not
    // computed: m + 1, or the column before which the lanes might saturate; work then holds its
    // state again.
    template <class Lanes>
    std::size_t run(const Lanes& lanes, const striped::Profile& profile,
                    std::vector<striped::Vector>& work, std::size_t from, __m128i& best) const {
        return scores_.linear() ? run<true>(lanes, profile, work, from, best)
                                : run<false>(lanes, profile, work, from, best);
    }

    // Linear: with gap_open == gap_extend both gap states of the next cells are H + gap, since
    // neither exceeds H (the sums are monotone): two additions and two maxima fewer per vector.
    // best is copied in and out: __m128i stores may alias a reference.
    template <bool Linear, class Lanes>
    std::size_t run(const Lanes& lanes, const striped::Profile& profile,
                    std::vector<striped::Vector>& work, std::size_t from, __m128i& best_out) const {
        constexpr bool Local = Lanes::local;
        const std::size_t seg = profile.segments, m = codes_.size();
        const std::uint32_t* codes = codes_.data();
        const striped::Vector* vectors = profile.vectors.data();
        __m128i best = best_out;
        __m128i* hl = striped::data(work);
        __m128i* hs = hl + seg;
        __m128i* horz = hs + seg;
        __m128i* vert = horz + seg;
        const __m128i open = Lanes::gap_operand(scores_.gap_open),
                      ext = Lanes::gap_operand(scores_.gap_extend),
                      step = Lanes::gap_operand(std::max(scores_.gap_open, scores_.gap_extend));
        const std::int64_t top = std::max<std::int64_t>({0, scores_.match, scores_.mismatch});
        std::size_t j = from;
        for (; j <= m; ++j) {
            if (Lanes::may_saturate(best, top))
                break;
            const __m128i* P = &vectors[codes[j - 1] * seg].v;
            // diag of segment 0: the rows above each lane's first row, from column j-1.
            __m128i h = Lanes::shift_in(hl[seg - 1], border_cell<Lanes>(j - 1));
            // Vert(1, j) = H(0, j) + open exactly when global; local, low serves (a vertical
            // state below 0 never reaches H). The other lanes get theirs in the lazy loop.
            __m128i down = Lanes::splat(Lanes::low);
            if constexpr (!Local)
                down = Lanes::with_first(down,
                                         Lanes::cell(border<false>(j, scores_) + scores_.gap_open));
            for (std::size_t k = 0; k < seg; ++k) {
                // The vertical state last: its chain is then three operations long.
                h = Lanes::floor(lanes.substitute(h, P[k]));
                const __m128i across = horz[k];
                vert[k] = down; // the first pass's vertical state, for the lazy loop's test
                h = Lanes::max(h, across);
                h = Lanes::max(h, down);
                if constexpr (Local)
                    best = Lanes::max(best, h);
                hs[k] = h;
                const __m128i opened = Lanes::gap(h, open);
                if constexpr (Linear) {
                    horz[k] = down = opened;
                } else {
                    horz[k] = Lanes::max(Lanes::gap(across, ext), opened);
                    down = Lanes::max(Lanes::gap(down, ext), opened);
                }
                h = hl[k];
            }
            // down = the vertical gap state below each lane's last row; move it to the next lane's
            // first row and carry it down while, in some lane, it beats both the cell's own
            // opening and the first pass's vertical state there. Once it beats neither in any
            // lane, no later row can change: the gap scores are <= 0, so what it would carry on
            // is no better than what the first pass (or this loop) already carried.
            down = Lanes::shift_in(down, Lanes::low);
            for (std::size_t k = 0;;) {
                const __m128i old = hs[k];
                if (!Lanes::any_greater(down, Lanes::max(Lanes::gap(old, open), vert[k])))
                    break;
                const __m128i fixed = Lanes::max(old, down);
                hs[k] = fixed;
                if constexpr (Local)
                    best = Lanes::max(best, fixed);
                horz[k] = Lanes::max(horz[k], Lanes::gap(fixed, open));
                down = Lanes::gap(down, step);
                if (++k == seg) {
                    k = 0;
                    down = Lanes::shift_in(down, Lanes::low);
                }
            }
            std::swap(hl, hs);
        }
        if (hl != striped::data(work))
            std::copy(hl, hl + seg, striped::data(work));
        best_out = best;
        return j;
    }

    AlignmentScores<std::int64_t> scores_;
    std::vector<std::uint64_t> query_;
    std::int64_t bias_;                  // the 8-bit profile's
    std::vector<std::uint64_t> symbols_; // the distinct query tokens; code c + 1 is symbols_[c]
    std::array<std::uint32_t, 256> byte_codes_;
    bool small_symbols_ = true, built_ = false;
    // The 16-bit profile (global and local kernels take the same cells) and the 8- and 32-bit
    // ones, each on first use.
    mutable striped::Profile profile16_;
    mutable striped::Profile profile8_, profile32_;
    // Per-target workspace, kept between the targets of a batch.
    mutable std::vector<std::uint32_t> codes_;
    mutable std::vector<striped::Vector> columns_; // see start()
};

// The profile of the last query scored, rebuilt only when the query's tokens or the scores
// change: a batch builds it once for all of its targets (their pairs' query tokens are the
// same), a single pair once.
class QueryCache {
  public:
    // The profile for this query, or null when the striped kernels do not serve it.
    template <class Token>
    const StripedQuery* get(std::span<const Token> query, const AlignmentScores<std::int64_t>& s) {
        if (!StripedQuery::serves(s))
            return nullptr;
        if (!query_ || !query_->same(query, s))
            query_.emplace(query, s);
        return query_->built() ? &*query_ : nullptr;
    }

  private:
    std::optional<StripedQuery> query_;
};

} // namespace quendal_seqs::backend_generic
#else
namespace quendal_seqs::backend_generic {
class QueryCache {};
} // namespace quendal_seqs::backend_generic
#endif
