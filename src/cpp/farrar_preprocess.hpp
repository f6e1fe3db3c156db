// The symbol channel: a pair mapped onto at most 256 one-byte codes (equal symbols, equal codes),
// with the score bound and the score-cell width, for the byte-profile kernels.
#pragma once

#include "module/preprocess.hpp"

#include <nanobind/nanobind.h>

#include <cstdint>
#include <vector>

namespace quendal_seqs::backend_generic {

struct FarrarPreprocessed {
    std::uint8_t score_width = 64; // score cells only: codes are always one byte
    std::uint64_t symbol_count = 0;
    std::uint64_t score_bound = 0;
    // A bytes pair keeps its byte values as codes; every other pair numbers its symbols from 0
    // in first-seen order over the query, then the target.
    std::vector<std::uint8_t> query_symbols;
    std::vector<std::uint8_t> target_symbols;
};

inline constexpr const char* farrar_symbols_message =
    "Farrar token channel supports at most 256 distinct symbols";

FarrarPreprocessed farrar_preprocess_pair(nanobind::handle query, nanobind::handle target,
                                          const AlignmentScores<std::int64_t>& scores,
                                          std::uint32_t width);

} // namespace quendal_seqs::backend_generic
