// The records behind the module's two result classes. nanobind builds each class's copy, move and
// destroy hooks from the record's special members, so these members ARE the hooks: move
// constructors are noexcept (a throwing move would fail the return of every result).
#pragma once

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

void bind_alignment_result_class(nanobind::module_& m);
void bind_alignment_path_class(nanobind::module_& m);
} // namespace quendal_seqs::backend_generic
