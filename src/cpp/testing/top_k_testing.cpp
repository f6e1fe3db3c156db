/*
 * Exposes top-k selection to tests on caller-supplied scores in place of computed ones. top_k_on
 * snapshots the targets, checks the counts, and dispatches on its Score parameter to the int64 or
 * double selection; the two bindings are its two instantiations.
 */
#include "edit_distance/bind/top_k.hpp"
#include "module/batch.hpp"
#include "testing/testing.hpp"

#include <nanobind/stl/vector.h>

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;

namespace quendal_seqs::testing {

namespace {
// The selection on given scores; score j belongs to targets[j].
template <class Score>
nb::list top_k_on(nb::handle targets, const std::vector<Score>& scores, std::size_t k,
                  bool higher_is_better) {
    const TargetSnapshot snapshot(targets);
    // For example, three targets with two scores raise ValueError before any selection runs.
    if (snapshot.size() != scores.size())
        raise_value_error("one score per target");
    if constexpr (std::is_same_v<Score, double>)
        return top_k_double(snapshot.items(), scores, k, higher_is_better);
    else
        return top_k_int64(snapshot.items(), scores, k, higher_is_better);
}
} // namespace

void def_top_k_testing(nb::module_& m) {
    m.def("top_k_int64", &top_k_on<std::int64_t>, "targets"_a, "scores"_a, "k"_a,
          "higher_is_better"_a);
    m.def("top_k_double", &top_k_on<double>, "targets"_a, "scores"_a, "k"_a, "higher_is_better"_a);
}

} // namespace quendal_seqs::testing
