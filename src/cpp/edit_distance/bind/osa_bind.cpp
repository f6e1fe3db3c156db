/*
 * Binds the damerau_levenshtein family through DistanceFamily, with no cutoff. Its pair kernel is
 * damerau_levenshtein_distance and its cached byte kernel is DamerauLevenshteinBytes. Normalized
 * scores reuse levenshtein_normalize, taken from levenshtein.hpp, against the longer of the two
 * lengths in tokens, or bytes on the byte road. len() is never called. The two cores expose the
 * batch path on a snapshot a caller already holds.
 */
#include "edit_distance/bind/batch_cores.hpp"
#include "edit_distance/bind/distance_family.hpp"
#include "edit_distance/levenshtein.hpp"
#include "edit_distance/osa.hpp"
#include "module/registrations.hpp"

#include <algorithm>

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

// Normalized by the pair's lengths in tokens, as Levenshtein.
struct DamerauLevenshteinTraits {
    static constexpr FamilyNames names{
        "damerau_levenshtein_score", "damerau_levenshtein_normalized_score",
        "damerau_levenshtein_scores", "damerau_levenshtein_normalized_scores"};
    // With no cutoff, the Python functions take just query and target(s), and rank_by calls these
    // cores with two arguments.
    static constexpr bool takes_cutoff = false;
    static constexpr const char* mismatched_widths =
        "damerau_levenshtein: mismatched token widths from preprocess";
    static constexpr NormalizedLengths lengths = NormalizedLengths::tokens;
    using Bytes = DamerauLevenshteinBytes;
    template <class Token>
    static std::uint64_t distance(std::span<const Token> q, std::span<const Token> t) {
        return damerau_levenshtein_distance(q, t);
    }
    // The pair "ab"/"ba" as bytes gives n=m=2, so the distance is normalized against 2.
    static double normalize(std::uint64_t d, std::uint64_t n, std::uint64_t m) {
        return levenshtein_normalize(d, std::max(n, m));
    }
};

using DamerauLevenshtein = DistanceFamily<DamerauLevenshteinTraits>;
using Functions = DistanceFunctions<DamerauLevenshtein>;

} // namespace

// Reads the query's byte view once and reuses its cached masks for every byte-like target.
std::vector<std::int64_t> damerau_levenshtein_scores_core(nb::handle query,
                                                          const TargetSnapshot& targets) {
    return DamerauLevenshtein::scores_core(query, targets);
}

std::vector<double> damerau_levenshtein_normalized_scores_core(nb::handle query,
                                                               const TargetSnapshot& targets) {
    return DamerauLevenshtein::normalized_scores_core(query, targets);
}

void def_damerau_levenshtein_score(nb::module_& m) { Functions::def_score(m); }
void def_damerau_levenshtein_normalized_score(nb::module_& m) {
    Functions::def_normalized_score(m);
}
void def_damerau_levenshtein_scores(nb::module_& m) { Functions::def_scores(m); }
void def_damerau_levenshtein_normalized_scores(nb::module_& m) {
    Functions::def_normalized_scores(m);
}

} // namespace quendal_seqs::backend_generic
