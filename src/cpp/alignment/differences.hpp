// Global alignment scores by difference recurrences (Suzuki and Kasahara 2018, as ksw2 computes
// them): the kernel keeps only differences of neighbouring cells, which stay small whatever the
// lengths, so it runs in 8-bit lanes (sixteen cells a vector) at any length and any score.
//
// With u(i, j) = H(i, j) - H(i-1, j), v(i, j) = H(i, j) - H(i, j-1), and for the affine model
// a(i, j) = Vert(i+1, j) - H(i, j), b(i, j) = Horz(i, j+1) - H(i, j), the cell rule of
// gap_model.hpp becomes, with A = a(i-1, j) + v(i-1, j) and B = b(i, j-1) + u(i, j-1):
//   z = H(i, j) - H(i-1, j-1) = max(s(i, j), A, B)
//   u(i, j) = z - v(i-1, j),  v(i, j) = z - u(i, j-1)
//   a(i, j) = extend - min(q, z - A),  b(i, j) = extend - min(q, z - B),  q = extend - open
// (Vert(i, j) - H(i-1, j-1) = A, and a(i, j) = max(open, Vert(i, j) - H(i, j) + extend) with
// Vert(i, j) - H(i, j) = A - z.) The linear model is a = b = gap, q = 0. Every value a cell
// needs lies on the anti-diagonal before it, so a vector holds sixteen cells of one
// anti-diagonal, read from arrays indexed by column (v, a) and by reversed row (u, b): both
// index the same sixteen consecutive entries, with no shuffle.
//
// Exactness: with M = max(match, mismatch) and open <= extend <= 0,
//   open <= u, v <= M - open   and   open <= a, b <= extend.
// Lower bounds: H(i, j) >= Vert(i, j) >= H(i-1, j) + open. Upper bound of u (v likewise): take
// an optimal path to (i, j) and the step where it enters row i. A diagonal step from
// (i-1, j'-1) followed by a horizontal gap of length L gives a path to (i-1, j) that takes the
// same prefix and a horizontal gap of length L + 1, worse by at most s - open (L = 0) or
// s - extend; a vertical step ends a vertical gap one token shorter on the path to (i-1, j),
// which is then better or equal, as on column 0. Hence A, B lie in [2 open, M - open],
// z = max(s, A, B) in [2 open, M - open] and z - A, z - B in [0, M - 3 open]. The kernel takes
// pairs with open >= -64, M - open <= 127 and min(match, mismatch) >= -128, where every value
// formed fits a byte exactly: u and a are kept with their sign bit flipped (the flip keeps the
// order for the unsigned byte max of SSE2, and flip(x) - y = flip(x - y)), v and b plain, so
// each sum or difference comes out in the form its use needs, and z - A is an unsigned
// difference of two flipped values, exact as z >= A. H(n, m) = H(0, m) + sum of u(i, m), each
// u(i, m) taken from its anti-diagonal, in 64 bits.
#pragma once

#include "alignment/gap_model.hpp"
#include "alignment/sse_cells.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#if defined(__SSE2__)

namespace quendal_seqs::backend_generic {

inline bool differences_fit(const AlignmentScores<std::int64_t>& s) {
    const std::int64_t top = std::max(s.match, s.mismatch), low = std::min(s.match, s.mismatch);
    return s.gap_open <= s.gap_extend && s.gap_extend <= 0 && s.gap_open >= -64 &&
           top - s.gap_open <= 127 && low >= -128;
}

namespace detail {

// Byte codes that keep equality between a query token and a target token: the tokens
// themselves when every one is below 256, else 1 + the rank of a query token among the
// distinct ones and 0 for a target token absent from the query; the query's go to q reversed.
// False when the query has more than 255 distinct tokens.
template <class Token>
bool byte_codes(std::span<const Token> query, std::span<const Token> target, std::uint8_t* q,
                std::uint8_t* t) {
    const auto small = [](std::span<const Token> s) {
        return std::all_of(s.begin(), s.end(), [](Token x) { return std::uint64_t{x} < 256; });
    };
    if (small(query) && small(target)) {
        const auto narrow = [](Token x) { return static_cast<std::uint8_t>(x); };
        std::transform(query.rbegin(), query.rend(), q, narrow);
        std::transform(target.begin(), target.end(), t, narrow);
        return true;
    }
    std::vector<Token> symbols(query.begin(), query.end());
    std::sort(symbols.begin(), symbols.end());
    symbols.erase(std::unique(symbols.begin(), symbols.end()), symbols.end());
    if (symbols.size() > 255)
        return false;
    const auto code = [&](Token x) {
        const auto at = std::lower_bound(symbols.begin(), symbols.end(), x);
        return static_cast<std::uint8_t>(at != symbols.end() && *at == x ? at - symbols.begin() + 1
                                                                         : 0);
    };
    std::transform(query.rbegin(), query.rend(), q, code);
    std::transform(target.begin(), target.end(), t, code);
    return true;
}

// The arrays of the kernel in one buffer. Column-indexed (m + 1 + L cells, column j at j): v and
// a + 128 of the last cell computed in each column (row 0 at first), and the target's codes.
// Row-indexed by k = n - i (n + L cells): u + 128 and b of the last cell of row i (column 0 at
// first), and the query's codes. L readable cells past each end.
struct DifferenceArrays {
    static constexpr std::size_t L = 16;
    std::vector<std::uint8_t> cells;
    std::uint8_t *T, *V, *EA, *Q, *U, *EB;

    DifferenceArrays(std::size_t n, std::size_t m) : cells(3 * (m + 1 + L) + 3 * (n + L), 0) {
        T = cells.data();
        V = T + m + 1 + L;
        EA = V + m + 1 + L;
        Q = EA + m + 1 + L;
        U = Q + n + L;
        EB = U + n + L;
    }
};

template <bool Linear>
std::int64_t global_score_differences_codes(DifferenceArrays& arrays, std::size_t n, std::size_t m,
                                            const AlignmentScores<std::int64_t>& s) {
    constexpr std::size_t L = DifferenceArrays::L;
    using B8 = SseCells<std::uint8_t>;
    const auto splat = [](std::int64_t x) { return B8::splat(static_cast<std::uint8_t>(x)); };
    const std::int64_t open = s.gap_open, ext = s.gap_extend;
    std::uint8_t *T = arrays.T, *V = arrays.V, *EA = arrays.EA, *Q = arrays.Q, *U = arrays.U,
                 *EB = arrays.EB;
    std::fill(V, V + m + 1 + L, static_cast<std::uint8_t>(ext));
    std::fill(EA, EA + m + 1 + L, static_cast<std::uint8_t>(open + 128));
    std::fill(U, U + n + L, static_cast<std::uint8_t>(ext + 128));
    std::fill(EB, EB + n + L, static_cast<std::uint8_t>(open));
    V[1] = static_cast<std::uint8_t>(open);
    U[n - 1] = static_cast<std::uint8_t>(open + 128);
    const __m128i mismatch = splat(s.mismatch + 128), delta = splat(s.match - s.mismatch),
                  gap_flipped = splat(open + 128), gap = splat(open), q = splat(ext - open),
                  ext_flipped = splat(ext + 128), vext = splat(ext);
    std::int64_t total = border<false>(m, s);
    // Anti-diagonal r holds the cells (r - j, j); on entry V, EA hold row r-1-j's cell of each
    // column j, and U, EB row i's cell in column r-1-i.
    for (std::size_t r = 2; r <= n + m; ++r) {
        const std::size_t first = r > n ? r - n : 1, last = std::min(m, r - 1);
        for (std::size_t j = first, k = n - r + first; j <= last; j += L, k += L) {
            const __m128i same = B8::equal(B8::load(T + j), B8::load(Q + k));
            const __m128i sub = B8::add(mismatch, _mm_and_si128(same, delta));
            const __m128i v = B8::load(V + j), u = B8::load(U + k);
            __m128i A, B;
            if constexpr (Linear) {
                A = B8::add(v, gap_flipped);
                B = B8::add(u, gap);
            } else {
                A = B8::add(v, B8::load(EA + j));
                B = B8::add(u, B8::load(EB + k));
            }
            const __m128i z = B8::max(B8::max(sub, A), B);
            B8::store(U + k, B8::sub(z, v));
            B8::store(V + j, B8::sub(z, u));
            if constexpr (!Linear) {
                B8::store(EA + j, B8::sub(ext_flipped, B8::min(B8::sub(z, A), q)));
                B8::store(EB + k, B8::sub(vext, B8::min(B8::sub(z, B), q)));
            }
        }
        // The last vector's lanes past `last` belong to no cell. Past column m they hit padding
        // (V, EA) and rows already finished (U, EB); before row 1 is reached they hit padding
        // rows (U, EB) and columns that must still hold row 0, which is written back.
        if (last < m) {
            B8::store(V + last + 1, vext);
            B8::store(EA + last + 1, gap_flipped);
        } else {
            total += std::int64_t{U[n - r + m]} - 128; // u(r - m, m)
        }
    }
    return total;
}

} // namespace detail

// The Needleman-Wunsch score of a pair that differences_fit serves, or of its tokens: nothing
// when the query holds more than 255 distinct tokens.
template <class Token>
std::optional<std::int64_t> global_score_differences(std::span<const Token> query,
                                                     std::span<const Token> target,
                                                     const AlignmentScores<std::int64_t>& s) {
    if (query.empty() || target.empty())
        return border<false>(query.size() + target.size(), s);
    const std::size_t n = query.size(), m = target.size();
    detail::DifferenceArrays arrays(n, m);
    if (!detail::byte_codes(query, target, arrays.Q, arrays.T + 1))
        return std::nullopt;
    return s.linear() ? detail::global_score_differences_codes<true>(arrays, n, m, s)
                      : detail::global_score_differences_codes<false>(arrays, n, m, s);
}

} // namespace quendal_seqs::backend_generic
#endif
