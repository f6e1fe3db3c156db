// The CIGAR engines at an explicit cell width, on lists of symbol codes.
#include "alignment/scores.hpp"
#include "module/casts.hpp"
#include "profile_traceback/affine_cigar.hpp"
#include "profile_traceback/digest.hpp"
#include "profile_traceback/linear_cigar.hpp"
#include "profile_traceback/trade.hpp"
#include "profile_traceback/unit_cost.hpp"
#include "testing/cigar_oracles.hpp"
#include "testing/testing.hpp"

#include <nanobind/stl/string.h>

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;
using namespace quendal_seqs::profile_traceback;

namespace quendal_seqs::testing {

namespace {

using I64 = IntArg<std::int64_t>;

// f(codes q, codes t, type_identity<Cell>) at the given cell width.
template <class F>
decltype(auto) on_codes(nb::handle query, nb::handle target, unsigned width, F&& f) {
    const std::vector<std::uint8_t> q = tokens_from<std::uint8_t>(query),
                                    t = tokens_from<std::uint8_t>(target);
    return with_cell_type(width, bad_cell_width,
                          [&](auto type) { return f(Codes(q), Codes(t), type); });
}

template <class Cell>
AlignmentScores<Cell> affine_cells(std::int64_t match, std::int64_t mismatch, std::int64_t open,
                                   std::int64_t extend) {
    return {narrow<Cell>(match), narrow<Cell>(mismatch), narrow<Cell>(open), narrow<Cell>(extend)};
}

nb::tuple result_tuple(const ProfileCigarResult& r) {
    return nb::make_tuple(r.cigar, r.score, r.query_start, r.query_end, r.target_start,
                          r.target_end);
}

// The affine engines: kind "score", "full", "banded", "banded_rows" (row by row in 64-bit cells,
// the vector strips' oracle), "profile", "checkpointed" or "checkpointed_rows" (row by row in
// 64-bit cells, the vector strips' oracle), with `interval` rows a block, 0 for the default.
nb::object affine_engine(const std::string& engine, bool local, nb::handle query, nb::handle target,
                         I64 match, I64 mismatch, I64 open, I64 extend, unsigned width,
                         I64 expected, bool known, std::uint64_t interval) {
    return on_codes(query, target, width, [&](Codes q, Codes t, auto type) -> nb::object {
        using Cell = typename decltype(type)::type;
        const auto sc = affine_cells<Cell>(match, mismatch, open, extend);
        if (engine == "score")
            return nb::int_(local ? backend_generic::score<true, true>(q, t, sc).score
                                  : backend_generic::score<false, true>(q, t, sc).score);
        // 64-bit cells take the rows at every width: the strips' oracle.
        const AlignmentScores<std::int64_t> wide{sc.match, sc.mismatch, sc.gap_open, sc.gap_extend};
        if (engine == "full")
            return result_tuple(local ? full_cigar<true, true>(q, t, sc)
                                      : full_cigar<false, true>(q, t, sc));
        if (engine == "banded" || engine == "banded_rows") {
            const bool rows = engine == "banded_rows";
            const auto r = local ? (rows ? affine_banded_cigar<true>(q, t, wide, expected)
                                         : affine_banded_cigar<true>(q, t, sc, expected))
                                 : (rows ? affine_banded_cigar<false>(q, t, wide, expected)
                                         : affine_banded_cigar<false>(q, t, sc, expected));
            return r ? nb::object(result_tuple(*r)) : nb::none();
        }
        if (engine == "profile")
            return result_tuple(local ? affine_profile_cigar<true>(q, t, sc, expected, known)
                                      : affine_profile_cigar<false>(q, t, sc, expected, known));
        // The driver with every declined band sent to the checkpointed traceback.
        if (engine == "profile_checkpointed")
            return result_tuple(local ? affine_profile_cigar<true>(q, t, sc, expected, known, 0)
                                      : affine_profile_cigar<false>(q, t, sc, expected, known, 0));
        if (engine == "checkpointed_rows") {
            const std::uint64_t K =
                interval != 0 ? interval : checkpoint_interval(q.size(), t.size(), sizeof(Cell));
            return nb::str(local ? checkpointed_result<true>(q, t, wide, K).cigar.c_str()
                                 : checkpointed_result<false>(q, t, wide, K).cigar.c_str());
        }
        if (engine == "checkpointed")
            return nb::str(local ? checkpointed_result<true>(q, t, sc, interval).cigar.c_str()
                                 : checkpointed_result<false>(q, t, sc, interval).cigar.c_str());
        raise_value_error("unknown affine engine");
    });
}

// The linear engines: "sw", "nw" (full matrix or linear space by size), "hirschberg" (linear
// space whatever the size), "window" (the base case's operation string), "trade", and the band
// routes with every band taken: "sw_band" and "nw_band" (the full matrix's text; None for scores
// the global band does not serve), "hirschberg_band" (linear space whatever the size, the
// operation string), "sw_checkpointed" / "sw_checkpointed_rows" with `interval` rows a block, and
// the unit-cost bit-vector routes whatever the size: "unit_walk" (the stored band's walk, both
// sides non-empty) and "unit_divide" (the divide and conquer, every base case walked so).
nb::object linear_engine(const std::string& engine, nb::handle query, nb::handle target, I64 match,
                         I64 mismatch, I64 gap, unsigned width, std::uint64_t interval) {
    return on_codes(query, target, width, [&](Codes q, Codes t, auto type) -> nb::object {
        using Cell = typename decltype(type)::type;
        const AlignmentScores<Cell> sc{narrow<Cell>(match), narrow<Cell>(mismatch),
                                       narrow<Cell>(gap), narrow<Cell>(gap)};
        if (engine == "sw")
            return nb::str(smith_waterman_linear_profile_cigar(q, t, sc).c_str());
        if (engine == "nw")
            return nb::str(needleman_wunsch_linear_profile_cigar(q, t, sc).c_str());
        if (engine == "hirschberg") {
            std::string ops;
            hirschberg_linear_ops(whole(q), whole(t), sc, ops);
            return nb::str(ops.c_str());
        }
        if (engine == "sw_band")
            return nb::str(smith_waterman_linear_band_cigar(q, t, sc, 0)->c_str());
        if (engine == "nw_band") {
            const auto r = needleman_wunsch_linear_band_cigar(q, t, sc, 0);
            return r ? nb::object(nb::str(r->c_str())) : nb::none();
        }
        if (engine == "hirschberg_band") {
            std::string ops;
            hirschberg_linear_ops(whole(q), whole(t), sc, ops,
                                  needleman_wunsch_linear_best(q, t, sc), 0);
            return nb::str(ops.c_str());
        }
        const auto unit_walk = [](Codes a, Codes b) {
            std::string ops;
            unit_cost::walk(a, b, levenshtein_distance(a, b, -1),
                            [&](char op) { ops.push_back(op); });
            std::reverse(ops.begin(), ops.end());
            return ops;
        };
        if (engine == "unit_walk") {
            if (q.empty() || t.empty())
                raise_value_error("empty side");
            return nb::str(cigar_from_ops(unit_walk(q, t)).c_str());
        }
        if (engine == "unit_divide")
            return nb::str(unit_cost_cigar(q, t, true, unit_walk)->c_str());
        if (engine == "window")
            return nb::str(linear_window_traceback(whole(q), whole(t), sc).c_str());
        // The local checkpointed traceback, `interval` rows a block (0 for the default), through
        // the strips where the width takes them or through the rows.
        if (engine == "sw_checkpointed")
            return nb::str(checkpointed_result<true, false>(q, t, sc, interval).cigar.c_str());
        if (engine == "sw_checkpointed_rows") {
            // 64-bit cells take the rows at every width.
            const std::uint64_t K =
                interval != 0 ? interval : checkpoint_interval(q.size(), t.size(), sizeof(Cell));
            const AlignmentScores<std::int64_t> wide{sc.match, sc.mismatch, sc.gap_open,
                                                     sc.gap_extend};
            return nb::str(checkpointed_result<true, false>(q, t, wide, K).cigar.c_str());
        }
        if (engine == "trade") {
            const auto r = smith_waterman_trade_cigar(q, t, sc);
            return r ? nb::object(nb::str(r->c_str())) : nb::none();
        }
        raise_value_error("unknown linear engine");
    });
}

} // namespace

void def_cigar_testing(nb::module_& m) {
    // Pushes one letter per character of `ops`; gives (runs, text, capacity before the first
    // push, capacity after the last).
    m.def("op_runs", [](const std::string& ops) {
        RunList runs = make_op_run_list();
        const std::size_t initial = runs.capacity();
        for (const char op : ops)
            push_op_run(runs, op);
        nb::list out;
        for (const CigarRun& run : runs)
            out.append(nb::make_tuple(std::string(1, run.op), run.count));
        return nb::make_tuple(out, cigar_from_runs(runs), initial, runs.capacity());
    });
    m.def("affine_engine", &affine_engine, "engine"_a, "local"_a, "query"_a, "target"_a, "match"_a,
          "mismatch"_a, "gap_open"_a, "gap_extend"_a, "width"_a, "expected"_a = 0,
          "known"_a = false, "interval"_a = 0);
    m.def("linear_engine", &linear_engine, "engine"_a, "query"_a, "target"_a, "match"_a,
          "mismatch"_a, "gap"_a, "width"_a, "interval"_a = 0);
    // The last row of the global scores, each window optionally reversed.
    m.def(
        "linear_last_row",
        [](nb::handle query, nb::handle target, I64 match, I64 mismatch, I64 gap, unsigned width,
           bool reversed) {
            return on_codes(query, target, width, [&](Codes q, Codes t, auto type) {
                using Cell = typename decltype(type)::type;
                const AlignmentScores<Cell> sc{narrow<Cell>(match), narrow<Cell>(mismatch),
                                               narrow<Cell>(gap), narrow<Cell>(gap)};
                SequenceWindow A = whole(q), B = whole(t);
                if (reversed) {
                    A = A.reverse();
                    B = B.reverse();
                }
                std::vector<Cell> row;
                needleman_wunsch_linear_last_row(A, B, sc, row);
                std::vector<std::int64_t> out(row.begin(), row.end());
                return list_from(out);
            });
        },
        "query"_a, "target"_a, "match"_a, "mismatch"_a, "gap"_a, "width"_a, "reversed"_a = false);
    // The linear-gap oracle: the text of the full matrix, or with linear_space of Hirschberg's
    // recursion (global only).
    m.def(
        "linear_oracle_cigar",
        [](nb::handle query, nb::handle target, bool local, std::int64_t match,
           std::int64_t mismatch, std::int64_t gap, bool linear_space) {
            return linear_oracle::linear_cigar(tokens_from<std::uint8_t>(query),
                                               tokens_from<std::uint8_t>(target),
                                               {match, mismatch, gap}, local, linear_space);
        },
        "query"_a, "target"_a, "local"_a, "match"_a, "mismatch"_a, "gap"_a,
        "linear_space"_a = false);
    m.def("band_half_width", &band_half_width);
    m.def("checkpoint_interval", &checkpoint_interval, "n"_a, "m"_a, "cell_bytes"_a);
    m.def("minimum_checkpoint_interval", &minimum_checkpoint_interval);
    m.def("cigar_digest",
          [](nb::bytes text) { return cigar_digest(std::string_view(text.c_str(), text.size())); });
    m.def("cigar_from_ops",
          [](const std::string& ops) { return backend_generic::cigar_from_ops(ops); });
}

} // namespace quendal_seqs::testing
