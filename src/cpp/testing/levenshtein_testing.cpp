#include "edit_distance/levenshtein.hpp"
#include "testing/testing.hpp"

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;

namespace quendal_seqs::testing {

void def_levenshtein_testing(nb::module_& m) {
    // The kernel of one token width on token lists; width 8 is the byte kernel.
    m.def(
        "levenshtein_distance",
        [](nb::handle query, nb::handle target, unsigned width, std::int64_t cutoff) {
            return with_token_type(width, [&](auto type) {
                using Token = typename decltype(type)::type;
                const std::vector<Token> q = tokens_from<Token>(query),
                                         t = tokens_from<Token>(target);
                return levenshtein_distance<Token>(q, t, cutoff);
            });
        },
        "query"_a, "target"_a, "width"_a, "cutoff"_a = -1);
}

} // namespace quendal_seqs::testing
