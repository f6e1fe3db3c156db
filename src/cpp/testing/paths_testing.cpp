/*
 * Binds the alignment path kernels and the result classes so tests can call them. Each path
 * binding reads both token lists at the requested width through with_tokens, runs one kernel
 * (linear, closed form, affine or the scalar rows) and packs the resulting KernelPath with
 * path_tuple. The make_ functions import _generic before casting, because nanobind can only
 * convert a type whose class that module has registered. They fill each field exactly as given.
 */
#include "alignment/cigar_text.hpp"
#include "alignment/closed_form_paths.hpp"
#include "alignment/scores.hpp"
#include "alignment/traceback.hpp"
#include "edit_distance/bind/threshold_iterator.hpp"
#include "module/result_classes.hpp"
#include "testing/testing.hpp"

#include <nanobind/stl/string.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;

namespace quendal_seqs::testing {

namespace {

using backend_generic::detail::AlignmentKind;
using namespace backend_generic::detail;

// (score, query_start, query_end, target_start, target_end, operations)
nb::tuple path_tuple(const KernelPath& p) {
    // The operations are passed by pointer and length, so the Python string holds exactly
    // operations.size() characters and needs no terminator.
    return nb::make_tuple(p.score, p.query_start, p.query_end, p.target_start, p.target_end,
                          nb::str(p.operations.data(), p.operations.size()));
}

// Runs f(query tokens, target tokens, narrow) on tokens of one width; `narrow` takes a 64-bit
// score to that width's cell type, as the drivers do.
template <class F>
nb::object with_tokens(nb::handle query, nb::handle target, unsigned width, F&& f) {
    // The width picks the Token type, and bad_token_width handles a width that has no type.
    return with_cell_type(width, bad_token_width, [&](auto type) -> nb::object {
        using Token = typename decltype(type)::Token;
        const std::vector<Token> q = tokens_from<Token>(query), t = tokens_from<Token>(target);
        // The narrowing lambda runs only when a kernel calls it, so affine_path, which ignores it,
        // keeps its scores at 64 bits whatever the width.
        return f(std::span<const Token>(q), std::span<const Token>(t),
                 [](std::int64_t v) { return narrow<CellOf<Token>>(v); });
    });
}

// The result classes of _generic, filled as given: the repr formats are tested on them.
nb::object make_alignment_result(std::int64_t score, std::uint64_t qs, std::uint64_t qe,
                                 std::uint64_t ts, std::uint64_t te, nb::object aligned_query,
                                 nb::object aligned_target, std::string operations) {
    // Importing the module first is what lets nb::cast below find the binding for AlignmentResult;
    // without it the cast would fail on an unregistered type.
    nb::module_::import_("quendal_seqs._generic"); // registers the class
    AlignmentResult r;
    r.score = score;
    r.query_start = qs;
    r.query_end = qe;
    r.target_start = ts;
    r.target_end = te;
    r.aligned_query = std::move(aligned_query);
    r.aligned_target = std::move(aligned_target);
    r.operations = std::move(operations);
    return nb::cast(std::move(r));
}

nb::object make_alignment_path(std::int64_t score, std::uint64_t qs, std::uint64_t qe,
                               std::uint64_t ts, std::uint64_t te, std::string operations,
                               std::string cigar) {
    nb::module_::import_("quendal_seqs._generic");
    AlignmentPath p;
    p.score = score;
    p.query_start = qs;
    p.query_end = qe;
    p.target_start = ts;
    p.target_end = te;
    p.operations = std::move(operations);
    p.cigar = std::move(cigar);
    return nb::cast(std::move(p));
}

// An iterator with no producer state, as no function of _generic makes one.
nb::object make_threshold_iterator() {
    nb::module_::import_("quendal_seqs._generic");
    return nb::cast(cdist_threshold::ThresholdIterator{});
}

} // namespace

void def_paths_testing(nb::module_& m) {
    m.def(
        "linear_path",
        [](bool local, nb::handle query, nb::handle target, unsigned width, std::int64_t match,
           std::int64_t mismatch, std::int64_t gap) {
            return with_tokens(query, target, width, [&](auto q, auto t, auto cell) -> nb::object {
                // The kind is a template argument, so both kinds are instantiated and the runtime
                // flag picks one. Each score passes through cell, which narrows it to the cell
                // type of the token width.
                return path_tuple(local ? linear_path_kernel<AlignmentKind::local>(
                                              q, t, cell(match), cell(mismatch), cell(gap))
                                        : linear_path_kernel<AlignmentKind::global>(
                                              q, t, cell(match), cell(mismatch), cell(gap)));
            });
        },
        "local"_a, "query"_a, "target"_a, "width"_a, "match"_a, "mismatch"_a, "gap"_a);
    // None when the closed form has no result.
    m.def(
        "closed_form_path",
        [](bool local, nb::handle query, nb::handle target, unsigned width, std::int64_t match,
           std::int64_t mismatch, std::int64_t gap) {
            return with_tokens(query, target, width, [&](auto q, auto t, auto cell) -> nb::object {
                // The local flag chooses between the Smith-Waterman and Needleman-Wunsch closed
                // forms, and both get the narrowed scores.
                const std::optional<KernelPath> p =
                    local ? smith_waterman_path_closed_form(q, t, cell(match), cell(mismatch),
                                                            cell(gap))
                          : needleman_wunsch_path_closed_form(q, t, cell(match), cell(mismatch),
                                                              cell(gap));
                return p ? nb::object(path_tuple(*p)) : nb::none();
            });
        },
        "local"_a, "query"_a, "target"_a, "width"_a, "match"_a, "mismatch"_a, "gap"_a);
    m.def(
        "affine_path",
        [](bool local, nb::handle query, nb::handle target, unsigned width, std::int64_t match,
           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
            return with_tokens(query, target, width, [&](auto q, auto t, auto) -> nb::object {
                // Unlike the other bindings, the scores stay 64-bit here: the narrowing argument
                // is ignored, and only the token type follows the width.
                const AlignmentScores<std::int64_t> s{match, mismatch, gap_open, gap_extend};
                return path_tuple(local ? affine_path_kernel<AlignmentKind::local>(q, t, s)
                                        : affine_path_kernel<AlignmentKind::global>(q, t, s));
            });
        },
        "local"_a, "query"_a, "target"_a, "width"_a, "match"_a, "mismatch"_a, "gap_open"_a,
        "gap_extend"_a);
    // The path kernels through the scalar rows at every width (the strips' oracle).
    m.def(
        "path_rows",
        [](bool local, nb::handle query, nb::handle target, unsigned width, std::int64_t match,
           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
            return with_tokens(query, target, width, [&](auto q, auto t, auto) -> nb::object {
                using Cell = CellOf<typename decltype(q)::value_type>;
                // The scores pass through the cell type of the width before they are widened
                // again, so they carry exactly the values a kernel of that width would see.
                const AlignmentScores<Cell> sc =
                    narrow_scores<Cell>({match, mismatch, gap_open, gap_extend});
                const auto rows = [&](auto local_kind) -> KernelPath {
                    // L is a compile-time constant taken from the std::true_type or
                    // std::false_type argument, so path_fill and path_from_matrix are instantiated
                    // once for each kind.
                    constexpr bool L = decltype(local_kind)::value;
                    // With an empty side there is no matrix to fill: a local path is the
                    // default-constructed KernelPath, and a global one is the border path built
                    // from the two lengths and the scores.
                    if (q.empty() || t.empty())
                        return L ? KernelPath{} : border_path(q.size(), t.size(), sc);
                    // 64-bit cells take the rows at every width.
                    const AlignmentScores<std::int64_t> wide{sc.match, sc.mismatch, sc.gap_open,
                                                             sc.gap_extend};
                    // The second template argument of path_fill is false when sc.linear() holds
                    // and true otherwise; path_from_matrix then traces the filled matrix for the
                    // same kind.
                    return sc.linear() ? path_from_matrix<L>(q, t, path_fill<L, false>(q, t, wide))
                                       : path_from_matrix<L>(q, t, path_fill<L, true>(q, t, wide));
                };
                return path_tuple(local ? rows(std::true_type{}) : rows(std::false_type{}));
            });
        },
        "local"_a, "query"_a, "target"_a, "width"_a, "match"_a, "mismatch"_a, "gap_open"_a,
        "gap_extend"_a);
    m.def("cigar_from_ops", [](std::string ops) { return cigar_from_ops(ops); }, "ops"_a);
    // The aligned sequences arrive as arbitrary Python objects and are stored unconverted, so
    // tests can pass any value the repr has to format.
    m.def("make_alignment_result", &make_alignment_result, "score"_a, "query_start"_a,
          "query_end"_a, "target_start"_a, "target_end"_a, "aligned_query"_a, "aligned_target"_a,
          "operations"_a);
    m.def("make_alignment_path", &make_alignment_path, "score"_a, "query_start"_a, "query_end"_a,
          "target_start"_a, "target_end"_a, "operations"_a, "cigar"_a);
    m.def("make_threshold_iterator", &make_threshold_iterator);
}

} // namespace quendal_seqs::testing
