// The top-k functions and extract: score every target with a batch core, keep the k best.
#include "edit_distance/bind/batch_cores.hpp"
#include "edit_distance/bind/top_k.hpp"
#include "edit_distance/jaro.hpp"
#include "edit_distance/scorer_ids.hpp"
#include "module/casts.hpp"
#include "module/errors.hpp"
#include "module/registrations.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace quendal_seqs::backend_generic {

namespace {

constexpr JaroWinklerParams default_jaro_winkler{4, 0.1, 0.7};

// Distances rank lower first, similarities higher first; no cutoff anywhere.
nb::list rank_targets(std::uint32_t id, nb::handle query, const TargetSnapshot& targets,
                      std::size_t k, const JaroWinklerParams& jw) {
    auto lower = [&](const std::vector<std::int64_t>& scores) {
        return top_k_int64(targets.items(), scores, k, false);
    };
    auto higher = [&](const std::vector<double>& scores) {
        return top_k_double(targets.items(), scores, k, true);
    };
    switch (id) {
    case levenshtein_id: return lower(levenshtein_scores_core(query, targets, -1));
    case levenshtein_normalized_id:
        return higher(levenshtein_normalized_scores_core(query, targets, -1));
    case damerau_levenshtein_id: return lower(damerau_levenshtein_scores_core(query, targets));
    case damerau_levenshtein_normalized_id:
        return higher(damerau_levenshtein_normalized_scores_core(query, targets));
    case hamming_id: return lower(hamming_scores_core(query, targets));
    case hamming_normalized_id: return higher(hamming_normalized_scores_core(query, targets));
    case jaro_id: return higher(jaro_similarities_core(query, targets));
    case jaro_winkler_id:
        return higher(jaro_winkler_similarities_core(query, targets, jw.prefix_cap,
                                                     jw.prefix_weight, jw.prefix_threshold));
    case indel_id: return lower(indel_scores_core(query, targets));
    case indel_normalized_id: return higher(indel_normalized_scores_core(query, targets));
    case true_damerau_levenshtein_id:
        return lower(true_damerau_levenshtein_scores_core(query, targets));
    case true_damerau_levenshtein_normalized_id:
        return higher(true_damerau_levenshtein_normalized_scores_core(query, targets));
    }
    raise_value_error("unknown Scorer value");
}

template <ScorerId id>
nb::list top_k(nb::handle query, nb::handle targets, IntArg<std::size_t> k) {
    return rank_targets(id, query, TargetSnapshot(targets), k, default_jaro_winkler);
}

template <ScorerId id>
void def_top_k(nb::module_& m, const char* name) {
    m.def(name, &top_k<id>, "query"_a, "targets"_a, "k"_a = 5);
}

nb::list jaro_winkler_top_k(nb::handle query, nb::handle targets, IntArg<std::size_t> k,
                            double prefix_weight, double prefix_threshold,
                            IntArg<std::size_t> prefix_cap) {
    return rank_targets(jaro_winkler_id, query, TargetSnapshot(targets), k,
                        {prefix_cap, prefix_weight, prefix_threshold});
}

// The targets are taken before the id is checked, and the id before anything is scored.
nb::list extract(nb::handle query, nb::handle targets, IntArg<std::int32_t> scorer,
                 IntArg<std::size_t> k) {
    const TargetSnapshot snapshot(targets);
    const auto id = static_cast<std::uint32_t>(scorer.value); // negative ids are out of range
    if (id > last_scorer_id)
        raise_value_error("unknown Scorer value");
    return rank_targets(id, query, snapshot, k, default_jaro_winkler);
}

} // namespace

void def_levenshtein_top_k(nb::module_& m) { def_top_k<levenshtein_id>(m, "levenshtein_top_k"); }
void def_levenshtein_normalized_top_k(nb::module_& m) {
    def_top_k<levenshtein_normalized_id>(m, "levenshtein_normalized_top_k");
}
void def_damerau_levenshtein_top_k(nb::module_& m) {
    def_top_k<damerau_levenshtein_id>(m, "damerau_levenshtein_top_k");
}
void def_damerau_levenshtein_normalized_top_k(nb::module_& m) {
    def_top_k<damerau_levenshtein_normalized_id>(m, "damerau_levenshtein_normalized_top_k");
}
void def_hamming_top_k(nb::module_& m) { def_top_k<hamming_id>(m, "hamming_top_k"); }
void def_hamming_normalized_top_k(nb::module_& m) {
    def_top_k<hamming_normalized_id>(m, "hamming_normalized_top_k");
}
void def_indel_top_k(nb::module_& m) { def_top_k<indel_id>(m, "indel_top_k"); }
void def_indel_normalized_top_k(nb::module_& m) {
    def_top_k<indel_normalized_id>(m, "indel_normalized_top_k");
}
void def_true_damerau_levenshtein_top_k(nb::module_& m) {
    def_top_k<true_damerau_levenshtein_id>(m, "true_damerau_levenshtein_top_k");
}
void def_true_damerau_levenshtein_normalized_top_k(nb::module_& m) {
    def_top_k<true_damerau_levenshtein_normalized_id>(m,
                                                      "true_damerau_levenshtein_normalized_top_k");
}
void def_jaro_top_k(nb::module_& m) { def_top_k<jaro_id>(m, "jaro_top_k"); }
void def_jaro_winkler_top_k(nb::module_& m) {
    m.def("jaro_winkler_top_k", &jaro_winkler_top_k, "query"_a, "targets"_a, nb::kw_only(),
          "k"_a = 5, "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);
}
void def_extract(nb::module_& m) {
    m.def("extract", &extract, "query"_a, "targets"_a, nb::kw_only(), "scorer"_a, "k"_a = 5);
}

} // namespace quendal_seqs::backend_generic
