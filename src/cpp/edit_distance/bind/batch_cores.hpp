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

std::vector<std::int64_t> damerau_levenshtein_scores_core(nanobind::handle query,
                                                          const TargetSnapshot& targets);
std::vector<double> damerau_levenshtein_normalized_scores_core(nanobind::handle query,
                                                               const TargetSnapshot& targets);

std::vector<std::int64_t> hamming_scores_core(nanobind::handle query,
                                              const TargetSnapshot& targets);
// len(query) once, after the distances.
std::vector<double> hamming_normalized_scores_core(nanobind::handle query,
                                                   const TargetSnapshot& targets);

std::vector<std::int64_t> indel_scores_core(nanobind::handle query, const TargetSnapshot& targets);
// len(query) once, before the first target; len(target) per target.
std::vector<double> indel_normalized_scores_core(nanobind::handle query,
                                                 const TargetSnapshot& targets);

std::vector<std::int64_t> true_damerau_levenshtein_scores_core(nanobind::handle query,
                                                               const TargetSnapshot& targets);
// len(query) once, before the first target; len(target) per target.
std::vector<double> true_damerau_levenshtein_normalized_scores_core(nanobind::handle query,
                                                                    const TargetSnapshot& targets);

double jaro_similarity_core(nanobind::handle query, nanobind::handle target);
std::vector<double> jaro_similarities_core(nanobind::handle query, const TargetSnapshot& targets);
std::vector<double> jaro_winkler_similarities_core(nanobind::handle query,
                                                   const TargetSnapshot& targets,
                                                   std::size_t prefix_cap, double prefix_weight,
                                                   double prefix_threshold);

} // namespace quendal_seqs::backend_generic
