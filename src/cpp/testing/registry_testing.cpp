#include "edit_distance/bind/scorer_registry.hpp"
#include "module/registrations.hpp"
#include "testing/testing.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace quendal_seqs::testing {

// This module links its own copy of the registry, and _generic's is out of its reach: the
// registering code is bound here once more and fills this copy, which scorer_id reads.
void def_registry_testing(nb::module_& m) {
    backend_generic::def__register_scorer(m);
    m.def("seed_scorer_registry",
          [](nb::module_ generic) { backend_generic::seed_scorer_registry(generic); });
    // The id entered for fn, or None.
    m.def(
        "scorer_id",
        [](nb::handle fn) -> nb::object {
            const auto& registry = backend_generic::scorer_registry();
            const auto found = registry.find(reinterpret_cast<std::uintptr_t>(fn.ptr()));
            if (found == registry.end())
                return nb::none();
            return nb::int_(found->second);
        },
        "fn"_a);
}

} // namespace quendal_seqs::testing
