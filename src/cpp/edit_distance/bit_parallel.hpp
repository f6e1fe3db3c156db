// The one dispatch of the bit-parallel kernels, for a single pair and for a byte query cached
// over a batch alike: an empty side, a query of one mask word, or a mask block.
#pragma once

#include "edit_distance/bit_pattern.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace quendal_seqs::backend_generic {

// The default of Kernels::fits_word: a query of 1 to 64 tokens fits one mask word.
struct OneWordQuery {
    static bool fits_word(std::size_t n, std::size_t) { return n <= 64; }
};

// Kernels: empty(n, m) when a side is empty; else word(masks, query, target, options...) when
// fits_word(n, m), block(masks, ...) otherwise, each reading masks.word() or masks.block().
template <class Kernels, class Masks, class Token, class... Options>
auto bit_parallel(const Masks& masks, std::span<const Token> query, std::span<const Token> target,
                  Options... options) {
    const std::size_t n = query.size(), m = target.size();
    if (n == 0 || m == 0)
        return Kernels::empty(n, m);
    if (Kernels::fits_word(n, m))
        return Kernels::word(masks, query, target, options...);
    return Kernels::block(masks, query, target, options...);
}

// A single pair's masks, built when the kernel asks for them; the word on the stack.
template <class Token>
struct PairMasks {
    std::span<const Token> query;
    PatternWord<Token> word() const { return PatternWord<Token>(query); }
    PatternBlock<Token> block() const { return PatternBlock<Token>(query); }
};

// A byte query's masks, built once for a batch: the word or the block, as the default
// fits_word chooses (a family with another rule keeps masks of its own, as Jaro does).
class ByteWordOrBlock {
  public:
    explicit ByteWordOrBlock(std::span<const std::uint8_t> query) {
        if (query.empty())
            return;
        if (OneWordQuery::fits_word(query.size(), 0))
            word_.emplace(query);
        else
            block_.emplace(query);
    }
    const BytePatternWord& word() const { return *word_; }
    const BytePatternBlock& block() const { return *block_; }

  private:
    std::optional<BytePatternWord> word_;
    std::optional<BytePatternBlock> block_;
};

template <class Kernels, class Token, class... Options>
auto bit_parallel_pair(std::span<const Token> query, std::span<const Token> target,
                       Options... options) {
    return bit_parallel<Kernels>(PairMasks<Token>{query}, query, target, options...);
}

// The byte batch's kernel (byte_query.hpp) of a family: the value its single pair gives.
template <class Kernels, class CachedMasks = ByteWordOrBlock>
struct BitParallelBytes {
    using Masks = CachedMasks;
    template <class... Options>
    static auto on_bytes(const Masks& masks, std::span<const std::uint8_t> query,
                         std::span<const std::uint8_t> target, Options... options) {
        return bit_parallel<Kernels>(masks, query, target, options...);
    }
};

} // namespace quendal_seqs::backend_generic
