/*
 * Exposes the Indel distance to Python as four module functions: raw and normalized scores for one
 * pair, and their batch forms over a snapshot of targets. Single pairs go through indel_pair,
 * which hands both sides to indel_distance. Batch raw scores reuse one cached byte form of the
 * query across all targets. Normalized scores divide by the sum of the lengths Python reports for
 * query and target.
 */
#include "edit_distance/batch_cores.hpp"
#include "edit_distance/indel.hpp"
#include "edit_distance/pair_road.hpp"
#include "module/numpy_export.hpp"
#include "module/registrations.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace quendal_seqs::backend_generic {

namespace {

std::uint64_t indel_pair(nb::handle query, nb::handle target) {
    return on_pair_road(query, target, "indel: mismatched token widths from preprocess",
                        [](auto q, auto t) { return indel_distance(q, t); });
}

// Divides by the sum of the two Python lengths, and two empty sides give 1.0. Example: d = 2 with
// lengths 3 and 5 gives 1 - 2/8 = 0.75.
double normalize(std::uint64_t d, std::uint64_t query_length, std::uint64_t target_length) {
    return indel_normalize(d, query_length + target_length);
}

std::vector<double> indel_normalized_scores_with(nb::handle query, std::uint64_t query_length,
                                                 const TargetSnapshot& targets) {
    return normalized_by_python_lengths<IndelByteQuery>(query, query_length, targets, &indel_pair,
                                                        &normalize);
}

// Example: "abc" against "abd" has an LCS of 2, so the distance is 3 + 3 - 2 x 2 = 2.
std::int64_t indel_score(nb::handle query, nb::handle target) {
    return static_cast<std::int64_t>(indel_pair(query, target));
}

double indel_normalized_score(nb::handle query, nb::handle target) {
    const std::uint64_t d = indel_pair(query, target);
    const std::uint64_t query_length = python_length(query);
    return normalize(d, query_length, python_length(target));
}

Int64Array indel_scores(nb::handle query, nb::handle targets) {
    return export_int64(indel_scores_core(query, TargetSnapshot(targets)));
}

// The query's length comes first, before the targets are taken.
Float64Array indel_normalized_scores(nb::handle query, nb::handle targets) {
    const std::uint64_t query_length = python_length(query);
    return export_float64(
        indel_normalized_scores_with(query, query_length, TargetSnapshot(targets)));
}

} // namespace

// The first lambda scores a target's bytes against the query cached once as IndelByteQuery. The
// second scores a query/target handle pair through indel_pair, the same path indel_score takes.
std::vector<std::int64_t> indel_scores_core(nb::handle query, const TargetSnapshot& targets) {
    return score_each_target_by_bytes<std::int64_t, IndelByteQuery>(
        query, targets,
        [](const IndelByteQuery& cached, nb::handle, auto bytes) {
            return static_cast<std::int64_t>(cached.distance(bytes));
        },
        [](nb::handle q, nb::handle t) { return static_cast<std::int64_t>(indel_pair(q, t)); });
}

// Gives the same scores as indel_normalized_scores, but returns them as a vector instead of
// exporting them as a NumPy array.
std::vector<double> indel_normalized_scores_core(nb::handle query, const TargetSnapshot& targets) {
    return indel_normalized_scores_with(query, python_length(query), targets);
}

void def_indel_score(nb::module_& m) { m.def("indel_score", &indel_score, "query"_a, "target"_a); }
void def_indel_normalized_score(nb::module_& m) {
    m.def("indel_normalized_score", &indel_normalized_score, "query"_a, "target"_a);
}
void def_indel_scores(nb::module_& m) {
    m.def("indel_scores", &indel_scores, "query"_a, "targets"_a);
}
void def_indel_normalized_scores(nb::module_& m) {
    m.def("indel_normalized_scores", &indel_normalized_scores, "query"_a, "targets"_a);
}

} // namespace quendal_seqs::backend_generic
