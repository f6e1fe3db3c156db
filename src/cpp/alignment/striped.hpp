// Striped (Farrar 2007) SSE2 score kernels for both gap models, in 16-bit lanes: the query
// profile is built once per query and serves every target. Row i (1-based) of a column lives in
// lane (i-1) / segments of segment (i-1) % segments, so a column is `segments` vectors whose
// lanes hold rows far apart: the vertical gap chain crosses a lane boundary only once per
// column, where a lazy loop corrects it, instead of one dependency per row.
//
// Exactness: the sums saturate (_mm_adds_epi16), which changes no result. The score bound keeps
// every real total, and every sum a real cell reads (H plus a substitution or an opening, a gap
// state plus an extension, up to row n and column m), within +-32767, so none of them
// saturates. The only other values are minus infinity (-32768: the vertical gap state above
// each lane before the lazy loop supplies it), which stays -32768 when a gap score is added
// because the kernels are used only with gap scores <= 0; and the rows past n that pad the last
// lane, which no real cell reads. Their substitution score is -32768, so in a local kernel they
// stay at or below max(0, the best real cell) and leave the best unchanged.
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

class StripedQuery {
    // std::vector of __m128i itself drops the type's alignment attribute.
    struct Vector {
        __m128i v;
    };
    static __m128i* data(std::vector<Vector>& vectors) {
        return reinterpret_cast<__m128i*>(vectors.data());
    }

  public:
    using Cell = std::int16_t;
    static constexpr std::size_t lanes = 8;
    // A profile larger than this many cells (a query with very many distinct tokens) is not
    // built; the caller takes the scalar kernel.
    static constexpr std::size_t max_profile_cells = std::size_t{1} << 22;

    // The kernels need gap scores <= 0 (see above); the caller's width, 8 or 16 bits, holds the
    // bound of every pair it scores.
    static bool serves(const AlignmentScores<std::int64_t>& s) {
        return s.gap_open <= 0 && s.gap_extend <= 0;
    }

    template <class Token>
    StripedQuery(std::span<const Token> query, const AlignmentScores<std::int64_t>& scores)
        : n_(query.size()), segments_(std::max<std::size_t>(1, (n_ + lanes - 1) / lanes)),
          wide_scores_(scores), scores_(narrow_scores<Cell>(scores)),
          query_(query.begin(), query.end()) {
        symbols_ = query_;
        std::sort(symbols_.begin(), symbols_.end());
        symbols_.erase(std::unique(symbols_.begin(), symbols_.end()), symbols_.end());
        small_symbols_ = symbols_.empty() || symbols_.back() < 256;
        if ((symbols_.size() + 1) * segments_ * lanes > max_profile_cells) {
            symbols_.clear();
            return;
        }
        if (small_symbols_) {
            byte_codes_.fill(0);
            for (std::size_t c = 0; c < symbols_.size(); ++c)
                byte_codes_[symbols_[c]] = static_cast<std::uint32_t>(c + 1);
        }
        // Code 0 stands for a token absent from the query: a mismatch with every row.
        profile_.resize((symbols_.size() + 1) * segments_);
        for (std::size_t c = 0; c <= symbols_.size(); ++c)
            for (std::size_t k = 0; k < segments_; ++k) {
                alignas(16) Cell cells[lanes];
                for (std::size_t l = 0; l < lanes; ++l) {
                    const std::size_t i = l * segments_ + k;
                    cells[l] = i >= n_ ? std::numeric_limits<Cell>::min()
                                       : scores_.substitution(c > 0 && query[i] == symbols_[c - 1]);
                }
                profile_[c * segments_ + k].v = _mm_load_si128(reinterpret_cast<__m128i*>(cells));
            }
        built_ = true;
    }

    bool built() const { return built_; }

    template <class Token>
    bool same(std::span<const Token> query, const AlignmentScores<std::int64_t>& s) const {
        return s.match == wide_scores_.match && s.mismatch == wide_scores_.mismatch &&
               s.gap_open == wide_scores_.gap_open && s.gap_extend == wide_scores_.gap_extend &&
               std::equal(query.begin(), query.end(), query_.begin(), query_.end());
    }

    // The score against one target (its bound within 16 bits, built() true).
    template <bool Local, class Token>
    std::int64_t score(std::span<const Token> target) const {
        const std::size_t m = target.size();
        if (n_ == 0 || m == 0)
            return Local ? 0 : border<false>(n_ + m, scores_);
        codes_.resize(m);
        for (std::size_t j = 0; j < m; ++j)
            codes_[j] = code(target[j]);
        return Local ? columns<true>() : columns<false>();
    }

  private:
    template <class Token>
    std::uint32_t code(Token t) const {
        if (small_symbols_)
            return static_cast<std::uint64_t>(t) < 256 ? byte_codes_[t] : 0;
        const auto at = std::lower_bound(symbols_.begin(), symbols_.end(), std::uint64_t{t});
        return at != symbols_.end() && *at == t
                   ? static_cast<std::uint32_t>(at - symbols_.begin() + 1)
                   : 0;
    }

    // H(0, k) and H(k, 0), clamped to the lanes for the padding rows past n.
    template <bool Local>
    Cell border_cell(std::uint64_t k) const {
        const std::int64_t v =
            border<Local>(k, AlignmentScores<std::int64_t>{scores_.match, scores_.mismatch,
                                                           scores_.gap_open, scores_.gap_extend});
        return static_cast<Cell>(std::clamp<std::int64_t>(v, -32767, 32767));
    }

    template <bool Local>
    std::int64_t columns() const {
        const std::size_t seg = segments_, m = codes_.size();
        h_load_.resize(seg);
        h_store_.resize(seg);
        e_.resize(seg);
        __m128i* hl = data(h_load_);
        __m128i* hs = data(h_store_);
        __m128i* E = data(e_);
        // A local kernel keeps its gap states floored at 0, by unsigned saturating subtraction of
        // the penalties: H = max(diag + s, Vert, Horz, 0) is unchanged, the floor of a state is
        // what its recurrence gives from the floors of its sources (the gap scores are <= 0), and
        // H needs no floor of its own. Its minus infinity is then 0.
        const auto gap = [](__m128i x, Cell score) {
            if constexpr (Local)
                return _mm_subs_epu16(x, _mm_set1_epi16(static_cast<Cell>(-score)));
            else
                return _mm_adds_epi16(x, _mm_set1_epi16(score));
        };
        const Cell open = scores_.gap_open, ext = scores_.gap_extend, step = std::max(open, ext);
        const Cell low = Local ? Cell{0} : std::numeric_limits<Cell>::min();
        const __m128i lane0_low = _mm_cvtsi32_si128(static_cast<std::uint16_t>(low));
        // Column 0: H(i, 0), and Horz(i, 1) = H(i, 0) + open since Horz(i, 0) is minus infinity.
        for (std::size_t k = 0; k < seg; ++k) {
            alignas(16) Cell cells[lanes];
            for (std::size_t l = 0; l < lanes; ++l)
                cells[l] = border_cell<Local>(l * seg + k + 1);
            hl[k] = _mm_load_si128(reinterpret_cast<__m128i*>(cells));
            E[k] = gap(hl[k], open);
        }
        // Lane 0 of the lane shift: the row-0 cell, or minus infinity (low).
        const auto shift_in = [](__m128i v, __m128i lane0) {
            return _mm_or_si128(_mm_slli_si128(v, 2), lane0);
        };
        __m128i best = _mm_setzero_si128();
        for (std::size_t j = 1; j <= m; ++j) {
            const __m128i* P = &profile_[codes_[j - 1] * seg].v;
            const Cell top_left = border_cell<Local>(j - 1), top = border_cell<Local>(j);
            // diag of segment 0: the rows above each lane's first row, from column j-1.
            __m128i h =
                shift_in(hl[seg - 1], _mm_cvtsi32_si128(static_cast<std::uint16_t>(top_left)));
            // Vert(1, j) = H(0, j) + open exactly; the other lanes get theirs in the lazy loop.
            __m128i f = _mm_insert_epi16(_mm_set1_epi16(low),
                                         std::max<int>(top + open, Local ? 0 : -32768), 0);
            for (std::size_t k = 0; k < seg; ++k) {
                // f last: the vertical chain through f is then three operations long.
                h = _mm_adds_epi16(h, P[k]);
                const __m128i e = E[k];
                h = _mm_max_epi16(h, e);
                h = _mm_max_epi16(h, f);
                if constexpr (Local)
                    best = _mm_max_epi16(best, h);
                hs[k] = h;
                const __m128i opened = gap(h, open);
                E[k] = _mm_max_epi16(gap(e, ext), opened);
                f = _mm_max_epi16(gap(f, ext), opened);
                h = hl[k];
            }
            // f = the vertical gap state below each lane's last row; move it to the next lane's
            // first row and carry it down while it beats some cell's own opening (when it does
            // not, in every lane, no later row can change: the gap scores are <= 0).
            f = shift_in(f, lane0_low);
            for (std::size_t k = 0;;) {
                const __m128i old = hs[k];
                if (_mm_movemask_epi8(_mm_cmpgt_epi16(f, gap(old, open))) == 0)
                    break;
                const __m128i fixed = _mm_max_epi16(old, f);
                hs[k] = fixed;
                if constexpr (Local)
                    best = _mm_max_epi16(best, fixed);
                E[k] = _mm_max_epi16(E[k], gap(fixed, open));
                f = gap(f, step);
                if (++k == seg) {
                    k = 0;
                    f = shift_in(f, lane0_low);
                }
            }
            std::swap(hl, hs);
        }
        if constexpr (Local) {
            alignas(16) Cell cells[lanes];
            _mm_store_si128(reinterpret_cast<__m128i*>(cells), best);
            return *std::max_element(cells, cells + lanes);
        } else {
            alignas(16) Cell cells[lanes];
            _mm_store_si128(reinterpret_cast<__m128i*>(cells), hl[(n_ - 1) % seg]);
            return cells[(n_ - 1) / seg];
        }
    }

    std::size_t n_, segments_;
    AlignmentScores<std::int64_t> wide_scores_;
    AlignmentScores<Cell> scores_;
    std::vector<std::uint64_t> query_;
    std::vector<std::uint64_t> symbols_; // the distinct query tokens; code c + 1 is symbols_[c]
    std::array<std::uint32_t, 256> byte_codes_;
    bool small_symbols_ = true, built_ = false;
    std::vector<Vector> profile_; // code x segment
    // Per-target workspace, kept between the targets of a batch.
    mutable std::vector<std::uint32_t> codes_;
    mutable std::vector<Vector> h_load_, h_store_, e_;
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
