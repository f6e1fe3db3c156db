// The linear path-info operations, for the CIGAR functions that return the cigar of a linear
// path (positive gap scores).
#pragma once

#include "module/result_classes.hpp"

#include <nanobind/nanobind.h>

#include <cstdint>

namespace quendal_seqs::backend_generic {

// width: as preprocess takes it (0 = automatic).
AlignmentPath smith_waterman_linear_path_info(nanobind::handle query, nanobind::handle target,
                                              std::int64_t match, std::int64_t mismatch,
                                              std::int64_t gap, std::uint32_t width);
AlignmentPath needleman_wunsch_linear_path_info(nanobind::handle query, nanobind::handle target,
                                                std::int64_t match, std::int64_t mismatch,
                                                std::int64_t gap, std::uint32_t width);

} // namespace quendal_seqs::backend_generic
