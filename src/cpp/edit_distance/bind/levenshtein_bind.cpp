/*
 * Binds the Levenshtein family through DistanceFamily with a cutoff. Each Python function ends in
 * score_cutoff=None, converted to an int64 before query or target is read. The converted cutoff
 * goes to levenshtein_distance and to the cached LevenshteinBytes kernel. Normalization uses the
 * pair's own lengths in tokens, or bytes on the byte road, and never calls len(). The two exported
 * cores take the cutoff explicitly, and rank_by passes -1.
 */
#include "edit_distance/bind/batch_cores.hpp"
#include "edit_distance/bind/distance_family.hpp"
#include "edit_distance/levenshtein.hpp"
#include "module/registrations.hpp"

#include <algorithm>

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

struct LevenshteinTraits {
    static constexpr FamilyNames names{"levenshtein_score", "levenshtein_normalized_score",
                                       "levenshtein_scores", "levenshtein_normalized_scores"};
    static constexpr bool takes_cutoff = true;
    static constexpr const char* mismatched_widths =
        "levenshtein: mismatched token widths from preprocess";
    // On the byte road the batch normalizes with cached.query().size() and bytes.size().
    static constexpr NormalizedLengths lengths = NormalizedLengths::tokens;
    using Bytes = LevenshteinBytes;
    template <class Token>
    static std::uint64_t distance(std::span<const Token> q, std::span<const Token> t,
                                  std::int64_t cutoff) {
        return levenshtein_distance(q, t, cutoff);
    }
    // With n=3 and m=5 the distance is normalized against 5.
    static double normalize(std::uint64_t d, std::uint64_t n, std::uint64_t m) {
        return levenshtein_normalize(d, std::max(n, m));
    }
};

using Levenshtein = DistanceFamily<LevenshteinTraits>;
using Functions = DistanceFunctions<Levenshtein>;

} // namespace

// The cutoff is passed to the family untouched.
std::vector<std::int64_t> levenshtein_scores_core(nb::handle query, const TargetSnapshot& targets,
                                                  std::int64_t cutoff) {
    return Levenshtein::scores_core(query, targets, cutoff);
}

std::vector<double> levenshtein_normalized_scores_core(nb::handle query,
                                                       const TargetSnapshot& targets,
                                                       std::int64_t cutoff) {
    return Levenshtein::normalized_scores_core(query, targets, cutoff);
}

void def_levenshtein_score(nb::module_& m) { Functions::def_score(m); }
void def_levenshtein_normalized_score(nb::module_& m) { Functions::def_normalized_score(m); }
void def_levenshtein_scores(nb::module_& m) { Functions::def_scores(m); }
void def_levenshtein_normalized_scores(nb::module_& m) { Functions::def_normalized_scores(m); }

} // namespace quendal_seqs::backend_generic
