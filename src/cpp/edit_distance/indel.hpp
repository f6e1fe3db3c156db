// Indel distance (insertions and deletions only): n + m - 2 x LCS. The query is the pattern.
#pragma once

#include "edit_distance/bit_pattern.hpp"
#include "edit_distance/lcs.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

template <class Pattern, class Token>
std::uint64_t indel_word(const Pattern& pm, std::size_t n, std::span<const Token> target) {
    return n + target.size() - 2 * lcs_word(pm, n, target);
}

template <class Pattern, class Token>
std::uint64_t indel_multiword(const Pattern& pm, std::size_t n, std::span<const Token> target) {
    return n + target.size() - 2 * lcs_multiword(pm, n, target);
}

inline std::uint64_t indel_distance_bytes_word(std::span<const std::uint8_t> query,
                                               std::span<const std::uint8_t> target) {
    return indel_word(BytePatternWord(query), query.size(), target);
}

// The row programme the bit-parallel kernels replaced, kept as their oracle.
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
    return indel_multiword(PatternBlock<Token>(query), query.size(), target);
}

// One byte query against many byte targets: the masks are built once, and every distance is
// the one indel_distance gives.
class IndelByteQuery {
  public:
    explicit IndelByteQuery(std::span<const std::uint8_t> query) : query_(query) {
        if (query.size() > 64)
            block_.emplace(query);
        else if (!query.empty())
            word_.emplace(query);
    }
    std::uint64_t distance(std::span<const std::uint8_t> target) const {
        if (query_.empty() || target.empty())
            return query_.size() + target.size();
        return word_ ? indel_word(*word_, query_.size(), target)
                     : indel_multiword(*block_, query_.size(), target);
    }

  private:
    std::span<const std::uint8_t> query_;
    std::optional<BytePatternWord> word_;
    std::optional<BytePatternBlock> block_;
};

// 1 - d / (Lq + Lt) with the lengths Python reports; no clamp.
inline double indel_normalize(std::uint64_t distance, std::uint64_t total_length) {
    if (total_length == 0)
        return 1.0;
    return 1.0 - static_cast<double>(distance) / static_cast<double>(total_length);
}

} // namespace quendal_seqs::backend_generic
