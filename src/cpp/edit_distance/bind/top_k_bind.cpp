// The top-k functions and extract: score every target with a batch core, keep the k best.
#include "edit_distance/bind/scorer_table.hpp"
#include "module/casts.hpp"
#include "module/errors.hpp"
#include "module/registrations.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace quendal_seqs::backend_generic {

namespace {

// The fields are read as {prefix_cap, prefix_weight, prefix_threshold}, as in jaro_winkler_top_k:
// cap 4, weight 0.1, threshold 0.7, the same values as the Python defaults of jaro_winkler_top_k.
constexpr JaroWinklerParams default_jaro_winkler{4, 0.1, 0.7};

// id must index scorer_table. extract checks this, and the other callers pass fixed ids. The
// scoring direction comes from the row itself, so no caller can pass the wrong one.
nb::list rank_targets(std::uint32_t id, nb::handle query, const TargetSnapshot& targets,
                      std::size_t k, const JaroWinklerParams& jw) {
    const ScorerRow& row = scorer_table[id];
    return row.rank(query, targets, k, row.higher_is_better, jw);
}

// Every fixed-scorer top-k passes default_jaro_winkler. The targets are snapshotted once, before
// any scoring.
template <ScorerId id>
nb::list top_k(nb::handle query, nb::handle targets, IntArg<std::size_t> k) {
    return rank_targets(id, query, TargetSnapshot(targets), k, default_jaro_winkler);
}

template <ScorerId id>
void def_top_k(nb::module_& m) {
    // The Python name comes from the scorer's table row. k may be passed by position and defaults
    // to 5.
    m.def(scorer_table[id].top_k_name, &top_k<id>, "query"_a, "targets"_a, "k"_a = 5);
}

// The three prefix values are passed through without any range check here.
nb::list jaro_winkler_top_k(nb::handle query, nb::handle targets, IntArg<std::size_t> k,
                            double prefix_weight, double prefix_threshold,
                            IntArg<std::size_t> prefix_cap) {
    // The braces build the params in field order, so prefix_cap comes first even though it is the
    // last Python argument.
    return rank_targets(jaro_winkler_id, query, TargetSnapshot(targets), k,
                        {prefix_cap, prefix_weight, prefix_threshold});
}

// The targets are taken before the id is checked, and the id before anything is scored.
nb::list extract(nb::handle query, nb::handle targets, IntArg<std::int32_t> scorer,
                 IntArg<std::size_t> k) {
    const TargetSnapshot snapshot(targets);
    const auto id = static_cast<std::uint32_t>(scorer.value); // negative ids are out of range
    // For example, scorer=-1 becomes 4294967295 after the cast and fails this one comparison, like
    // any id past the last.
    if (id > last_scorer_id)
        raise_value_error("unknown Scorer value");
    // Choosing Jaro-Winkler through extract always uses the default prefix parameters.
    return rank_targets(id, query, snapshot, k, default_jaro_winkler);
}

} // namespace

// Each registrar binds one scorer's top-k. The template id selects both the table row and the
// name.
void def_levenshtein_top_k(nb::module_& m) { def_top_k<levenshtein_id>(m); }
void def_levenshtein_normalized_top_k(nb::module_& m) { def_top_k<levenshtein_normalized_id>(m); }
void def_damerau_levenshtein_top_k(nb::module_& m) { def_top_k<damerau_levenshtein_id>(m); }
void def_damerau_levenshtein_normalized_top_k(nb::module_& m) {
    def_top_k<damerau_levenshtein_normalized_id>(m);
}
void def_hamming_top_k(nb::module_& m) { def_top_k<hamming_id>(m); }
void def_hamming_normalized_top_k(nb::module_& m) { def_top_k<hamming_normalized_id>(m); }
void def_indel_top_k(nb::module_& m) { def_top_k<indel_id>(m); }
void def_indel_normalized_top_k(nb::module_& m) { def_top_k<indel_normalized_id>(m); }
void def_true_damerau_levenshtein_top_k(nb::module_& m) {
    def_top_k<true_damerau_levenshtein_id>(m);
}
void def_true_damerau_levenshtein_normalized_top_k(nb::module_& m) {
    def_top_k<true_damerau_levenshtein_normalized_id>(m);
}
void def_jaro_top_k(nb::module_& m) { def_top_k<jaro_id>(m); }
// Everything after targets is keyword-only, with the same defaults as default_jaro_winkler and k
// defaulting to 5.
void def_jaro_winkler_top_k(nb::module_& m) {
    m.def(scorer_table[jaro_winkler_id].top_k_name, &jaro_winkler_top_k, "query"_a, "targets"_a,
          nb::kw_only(), "k"_a = 5, "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7,
          "prefix_cap"_a = 4);
}
// scorer has no default, so it is a required keyword argument.
void def_extract(nb::module_& m) {
    m.def("extract", &extract, "query"_a, "targets"_a, nb::kw_only(), "scorer"_a, "k"_a = 5);
}

} // namespace quendal_seqs::backend_generic
