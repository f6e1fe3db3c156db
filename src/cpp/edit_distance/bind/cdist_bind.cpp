// The scorer registry's Python face and the all-pairs entry points, which this backend refuses
// once their scorer checks out.
#include "edit_distance/bind/scorer_registry.hpp"
#include "edit_distance/bind/scorer_table.hpp"
#include "module/casts.hpp"
#include "module/errors.hpp"
#include "module/registrations.hpp"

#include <vector>

namespace nb = nanobind;
using namespace nb::literals;

namespace quendal_seqs::backend_generic {

std::unordered_map<std::uint64_t, std::int32_t>& scorer_registry() {
    static std::unordered_map<std::uint64_t, std::int32_t> registry;
    return registry;
}

namespace {

std::uint64_t identity(nb::handle h) { return reinterpret_cast<std::uintptr_t>(h.ptr()); }

// Run at exit, before the interpreter finalises: what a registered function keeps alive (its
// module's globals, say) is then freed with everything else. The registry is emptied before the
// first reference goes, since dropping one can run Python code that looks scorers up.
void release_registered_scorers() {
    std::vector<std::uint64_t> held;
    held.reserve(scorer_registry().size());
    for (const auto& entry : scorer_registry())
        held.push_back(entry.first);
    scorer_registry().clear();
    for (const std::uint64_t address : held)
        nb::handle(reinterpret_cast<PyObject*>(static_cast<std::uintptr_t>(address))).dec_ref();
}

// A new entry takes a reference, held until the interpreter exits, so its object stays alive and
// no other object can come to live at its address while it is registered. The first one sets up
// the release (each module that links the registry has a copy of its own).
void enter_scorer(nb::handle fn, std::int32_t id) {
    static const bool released_at_exit = [] {
        nb::module_::import_("atexit").attr("register")(
            nb::cpp_function(&release_registered_scorers));
        return true;
    }();
    (void)released_at_exit;
    const auto [entry, inserted] = scorer_registry().try_emplace(identity(fn), id);
    if (inserted)
        fn.inc_ref();
    else
        entry->second = id;
}

void register_scorer(nb::handle fn, IntArg<std::int32_t> scorer_id) { enter_scorer(fn, scorer_id); }

// An int scorer (bool and integer enums included) only has to fit 32 bits; anything else must be
// a registered function.
void check_scorer(nb::handle scorer, const char* unknown_message) {
    if (PyLong_Check(scorer.ptr())) {
        cast_plain<std::int32_t>(scorer);
        return;
    }
    const auto& registry = scorer_registry();
    if (registry.find(identity(scorer)) == registry.end())
        raise_value_error(unknown_message);
}

void cdist(nb::handle, nb::handle, nb::handle scorer, nb::handle, IntArg<std::size_t>, double,
           double, IntArg<std::size_t>) {
    check_scorer(scorer, "cdist scorer must be a Scorer enum value or a known quendal_seqs scoring "
                         "function (e.g. quendal_seqs.levenshtein_scores).");
    raise_not_implemented_error(
        "cdist is not implemented for this backend; use a SIMD-capable backend (any non-generic).");
}

void cdist_above_threshold(nb::handle, nb::handle, nb::handle scorer, double, nb::handle,
                           IntArg<std::size_t>, double, double, IntArg<std::size_t>) {
    check_scorer(scorer, "cdist_above_threshold scorer must be a normalized Scorer enum value or a "
                         "known quendal_seqs scoring function (e.g. "
                         "quendal_seqs.jaro_similarities).");
    raise_not_implemented_error("cdist_above_threshold is not implemented for this backend; use a "
                                "SIMD-capable backend (any non-generic).");
}

void cdist_top_k(nb::handle, nb::handle, nb::handle scorer, IntArg<std::size_t>, nb::handle,
                 IntArg<std::size_t>, bool, double, double, IntArg<std::size_t>) {
    check_scorer(scorer, "cdist_top_k scorer must be a normalized Scorer enum value or a known "
                         "quendal_seqs scoring function.");
    raise_not_implemented_error("cdist_top_k is not implemented for this backend; use a "
                                "SIMD-capable backend (any non-generic).");
}

} // namespace

void register_module_scorer(nb::module_& m, const char* name, std::int32_t id) {
    const nb::object fn = m.attr(name); // AttributeError when missing
    enter_scorer(fn, id);
}

// The batch functions under the ids that extract uses.
void seed_scorer_registry(nb::module_& m) {
    for (const ScorerRow& row : scorer_table)
        register_module_scorer(m, row.batch_name, row.id);
}

void def__register_scorer(nb::module_& m) {
    m.def("_register_scorer", &register_scorer, "fn"_a, "scorer_id"_a);
}

void def_cdist(nb::module_& m) {
    m.def("cdist", &cdist, "queries"_a, "targets"_a, nb::kw_only(), "scorer"_a,
          "tqdm"_a = nb::none(), "cpu_count"_a = 1, "prefix_weight"_a = 0.1,
          "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);
}

void def_cdist_above_threshold(nb::module_& m) {
    m.def("cdist_above_threshold", &cdist_above_threshold, "queries"_a, "targets"_a, nb::kw_only(),
          "scorer"_a, "threshold"_a, "tqdm"_a = nb::none(), "cpu_count"_a = 1,
          "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);
}

void def_cdist_top_k(nb::module_& m) {
    m.def("cdist_top_k", &cdist_top_k, "queries"_a, "targets"_a, nb::kw_only(), "scorer"_a, "k"_a,
          "tqdm"_a = nb::none(), "cpu_count"_a = 1, "reject_duplicates"_a = false,
          "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);
}

} // namespace quendal_seqs::backend_generic
