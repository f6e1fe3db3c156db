/*
 * Describes true Damerau-Levenshtein as a traits type and hands it to the generic DistanceFamily
 * and DistanceFunctions templates. The family supplies the two batch cores, and the functions type
 * supplies the four Python bindings. This file keeps only the scorer-specific parts: the Python
 * names, the width-mismatch message, the kernel call, the normalisation, and whether a cutoff is
 * taken.
 */
#include "edit_distance/bind/batch_cores.hpp"
#include "edit_distance/bind/distance_family.hpp"
#include "edit_distance/levenshtein.hpp"
#include "edit_distance/true_damerau.hpp"
#include "module/registrations.hpp"

#include <algorithm>

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

// Normalized by the larger of the lengths Python reports; the batch takes the targets first,
// then the query's length (unlike Indel's).
struct TrueDamerauLevenshteinTraits {
    // The four Python names in the order single raw, single normalized, batch raw, batch
    // normalized.
    static constexpr FamilyNames names{
        "true_damerau_levenshtein_score", "true_damerau_levenshtein_normalized_score",
        "true_damerau_levenshtein_scores", "true_damerau_levenshtein_normalized_scores"};
    // These functions take no cutoff argument.
    static constexpr bool takes_cutoff = false;
    // The error text used when the query and target token widths differ.
    static constexpr const char* mismatched_widths =
        "true_damerau_levenshtein: mismatched token widths";
    static constexpr NormalizedLengths lengths = NormalizedLengths::python;
    using Bytes = TrueDamerauLevenshteinBytes;
    // One template serves every token width; the two spans always share the same Token type.
    template <class Token>
    static std::uint64_t distance(std::span<const Token> q, std::span<const Token> t) {
        return true_damerau_levenshtein_distance(q, t);
    }
    // For example, d = 2 with lengths 5 and 8 gives levenshtein_normalize(2, 8). Because the
    // larger length is taken, swapping query and target gives the same value.
    static double normalize(std::uint64_t d, std::uint64_t query_length,
                            std::uint64_t target_length) {
        return levenshtein_normalize(d, std::max(query_length, target_length));
    }
};

using TrueDamerauLevenshtein = DistanceFamily<TrueDamerauLevenshteinTraits>;
using Functions = DistanceFunctions<TrueDamerauLevenshtein>;

} // namespace

// The family's raw batch core, exposed outside this file for other callers.
std::vector<std::int64_t> true_damerau_levenshtein_scores_core(nb::handle query,
                                                               const TargetSnapshot& targets) {
    return TrueDamerauLevenshtein::scores_core(query, targets);
}

// The normalized batch core, using the lengths Python reports for the query and each target.
std::vector<double> true_damerau_levenshtein_normalized_scores_core(nb::handle query,
                                                                    const TargetSnapshot& targets) {
    return TrueDamerauLevenshtein::normalized_scores_core(query, targets);
}

// Each registrar defines one Python function through the family's bindings.
void def_true_damerau_levenshtein_score(nb::module_& m) { Functions::def_score(m); }
void def_true_damerau_levenshtein_normalized_score(nb::module_& m) {
    Functions::def_normalized_score(m);
}
void def_true_damerau_levenshtein_scores(nb::module_& m) { Functions::def_scores(m); }
void def_true_damerau_levenshtein_normalized_scores(nb::module_& m) {
    Functions::def_normalized_scores(m);
}

} // namespace quendal_seqs::backend_generic
