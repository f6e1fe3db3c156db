// Indel distance (insertions and deletions only): n + m - 2 x LCS. The query is the pattern.
#pragma once

#include "edit_distance/bit_parallel.hpp"
#include "edit_distance/lcs.hpp"

#include <cstdint>
#include <span>

namespace quendal_seqs::backend_generic {

struct IndelKernels : OneWordQuery {
    static std::uint64_t empty(std::size_t n, std::size_t m) { return n + m; }
    template <class Masks, class Token>
    static std::uint64_t word(const Masks& masks, std::span<const Token> query,
                              std::span<const Token> target) {
        return query.size() + target.size() - 2 * LcsKernels::word(masks, query, target);
    }
    template <class Masks, class Token>
    static std::uint64_t block(const Masks& masks, std::span<const Token> query,
                               std::span<const Token> target) {
        return query.size() + target.size() - 2 * LcsKernels::block(masks, query, target);
    }
};

template <class Token>
std::uint64_t indel_distance(std::span<const Token> query, std::span<const Token> target) {
    return bit_parallel_pair<IndelKernels>(query, target);
}

using IndelBytes = BitParallelBytes<IndelKernels>;

// 1 - d / (Lq + Lt) with the lengths Python reports; no clamp.
inline double indel_normalize(std::uint64_t distance, std::uint64_t total_length) {
    if (total_length == 0)
        return 1.0;
    return 1.0 - static_cast<double>(distance) / static_cast<double>(total_length);
}

} // namespace quendal_seqs::backend_generic
