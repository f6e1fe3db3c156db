// Length of the longest common subsequence, bit-parallel (Allison-Dix; Hyyro's form): one bit
// per position of the first sequence, w = ceil(n / 64) words, one w-word update per token of the
// second sequence.
#pragma once

#include "edit_distance/bit_pattern.hpp"

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

template <class Token>
std::uint64_t lcs_length(std::span<const Token> a, std::span<const Token> b) {
    if (a.empty() || b.empty())
        return 0;
    const PatternBlock<Token> pm(a);
    const std::size_t w = word_count(a.size());
    std::vector<std::uint64_t> S(w, 0);
    // S = X & ~(X - ((S << 1) | 1)) with X = S | M, over the whole w-word number. Bits above n
    // stay clear: neither S nor any mask has one, so X has none.
    for (const Token c : b) {
        const std::uint64_t* M = pm.get(c);
        std::uint64_t carry = 1, borrow = 0;
        for (std::size_t j = 0; j < w; ++j) {
            const std::uint64_t X = S[j] | M[j];
            const std::uint64_t Y = (S[j] << 1) | carry;
            carry = S[j] >> 63;
            const std::uint64_t diff = X - Y;
            const std::uint64_t D = diff - borrow;
            borrow = (X < Y) | (diff < borrow);
            S[j] = X & ~D;
        }
    }
    std::uint64_t count = 0;
    for (const std::uint64_t word : S)
        count += static_cast<std::uint64_t>(std::popcount(word));
    return count;
}

} // namespace quendal_seqs::backend_generic
