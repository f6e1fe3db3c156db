// Linear-gap score shapes that need no matrix. Each closed form returns its value, or nullopt to
// send the caller to the kernel. Scores come narrowed to the kernel width's signed type;
// products and sums are formed in signed 64-bit, which the score bound keeps exact.
#pragma once

#include "edit_distance/lcs.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace quendal_seqs::backend_generic {

// Smith-Waterman score when match and mismatch are both s: every aligned pair scores s, so only
// how many pairs and gaps the best local path holds matters.
inline std::int64_t smith_waterman_uniform_score(std::int64_t n, std::int64_t m, std::int64_t s,
                                                 std::int64_t gap) {
    const std::int64_t k = std::min(n, m);
    if (n == 0 || m == 0)
        return 0;
    if (gap <= 0)
        return s > 0 ? s * k : 0;
    if (s <= 0)
        return gap * (n + m - 1);
    if (s >= 2 * gap)
        return s * k + gap * (n + m - 2 * k);
    return std::max(s + gap * (n + m - 2), gap * (n + m - 1));
}

namespace detail {

template <class Token>
bool same_tokens(std::span<const Token> a, std::span<const Token> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

template <class Token>
bool above_byte(Token t) {
    if constexpr (sizeof(Token) == 1)
        return false;
    else
        return t > 255;
}

// Whether the two sides share a token, through a table of 256 flags over the shorter side (the
// query on equal lengths); nullopt once a token above 255 is met.
template <class Token>
std::optional<bool> shares_token(std::span<const Token> query, std::span<const Token> target) {
    const bool query_shorter = query.size() <= target.size();
    const std::span<const Token> marked = query_shorter ? query : target;
    const std::span<const Token> scanned = query_shorter ? target : query;
    std::array<bool, 256> seen{};
    for (const Token t : marked) {
        if (above_byte(t))
            return std::nullopt;
        seen[t] = true;
    }
    for (const Token t : scanned) {
        if (above_byte(t))
            return std::nullopt;
        if (seen[t])
            return true;
    }
    return false;
}

} // namespace detail

// The first rule that decides ends the test.
template <class Token, class Cell>
std::optional<std::int64_t>
smith_waterman_score_closed_form(std::span<const Token> query, std::span<const Token> target,
                                 Cell match_cell, Cell mismatch_cell, Cell gap_cell) {
    const std::int64_t n = static_cast<std::int64_t>(query.size());
    const std::int64_t m = static_cast<std::int64_t>(target.size());
    const std::int64_t match = match_cell, mismatch = mismatch_cell, gap = gap_cell;
    if (n == 0 || m == 0)
        return 0;
    if (match <= 0 && mismatch <= 0) {
        if (gap <= 0)
            return 0;
        if (match == mismatch)
            return gap * (n + m - 1);
        return std::nullopt;
    }
    if (match == mismatch)
        return smith_waterman_uniform_score(n, m, match, gap);
    if (match <= 0)
        return std::nullopt;
    if (match >= std::max<std::int64_t>(mismatch, 0)) {
        if (gap > 0)
            return std::nullopt;
        if (detail::same_tokens(query, target))
            return n * match;
    }
    if (gap == 0 && mismatch <= 0 && mismatch < match)
        return match * static_cast<std::int64_t>(lcs_length(query, target));
    if (gap <= 0 && mismatch <= 0) {
        const std::optional<bool> shared = detail::shares_token(query, target);
        if (shared == false)
            return 0;
    }
    return std::nullopt;
}

// There is no shared-token rule here: a global alignment cannot drop its tokens.
template <class Token, class Cell>
std::optional<std::int64_t>
needleman_wunsch_score_closed_form(std::span<const Token> query, std::span<const Token> target,
                                   Cell match_cell, Cell mismatch_cell, Cell gap_cell) {
    const std::int64_t n = static_cast<std::int64_t>(query.size());
    const std::int64_t m = static_cast<std::int64_t>(target.size());
    const std::int64_t k = std::min(n, m);
    const std::int64_t match = match_cell, mismatch = mismatch_cell, gap = gap_cell;
    if (n == 0 || m == 0)
        return (n + m) * gap;
    if (match == mismatch) {
        // k pairs beat none exactly when a pair scores at least the two gaps it replaces.
        if (match < 2 * gap)
            return (n + m) * gap;
        return match * k + gap * (n + m - 2 * k);
    }
    if (match >= std::max<std::int64_t>(mismatch, 0)) {
        if (gap > 0)
            return std::nullopt;
        if (detail::same_tokens(query, target))
            return n * match;
    }
    if (gap == 0 && match > 0 && mismatch <= 0 && mismatch < match)
        return match * static_cast<std::int64_t>(lcs_length(query, target));
    return std::nullopt;
}

} // namespace quendal_seqs::backend_generic
