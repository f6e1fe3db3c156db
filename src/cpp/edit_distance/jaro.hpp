// Jaro similarity and the Jaro-Winkler prefix boost.
//
// Matching rule: query position i and target position j may match when they hold the same token
// and |i - j| <= w, w = max(lq, lt) / 2 - 1 (0 below 4); each query position in order takes the
// first free target position of its window. The k-th matched query position is paired with the
// k-th matched target position, and half of the unequal pairs (rounded down) are transpositions.
#pragma once

#include "edit_distance/bit_parallel.hpp"
#include "edit_distance/bit_pattern.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace quendal_seqs::backend_generic {

inline std::size_t jaro_window(std::size_t lq, std::size_t lt) {
    const std::size_t half = std::max(lq, lt) / 2;
    return half == 0 ? 0 : half - 1;
}

// m >= 1 matches with c unequal pairs; evaluated in this order so every kernel rounds alike.
inline double jaro_value(std::size_t m, std::size_t c, std::size_t lq, std::size_t lt) {
    const double md = static_cast<double>(m);
    const double t = static_cast<double>(c / 2);
    return ((md / static_cast<double>(lq) + md / static_cast<double>(lt)) + (md - t) / md) / 3.0;
}

// Both sides of at most 64 tokens (either may be empty). Scanning the target and taking the
// lowest free query position of each window marks exactly the positions the query-order rule
// marks, since within one token both orders pair the k-th candidates of each side.
// pm.get(token) is the token's one-word mask over the query.
template <class Pattern, class Token>
double jaro_word(const Pattern& pm, std::span<const Token> query, std::span<const Token> target) {
    const std::size_t lq = query.size(), lt = target.size();
    if (lq == 0)
        return lt == 0 ? 1.0 : 0.0;
    if (lt == 0)
        return 0.0;
    const std::size_t w = jaro_window(lq, lt);
    // window: query positions j - w .. j + w. Bits at or above lq may be set: pm has none there.
    std::uint64_t window = low_bits(w + 1);
    std::uint64_t matched_query = 0, matched_target = 0;
    for (std::size_t j = 0; j < lt; ++j) {
        const std::uint64_t candidates = pm.get(target[j]) & ~matched_query & window;
        matched_target |= static_cast<std::uint64_t>(candidates != 0) << j;
        matched_query |= candidates & (0 - candidates);
        window = j < w ? (window << 1) | 1 : window << 1;
    }
    const std::size_t m = static_cast<std::size_t>(std::popcount(matched_query));
    if (m == 0)
        return 0.0;
    std::size_t c = 0;
    for (std::uint64_t qs = matched_query, ts = matched_target; qs; qs &= qs - 1, ts &= ts - 1)
        c += query[static_cast<std::size_t>(std::countr_zero(qs))] !=
             target[static_cast<std::size_t>(std::countr_zero(ts))];
    return jaro_value(m, c, lq, lt);
}

// Any lengths, both sides non-empty; pm.get(token) points at the token's word_count(lq) masks.
// The same rule as the word kernel over words. A token's query positions are taken in increasing
// order (each window starts no earlier than the last, and takes the token's lowest free
// position in it), so each token keeps a cursor: below it, every position of the token is taken
// or out of reach, and at or above it every one is free. Each target position then looks for the
// token's first position at or after max(window start, cursor), and a failed look moves the
// cursor past the window: the scans of one token cover its masks about once.
template <class Block, class Token>
double jaro_multiword(const Block& pm, std::span<const Token> query,
                      std::span<const Token> target) {
    const std::size_t lq = query.size(), lt = target.size();
    const std::size_t w = jaro_window(lq, lt), words = pm.words;
    std::vector<std::uint64_t> matched_query(word_count(lq), 0), matched_target(word_count(lt), 0);
    // Indexed by byte, or by the token's mask row in the block.
    std::vector<std::size_t> cursors(pm.masks.size() / words, 0);
    std::size_t m = 0;
    // From target position lq + w on, every window lies past the query.
    const std::size_t end = std::min(lt, lq + w);
    for (std::size_t j = 0; j < end; ++j) {
        const std::size_t lo = j > w ? j - w : 0, hi = std::min(lq - 1, j + w);
        const Token token = target[j];
        const std::uint64_t* masks = pm.get(token);
        std::size_t& cursor =
            cursors[std::is_same_v<Token, std::uint8_t>
                        ? static_cast<std::size_t>(token)
                        : static_cast<std::size_t>(masks - pm.masks.data()) / words];
        const std::size_t from = std::max(lo, cursor);
        if (from > hi)
            continue;
        std::size_t k = from / 64;
        const std::size_t last = hi / 64;
        std::uint64_t bits = masks[k] & (~std::uint64_t{0} << (from % 64));
        while (bits == 0 && k < last)
            bits = masks[++k];
        const std::size_t i = k * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        if (bits == 0 || i > hi) {
            cursor = hi + 1;
            continue;
        }
        cursor = i + 1;
        matched_query[k] |= std::uint64_t{1} << (i % 64);
        matched_target[j / 64] |= std::uint64_t{1} << (j % 64);
        ++m;
    }
    if (m == 0)
        return 0.0;
    std::size_t c = 0, tw = 0;
    std::uint64_t ts = matched_target[0];
    for (std::size_t k = 0; k < matched_query.size(); ++k) {
        for (std::uint64_t qs = matched_query[k]; qs; qs &= qs - 1) {
            while (ts == 0)
                ts = matched_target[++tw];
            const std::size_t i = k * 64 + static_cast<std::size_t>(std::countr_zero(qs));
            const std::size_t j = tw * 64 + static_cast<std::size_t>(std::countr_zero(ts));
            ts &= ts - 1;
            c += query[i] != target[j];
        }
    }
    return jaro_value(m, c, lq, lt);
}

// Any lengths, both sides non-empty: one flag byte per position.
template <class Token>
double jaro_similarity_flags(std::span<const Token> query, std::span<const Token> target) {
    const std::size_t lq = query.size(), lt = target.size();
    const std::size_t w = jaro_window(lq, lt);
    std::vector<std::uint8_t> query_flags(lq, 0), target_flags(lt, 0);
    std::size_t m = 0;
    for (std::size_t i = 0; i < lq; ++i) {
        const std::size_t lo = i > w ? i - w : 0;
        const std::size_t hi = std::min(lt, i + w + 1);
        for (std::size_t j = lo; j < hi; ++j) {
            if (!target_flags[j] && target[j] == query[i]) {
                target_flags[j] = query_flags[i] = 1;
                ++m;
                break;
            }
        }
    }
    if (m == 0)
        return 0.0;
    std::size_t c = 0;
    for (std::size_t i = 0, k = 0; i < lq; ++i) {
        if (!query_flags[i])
            continue;
        while (!target_flags[k])
            ++k;
        c += query[i] != target[k];
        ++k;
    }
    return jaro_value(m, c, lq, lt);
}

// The word kernel wants both sides within a word. Bytes (and 8-bit tokens) take it; wider tokens
// that short keep the flag kernel, cheaper than a mask map. Longer sides take the block kernel.
struct JaroKernels {
    static double empty(std::size_t n, std::size_t m) { return n == 0 && m == 0 ? 1.0 : 0.0; }
    static bool fits_word(std::size_t n, std::size_t m) { return n <= 64 && m <= 64; }
    template <class Masks, class Token>
    static double word(const Masks& masks, std::span<const Token> query,
                       std::span<const Token> target) {
        if constexpr (std::is_same_v<Token, std::uint8_t>)
            return jaro_word(masks.word(), query, target);
        else
            return jaro_similarity_flags(query, target);
    }
    template <class Masks, class Token>
    static double block(const Masks& masks, std::span<const Token> query,
                        std::span<const Token> target) {
        return jaro_multiword(masks.block(), query, target);
    }
};

template <class Token>
double jaro_similarity(std::span<const Token> query, std::span<const Token> target) {
    return bit_parallel_pair<JaroKernels>(query, target);
}

// Leading equal positions, at most min(lq, lt, cap).
template <class Token>
std::size_t jaro_winkler_prefix(std::span<const Token> query, std::span<const Token> target,
                                std::size_t cap) {
    const std::size_t limit = std::min({query.size(), target.size(), cap});
    std::size_t l = 0;
    while (l < limit && query[l] == target[l])
        ++l;
    return l;
}

struct JaroWinklerParams {
    std::size_t prefix_cap;
    double prefix_weight;
    double prefix_threshold;
};

// No range checks: a weight above 1 / cap lifts the result above 1, a NaN threshold always
// boosts (the ordered comparison is false), and a NaN weight then gives NaN.
template <class Token>
double jaro_winkler_boost(double j, std::span<const Token> query, std::span<const Token> target,
                          const JaroWinklerParams& p) {
    if (p.prefix_threshold > j)
        return j;
    const double l = static_cast<double>(jaro_winkler_prefix(query, target, p.prefix_cap));
    return j + ((l * p.prefix_weight) * (1.0 - j));
}

template <class Token>
double jaro_winkler_similarity(std::span<const Token> query, std::span<const Token> target,
                               const JaroWinklerParams& p) {
    return jaro_winkler_boost(jaro_similarity(query, target), query, target, p);
}

// A byte query's mask block, built once for a batch (one word per byte value up to 64 bytes):
// its first word serves the word kernel, and the block any target too long for a word.
class JaroByteMasks {
  public:
    explicit JaroByteMasks(std::span<const std::uint8_t> query) : block_(query) {}
    // The one-word view of a non-empty query's block.
    struct FirstWord {
        const BytePatternBlock& block;
        std::uint64_t get(std::uint8_t b) const { return *block.get(b); }
    };
    FirstWord word() const { return {block_}; }
    const BytePatternBlock& block() const { return block_; }

  private:
    BytePatternBlock block_;
};

using JaroBytes = BitParallelBytes<JaroKernels, JaroByteMasks>;

} // namespace quendal_seqs::backend_generic
