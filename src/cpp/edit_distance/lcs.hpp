// Length of the longest common subsequence, bit-parallel (Allison-Dix; Hyyro's form): one bit
// per position of the pattern, a zero bit marking a pattern position in the LCS so far, one
// update of ceil(n / 64) words per token of the other sequence. Shared by the Indel distance and
// the closed-form alignment scores.
#pragma once

#include "edit_distance/bit_parallel.hpp"
#include "edit_distance/bit_pattern.hpp"

#include <bit>
#include <cstdint>
#include <span>
#include <tuple>

namespace quendal_seqs::backend_generic {

// 1 <= n <= 64; pm.get(token) is the token's one-word mask.
template <class Pattern, class Token>
std::uint64_t lcs_word(const Pattern& pm, std::size_t n, std::span<const Token> target) {
    const std::uint64_t A = low_bits(n);
    std::uint64_t S = A;
    for (const Token t : target) {
        const std::uint64_t U = S & pm.get(t);
        S = A & ((S + U) | (S - U));
    }
    return n - static_cast<std::uint64_t>(std::popcount(S));
}

// Any n >= 1: S + U is one number over all the words, its carry passed up; S - U borrows
// nothing since U is a subset of S. Bits above n stay set (no mask has one) and are not counted.
template <class Pattern, class Token>
std::uint64_t lcs_multiword(const Pattern& pm, std::size_t n, std::span<const Token> target) {
    return with_word_state<1>(word_count(n), [&](auto S) {
        const std::size_t W = S.size();
        for (auto& s : S)
            s = ~std::uint64_t{0};
        for (const Token t : target) {
            const std::uint64_t* M = pm.get(t);
            if constexpr (requires { std::tuple_size<decltype(S)>::value; }) {
                // Fixed word count: the whole addition in one carry chain.
                decltype(S) U, sum = S;
                for (std::size_t w = 0; w < W; ++w)
                    U[w] = S[w] & M[w];
                add_words(sum, U);
                for (std::size_t w = 0; w < W; ++w)
                    S[w] = sum[w] | (S[w] - U[w]);
            } else {
                std::uint64_t carry = 0;
                for (std::size_t w = 0; w < W; ++w) {
                    const std::uint64_t U = S[w] & M[w];
                    S[w] = add_with_carry(S[w], U, carry) | (S[w] - U);
                }
            }
        }
        std::uint64_t count = 0;
        for (std::size_t w = 0; w + 1 < W; ++w)
            count += static_cast<std::uint64_t>(std::popcount(~S[w]));
        count += static_cast<std::uint64_t>(std::popcount(~S[W - 1] & low_bits(n - (W - 1) * 64)));
        return count;
    });
}

struct LcsKernels : OneWordQuery {
    static std::uint64_t empty(std::size_t, std::size_t) { return 0; }
    template <class Masks, class Token>
    static std::uint64_t word(const Masks& masks, std::span<const Token> a,
                              std::span<const Token> b) {
        return lcs_word(masks.word(), a.size(), b);
    }
    template <class Masks, class Token>
    static std::uint64_t block(const Masks& masks, std::span<const Token> a,
                               std::span<const Token> b) {
        return lcs_multiword(masks.block(), a.size(), b);
    }
};

template <class Token>
std::uint64_t lcs_length(std::span<const Token> a, std::span<const Token> b) {
    return bit_parallel_pair<LcsKernels>(a, b);
}

} // namespace quendal_seqs::backend_generic
