// Restricted Damerau-Levenshtein (optimal string alignment) distance: adjacent transpositions
// cost 1 and no token is edited again after taking part in one. The query is the pattern.
#pragma once

#include "edit_distance/bit_pattern.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

// Hyyro's bit-parallel algorithm for this distance (2003), 1 <= n <= 64; m = 0 gives n.
// pm.get(token) is the token's one-word mask. Bits of VP above n only feed carries upward and
// never reach the score bit.
template <class Pattern, class Token>
std::uint64_t damerau_levenshtein_word(const Pattern& pm, std::size_t n,
                                       std::span<const Token> target) {
    std::uint64_t VP = low_bits(n), VN = 0, D0 = 0, PMp = 0;
    const std::uint64_t last = std::uint64_t{1} << (n - 1);
    std::uint64_t score = n;
    for (const Token t : target) {
        const std::uint64_t PM = pm.get(t);
        // TR uses the previous token's D0 and mask: a transposition ending at this token.
        const std::uint64_t TR = ((~D0 & PM) << 1) & PMp;
        D0 = (((VP & PM) + VP) ^ VP) | PM | VN | TR;
        const std::uint64_t HP = VN | ~(D0 | VP);
        const std::uint64_t HN = VP & D0;
        score += (HP & last) != 0;
        score -= (HN & last) != 0;
        const std::uint64_t HPs = (HP << 1) | 1;
        VP = (HN << 1) | ~(D0 | HPs);
        VN = D0 & HPs;
        PMp = PM;
    }
    return score;
}

// Any n >= 1: the word kernel over one number of W words. The addition's carry and the three
// left shifts' carries (HP, HN and the transposition term's ~D0 & PM) are passed up word to word.
template <class Pattern, class Token>
std::uint64_t damerau_levenshtein_multiword(const Pattern& pm, std::size_t n,
                                            std::span<const Token> target) {
    // Per word: VP, VN, the previous token's D0 and the previous token's mask.
    return with_word_state<4>(word_count(n), [&](auto state) {
        const std::size_t W = state.size() / 4;
        for (std::size_t w = 0; w < W; ++w)
            state[4 * w] = ~std::uint64_t{0};
        state[4 * (W - 1)] = low_bits(n - (W - 1) * 64);
        const std::uint64_t last = std::uint64_t{1} << ((n - 1) % 64);
        std::uint64_t score = n;
        for (const Token t : target) {
            const std::uint64_t* Eq = pm.get(t);
            std::uint64_t add_carry = 0, hp_carry = 1, hn_carry = 0, tr_carry = 0;
            for (std::size_t w = 0; w < W; ++w) {
                std::uint64_t* s = &state[4 * w];
                const std::uint64_t VP = s[0], VN = s[1], PM = Eq[w];
                const std::uint64_t fresh = ~s[2] & PM;
                const std::uint64_t TR = ((fresh << 1) | tr_carry) & s[3];
                tr_carry = fresh >> 63;
                const std::uint64_t D0 =
                    (add_with_carry(VP & PM, VP, add_carry) ^ VP) | PM | VN | TR;
                const std::uint64_t HP = VN | ~(D0 | VP);
                const std::uint64_t HN = VP & D0;
                if (w == W - 1) {
                    score += (HP & last) != 0;
                    score -= (HN & last) != 0;
                }
                const std::uint64_t HPs = (HP << 1) | hp_carry;
                const std::uint64_t HNs = (HN << 1) | hn_carry;
                hp_carry = HP >> 63;
                hn_carry = HN >> 63;
                s[0] = HNs | ~(D0 | HPs);
                s[1] = D0 & HPs;
                s[2] = D0;
                s[3] = PM;
            }
        }
        return score;
    });
}

inline std::uint64_t damerau_levenshtein_distance_bytes_word(std::span<const std::uint8_t> query,
                                                             std::span<const std::uint8_t> target) {
    return damerau_levenshtein_word(BytePatternWord(query), query.size(), target);
}

// The row programme the bit-parallel kernels replaced, kept as their oracle. Three rows over query
// prefix lengths 0..n, the target scanned token by token; n, m >= 1.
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

template <class Token>
std::uint64_t damerau_levenshtein_distance(std::span<const Token> query,
                                           std::span<const Token> target) {
    if (query.empty())
        return target.size();
    if (query.size() <= 64)
        return damerau_levenshtein_word(PatternWord<Token>(query), query.size(), target);
    return damerau_levenshtein_multiword(PatternBlock<Token>(query), query.size(), target);
}

// One byte query against many byte targets: the masks are built once, and every distance is
// the one damerau_levenshtein_distance gives.
class DamerauLevenshteinByteQuery {
  public:
    explicit DamerauLevenshteinByteQuery(std::span<const std::uint8_t> query) : query_(query) {
        if (query.size() > 64)
            block_.emplace(query);
        else if (!query.empty())
            word_.emplace(query);
    }
    std::uint64_t distance(std::span<const std::uint8_t> target) const {
        if (query_.empty())
            return target.size();
        return word_ ? damerau_levenshtein_word(*word_, query_.size(), target)
                     : damerau_levenshtein_multiword(*block_, query_.size(), target);
    }
    std::size_t length() const { return query_.size(); }

  private:
    std::span<const std::uint8_t> query_;
    std::optional<BytePatternWord> word_;
    std::optional<BytePatternBlock> block_;
};

} // namespace quendal_seqs::backend_generic
