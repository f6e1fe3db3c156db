// Restricted Damerau-Levenshtein (optimal string alignment) distance: adjacent transpositions
// cost 1 and no token is edited again after taking part in one. The query is the pattern.
#pragma once

#include "edit_distance/bit_parallel.hpp"
#include "edit_distance/bit_pattern.hpp"

#include <cstdint>
#include <span>

namespace quendal_seqs::backend_generic {

// Hyyro's bit-parallel algorithm for this distance (2003), 1 <= n <= 64; m = 0 gives n.
// pm.get(token) is the token's one-word mask. Bits of VP above n only feed carries upward and
// never reach the score bit.
template <class Pattern, class Token>
std::uint64_t damerau_levenshtein_word(const Pattern& pm, std::size_t n,
                                       std::span<const Token> target) {
    std::uint64_t VP = low_bits(n), VN = 0, D0 = 0, PMp = 0;
    const std::uint64_t last = std::uint64_t{1} << (n - 1);
    std::uint64_t score = n;
    for (const Token t : target) {
        const std::uint64_t PM = pm.get(t);
        // TR uses the previous token's D0 and mask: a transposition ending at this token.
        const std::uint64_t TR = ((~D0 & PM) << 1) & PMp;
        D0 = (((VP & PM) + VP) ^ VP) | PM | VN | TR;
        const std::uint64_t HP = VN | ~(D0 | VP);
        const std::uint64_t HN = VP & D0;
        score += (HP & last) != 0;
        score -= (HN & last) != 0;
        const std::uint64_t HPs = (HP << 1) | 1;
        VP = (HN << 1) | ~(D0 | HPs);
        VN = D0 & HPs;
        PMp = PM;
    }
    return score;
}

// Any n >= 1: the word kernel over one number of W words. The addition's carry and the three
// left shifts' carries (HP, HN and the transposition term's ~D0 & PM) are passed up word to word.
template <class Pattern, class Token>
std::uint64_t damerau_levenshtein_multiword(const Pattern& pm, std::size_t n,
                                            std::span<const Token> target) {
    // Per word: VP, VN, the previous token's D0 and the previous token's mask.
    return with_word_state<4>(word_count(n), [&](auto state) {
        const std::size_t W = state.size() / 4;
        for (std::size_t w = 0; w < W; ++w)
            state[4 * w] = ~std::uint64_t{0};
        state[4 * (W - 1)] = low_bits(n - (W - 1) * 64);
        const std::uint64_t last = std::uint64_t{1} << ((n - 1) % 64);
        std::uint64_t score = n;
        for (const Token t : target) {
            const std::uint64_t* Eq = pm.get(t);
            std::uint64_t add_carry = 0, hp_carry = 1, hn_carry = 0, tr_carry = 0;
            for (std::size_t w = 0; w < W; ++w) {
                std::uint64_t* s = &state[4 * w];
                const std::uint64_t VP = s[0], VN = s[1], PM = Eq[w];
                const std::uint64_t fresh = ~s[2] & PM;
                const std::uint64_t TR = ((fresh << 1) | tr_carry) & s[3];
                tr_carry = fresh >> 63;
                const std::uint64_t D0 =
                    (add_with_carry(VP & PM, VP, add_carry) ^ VP) | PM | VN | TR;
                const std::uint64_t HP = VN | ~(D0 | VP);
                const std::uint64_t HN = VP & D0;
                if (w == W - 1) {
                    score += (HP & last) != 0;
                    score -= (HN & last) != 0;
                }
                const std::uint64_t HPs = (HP << 1) | hp_carry;
                const std::uint64_t HNs = (HN << 1) | hn_carry;
                hp_carry = HP >> 63;
                hn_carry = HN >> 63;
                s[0] = HNs | ~(D0 | HPs);
                s[1] = D0 & HPs;
                s[2] = D0;
                s[3] = PM;
            }
        }
        return score;
    });
}

// An empty side gives the other side's length.
struct DamerauLevenshteinKernels : OneWordQuery {
    static std::uint64_t empty(std::size_t n, std::size_t m) { return n + m; }
    template <class Masks, class Token>
    static std::uint64_t word(const Masks& masks, std::span<const Token> query,
                              std::span<const Token> target) {
        return damerau_levenshtein_word(masks.word(), query.size(), target);
    }
    template <class Masks, class Token>
    static std::uint64_t block(const Masks& masks, std::span<const Token> query,
                               std::span<const Token> target) {
        return damerau_levenshtein_multiword(masks.block(), query.size(), target);
    }
};

template <class Token>
std::uint64_t damerau_levenshtein_distance(std::span<const Token> query,
                                           std::span<const Token> target) {
    return bit_parallel_pair<DamerauLevenshteinKernels>(query, target);
}

using DamerauLevenshteinBytes = BitParallelBytes<DamerauLevenshteinKernels>;

} // namespace quendal_seqs::backend_generic
