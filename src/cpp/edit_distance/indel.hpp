// Indel distance (insertions and deletions only): n + m - 2 x LCS. The query is the pattern.
#pragma once

#include "edit_distance/bit_pattern.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

// Bit-vector LCS (Allison-Dix, Hyyro's form), 1 <= n <= 64: a zero bit of S marks a query
// position in the LCS so far, so LCS = n - popcount(S).
template <class Pattern, class Token>
std::uint64_t indel_word(const Pattern& pm, std::size_t n, std::span<const Token> target) {
    const std::size_t m = target.size();
    const std::uint64_t A = low_bits(n);
    std::uint64_t S = A;
    for (const Token t : target) {
        const std::uint64_t U = S & pm.get(t);
        S = A & ((S + U) | (S - U));
    }
    return m + 2 * static_cast<std::uint64_t>(std::popcount(S)) - n;
}

inline std::uint64_t indel_distance_bytes_word(std::span<const std::uint8_t> query,
                                               std::span<const std::uint8_t> target) {
    return indel_word(BytePatternWord(query), query.size(), target);
}

// Two rows over query prefix lengths 0..n; n, m >= 1.
template <class Token>
std::uint64_t indel_distance_rows(std::span<const Token> query, std::span<const Token> target) {
    const std::size_t n = query.size();
    std::vector<std::uint64_t> before(n + 1), current(n + 1);
    for (std::size_t j = 0; j <= n; ++j)
        before[j] = j;
    std::uint64_t i = 0;
    for (const Token b : target) {
        // on entry: before[j] = D(i, j)
        current[0] = ++i;
        for (std::size_t j = 1; j <= n; ++j)
            current[j] =
                b == query[j - 1] ? before[j - 1] : std::min(before[j] + 1, current[j - 1] + 1);
        before.swap(current);
    }
    return before[n];
}

template <class Token>
std::uint64_t indel_distance(std::span<const Token> query, std::span<const Token> target) {
    if (query.empty())
        return target.size();
    if (target.empty())
        return query.size();
    if (query.size() <= 64)
        return indel_word(PatternWord<Token>(query), query.size(), target);
    return indel_distance_rows(query, target);
}

// One byte query against many byte targets: the masks are built once, and every distance is
// the one indel_distance gives.
class IndelByteQuery {
  public:
    explicit IndelByteQuery(std::span<const std::uint8_t> query) : query_(query) {
        if (!query.empty() && query.size() <= 64)
            word_.emplace(query);
    }
    std::uint64_t distance(std::span<const std::uint8_t> target) const {
        if (!word_)
            return indel_distance(query_, target);
        return target.empty() ? query_.size() : indel_word(*word_, query_.size(), target);
    }

  private:
    std::span<const std::uint8_t> query_;
    std::optional<BytePatternWord> word_;
};

// 1 - d / (Lq + Lt) with the lengths Python reports; no clamp.
inline double indel_normalize(std::uint64_t distance, std::uint64_t total_length) {
    if (total_length == 0)
        return 1.0;
    return 1.0 - static_cast<double>(distance) / static_cast<double>(total_length);
}

} // namespace quendal_seqs::backend_generic
