/*
 * Exposes the Farrar preprocessing to tests: one binding takes a query, a target, four scores and
 * a width, runs farrar_preprocess_pair on them, and returns the chosen score width, the symbol
 * count, the score bound and both sequences as lists of symbol codes.
 */
#include "farrar_preprocess.hpp"
#include "module/casts.hpp"
#include "testing/testing.hpp"

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;

namespace quendal_seqs::testing {

void def_farrar_testing(nb::module_& m) {
    // (score_width, symbol_count, score_bound, query codes, target codes)
    m.def(
        "farrar_preprocess",
        [](nb::handle query, nb::handle target, IntArg<std::int64_t> match,
           IntArg<std::int64_t> mismatch, IntArg<std::int64_t> gap_open,
           IntArg<std::int64_t> gap_extend, IntArg<std::uint32_t> width) {
            const FarrarPreprocessed r = farrar_preprocess_pair(
                query, target, {match, mismatch, gap_open, gap_extend}, width);
            // The score width is cast to int, so the first element of the tuple reaches Python as
            // a plain integer.
            return nb::make_tuple(static_cast<int>(r.score_width), r.symbol_count, r.score_bound,
                                  list_from(r.query_symbols), list_from(r.target_symbols));
        },
        "query"_a, "target"_a, "match"_a = 2, "mismatch"_a = -1, "gap_open"_a = -1,
        "gap_extend"_a = -1, "width"_a = 0);
}

} // namespace quendal_seqs::testing
