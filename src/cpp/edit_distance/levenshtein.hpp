// Levenshtein distance: Myers' bit-vector algorithm in Hyyro's formulation (2003), the query as
// the pattern and the target scanned token by token.
#pragma once

#include "edit_distance/bit_parallel.hpp"
#include "edit_distance/bit_pattern.hpp"
#include "edit_distance/levenshtein_band.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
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

// Past 8 words: runs of the adaptive band under a bound that starts at half a word (or at the
// cutoff c when lower; at |n - m| rounded up to a power of two when higher), at least doubles,
// and stops at c or at max(n, m), which bounds every distance (so that run succeeds). On a short
// pair a column's bookkeeping costs as much as its words, so a first run that ends early is cheap.
// A run's cost grows with its bound well past the distance, so the next bound extrapolates the
// run that ran empty after j of m columns: the cheapest path's cost plus its distance to the end
// diagonal (at least |n - m| (1 - j/m)) passed k there, so the distance is about e m / j, e =
// k - |n - m| (1 - j/m) the edits seen at a rate r = e / j. As a count of j columns' 0/1 steps,
// e has a relative error of sqrt((1 - r) / e): the margin is three of those, at least 5/4. A
// guess at the stop is the stop. A guess past 64-fold k may come from edits crowded at the start,
// so 32-fold k tries first (a run that, if the guess holds, ends by half way); a nearer guess
// is taken, as such a trial would end too late to pay. With a cutoff the result is
// min(distance, c+1). Up to 8 words the band's bookkeeping costs more than the words it saves.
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
    std::uint64_t k = 32;
    while (k < diff)
        k *= 2;
    for (;;) {
        k = std::min(k, limit);
        const BandedRun run = levenshtein_banded(pm, n, target, k, state);
        if (run.value <= k)
            return run.value;
        if (k == limit)
            return static_cast<std::uint64_t>(cutoff) + 1;
        std::uint64_t next = 2 * k;
        if (run.columns < m) {
            const double x = static_cast<double>(run.columns) / static_cast<double>(m);
            const double seen = static_cast<double>(k) - static_cast<double>(diff) * (1.0 - x);
            const double rate = seen / static_cast<double>(run.columns);
            const double margin = std::max(
                1.25, 1.0 + 3.0 * std::sqrt(std::max(1.0 - rate, 0.0) / std::max(seen, 1.0)));
            const double guess = margin * seen / x;
            const double far = static_cast<double>(k) * 32.0;
            if (guess >= static_cast<double>(limit))
                next = limit;
            else if (guess > 2.0 * far)
                next = static_cast<std::uint64_t>(far);
            else if (guess > static_cast<double>(next))
                next = static_cast<std::uint64_t>(guess);
        } else {
            next = std::min(next, run.value);
        }
        k = next;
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
