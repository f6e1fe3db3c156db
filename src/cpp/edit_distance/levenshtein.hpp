// Levenshtein distance: Myers' bit-vector algorithm in Hyyro's formulation (2003), the query as
// the pattern and the target scanned token by token.
#pragma once

#include "edit_distance/bit_parallel.hpp"
#include "edit_distance/bit_pattern.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace quendal_seqs::backend_generic {

// A negative cutoff means none. With a cutoff c the scan stops once the score exceeds c plus the
// tokens left, since the score moves by at most one per token: the result is min(distance, c+1).
inline bool levenshtein_past_cutoff(std::int64_t cutoff, std::uint64_t score, std::uint64_t left) {
    return cutoff >= 0 && static_cast<std::uint64_t>(cutoff) + left < score;
}

// 1 <= n <= 64; pm.get(token) is the token's one-word mask.
template <class Pattern, class Token>
std::uint64_t levenshtein_word(const Pattern& pm, std::size_t n, std::span<const Token> target,
                               std::int64_t cutoff) {
    const std::size_t m = target.size();
    std::uint64_t VP = low_bits(n), VN = 0;
    const std::uint64_t last = std::uint64_t{1} << (n - 1);
    std::uint64_t score = n;
    for (std::size_t j = 0; j < m; ++j) {
        const std::uint64_t X = pm.get(target[j]) | VN;
        const std::uint64_t D0 = (((X & VP) + VP) ^ VP) | X;
        std::uint64_t HP = VN | ~(D0 | VP);
        std::uint64_t HN = VP & D0;
        score += (HP & last) != 0;
        score -= (HN & last) != 0;
        HP = (HP << 1) | 1;
        HN <<= 1;
        VN = D0 & HP;
        VP = HN | ~(D0 | HP);
        if (levenshtein_past_cutoff(cutoff, score, m - j - 1))
            return static_cast<std::uint64_t>(cutoff) + 1;
    }
    return score;
}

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

// Any n >= 1: W words with the addition's carry and the horizontal shifts' carries passed up.
// Bits of the last word above n only feed carries upward and never reach the score bit.
template <class Pattern, class Token>
std::uint64_t levenshtein_multiword(const Pattern& pm, std::size_t n, std::span<const Token> target,
                                    std::int64_t cutoff) {
    return with_word_state<2>(word_count(n), [&](auto state) {
        const std::size_t W = state.size() / 2, m = target.size();
        for (std::size_t w = 0; w < W; ++w)
            state[2 * w] = ~std::uint64_t{0};
        const std::uint64_t last = std::uint64_t{1} << ((n - 1) % 64);
        std::uint64_t score = n;
        for (std::size_t j = 0; j < m; ++j) {
            const std::uint64_t* Eq = pm.get(target[j]);
            LevenshteinCarries carries;
            std::uint64_t HP = 0, HN = 0;
            for (std::size_t w = 0; w < W; ++w)
                std::tie(HP, HN) =
                    levenshtein_word_step(state[2 * w], state[2 * w + 1], Eq[w], carries);
            score += (HP & last) != 0;
            score -= (HN & last) != 0;
            if (levenshtein_past_cutoff(cutoff, score, m - j - 1))
                return static_cast<std::uint64_t>(cutoff) + 1;
        }
        return score;
    });
}

// The multi-word kernel restricted to the words that can hold a cell of an alignment costing at
// most k (Ukkonen's band, narrowed as the scores allow); n, m >= 1. Cells outside the computed
// words are stood in for by upper bounds (a horizontal +1 above the top word, vertical +1 steps
// below the last word of the column before), so every computed value is at least the true one,
// and every cell of an optimal alignment costing at most k is computed exactly: the result is
// the distance when it is at most k. Otherwise the result exceeds k: an upper bound of the
// distance, or the largest value when the band ran empty (columns then holds how many columns
// were computed).
struct BandedRun {
    std::uint64_t value;
    std::size_t columns;
};

template <class Pattern, class Token>
BandedRun levenshtein_banded(const Pattern& pm, std::size_t n, std::span<const Token> target,
                             std::uint64_t k, std::vector<std::uint64_t>& state) {
    const std::int64_t N = static_cast<std::int64_t>(n),
                       M = static_cast<std::int64_t>(target.size());
    const std::int64_t W = static_cast<std::int64_t>(word_count(n)), delta = N - M;
    std::int64_t bound = static_cast<std::int64_t>(k);
    const auto bottom = [&](std::int64_t w) { return std::min(64 * (w + 1), N); };
    const std::uint64_t last_bit = std::uint64_t{1} << ((n - 1) % 64);
    const auto score_bit = [&](std::int64_t w) {
        return w == W - 1 ? last_bit : std::uint64_t{1} << 63;
    };
    // The sum of word w's vertical steps, from the cell above it to its bottom cell.
    const auto rise = [&](std::int64_t w) {
        const std::uint64_t rows = w == W - 1 ? low_bits(n - (W - 1) * 64) : ~std::uint64_t{0};
        return std::int64_t{std::popcount(state[2 * w] & rows)} -
               std::int64_t{std::popcount(state[2 * w + 1] & rows)};
    };
    constexpr std::uint64_t ran_empty = std::numeric_limits<std::uint64_t>::max();
    // Computed words first..last; s_first and s_last are the values of their bottom cells (the
    // row-0 cell of the column before while no word is computed).
    std::int64_t first = 0, last = -1, s_first = 0, s_last = 0;
    for (std::int64_t j = 1; j <= M; ++j) {
        // Rows i on an alignment costing at most bound: |i - j| + |(N - i) - (M - j)| <= bound.
        const std::int64_t slack = (bound - std::abs(delta)) / 2;
        const std::int64_t row_lo =
            std::max<std::int64_t>(1, j + std::min<std::int64_t>(0, delta) - slack);
        const std::int64_t row_hi = std::min(N, j + std::max<std::int64_t>(0, delta) + slack);
        const std::int64_t needed = (row_hi - 1) / 64;
        for (; last > needed; --last)
            s_last -= rise(last);
        for (; last < needed; ++last) {
            // Entering word: vertical +1 steps down from the cell above it, in the column before.
            state[2 * (last + 1)] = ~std::uint64_t{0};
            state[2 * (last + 1) + 1] = 0;
            s_last += bottom(last + 1) - (last < 0 ? 0 : bottom(last));
            if (last + 1 == first)
                s_first = s_last;
        }
        if (first > last)
            return {ran_empty, static_cast<std::size_t>(j)};
        for (; first < (row_lo - 1) / 64; ++first)
            s_first += rise(first + 1);
        const std::uint64_t* Eq = pm.get(target[j - 1]);
        LevenshteinCarries carries;
        auto [HP, HN] =
            levenshtein_word_step(state[2 * first], state[2 * first + 1], Eq[first], carries);
        s_first +=
            std::int64_t{(HP & score_bit(first)) != 0} - std::int64_t{(HN & score_bit(first)) != 0};
        for (std::int64_t w = first + 1; w <= last; ++w)
            std::tie(HP, HN) =
                levenshtein_word_step(state[2 * w], state[2 * w + 1], Eq[w], carries);
        s_last = first == last ? s_first
                               : s_last + std::int64_t{(HP & score_bit(last)) != 0} -
                                     std::int64_t{(HN & score_bit(last)) != 0};
        // From the last computed row on, the rest of the way costs at most max(rows, columns) left.
        bound = std::min(bound, s_last + std::max(N - bottom(last), M - j));
        // The top word goes once none of its cells can start the rest of an alignment costing at
        // most bound: cell i costs at least s - (b - i), plus |(N - i) - (M - j)| to the end.
        const std::int64_t x = delta + j;
        for (;;) {
            const std::int64_t b = bottom(first), a = 64 * first + 1;
            std::int64_t least = x >= b   ? s_first + (x - b)
                                 : x >= a ? s_first - (b - x)
                                          : s_first + 2 * a - x - b;
            // The top word also carries the border row 0 (cost j), which an alignment that opens
            // with insertions leaves from.
            if (first == 0)
                least = std::min(least, j + std::abs(x));
            if (least <= bound)
                break;
            if (first == last)
                return {ran_empty, static_cast<std::size_t>(j)};
            ++first;
            s_first += rise(first);
        }
    }
    return {static_cast<std::uint64_t>(s_last), target.size()};
}

// Past 8 words: the banded kernel under a bound that at least doubles from run to run, never
// past max(n, m), which bounds every distance (so that run succeeds, in a band that still skips
// the corners). A run that ran empty after j of m columns suggests a distance below 2k * m / j;
// a run that finished bounds the distance from above. Up to 8 words the band's bookkeeping
// costs more than the words it saves. With a cutoff c the bound stops at c: the result is
// min(distance, c+1).
template <class Pattern, class Token>
std::uint64_t levenshtein_blocks(const Pattern& pm, std::size_t n, std::span<const Token> target,
                                 std::int64_t cutoff) {
    const std::size_t m = target.size();
    const std::uint64_t longest = std::max(n, m), diff = n > m ? n - m : m - n;
    const std::uint64_t limit =
        cutoff >= 0 ? std::min<std::uint64_t>(static_cast<std::uint64_t>(cutoff), longest)
                    : longest;
    if (diff > limit)
        return static_cast<std::uint64_t>(cutoff) + 1;
    if (n <= 8 * 64)
        return levenshtein_multiword(pm, n, target, cutoff);
    std::vector<std::uint64_t> state(2 * word_count(n));
    std::uint64_t k = std::min<std::uint64_t>(std::max<std::uint64_t>(diff, 32), limit);
    for (;;) {
        const BandedRun run = levenshtein_banded(pm, n, target, k, state);
        if (run.value <= k)
            return run.value;
        if (k == limit)
            return static_cast<std::uint64_t>(cutoff) + 1;
        // The first columns may be denser in edits than the rest: the guess grows k 32-fold at
        // most.
        const double guess = run.columns < m
                                 ? 2.0 * static_cast<double>(k) * static_cast<double>(m) /
                                       static_cast<double>(run.columns)
                                 : static_cast<double>(run.value);
        const std::uint64_t next = std::max(
            2 * k, static_cast<std::uint64_t>(std::min(guess, 32.0 * static_cast<double>(k))));
        k = std::min({next, run.value, limit});
    }
}

// An empty side gives the other side's length, cutoff or not.
struct LevenshteinKernels : OneWordQuery {
    static std::uint64_t empty(std::size_t n, std::size_t m) { return n + m; }
    template <class Masks, class Token>
    static std::uint64_t word(const Masks& masks, std::span<const Token> query,
                              std::span<const Token> target, std::int64_t cutoff) {
        return levenshtein_word(masks.word(), query.size(), target, cutoff);
    }
    template <class Masks, class Token>
    static std::uint64_t block(const Masks& masks, std::span<const Token> query,
                               std::span<const Token> target, std::int64_t cutoff) {
        return levenshtein_blocks(masks.block(), query.size(), target, cutoff);
    }
};

template <class Token>
std::uint64_t levenshtein_distance(std::span<const Token> query, std::span<const Token> target,
                                   std::int64_t cutoff) {
    return bit_parallel_pair<LevenshteinKernels>(query, target, cutoff);
}

using LevenshteinBytes = BitParallelBytes<LevenshteinKernels>;

inline constexpr auto levenshtein_distance_bytes = &levenshtein_distance<std::uint8_t>;
inline constexpr auto levenshtein_distance_u16 = &levenshtein_distance<std::uint16_t>;
inline constexpr auto levenshtein_distance_u32 = &levenshtein_distance<std::uint32_t>;
inline constexpr auto levenshtein_distance_u64 = &levenshtein_distance<std::uint64_t>;

// Similarity 1 - d / max(n, m), never outside [0, 1]; two empty sides are equal.
inline double levenshtein_normalize(std::uint64_t distance, std::uint64_t longest) {
    if (longest == 0)
        return 1.0;
    const double r = static_cast<double>(distance) / static_cast<double>(longest);
    return r >= 1.0 ? 0.0 : 1.0 - r;
}

} // namespace quendal_seqs::backend_generic
