// The records behind the module's five classes. nanobind builds each class's copy, move and
// destroy hooks from the record's special members, so these members ARE the hooks: move
// constructors are noexcept (a throwing move would fail the return of every result).
#pragma once

#include "edit_distance/threshold_iterator.hpp"
#include "farrar_preprocess.hpp"

#include <nanobind/nanobind.h>

#include <cstdint>
#include <memory>
#include <string>

namespace quendal_seqs::backend_generic {

// Members die in reverse order: operations, aligned_target, then aligned_query (a moved-from
// reference is null and released as nothing).
struct AlignmentResult {
    std::int64_t score = 0;
    std::uint64_t query_start = 0, query_end = 0, target_start = 0, target_end = 0;
    nanobind::object aligned_query, aligned_target;
    std::string operations;

    AlignmentResult() = default;
    AlignmentResult(const AlignmentResult&) = default;
    AlignmentResult(AlignmentResult&&) noexcept = default;
    AlignmentResult& operator=(const AlignmentResult&) = default;
    AlignmentResult& operator=(AlignmentResult&&) noexcept = default;
    ~AlignmentResult() = default;
};

// No aligned rows. Destruction frees cigar, then operations.
struct AlignmentPath {
    std::int64_t score = 0;
    std::uint64_t query_start = 0, query_end = 0, target_start = 0, target_end = 0;
    std::string operations;
    std::string cigar;
    std::uint64_t matches = 0, mismatches = 0, insertions = 0, deletions = 0, aligned_length = 0;

    AlignmentPath() = default;
    AlignmentPath(const AlignmentPath&) = default;
    AlignmentPath(AlignmentPath&&) noexcept = default;
    AlignmentPath& operator=(const AlignmentPath&) = default;
    AlignmentPath& operator=(AlignmentPath&&) noexcept = default;
    ~AlignmentPath() = default;
};

namespace detail {
// A prepared Smith-Waterman score: the pair's symbol channel and its linear-gap scores. Copies
// duplicate both code arrays; moves take them.
struct PreparedFarrarScore {
    FarrarPreprocessed channel;
    std::int64_t match = 0, mismatch = 0, gap = 0;

    PreparedFarrarScore() = default;
    PreparedFarrarScore(const PreparedFarrarScore&) = default;
    PreparedFarrarScore(PreparedFarrarScore&&) noexcept = default;
    PreparedFarrarScore& operator=(const PreparedFarrarScore&) = default;
    PreparedFarrarScore& operator=(PreparedFarrarScore&&) noexcept = default;
    ~PreparedFarrarScore() = default;
};
} // namespace detail

} // namespace quendal_seqs::backend_generic

namespace quendal_seqs::profile_traceback {
// A prepared affine CIGAR: the pair's symbol channel, the four scores and the optimal score found
// when it was prepared, with the kind (local or global) whose score it is.
struct PreparedAffineCigar {
    backend_generic::FarrarPreprocessed channel;
    std::int64_t match = 0, mismatch = 0, gap_open = 0, gap_extend = 0;
    std::int64_t stored_score = 0;
    bool has_score = false;
    bool local_score = false;

    PreparedAffineCigar() = default;
    PreparedAffineCigar(const PreparedAffineCigar&) = default;
    PreparedAffineCigar(PreparedAffineCigar&&) noexcept = default;
    PreparedAffineCigar& operator=(const PreparedAffineCigar&) = default;
    PreparedAffineCigar& operator=(PreparedAffineCigar&&) noexcept = default;
    ~PreparedAffineCigar() = default;
};
} // namespace quendal_seqs::profile_traceback

namespace quendal_seqs::backend_generic {
void bind_alignment_result_class(nanobind::module_& m);
void bind_alignment_path_class(nanobind::module_& m);
void bind_prepared_affine_cigar_class(nanobind::module_& m);
void bind_prepared_farrar_score_class(nanobind::module_& m);
// The class with its two methods, __iter__ and __next__.
void bind_threshold_iterator_class(nanobind::module_& m);
} // namespace quendal_seqs::backend_generic
