/*
 * Binds the indel family through DistanceFamily. The traits give the pair kernel indel_distance,
 * the cached byte kernel IndelBytes, no cutoff, and normalization by the sum of both lengths as
 * Python reports them. normalized_scores takes len(query) before it snapshots the targets, and
 * each target's len() after that target's distance. The two exported cores take a snapshot that
 * has already been built.
 */
#include "edit_distance/bind/batch_cores.hpp"
#include "edit_distance/bind/distance_family.hpp"
#include "edit_distance/indel.hpp"
#include "module/registrations.hpp"

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

// Normalized by the lengths Python reports; the batch takes the query's before the targets.
struct IndelTraits {
    static constexpr FamilyNames names{"indel_score", "indel_normalized_score", "indel_scores",
                                       "indel_normalized_scores"};
    static constexpr bool takes_cutoff = false;
    static constexpr const char* mismatched_widths =
        "indel: mismatched token widths from preprocess";
    // Only the Python batch takes len(query) before the snapshot; indel_normalized_scores_core
    // takes it at its own start.
    static constexpr NormalizedLengths lengths = NormalizedLengths::python_query_first;
    using Bytes = IndelBytes;
    template <class Token>
    static std::uint64_t distance(std::span<const Token> q, std::span<const Token> t) {
        return indel_distance(q, t);
    }
    // A query of length 3 and a target of length 5 pass 8 to indel_normalize.
    static double normalize(std::uint64_t d, std::uint64_t query_length,
                            std::uint64_t target_length) {
        return indel_normalize(d, query_length + target_length);
    }
};

using Indel = DistanceFamily<IndelTraits>;
using Functions = DistanceFunctions<Indel>;

} // namespace

// Scores a snapshot a caller already holds, with no NumPy export.
std::vector<std::int64_t> indel_scores_core(nb::handle query, const TargetSnapshot& targets) {
    return Indel::scores_core(query, targets);
}

std::vector<double> indel_normalized_scores_core(nb::handle query, const TargetSnapshot& targets) {
    return Indel::normalized_scores_core(query, targets);
}

void def_indel_score(nb::module_& m) { Functions::def_score(m); }
void def_indel_normalized_score(nb::module_& m) { Functions::def_normalized_score(m); }
void def_indel_scores(nb::module_& m) { Functions::def_scores(m); }
void def_indel_normalized_scores(nb::module_& m) { Functions::def_normalized_scores(m); }

} // namespace quendal_seqs::backend_generic
