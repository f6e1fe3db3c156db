// True (unrestricted) Damerau-Levenshtein distance in linear space, after Zhao and Sahni (2019).
//
// Lowrance and Wagner's recurrence adds to insertion, deletion and substitution a transposition
// of a_k .. a_i into b_l .. b_j (a_k = b_j and a_i = b_l, the last such k < i and l < j) at cost
// D(k-1, l-1) + (i-k-1) + 1 + (j-l-1). When both gaps i-k-1 and j-l-1 are at least 1, that cost
// is no less than editing a_k .. a_i into b_l .. b_j without the transposition (at most
// max(i-k, j-l) + 1 edits), so only the transpositions with one empty gap can be optimal:
// - j - l = 1 (b_{j-1} = a_i): D(k-1, j-2) + i - k, from a value kept per column at row k;
// - i - k = 1 (a_{i-1} = b_j): D(i-2, l-1) + j - l, from a value kept per row at column l.
// Both need only the two previous rows and one value per column, whatever the alphabet.
#pragma once

#include "edit_distance/byte_query.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

// n, m >= 1. Cell is a signed type holding 3 max(n, m) + 3.
//
// Each row takes two passes. The first has no dependency from column to column (the compiler
// vectorizes it): substitution, deletion and the transposition kept per column. The second
// carries what runs along the row: insertion and the transposition of the last match.
template <class Cell, class Token>
std::uint64_t true_damerau_levenshtein_rows(std::span<const Token> a, std::span<const Token> b) {
    const std::size_t n = a.size(), m = b.size();
    // Above every distance: a term through an absent row, column or match keeps out of the
    // minimum, and inf + inf + a length stays representable.
    const Cell inf = static_cast<Cell>(std::max(n, m) + 1);
    // Index c + 1 holds column c; index 0 is column -1, always inf. `before` holds row i - 1;
    // `row` holds row i - 2 until each entry is replaced by row i. from_match[j] is
    // D(k-1, j-2) - k for the last row k that matched column j; partial[j] the first pass's
    // minimum at column j.
    std::vector<Cell> buffer(4 * (m + 2));
    Cell* before = buffer.data();
    Cell* row = before + (m + 2);
    Cell* const __restrict from_match = row + (m + 2);
    Cell* const __restrict partial = from_match + (m + 2);
    before[0] = inf;
    for (std::size_t c = 0; c <= m; ++c)
        before[c + 1] = static_cast<Cell>(c);
    std::fill(row, row + m + 2, inf);
    std::fill(from_match, from_match + m + 2, inf);
    // All-ones when c holds: the choices are masks, not branches, since matches are as
    // unpredictable as the inputs.
    const auto all_if = [](bool c) { return static_cast<Cell>(-static_cast<Cell>(c)); };
    const auto pick = [](Cell mask, Cell yes, Cell no) {
        return static_cast<Cell>((yes & mask) | (no & ~mask));
    };
    const Token* const __restrict bs = b.data();
    for (std::size_t i = 1; i <= n; ++i) {
        const Token ai = a[i - 1];
        // Row 1 has no a_{i-1}; any token does, since row -1 (inf) keeps its terms out.
        const Token above = a[i > 1 ? i - 2 : 0];
        const Cell ic = static_cast<Cell>(i);
        const Cell* const __restrict up = before;
        // Column 1 has no b_0 to have matched on its left.
        partial[1] = std::min(static_cast<Cell>(up[1] + 1 + all_if(ai == bs[0])),
                              static_cast<Cell>(up[2] + 1));
        const Cell first = from_match[1];
        from_match[1] = pick(all_if(ai == bs[0]), static_cast<Cell>(up[0] - ic), first);
        for (std::size_t j = 2; j <= m; ++j) {
            const Cell eq = all_if(ai == bs[j - 1]);
            const Cell left_eq = all_if(ai == bs[j - 2]);
            const Cell column = from_match[j];
            const Cell by_column = static_cast<Cell>(column + ic + (~left_eq & inf));
            const Cell v =
                std::min(static_cast<Cell>(up[j] + 1 + eq), static_cast<Cell>(up[j + 1] + 1));
            partial[j] = std::min(v, by_column);
            from_match[j] = pick(eq, static_cast<Cell>(up[j - 1] - ic), column);
        }
        Cell two_up_left = row[1]; // D(i-2, j-1)
        Cell left = ic;            // D(i, j-1)
        row[1] = ic;
        Cell from_row = inf; // D(i-2, l-1) - l for the last match l of this row
        for (std::size_t j = 1; j <= m; ++j) {
            const Token bj = bs[j - 1];
            const Cell jc = static_cast<Cell>(j);
            const Cell two_up = row[j + 1];
            const Cell by_row = static_cast<Cell>(from_row + jc + (~all_if(above == bj) & inf));
            const Cell v = std::min(partial[j], by_row);
            left = std::min(v, static_cast<Cell>(left + 1));
            row[j + 1] = left;
            from_row = pick(all_if(ai == bj), static_cast<Cell>(two_up_left - jc), from_row);
            two_up_left = two_up;
        }
        std::swap(before, row);
    }
    return static_cast<std::uint64_t>(before[m + 1]);
}

// The narrowest cell that holds every value of the pair, chosen once before the kernel.
template <class Token>
std::uint64_t true_damerau_levenshtein_distance(std::span<const Token> query,
                                                std::span<const Token> target) {
    const std::size_t n = query.size(), m = target.size();
    if (n == 0)
        return m;
    if (m == 0)
        return n;
    const std::size_t top = 3 * std::max(n, m) + 3;
    if (top <= static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        return true_damerau_levenshtein_rows<std::int16_t>(query, target);
    if (top <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return true_damerau_levenshtein_rows<std::int32_t>(query, target);
    return true_damerau_levenshtein_rows<std::int64_t>(query, target);
}

// The byte batch's kernel: nothing to keep of the query.
struct TrueDamerauLevenshteinBytes {
    using Masks = NoMasks;
    static std::uint64_t on_bytes(const Masks&, std::span<const std::uint8_t> query,
                                  std::span<const std::uint8_t> target) {
        return true_damerau_levenshtein_distance(query, target);
    }
};

inline constexpr auto true_damerau_levenshtein_distance_u8 =
    &true_damerau_levenshtein_distance<std::uint8_t>;

} // namespace quendal_seqs::backend_generic
