// The module set-up: the docstring, the classes and the Python function table, in table order.
#include "module/registrations.hpp"

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

void define_module(nb::module_ m, const char* docstring) {
    m.attr("__doc__") = docstring;

    def_levenshtein_score(m);
    def_levenshtein_normalized_score(m);
    def_levenshtein_scores(m);
    def_levenshtein_normalized_scores(m);
}

} // namespace quendal_seqs::backend_generic
