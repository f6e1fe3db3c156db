// Closed-form linear-gap paths: score shapes whose optimal alignment needs no matrix. No result
// (nullopt) sends the caller to the traceback; it is not an error.
#pragma once

#include "alignment/closed_forms.hpp"
#include "alignment/traceback.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quendal_seqs::backend_generic {

namespace detail {

// The first k positions paired on the diagonal, "=" or "X" each.
template <class Token>
void append_diagonal(std::string& ops, std::span<const Token> query, std::span<const Token> target,
                     std::size_t k) {
    // Pairs query position p with target position p, so k must not exceed either side's length.
    for (std::size_t p = 0; p < k; ++p)
        ops.push_back(query[p] == target[p] ? '=' : 'X');
}

// The global path spans the whole query [0, n) and the whole target [0, m).
inline KernelPath full_ranges(std::int64_t score, std::size_t n, std::size_t m, std::string ops) {
    return {score, 0, n, 0, m, std::move(ops)};
}

} // namespace detail

// Products are formed in signed 64-bit from the narrowed scores.
template <class Token>
std::optional<KernelPath>
smith_waterman_path_closed_form(std::span<const Token> query, std::span<const Token> target,
                                CellOf<Token> match_cell, CellOf<Token> mismatch_cell,
                                CellOf<Token> gap_cell) {
    // Widening to signed 64-bit before any product keeps match * k and gap * (n + m) from wrapping
    // in the cell type.
    const std::int64_t match = match_cell, mismatch = mismatch_cell, gap = gap_cell;
    const std::size_t n = query.size(), m = target.size();
    if (n == 0 || m == 0)
        return KernelPath{};
    // When no pair scores above 0 and no gap does either, the empty local path is optimal; a
    // positive gap could still gain, so the traceback decides.
    if (match <= 0 && mismatch <= 0) {
        if (gap <= 0)
            return KernelPath{};
        return std::nullopt;
    }
    // Here match equals mismatch and is positive, so with gap <= 0 the leading diagonal of min(n,
    // m) pairs is best: for n = 5, m = 3, s = 2 the score is 6.
    if (match == mismatch) {
        if (gap > 0)
            return std::nullopt;
        const std::size_t k = std::min(n, m);
        std::string ops;
        ops.reserve(k);
        detail::append_diagonal(ops, query, target, k);
        return KernelPath{match * static_cast<std::int64_t>(k), 0, k, 0, k, std::move(ops)};
    }
    // Past this point match > 0, mismatch <= match and gap <= 0 hold.
    if (match <= 0 || mismatch > match || gap > 0)
        return std::nullopt;
    // No step scores above match and a path pairs at most n query tokens, so n matches along the
    // diagonal are optimal.
    if (detail::same_tokens(query, target))
        return KernelPath{static_cast<std::int64_t>(n) * match, 0, n, 0, n, std::string(n, '=')};
    if (mismatch > 0)
        return std::nullopt;
    // No shared token, no positive mismatch or gap: no alignment scores above 0.
    if (detail::shares_token(query, target) != std::optional<bool>(false))
        return std::nullopt;
    // Reached only when shares_token returned false; nullopt (a token above 255) or true went to
    // the traceback.
    return KernelPath{};
}

template <class Token>
std::optional<KernelPath>
needleman_wunsch_path_closed_form(std::span<const Token> query, std::span<const Token> target,
                                  CellOf<Token> match_cell, CellOf<Token> mismatch_cell,
                                  CellOf<Token> gap_cell) {
    const std::int64_t match = match_cell, mismatch = mismatch_cell, gap = gap_cell;
    const std::size_t n = query.size(), m = target.size();
    // Deletes every query token and then inserts every target token, scoring gap * (n + m).
    const auto all_gaps = [&] {
        std::string ops(n, 'D');
        ops.append(m, 'I');
        return detail::full_ranges(gap * static_cast<std::int64_t>(n + m), n, m, std::move(ops));
    };
    if (n == 0 || m == 0)
        return all_gaps();
    // For n = 4, m = 2, match = 1, gap = -1: 1 >= -2, so two diagonal steps then "DD" score 2 - 2
    // = 0.
    if (match == mismatch) {
        if (match < 2 * gap)
            return all_gaps();
        const std::size_t k = std::min(n, m);
        std::string ops;
        ops.reserve(n + m - k);
        detail::append_diagonal(ops, query, target, k);
        ops.append(n - k, 'D');
        ops.append(m - k, 'I');
        return detail::full_ranges(match * static_cast<std::int64_t>(k) +
                                       gap * static_cast<std::int64_t>(n + m - 2 * k),
                                   n, m, std::move(ops));
    }
    // Apart from the uniform case, only identical equal-length sides with match >= max(mismatch,
    // 0) and gap <= 0 close here.
    if (match < std::max<std::int64_t>(mismatch, 0) || gap > 0 || n != m ||
        !detail::same_tokens(query, target))
        return std::nullopt;
    return detail::full_ranges(static_cast<std::int64_t>(n) * match, n, m, std::string(n, '='));
}

} // namespace quendal_seqs::backend_generic
