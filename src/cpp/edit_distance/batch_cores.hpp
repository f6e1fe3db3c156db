// Batch cores of the edit-distance and similarity scorers: one score per target of a snapshot,
// shared by the batch functions, the top-k functions and extract.
#pragma once

#include "module/batch.hpp"

#include <cstdint>
#include <vector>

namespace quendal_seqs::backend_generic {

std::vector<std::int64_t>
levenshtein_scores_core(nanobind::handle query, const TargetSnapshot& targets, std::int64_t cutoff);
std::vector<double> levenshtein_normalized_scores_core(nanobind::handle query,
                                                       const TargetSnapshot& targets,
                                                       std::int64_t cutoff);

} // namespace quendal_seqs::backend_generic
