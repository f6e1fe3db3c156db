// The adaptive band of the multi-word Levenshtein kernel (Ukkonen's cut-off in Myers' blocks, as
// edlib runs it): a column computes only the words that can hold a cell of an alignment costing at
// most the bound, and words enter at the bottom and leave at either end as the columns advance.
//
// A cell (i, j) is promising when D(i, j) + |(R - i) - (M - j)| <= bound, R and M the rows and
// columns to the end cell (R >= the pattern's rows: a split's half still aims at its window's
// end). A predecessor of a promising cell on one of its optimal paths is promising too (a step
// changes that offset by at most its cost). Cells outside the computed words are stood in for by
// the values of real paths (a horizontal +1 above the top word, vertical +1 steps below the last
// word of the column before), so every computed value is at least the true one and every
// promising cell is computed exactly, by induction over the columns: a word leaves only when a
// lower bound of its cells shows none promising, and a promising cell below the band is reached
// down its own column from the band's bottom cell, which the growth test bounds.
#pragma once

#include "edit_distance/bit_pattern.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace quendal_seqs::backend_generic {

// Carries passed from word to word within one column of the multi-word kernel; hp = 1 is the
// horizontal +1 entering the top word.
struct LevenshteinCarries {
    std::uint64_t add = 0, hp = 1, hn = 0;
};

// One word of one column: updates VP and VN, returns the word's HP and HN for the score bits.
inline std::pair<std::uint64_t, std::uint64_t> levenshtein_word_step(std::uint64_t& VP,
                                                                     std::uint64_t& VN,
                                                                     std::uint64_t Eq,
                                                                     LevenshteinCarries& carries) {
    const std::uint64_t X = Eq | VN;
    const std::uint64_t D0 = (add_with_carry(X & VP, VP, carries.add) ^ VP) | X;
    const std::uint64_t HP = VN | ~(D0 | VP);
    const std::uint64_t HN = VP & D0;
    const std::uint64_t HPs = (HP << 1) | carries.hp;
    const std::uint64_t HNs = (HN << 1) | carries.hn;
    carries.hp = HP >> 63;
    carries.hn = HN >> 63;
    VP = HNs | ~(D0 | HPs);
    VN = D0 & HPs;
    return {HP, HN};
}

// The words first..last computed at one column and the values of their bottom cells (those of
// the words between follow from s_first and the words' vertical steps).
struct BandColumn {
    std::int64_t first, last, s_first, s_last;
};

// One run under the bound k over an n-row pattern (n >= 1) and a non-empty target; end_rows >= n
// is R above. state holds P and M of every word (2 per word). column(j, band, state) sees each
// column's words after the band has moved. The result is D(n, m) when the end cell is promising
// (so the distance whenever end_rows == n and it is at most k); otherwise a value past k: an upper
// bound of D(n, m), or the largest value when the band ran empty (columns then holds how many
// columns were computed).
struct BandedRun {
    std::uint64_t value;
    std::size_t columns;
};

template <class Pattern, class Token, class Column>
BandedRun levenshtein_band_run(const Pattern& pm, std::size_t n, std::span<const Token> target,
                               std::uint64_t k, std::size_t end_rows,
                               std::vector<std::uint64_t>& state, Column&& column) {
    constexpr std::uint64_t ran_empty = std::numeric_limits<std::uint64_t>::max();
    const std::int64_t N = static_cast<std::int64_t>(n),
                       M = static_cast<std::int64_t>(target.size());
    const std::int64_t W = static_cast<std::int64_t>(word_count(n));
    const std::int64_t delta = static_cast<std::int64_t>(end_rows) - M;
    std::int64_t bound = static_cast<std::int64_t>(k);
    if (std::abs(delta) > bound)
        return {ran_empty, 0};
    const auto bottom = [&](std::int64_t w) { return std::min(64 * (w + 1), N); };
    const std::uint64_t last_bit = std::uint64_t{1} << ((n - 1) % 64);
    const auto score_bit = [&](std::int64_t w) {
        return w == W - 1 ? last_bit : std::uint64_t{1} << 63;
    };
    const auto step_of = [&](std::int64_t w, std::uint64_t HP, std::uint64_t HN) {
        return std::int64_t{(HP & score_bit(w)) != 0} - std::int64_t{(HN & score_bit(w)) != 0};
    };
    // The sum of word w's vertical steps, from the cell above it to its bottom cell.
    const auto rise = [&](std::int64_t w) {
        const std::uint64_t rows = w == W - 1 ? low_bits(n - (W - 1) * 64) : ~std::uint64_t{0};
        return std::int64_t{std::popcount(state[2 * w] & rows)} -
               std::int64_t{std::popcount(state[2 * w + 1] & rows)};
    };
    // A lower bound of D + |x - i| over word w's cells at column j, its bottom cell worth s: a
    // cell i rows above the bottom b is worth at least s - (b - i). Word 0 also carries row 0.
    const auto least = [&](std::int64_t w, std::int64_t s, std::int64_t j) {
        const std::int64_t x = delta + j, b = bottom(w), a = 64 * w + 1;
        std::int64_t v = x >= b ? s + (x - b) : x >= a ? s - (b - x) : s + 2 * a - x - b;
        if (w == 0)
            v = std::min(v, j + std::abs(x));
        return v;
    };
    // Column 0: D(i, 0) = i, promising up to row (bound + delta) / 2.
    std::int64_t first = 0;
    std::int64_t last = std::clamp<std::int64_t>(((bound + delta) / 2 - 1) / 64, 0, W - 1);
    for (std::int64_t w = 0; w <= last; ++w) {
        state[2 * w] = ~std::uint64_t{0};
        state[2 * w + 1] = 0;
    }
    std::int64_t s_first = bottom(0), s_last = bottom(last);
    for (std::int64_t j = 1; j <= M; ++j) {
        const std::uint64_t* Eq = pm.get(target[j - 1]);
        LevenshteinCarries carries;
        auto [HP, HN] =
            levenshtein_word_step(state[2 * first], state[2 * first + 1], Eq[first], carries);
        s_first += step_of(first, HP, HN);
        for (std::int64_t w = first + 1; w <= last; ++w) {
            const auto [hp, hn] =
                levenshtein_word_step(state[2 * w], state[2 * w + 1], Eq[w], carries);
            HP = hp;
            HN = hn;
        }
        s_last = first == last ? s_first : s_last + step_of(last, HP, HN);
        // From the last computed row on, the rest of the way costs at most max(rows, columns) left.
        bound = std::min(
            bound, s_last + std::max(static_cast<std::int64_t>(end_rows) - bottom(last), M - j));
        // Growth: row b + 1 can be promising only through (b, j - 1) or (b, j), so it is worth
        // at least s_last - 1. The entering word's cells of column j - 1 stand in as vertical +1
        // steps down from (b, j - 1).
        while (last + 1 < W) {
            const std::int64_t b = bottom(last);
            if (s_last - 1 + std::abs(b + 1 - (delta + j)) > bound)
                break;
            const std::int64_t hout =
                static_cast<std::int64_t>(carries.hp) - static_cast<std::int64_t>(carries.hn);
            ++last;
            state[2 * last] = ~std::uint64_t{0};
            state[2 * last + 1] = 0;
            const auto [hp, hn] =
                levenshtein_word_step(state[2 * last], state[2 * last + 1], Eq[last], carries);
            s_last = s_last - hout + (bottom(last) - b) + step_of(last, hp, hn);
        }
        // Words leave at the bottom, then at the top, once none of their cells is promising.
        while (last > first && least(last, s_last, j) > bound) {
            s_last -= rise(last);
            --last;
        }
        while (least(first, s_first, j) > bound) {
            if (first == last)
                return {ran_empty, static_cast<std::size_t>(j)};
            ++first;
            s_first += rise(first);
        }
        if (first == last)
            s_last = s_first;
        column(j, BandColumn{first, last, s_first, s_last}, state);
    }
    if (last < W - 1)
        return {static_cast<std::uint64_t>(s_last + (N - bottom(last))), target.size()};
    return {static_cast<std::uint64_t>(s_last), target.size()};
}

// The distance when at most k, else a value past k (levenshtein_band_run's contract).
template <class Pattern, class Token>
BandedRun levenshtein_banded(const Pattern& pm, std::size_t n, std::span<const Token> target,
                             std::uint64_t k, std::vector<std::uint64_t>& state) {
    return levenshtein_band_run(pm, n, target, k, n, state,
                                [](std::int64_t, const BandColumn&, const auto&) {});
}

} // namespace quendal_seqs::backend_generic
