// The former true Damerau-Levenshtein kernel, kept as the oracle of the linear-space one:
// Lowrance and Wagner (1975) over the full matrix, with a map from each token to the last query
// row that holds it.
#pragma once

#include <tsl/robin_map.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace quendal_seqs::testing {

// Last finished query row (from 1) holding a token; 0 when none does.
template <class Token>
class LastRowMap {
  public:
    std::uint64_t get(Token t) const {
        const auto it = rows_.find(t);
        return it == rows_.end() ? 0 : it->second;
    }
    void set(Token t, std::uint64_t row) { rows_[t] = row; }

  private:
    tsl::robin_map<Token, std::uint64_t> rows_;
};

template <>
class LastRowMap<std::uint8_t> {
  public:
    std::uint64_t get(std::uint8_t t) const { return rows_[t]; }
    void set(std::uint8_t t, std::uint64_t row) { rows_[t] = row; }

  private:
    std::array<std::uint64_t, 256> rows_{};
};

template <class Token>
std::uint64_t true_damerau_levenshtein_matrix(std::span<const Token> query,
                                              std::span<const Token> target) {
    // An empty side needs no shortcut: row 1 and column 1 hold the answer.
    const std::size_t n = query.size(), m = target.size();
    // H[r][c], r, c >= 1: distance of the first r-1 query and c-1 target tokens. Row 0 and
    // column 0 hold S = n + m, above any distance, which keeps a transposition from an absent
    // row or column (i1 or j1 = 0) out of the minimum. The whole matrix stays: the
    // transposition term reads rows far above the current one.
    const std::size_t cols = m + 2;
    constexpr std::size_t max_cells =
        std::numeric_limits<std::ptrdiff_t>::max() / sizeof(std::uint64_t);
    std::size_t cells;
    if (__builtin_mul_overflow(n + 2, cols, &cells) || cells > max_cells)
        throw std::length_error("true_damerau_levenshtein: matrix too large");
    // Every entry is written below before it is read: no zero-fill.
    const std::unique_ptr<std::uint64_t[]> H(new std::uint64_t[cells]);
    auto at = [&](std::size_t r, std::size_t c) -> std::uint64_t& { return H[r * cols + c]; };
    const std::uint64_t S = n + m;
    at(0, 0) = S;
    for (std::size_t i = 0; i <= n; ++i) {
        at(i + 1, 0) = S;
        at(i + 1, 1) = i;
    }
    for (std::size_t j = 0; j <= m; ++j) {
        at(0, j + 1) = S;
        at(1, j + 1) = j;
    }
    LastRowMap<Token> last_row;
    for (std::size_t i = 1; i <= n; ++i) {
        const Token a = query[i - 1];
        std::uint64_t* row = &at(i + 1, 0);
        const std::uint64_t* up = &at(i, 0);
        std::size_t db = 0; // last column of this row where a matched
        for (std::size_t k = 1; k <= m; ++k) {
            const Token b = target[k - 1];
            const std::uint64_t i1 = last_row.get(b);
            const std::size_t j1 = db;
            std::uint64_t cost = 1;
            if (a == b) {
                cost = 0;
                db = k;
            }
            // i1 <= i - 1 and j1 <= k - 1: both gap counts are non-negative.
            const std::uint64_t transposition = at(i1, j1) + (i - i1 - 1) + 1 + (k - j1 - 1);
            row[k + 1] = std::min({up[k] + cost, row[k] + 1, up[k + 1] + 1, transposition});
        }
        last_row.set(a, i);
    }
    return at(n + 1, m + 1);
}

} // namespace quendal_seqs::testing
