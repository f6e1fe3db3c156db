// Kernels replaced by faster or smaller ones, kept as the oracles of the differential tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quendal_seqs::testing::linear_oracle {

// The linear-gap CIGAR routes as first written, scalar and in 64-bit cells, sharing no code with
// the module: full matrix (ties to the diagonal, then up, then left; a local value <= 0 stops at
// the first maximum in row-major order) and Hirschberg's recursion (split at the first column of
// the largest sum; windows of at most 4096 cells, or one query token, by the full matrix).
struct Scores {
    std::int64_t match, mismatch, gap;
};

using Seq = std::vector<std::uint8_t>;

// Operations end first of the full-matrix alignment of a against b; empty when local finds no
// cell above 0.
inline std::string full_ops(const Seq& a, const Seq& b, const Scores& s, bool local) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::int64_t> H((n + 1) * (m + 1));
    std::vector<std::uint8_t> code((n + 1) * (m + 1));
    const auto at = [&](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    for (std::size_t j = 1; j <= m; ++j) {
        H[at(0, j)] = local ? 0 : static_cast<std::int64_t>(j) * s.gap;
        code[at(0, j)] = local ? 0 : 3;
    }
    std::int64_t best = 0;
    std::size_t end_i = local ? 0 : n, end_j = local ? 0 : m;
    for (std::size_t i = 1; i <= n; ++i) {
        H[at(i, 0)] = local ? 0 : static_cast<std::int64_t>(i) * s.gap;
        code[at(i, 0)] = local ? 0 : 2;
        for (std::size_t j = 1; j <= m; ++j) {
            std::int64_t v = H[at(i - 1, j - 1)] + (a[i - 1] == b[j - 1] ? s.match : s.mismatch);
            std::uint8_t c = 1;
            if (H[at(i - 1, j)] + s.gap > v) {
                v = H[at(i - 1, j)] + s.gap;
                c = 2;
            }
            if (H[at(i, j - 1)] + s.gap > v) {
                v = H[at(i, j - 1)] + s.gap;
                c = 3;
            }
            if (local && v <= 0) {
                v = 0;
                c = 0;
            }
            H[at(i, j)] = v;
            code[at(i, j)] = c;
            if (local && v > best) {
                best = v;
                end_i = i;
                end_j = j;
            }
        }
    }
    std::string ops;
    std::size_t i = end_i, j = end_j;
    while (i != 0 || j != 0) {
        const std::uint8_t c = code[at(i, j)];
        if (c == 0)
            break;
        if (c == 1) {
            ops.push_back(a[i - 1] == b[j - 1] ? '=' : 'X');
            --i;
            --j;
        } else if (c == 2) {
            ops.push_back('D');
            --i;
        } else {
            ops.push_back('I');
            --j;
        }
    }
    return ops;
}

inline std::vector<std::int64_t> last_row(const Seq& a, const Seq& b, const Scores& s) {
    std::vector<std::int64_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t k = 0; k <= b.size(); ++k)
        prev[k] = static_cast<std::int64_t>(k) * s.gap;
    for (std::size_t r = 1; r <= a.size(); ++r) {
        cur[0] = static_cast<std::int64_t>(r) * s.gap;
        for (std::size_t k = 1; k <= b.size(); ++k)
            cur[k] = std::max({prev[k - 1] + (a[r - 1] == b[k - 1] ? s.match : s.mismatch),
                               prev[k] + s.gap, cur[k - 1] + s.gap});
        prev.swap(cur);
    }
    return prev;
}

// Appends the operations first step first.
inline void hirschberg(const Seq& a, const Seq& b, const Scores& s, std::string& ops) {
    if (a.empty()) {
        ops.append(b.size(), 'I');
        return;
    }
    if (b.empty()) {
        ops.append(a.size(), 'D');
        return;
    }
    if (a.size() * b.size() <= 4096 || a.size() == 1) {
        std::string end_first = full_ops(a, b, s, false);
        ops.append(end_first.rbegin(), end_first.rend());
        return;
    }
    const std::size_t h = a.size() / 2, m = b.size();
    const Seq upper(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(h)),
        lower(a.begin() + static_cast<std::ptrdiff_t>(h), a.end());
    const std::vector<std::int64_t> F = last_row(upper, b, s),
                                    R = last_row(Seq(lower.rbegin(), lower.rend()),
                                                 Seq(b.rbegin(), b.rend()), s);
    std::size_t split = 0;
    for (std::size_t k = 1; k <= m; ++k)
        if (F[k] + R[m - k] > F[split] + R[m - split])
            split = k;
    hirschberg(upper, Seq(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(split)), s, ops);
    hirschberg(lower, Seq(b.begin() + static_cast<std::ptrdiff_t>(split), b.end()), s, ops);
}

inline std::string cigar(const std::string& ops) {
    std::string out;
    for (std::size_t k = 0; k < ops.size();) {
        std::size_t run = k;
        while (run < ops.size() && ops[run] == ops[k])
            ++run;
        out += std::to_string(run - k);
        out.push_back(ops[k]);
        k = run;
    }
    return out;
}

// The text of smith_waterman_cigar / needleman_wunsch_cigar for g <= 0; `linear_space` forces
// (or, false, forbids) the global route's recursion, which today's kernel takes from 2^24 cells.
inline std::string linear_cigar(const Seq& a, const Seq& b, const Scores& s, bool local,
                                bool linear_space) {
    if (local) {
        std::string end_first = full_ops(a, b, s, true);
        return cigar(std::string(end_first.rbegin(), end_first.rend()));
    }
    std::string ops;
    if (linear_space) {
        hirschberg(a, b, s, ops);
    } else {
        const std::string end_first = full_ops(a, b, s, false);
        ops.assign(end_first.rbegin(), end_first.rend());
    }
    return cigar(ops);
}

} // namespace quendal_seqs::testing::linear_oracle
