/*
 * Binds functions that let Python tests reach the preprocessing internals of _generic, always
 * handing back plain ints, tuples or lists. preprocess prepares a query and target with the given
 * scores and width, then unpacks the resulting pair into a tuple. The other bindings each forward
 * their arguments to one internal routine and return its result as a plain value.
 */
#include "byte_view.hpp"
#include "module/batch.hpp"
#include "module/casts.hpp"
#include "module/errors.hpp"
#include "module/item_numbering.hpp"
#include "module/preprocess.hpp"
#include "testing/testing.hpp"

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;

namespace quendal_seqs::testing {

namespace {

nb::list buffer_list(const TokenBuffer& buffer) {
    // std::visit calls the lambda on whichever token vector the buffer holds, so one call covers
    // every token width.
    return std::visit([](const auto& v) { return list_from(v); }, buffer);
}

// (input_kind, kernel_width, max_token, score_bound, query tokens, target tokens)
nb::tuple preprocess_pair(nb::handle query, nb::handle target, IntArg<std::int64_t> match,
                          IntArg<std::int64_t> mismatch, IntArg<std::int64_t> gap_open,
                          IntArg<std::int64_t> gap_extend, IntArg<std::uint32_t> width) {
    const PreparedPair pair =
        preprocess(query, target, {match, mismatch, gap_open, gap_extend}, width);
    // The enum fields are cast to int so that Python sees plain numbers and no type bound by
    // _generic.
    return nb::make_tuple(static_cast<int>(pair.input_kind), static_cast<int>(pair.kernel_width),
                          pair.max_token, pair.score_bound, buffer_list(pair.query_tokens),
                          buffer_list(pair.target_tokens));
}

} // namespace

void def_preprocess_testing(nb::module_& m) {
    m.def("preprocess", &preprocess_pair, "query"_a, "target"_a, "match"_a = 1, "mismatch"_a = -1,
          "gap_open"_a = -1, "gap_extend"_a = -1, "width"_a = 0);
    // Whether the pair's objects take the module's map rather than the dict.
    m.def("numbered_by_map", [](nb::handle query, nb::handle target) {
        // Numbering runs from 1 up to UINT64_MAX, and the lambda runs if the unique objects outrun
        // that range; only whether a result came back is returned.
        return number_plain_pair<std::uint64_t>(
                   query.ptr(), target.ptr(), 1, UINT64_MAX,
                   [] { raise_overflow_error("too many unique objects"); })
            .has_value();
    });
    m.def("classify", [](nb::handle o) { return static_cast<int>(classify(o.ptr())); });
    m.def(
        "resolve_gap_scores",
        [](IntArg<std::int64_t> gap, nb::handle open, nb::handle extend) {
            const GapScores g = resolve_gap_scores(gap, open, extend);
            return nb::make_tuple(g.open, g.extend);
        },
        "gap"_a, "gap_open"_a = nb::none(), "gap_extend"_a = nb::none());
    m.def("choose_width", [](std::uint64_t bound, std::uint64_t max_token, std::uint32_t w) {
        return choose_width(bound, max_token, w);
    });
    // The snapshot of a batch call, as the scoring loop sees it.
    m.def("target_snapshot", [](nb::handle targets) {
        // The snapshot is taken once, then copied out element by element in index order.
        const TargetSnapshot snapshot(targets);
        nb::list out;
        for (std::size_t i = 0; i < snapshot.size(); ++i)
            out.append(snapshot[i]);
        return out;
    });
}

} // namespace quendal_seqs::testing
