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

// State of a multi-word kernel: Fields words per 64-bit word of the pattern, word w's fields at
// w * Fields. Up to 8 pattern words the state is a fixed array, so the compiler unrolls the word
// loop and keeps the state in registers; f sees the storage with the whole state zeroed.
template <std::size_t Fields, class F>
decltype(auto) with_word_state(std::size_t words, F&& f) {
    switch (words) {
    case 2: return f(std::array<std::uint64_t, 2 * Fields>{});
    case 3: return f(std::array<std::uint64_t, 3 * Fields>{});
    case 4: return f(std::array<std::uint64_t, 4 * Fields>{});
    case 5: return f(std::array<std::uint64_t, 5 * Fields>{});
    case 6: return f(std::array<std::uint64_t, 6 * Fields>{});
    case 7: return f(std::array<std::uint64_t, 7 * Fields>{});
    case 8: return f(std::array<std::uint64_t, 8 * Fields>{});
    default: return f(std::vector<std::uint64_t>(words * Fields, 0));
    }
}

// a + b + carry_in over 64 bits; carry holds the carry in and receives the carry out.
inline std::uint64_t add_with_carry(std::uint64_t a, std::uint64_t b, std::uint64_t& carry) {
    std::uint64_t sum;
    const bool c1 = __builtin_add_overflow(a, b, &sum);
    const bool c2 = __builtin_add_overflow(sum, carry, &sum);
    carry = static_cast<std::uint64_t>(c1 | c2);
    return sum;
}

// x += y over N words as one number, the carry passed up. GCC keeps no carry flag across
// statements, so on x86-64 the chain is one add-with-carry instruction per word, written out;
// elsewhere (and past 4 words) the portable form.
template <std::size_t N>
inline void add_words(std::array<std::uint64_t, N>& x, const std::array<std::uint64_t, N>& y) {
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (N == 2)
        asm("addq %2, %0\n\tadcq %3, %1" : "+r"(x[0]), "+r"(x[1]) : "rm"(y[0]), "rm"(y[1]) : "cc");
    else if constexpr (N == 3)
        asm("addq %3, %0\n\tadcq %4, %1\n\tadcq %5, %2"
            : "+r"(x[0]), "+r"(x[1]), "+r"(x[2])
            : "rm"(y[0]), "rm"(y[1]), "rm"(y[2])
            : "cc");
    else if constexpr (N == 4)
        asm("addq %4, %0\n\tadcq %5, %1\n\tadcq %6, %2\n\tadcq %7, %3"
            : "+r"(x[0]), "+r"(x[1]), "+r"(x[2]), "+r"(x[3])
            : "rm"(y[0]), "rm"(y[1]), "rm"(y[2]), "rm"(y[3])
            : "cc");
    else
#endif
    {
        std::uint64_t carry = 0;
        for (std::size_t w = 0; w < N; ++w)
            x[w] = add_with_carry(x[w], y[w], carry);
    }
}

} // namespace quendal_seqs::backend_generic
