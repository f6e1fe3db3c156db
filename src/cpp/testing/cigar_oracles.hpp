// Kernels replaced by faster or smaller ones, kept as the oracles of the differential tests.
#pragma once

#include "profile_traceback/banded.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace quendal_seqs::testing {

// The banded traceback's former store: a whole (n + 1) x (m + 1) direction matrix, of which only
// the band is written and read.
struct FullMatrixBytes {
    std::uint64_t width;
    std::unique_ptr<std::uint8_t[]> bytes;

    FullMatrixBytes(std::uint64_t n, std::uint64_t m, std::uint64_t)
        : width(m + 1), bytes(profile_traceback::direction_matrix(n, m)) {}
    std::uint64_t at(std::uint64_t i, std::uint64_t j) const { return i * width + j; }
};

template <bool Local, class Cell>
std::optional<profile_traceback::ProfileCigarResult>
affine_banded_cigar_full_matrix(profile_traceback::Codes query, profile_traceback::Codes target,
                                const backend_generic::AlignmentScores<Cell>& sc,
                                std::int64_t expected) {
    return profile_traceback::affine_banded_cigar_rows<Local, FullMatrixBytes>(query, target, sc,
                                                                               expected);
}

} // namespace quendal_seqs::testing
