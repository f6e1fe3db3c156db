// Affine-gap alignment scores (a gap of length L adds gap_open + (L - 1) x gap_extend): Gotoh's
// three-state recurrence in signed 64-bit cells, whatever the token width.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

// The score bound keeps every real total above the minimum of int64, so that minimum can stand
// for minus infinity without ever being mistaken for a total. It is recognised by equality and
// nothing is ever added to it: every affine recurrence adds through affine_add.
inline constexpr std::int64_t affine_minus_infinity = std::numeric_limits<std::int64_t>::min();

inline std::int64_t affine_add(std::int64_t x, std::int64_t y) {
    return x == affine_minus_infinity ? affine_minus_infinity : x + y;
}

struct AffineScores {
    std::int64_t match, mismatch, gap_open, gap_extend;
};

namespace detail {

// H = best score of the two prefixes; Vert = best whose last step puts query token i-1 against
// a gap ("D"); Horz = best whose last step puts target token j-1 against a gap ("I").
// H = max(H(i-1, j-1) + s(i, j), Vert, Horz), floored at 0 when Local.
// Vert(i, j) = max(H(i-1, j) + open, Vert(i-1, j) + extend); Horz likewise along the row.
// Minus infinity lives only on the borders (Vert of row 0, Horz of column 0); H never holds it.
template <bool Local, class Token>
std::int64_t affine_score(std::span<const Token> query, std::span<const Token> target,
                          const AffineScores& s) {
    const std::size_t m = target.size();
    if (Local && (query.empty() || m == 0))
        return 0;
    std::vector<std::int64_t> row(m + 1, 0), vert_row(m + 1, affine_minus_infinity);
    std::int64_t* H = row.data();
    std::int64_t* V = vert_row.data();
    if constexpr (!Local)
        for (std::size_t j = 1; j <= m; ++j)
            H[j] = j == 1 ? s.gap_open : H[j - 1] + s.gap_extend;
    const Token* t = target.data();
    std::int64_t best = 0;
    for (std::size_t i = 1; i <= query.size(); ++i) {
        const Token a = query[i - 1];
        // on entry: H[j] = H(i-1, j), V[j] = Vert(i-1, j); diag = H(i-1, j-1);
        // left = H(i, j-1), horz = Horz(i, j-1)
        std::int64_t diag = H[0];
        std::int64_t left = 0;
        if constexpr (!Local)
            left = i == 1 ? s.gap_open : H[0] + s.gap_extend;
        H[0] = left;
        std::int64_t horz = affine_minus_infinity;
        for (std::size_t j = 1; j <= m; ++j) {
            const std::int64_t up = H[j];
            std::int64_t h = diag + (a == t[j - 1] ? s.match : s.mismatch);
            if constexpr (Local)
                h = std::max(h, std::int64_t{0});
            const std::int64_t v = std::max(up + s.gap_open, affine_add(V[j], s.gap_extend));
            horz = std::max(affine_add(horz, s.gap_extend), left + s.gap_open);
            h = std::max({h, v, horz});
            V[j] = v;
            diag = up;
            H[j] = h;
            left = h;
            if constexpr (Local)
                best = std::max(best, h);
        }
    }
    return Local ? best : H[m];
}

} // namespace detail

template <class Token>
std::int64_t smith_waterman_affine_score(std::span<const Token> query,
                                         std::span<const Token> target, const AffineScores& s) {
    return detail::affine_score<true>(query, target, s);
}

template <class Token>
std::int64_t needleman_wunsch_affine_score(std::span<const Token> query,
                                           std::span<const Token> target, const AffineScores& s) {
    return detail::affine_score<false>(query, target, s);
}

} // namespace quendal_seqs::backend_generic
