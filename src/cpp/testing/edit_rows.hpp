// The row programmes the bit-parallel Indel and OSA kernels replaced, kept as their oracles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace quendal_seqs::testing {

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

// Three rows over query prefix lengths 0..n, the target scanned token by token; n, m >= 1.
template <class Token>
std::uint64_t damerau_levenshtein_distance_rows(std::span<const Token> query,
                                                std::span<const Token> target) {
    const std::size_t n = query.size(), m = target.size();
    std::vector<std::uint64_t> before2(n + 1, 0), before(n + 1), current(n + 1);
    for (std::size_t j = 0; j <= n; ++j)
        before[j] = j;
    for (std::size_t i = 1; i <= m; ++i) {
        const Token b = target[i - 1];
        // on entry: before[j] = D(i-1, j), before2[j] = D(i-2, j) (unread while i = 1)
        current[0] = i;
        for (std::size_t j = 1; j <= n; ++j) {
            const Token a = query[j - 1];
            std::uint64_t v = std::min(before[j] + 1, before[j - 1] + (a == b ? 0 : 1));
            v = std::min(current[j - 1] + 1, v);
            if (j > 1 && i > 1 && a == target[i - 2] && query[j - 2] == b)
                v = std::min(v, before2[j - 2] + 1);
            current[j] = v;
        }
        before2.swap(before);
        before.swap(current);
    }
    return before[n];
}

} // namespace quendal_seqs::testing
