// Match masks of a query for the bit-parallel kernels: query position i is bit i % 64 of word
// i / 64 in the mask of the token it holds.
#pragma once

#include <tsl/robin_map.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace quendal_seqs::backend_generic {

inline std::size_t word_count(std::size_t n) { return (n + 63) / 64; }

// Bits 0 .. n-1 set; n may be 64, where 1 << 64 is undefined.
inline std::uint64_t low_bits(std::size_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// Queries of at most 64 bytes: one word per byte value, on the stack.
struct BytePatternWord {
    std::array<std::uint64_t, 256> masks;

    explicit BytePatternWord(std::span<const std::uint8_t> query) {
        masks.fill(0);
        for (std::size_t i = 0; i < query.size(); ++i)
            masks[query[i]] |= std::uint64_t{1} << i;
    }
    std::uint64_t get(std::uint8_t b) const { return masks[b]; }
};

// Queries of at most 64 wide tokens: one word per distinct query token; absent tokens read 0.
template <class Token>
struct TokenPatternWord {
    tsl::robin_map<Token, std::uint64_t> masks;

    explicit TokenPatternWord(std::span<const Token> query) {
        masks.reserve(query.size());
        for (std::size_t i = 0; i < query.size(); ++i)
            masks[query[i]] |= std::uint64_t{1} << i;
    }
    std::uint64_t get(Token t) const {
        const auto it = masks.find(t);
        return it == masks.end() ? 0 : it->second;
    }
};

template <class Token>
using PatternWord = std::conditional_t<std::is_same_v<Token, std::uint8_t>, BytePatternWord,
                                       TokenPatternWord<Token>>;

// Any byte query: the W words of byte value b lie together at b * W.
struct BytePatternBlock {
    std::size_t words;
    std::vector<std::uint64_t> masks;

    explicit BytePatternBlock(std::span<const std::uint8_t> query)
        : words(word_count(query.size())), masks(256 * words, 0) {
        for (std::size_t i = 0; i < query.size(); ++i)
            masks[query[i] * words + i / 64] |= std::uint64_t{1} << (i % 64);
    }
    const std::uint64_t* get(std::uint8_t b) const { return masks.data() + b * words; }
};

// Wide tokens: W words per distinct query token in one pool; the pool's first W words are the
// all-zero mask that every token absent from the query reads.
template <class Token>
struct TokenPatternBlock {
    std::size_t words;
    tsl::robin_map<Token, std::size_t> offsets;
    std::vector<std::uint64_t> masks;

    explicit TokenPatternBlock(std::span<const Token> query) : words(word_count(query.size())) {
        offsets.reserve(query.size());
        for (Token t : query)
            offsets.try_emplace(t, (offsets.size() + 1) * words);
        masks.assign((offsets.size() + 1) * words, 0);
        for (std::size_t i = 0; i < query.size(); ++i)
            masks[offsets.find(query[i])->second + i / 64] |= std::uint64_t{1} << (i % 64);
    }
    const std::uint64_t* get(Token t) const {
        const auto it = offsets.find(t);
        return masks.data() + (it == offsets.end() ? 0 : it->second);
    }
};

template <class Token>
using PatternBlock = std::conditional_t<std::is_same_v<Token, std::uint8_t>, BytePatternBlock,
                                        TokenPatternBlock<Token>>;

} // namespace quendal_seqs::backend_generic
