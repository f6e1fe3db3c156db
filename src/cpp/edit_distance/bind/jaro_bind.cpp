/*
 * Binds Jaro and Jaro-Winkler directly rather than through DistanceFamily: they return
 * similarities with nothing to normalize, and Jaro-Winkler takes three keyword-only parameters. A
 * single pair runs its kernel through on_pair_road. A batch builds one cached JaroBytes query for
 * a byte-like query and otherwise falls back to the single pair's function. On the byte road,
 * Jaro-Winkler applies jaro_winkler_boost to the cached Jaro value using the query's and the
 * target's bytes.
 */
#include "edit_distance/bind/batch_cores.hpp"
#include "edit_distance/bind/pair_road.hpp"
#include "edit_distance/byte_query.hpp"
#include "edit_distance/jaro.hpp"
#include "module/casts.hpp"
#include "module/numpy_export.hpp"
#include "module/registrations.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace quendal_seqs::backend_generic {

namespace {

// One message is shared by every Jaro and Jaro-Winkler road, so a width mismatch reads the same
// everywhere.
constexpr const char* jaro_mismatched_widths = "jaro: mismatched token widths from preprocess";

using JaroByteQuery = CachedByteQuery<JaroBytes>;

// The prefix is counted on the same reading of the pair as the Jaro value, so a one-shot side
// (a generator) still gets its boost.
double jaro_winkler_pair(nb::handle query, nb::handle target, const JaroWinklerParams& params) {
    return on_pair_road(query, target, jaro_mismatched_widths, [&](auto q, auto t, PairRoad) {
        return jaro_winkler_similarity(q, t, params);
    });
}

double jaro_winkler_similarity_py(nb::handle query, nb::handle target, double prefix_weight,
                                  double prefix_threshold, IntArg<std::size_t> prefix_cap) {
    // The brace order is cap, weight, threshold, which is not the order of the Python parameters.
    return jaro_winkler_pair(query, target, {prefix_cap, prefix_weight, prefix_threshold});
}

Float64Array jaro_similarities(nb::handle query, nb::handle targets) {
    // The snapshot is taken here; the core itself never sees the raw targets object.
    return export_float64(jaro_similarities_core(query, TargetSnapshot(targets)));
}

Float64Array jaro_winkler_similarities(nb::handle query, nb::handle targets, double prefix_weight,
                                       double prefix_threshold, IntArg<std::size_t> prefix_cap) {
    // The core takes the cap first and then weight and threshold, the same order rank_by unpacks
    // from JaroWinklerParams.
    return export_float64(jaro_winkler_similarities_core(query, TargetSnapshot(targets), prefix_cap,
                                                         prefix_weight, prefix_threshold));
}

} // namespace

// Bound as the Python jaro_similarity and also used as the fallback pair scorer in
// jaro_similarities_core.
double jaro_similarity_core(nb::handle query, nb::handle target) {
    return on_pair_road(query, target, jaro_mismatched_widths,
                        [](auto q, auto t, PairRoad) { return jaro_similarity(q, t); });
}

std::vector<double> jaro_similarities_core(nb::handle query, const TargetSnapshot& targets) {
    // The byte scorer ignores the target handle, because the Jaro value needs only the bytes.
    return score_each_target_by_bytes<double, JaroByteQuery>(
        query, targets,
        [](const JaroByteQuery& cached, nb::handle, auto bytes) { return cached(bytes); },
        &jaro_similarity_core);
}

std::vector<double> jaro_winkler_similarities_core(nb::handle query, const TargetSnapshot& targets,
                                                   std::size_t prefix_cap, double prefix_weight,
                                                   double prefix_threshold) {
    const JaroWinklerParams params{prefix_cap, prefix_weight, prefix_threshold};
    return score_each_target_by_bytes<double, JaroByteQuery>(
        query, targets,
        [&](const JaroByteQuery& cached, nb::handle, std::span<const std::uint8_t> bytes) {
            // The boost reads the prefix from the cached query's bytes and the target's bytes, the
            // same reading that produced the Jaro value.
            return jaro_winkler_boost(cached(bytes), cached.query(), bytes, params);
        },
        [&](nb::handle q, nb::handle t) { return jaro_winkler_pair(q, t, params); });
}

void def_jaro_similarity(nb::module_& m) {
    m.def("jaro_similarity", &jaro_similarity_core, "query"_a, "target"_a);
}
void def_jaro_winkler_similarity(nb::module_& m) {
    // kw_only makes the three parameters name-only, so a positional third argument is rejected;
    // the defaults are 0.1, 0.7 and 4.
    m.def("jaro_winkler_similarity", &jaro_winkler_similarity_py, "query"_a, "target"_a,
          nb::kw_only(), "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);
}
void def_jaro_similarities(nb::module_& m) {
    m.def("jaro_similarities", &jaro_similarities, "query"_a, "targets"_a);
}
void def_jaro_winkler_similarities(nb::module_& m) {
    m.def("jaro_winkler_similarities", &jaro_winkler_similarities, "query"_a, "targets"_a,
          nb::kw_only(), "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);
}

} // namespace quendal_seqs::backend_generic
