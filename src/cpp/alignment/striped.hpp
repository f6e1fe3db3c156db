// Striped (Farrar 2007) SSE2 score kernels for both gap models: the query profile is built once
// per query and serves every target. Row i (1-based) of a column lives in lane (i-1) / segments
// of segment (i-1) % segments, so a column is `segments` vectors whose lanes hold rows far
// apart: the vertical gap chain crosses a lane boundary only once per column, where a lazy loop
// corrects it, instead of one dependency per row. The kernels serve gap scores <= 0 only.
//
// Exactness: every sum saturates, which changes no result.
// - 16-bit lanes (signed): the score bound keeps every real total, and every sum a real cell
//   reads (H plus a substitution or an opening, a gap state plus an extension, up to row n and
//   column m), within +-32767, so none of them saturates. The only other values are minus
//   infinity (-32768: the vertical gap state above each lane before the lazy loop supplies it),
//   which stays -32768 when a gap score <= 0 is added; and the rows past n that pad the last
//   lane, which no real cell reads. Their substitution score is -32768, so in a local kernel
//   they stay at or below max(0, the best real cell) and leave the best unchanged.
// - A local kernel keeps its gap states floored at 0, by unsigned saturating subtraction of the
//   penalties: H = max(diag + s, Vert, Horz, 0) is unchanged, the floor of a state is what its
//   recurrence gives from the floors of its sources (the gap scores are <= 0), and H needs no
//   floor of its own. Its minus infinity is then 0.
// - 8-bit lanes (unsigned, local only): every local value lies in 0..U, U = min(n, m) x the
//   largest substitution score (or 0); the substitution is added with a bias that makes it
//   non-negative and subtracted again, so the kernel serves pairs with U + bias <= 255, where
//   no sum saturates at the top. Padding rows get the substitution -bias.
#pragma once

#include "alignment/gap_model.hpp"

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

template <bool Local>
struct Lanes16 {
    using Cell = std::int16_t;
    static constexpr std::size_t lanes = 8;
    static constexpr Cell low = Local ? Cell{0} : std::numeric_limits<Cell>::min();

    // The profile cell of substitution score s, or of a padding row.
    // Clamped: only a local pair of wider cells (local_fits) meets scores past 16 bits, and
    // there a substitution at or below -32768 or a penalty of 32767 or more floors every sum.
    Cell profile_cell(std::int64_t s) const {
        return static_cast<Cell>(std::clamp<std::int64_t>(s, -32768, 32767));
    }
    Cell padding_cell() const { return std::numeric_limits<Cell>::min(); }
    static __m128i splat(Cell x) { return _mm_set1_epi16(x); }
    // The operand of gap() for a gap score <= 0.
    static __m128i gap_operand(std::int64_t score) {
        return splat(static_cast<Cell>(Local ? std::min<std::int64_t>(-score, 32767) : score));
    }
    static __m128i gap(__m128i x, __m128i operand) {
        if constexpr (Local)
            return _mm_subs_epu16(x, operand);
        else
            return _mm_adds_epi16(x, operand);
    }
    __m128i substitute(__m128i h, __m128i p) const { return _mm_adds_epi16(h, p); }
    static __m128i max(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
    static bool any_greater(__m128i a, __m128i b) {
        return _mm_movemask_epi8(_mm_cmpgt_epi16(a, b)) != 0;
    }
    // Lane r of the result is lane r-1 of v; lane 0 is x.
    static __m128i shift_in(__m128i v, Cell x) {
        return _mm_or_si128(_mm_slli_si128(v, 2), _mm_cvtsi32_si128(static_cast<std::uint16_t>(x)));
    }
};

struct Lanes8Local {
    using Cell = std::uint8_t;
    static constexpr std::size_t lanes = 16;
    static constexpr Cell low = 0;

    explicit Lanes8Local(std::int64_t bias)
        : bias_(static_cast<Cell>(bias)), vbias_(splat(bias_)) {}
    Cell profile_cell(std::int64_t s) const { return static_cast<Cell>(s + bias_); }
    Cell padding_cell() const { return 0; }
    static __m128i splat(Cell x) { return _mm_set1_epi8(static_cast<char>(x)); }
    static __m128i gap_operand(std::int64_t score) {
        return splat(static_cast<Cell>(std::min<std::int64_t>(-score, 255)));
    }
    static __m128i gap(__m128i x, __m128i operand) { return _mm_subs_epu8(x, operand); }
    __m128i substitute(__m128i h, __m128i p) const {
        return _mm_subs_epu8(_mm_adds_epu8(h, p), vbias_);
    }
    static __m128i max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
    static bool any_greater(__m128i a, __m128i b) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(a, b), b)) != 0xFFFF;
    }
    static __m128i shift_in(__m128i v, Cell x) {
        return _mm_or_si128(_mm_slli_si128(v, 1), _mm_cvtsi32_si128(x));
    }

  private:
    Cell bias_;
    __m128i vbias_;
};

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

    // Every pair scored must have a width of 8 or 16 bits (its bound), or be local and pass
    // local_fits.
    static bool serves(const AlignmentScores<std::int64_t>& s) {
        return s.gap_open <= 0 && s.gap_extend <= 0;
    }
    // Whether every value of a local kernel, 0..min(n, m) x the top substitution score, fits
    // `limit`, whatever the pair's bound.
    static bool local_fits(std::size_t n, std::size_t m, const AlignmentScores<std::int64_t>& s,
                           std::int64_t limit = 32767) {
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
        build(striped::Lanes16<true>{}, profile16_);
        built_ = true;
    }

    bool built() const { return built_; }

    template <class Token>
    bool same(std::span<const Token> query, const AlignmentScores<std::int64_t>& s) const {
        return s.match == scores_.match && s.mismatch == scores_.mismatch &&
               s.gap_open == scores_.gap_open && s.gap_extend == scores_.gap_extend &&
               std::equal(query.begin(), query.end(), query_.begin(), query_.end());
    }

    // The score against one target (see serves(); built() true).
    template <bool Local, class Token>
    std::int64_t score(std::span<const Token> target) const {
        const std::size_t n = query_.size(), m = target.size();
        if (n == 0 || m == 0)
            return Local ? 0 : border<false>(n + m, scores_);
        codes_.resize(m);
        for (std::size_t j = 0; j < m; ++j)
            codes_[j] = code(target[j]);
        if constexpr (Local) {
            if (bias_ <= 255 && local_fits(n, m, scores_, 255 - bias_)) {
                const striped::Lanes8Local lanes(bias_);
                if (profile8_.vectors.empty())
                    build(lanes, profile8_);
                return columns<true>(lanes, profile8_);
            }
        }
        return columns<Local>(striped::Lanes16<Local>{}, profile16_);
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

    // H(0, k) and H(k, 0), clamped to the lanes for the padding rows past n.
    template <bool Local, class Cell>
    Cell border_cell(std::uint64_t k) const {
        const std::int64_t v = border<Local>(k, scores_);
        return static_cast<Cell>(std::clamp<std::int64_t>(v, -32767, 32767));
    }

    template <bool Local, class Lanes>
    std::int64_t columns(const Lanes& lanes, const striped::Profile& profile) const {
        return scores_.linear() ? columns<Local, true>(lanes, profile)
                                : columns<Local, false>(lanes, profile);
    }

    // Linear: with gap_open == gap_extend both gap states of the next cells are H + gap, since
    // neither exceeds H (the sums are monotone): two additions and two maxima fewer per vector.
    template <bool Local, bool Linear, class Lanes>
    std::int64_t columns(const Lanes& lanes, const striped::Profile& profile) const {
        using Cell = typename Lanes::Cell;
        constexpr std::size_t L = Lanes::lanes;
        const std::size_t seg = profile.segments, m = codes_.size(), n = query_.size();
        columns_.resize(4 * seg);
        __m128i* hl = striped::data(columns_);
        __m128i* hs = hl + seg;
        __m128i* E = hs + seg;
        __m128i* F = E + seg;
        const __m128i open = Lanes::gap_operand(scores_.gap_open),
                      ext = Lanes::gap_operand(scores_.gap_extend),
                      step = Lanes::gap_operand(std::max(scores_.gap_open, scores_.gap_extend));
        // Column 0: H(i, 0), and Horz(i, 1) = H(i, 0) + open since Horz(i, 0) is minus infinity.
        for (std::size_t k = 0; k < seg; ++k) {
            alignas(16) Cell cells[L];
            for (std::size_t l = 0; l < L; ++l)
                cells[l] = border_cell<Local, Cell>(l * seg + k + 1);
            hl[k] = _mm_load_si128(reinterpret_cast<__m128i*>(cells));
            E[k] = Lanes::gap(hl[k], open);
        }
        __m128i best = _mm_setzero_si128();
        for (std::size_t j = 1; j <= m; ++j) {
            const __m128i* P = &profile.vectors[codes_[j - 1] * seg].v;
            // diag of segment 0: the rows above each lane's first row, from column j-1.
            __m128i h = Lanes::shift_in(hl[seg - 1], border_cell<Local, Cell>(j - 1));
            // Vert(1, j) = H(0, j) + open exactly (0 when local); the other lanes get theirs in
            // the lazy loop.
            __m128i f = Lanes::splat(Lanes::low);
            if constexpr (!Local)
                f = _mm_insert_epi16(f,
                                     static_cast<int>(std::max<std::int64_t>(
                                         border_cell<false, Cell>(j) + scores_.gap_open, -32768)),
                                     0);
            for (std::size_t k = 0; k < seg; ++k) {
                // f last: the vertical chain through f is then three operations long.
                h = lanes.substitute(h, P[k]);
                const __m128i e = E[k];
                F[k] = f; // the first pass's vertical state, for the lazy loop's test
                h = Lanes::max(h, e);
                h = Lanes::max(h, f);
                if constexpr (Local)
                    best = Lanes::max(best, h);
                hs[k] = h;
                const __m128i opened = Lanes::gap(h, open);
                if constexpr (Linear) {
                    E[k] = f = opened;
                } else {
                    E[k] = Lanes::max(Lanes::gap(e, ext), opened);
                    f = Lanes::max(Lanes::gap(f, ext), opened);
                }
                h = hl[k];
            }
            // f = the vertical gap state below each lane's last row; move it to the next lane's
            // first row and carry it down while, in some lane, it beats both the cell's own
            // opening and the first pass's vertical state there. Once it beats neither in any
            // lane, no later row can change: the gap scores are <= 0, so what it would carry on
            // is no better than what the first pass (or this loop) already carried.
            f = Lanes::shift_in(f, Lanes::low);
            for (std::size_t k = 0;;) {
                const __m128i old = hs[k];
                if (!Lanes::any_greater(f, Lanes::max(Lanes::gap(old, open), F[k])))
                    break;
                const __m128i fixed = Lanes::max(old, f);
                hs[k] = fixed;
                if constexpr (Local)
                    best = Lanes::max(best, fixed);
                E[k] = Lanes::max(E[k], Lanes::gap(fixed, open));
                f = Lanes::gap(f, step);
                if (++k == seg) {
                    k = 0;
                    f = Lanes::shift_in(f, Lanes::low);
                }
            }
            std::swap(hl, hs);
        }
        alignas(16) Cell cells[L];
        if constexpr (Local) {
            _mm_store_si128(reinterpret_cast<__m128i*>(cells), best);
            return *std::max_element(cells, cells + L);
        } else {
            _mm_store_si128(reinterpret_cast<__m128i*>(cells), hl[(n - 1) % seg]);
            return cells[(n - 1) / seg];
        }
    }

    AlignmentScores<std::int64_t> scores_;
    std::vector<std::uint64_t> query_;
    std::int64_t bias_;                  // the 8-bit profile's
    std::vector<std::uint64_t> symbols_; // the distinct query tokens; code c + 1 is symbols_[c]
    std::array<std::uint32_t, 256> byte_codes_;
    bool small_symbols_ = true, built_ = false;
    // The 16-bit profile (local kernels take the same cells); the 8-bit one on first use.
    striped::Profile profile16_;
    mutable striped::Profile profile8_;
    // Per-target workspace, kept between the targets of a batch.
    mutable std::vector<std::uint32_t> codes_;
    mutable std::vector<striped::Vector> columns_; // H of two columns, Horz, Vert: seg each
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
