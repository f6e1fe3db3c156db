// Levenshtein distance: Myers' bit-vector algorithm in Hyyro's formulation (2003), the query as
// the pattern and the target scanned token by token.
#pragma once

#include "edit_distance/bit_pattern.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

// A negative cutoff means none. With a cutoff c the scan stops once the score exceeds c plus the
// tokens left, since the score moves by at most one per token: the result is min(distance, c+1).
inline bool levenshtein_past_cutoff(std::int64_t cutoff, std::uint64_t score, std::uint64_t left) {
    return cutoff >= 0 && static_cast<std::uint64_t>(cutoff) + left < score;
}

// 1 <= n <= 64; pm.get(token) is the token's one-word mask.
template <class Pattern, class Token>
std::uint64_t levenshtein_word(const Pattern& pm, std::size_t n, std::span<const Token> target,
                               std::int64_t cutoff) {
    const std::size_t m = target.size();
    std::uint64_t VP = low_bits(n), VN = 0;
    const std::uint64_t last = std::uint64_t{1} << (n - 1);
    std::uint64_t score = n;
    for (std::size_t j = 0; j < m; ++j) {
        const std::uint64_t X = pm.get(target[j]) | VN;
        const std::uint64_t D0 = (((X & VP) + VP) ^ VP) | X;
        std::uint64_t HP = VN | ~(D0 | VP);
        std::uint64_t HN = VP & D0;
        score += (HP & last) != 0;
        score -= (HN & last) != 0;
        HP = (HP << 1) | 1;
        HN <<= 1;
        VN = D0 & HP;
        VP = HN | ~(D0 | HP);
        if (levenshtein_past_cutoff(cutoff, score, m - j - 1))
            return static_cast<std::uint64_t>(cutoff) + 1;
    }
    return score;
}

inline std::uint64_t levenshtein_distance_bytes_word(std::span<const std::uint8_t> query,
                                                     std::span<const std::uint8_t> target,
                                                     std::int64_t cutoff) {
    return levenshtein_word(BytePatternWord(query), query.size(), target, cutoff);
}

// Any n >= 1: W words with the addition's carry and the horizontal shifts' carries passed up.
// Bits of the last word above n only feed carries upward and never reach the score bit.
template <class Pattern, class Token>
std::uint64_t levenshtein_multiword(const Pattern& pm, std::size_t n, std::span<const Token> target,
                                    std::int64_t cutoff) {
    const std::size_t W = word_count(n), m = target.size();
    std::vector<std::uint64_t> VP(W, ~std::uint64_t{0}), VN(W, 0);
    VP[W - 1] = low_bits(n - (W - 1) * 64);
    const std::uint64_t last = std::uint64_t{1} << ((n - 1) % 64);
    std::uint64_t score = n;
    for (std::size_t j = 0; j < m; ++j) {
        const std::uint64_t* Eq = pm.get(target[j]);
        std::uint64_t add_carry = 0, hp_carry = 1, hn_carry = 0;
        for (std::size_t w = 0; w < W; ++w) {
            const std::uint64_t vp = VP[w], vn = VN[w];
            const std::uint64_t X = Eq[w] | vn;
            const std::uint64_t xp = X & vp;
            std::uint64_t sum;
            const bool c1 = __builtin_add_overflow(vp, xp, &sum);
            const bool c2 = __builtin_add_overflow(sum, add_carry, &sum);
            add_carry = c1 | c2;
            const std::uint64_t D0 = (sum ^ vp) | X;
            const std::uint64_t HP = vn | ~(D0 | vp);
            const std::uint64_t HN = vp & D0;
            if (w == W - 1) {
                score += (HP & last) != 0;
                score -= (HN & last) != 0;
            }
            const std::uint64_t HPs = (HP << 1) | hp_carry;
            const std::uint64_t HNs = (HN << 1) | hn_carry;
            hp_carry = HP >> 63;
            hn_carry = HN >> 63;
            VN[w] = D0 & HPs;
            VP[w] = HNs | ~(D0 | HPs);
        }
        if (levenshtein_past_cutoff(cutoff, score, m - j - 1))
            return static_cast<std::uint64_t>(cutoff) + 1;
    }
    return score;
}

// The empty-side shortcuts give the other side's length, cutoff or not. Bytes (and 8-bit
// tokens) take the one-word kernel up to 64 tokens; wider tokens always use the mask map.
template <class Token>
std::uint64_t levenshtein_distance(std::span<const Token> query, std::span<const Token> target,
                                   std::int64_t cutoff) {
    if (query.empty())
        return target.size();
    if (target.empty())
        return query.size();
    if constexpr (std::is_same_v<Token, std::uint8_t>) {
        if (query.size() <= 64)
            return levenshtein_distance_bytes_word(query, target, cutoff);
    }
    return levenshtein_multiword(PatternBlock<Token>(query), query.size(), target, cutoff);
}

// One byte query against many byte targets: the masks are built once, and every distance is
// the one levenshtein_distance_bytes gives.
class LevenshteinByteQuery {
  public:
    explicit LevenshteinByteQuery(std::span<const std::uint8_t> query) : query_(query) {
        if (query.size() <= 64)
            word_.emplace(query);
        else
            block_.emplace(query);
    }

    std::size_t size() const { return query_.size(); }

    std::uint64_t distance(std::span<const std::uint8_t> target, std::int64_t cutoff) const {
        const std::size_t n = query_.size();
        if (n == 0)
            return target.size();
        if (target.empty())
            return n;
        return word_ ? levenshtein_word(*word_, n, target, cutoff)
                     : levenshtein_multiword(*block_, n, target, cutoff);
    }

  private:
    std::span<const std::uint8_t> query_;
    std::optional<BytePatternWord> word_;
    std::optional<BytePatternBlock> block_;
};

inline constexpr auto levenshtein_distance_bytes = &levenshtein_distance<std::uint8_t>;
inline constexpr auto levenshtein_distance_u16 = &levenshtein_distance<std::uint16_t>;
inline constexpr auto levenshtein_distance_u32 = &levenshtein_distance<std::uint32_t>;
inline constexpr auto levenshtein_distance_u64 = &levenshtein_distance<std::uint64_t>;

// Similarity 1 - d / max(n, m), never outside [0, 1]; two empty sides are equal.
inline double levenshtein_normalize(std::uint64_t distance, std::uint64_t longest) {
    if (longest == 0)
        return 1.0;
    const double r = static_cast<double>(distance) / static_cast<double>(longest);
    return r >= 1.0 ? 0.0 : 1.0 - r;
}

} // namespace quendal_seqs::backend_generic
