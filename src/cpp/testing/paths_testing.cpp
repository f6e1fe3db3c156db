#include "alignment/cell_width.hpp"
#include "alignment/cigar_text.hpp"
#include "alignment/closed_form_paths.hpp"
#include "alignment/traceback.hpp"
#include "edit_distance/bind/threshold_iterator.hpp"
#include "module/result_classes.hpp"
#include "testing/testing.hpp"

#include <nanobind/stl/string.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;

namespace quendal_seqs::testing {

namespace {

using backend_generic::detail::AlignmentKind;
using namespace backend_generic::detail;

// The full-matrix tracebacks the path kernels replaced, kept as their oracle: a linear score
// matrix in the cell type beside one direction byte per cell, and affine Gotoh over three 64-bit
// matrices whose walk re-derives each step from the scores.
namespace oracle {

// v when `keep`, else 0.
inline std::uint8_t only_if(bool keep, std::uint8_t v) {
    return static_cast<std::uint8_t>(v & (0u - static_cast<unsigned>(keep)));
}

// Walks back from (i, j) until a stop code or (0, 0). Letters are collected end first, then
// reversed.
template <class Token>
KernelPath walk_linear_oracle(std::span<const Token> query, std::span<const Token> target,
                              const std::uint8_t* dirs, std::size_t i, std::size_t j,
                              std::int64_t score) {
    const std::size_t cols = target.size() + 1;
    KernelPath path;
    path.score = score;
    path.query_end = i;
    path.target_end = j;
    path.operations.reserve(i + j);
    while (i != 0 || j != 0) {
        const std::uint8_t code = dirs[i * cols + j];
        if (code == dir_stop)
            break;
        if (code == dir_diagonal) {
            path.operations.push_back(query[i - 1] == target[j - 1] ? '=' : 'X');
            --i;
            --j;
        } else if (code == dir_vertical) {
            path.operations.push_back('D');
            --i;
        } else {
            path.operations.push_back('I');
            --j;
        }
    }
    std::reverse(path.operations.begin(), path.operations.end());
    path.query_start = i;
    path.target_start = j;
    return path;
}

// Fills both matrices; returns the end cell. Every sum stays in the cell type: the pair's score
// bound ((n + m) x the largest score magnitude) fits it, so none can overflow.
template <bool local, class Token>
KernelPath linear_traceback_oracle(std::span<const Token> query, std::span<const Token> target,
                                   CellOf<Token> match, CellOf<Token> mismatch, CellOf<Token> gap) {
    using Cell = CellOf<Token>;
    const std::size_t n = query.size(), m = target.size(), cols = m + 1;
    if constexpr (local)
        if (n == 0 || m == 0)
            return {};
    // One block holds both matrices (fresh pages cost less to fault in as one mapping): the
    // cells, then the direction bytes. Only the borders are set before the fill, which writes
    // every inner cell once.
    const std::size_t cells = (n + 1) * cols;
    const auto block =
        std::make_unique_for_overwrite<Cell[]>(cells + (cells + sizeof(Cell) - 1) / sizeof(Cell));
    Cell* const H = block.get();
    std::uint8_t* const dirs = reinterpret_cast<std::uint8_t*>(H + cells);
    H[0] = 0;
    dirs[0] = dir_stop;
    for (std::size_t j = 1; j <= m; ++j) {
        H[j] = local ? Cell{0} : static_cast<Cell>(H[j - 1] + gap);
        dirs[j] = local ? dir_stop : dir_horizontal;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        H[i * cols] = local ? Cell{0} : static_cast<Cell>(H[(i - 1) * cols] + gap);
        dirs[i * cols] = local ? dir_stop : dir_vertical;
    }
    Cell best_score = 0;
    std::size_t end_i = 0, end_j = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const Cell* above = H + (i - 1) * cols;
        Cell* row = H + i * cols;
        std::uint8_t* dir = dirs + i * cols;
        const Token q = query[i - 1];
        // Two passes, so that only the left neighbour's chain is serial. After the first,
        // row[j] = max(diag, up), the diagonal winning a tie; a local cell is floored at 0 with
        // the stop code, since a left step that does not beat 0 cannot take it.
        for (std::size_t j = 1; j <= m; ++j) {
            const Cell diag =
                static_cast<Cell>(above[j - 1] + (q == target[j - 1] ? match : mismatch));
            const Cell up = static_cast<Cell>(above[j] + gap);
            const bool take_up = up > diag;
            const Cell best = take_up ? up : diag;
            const std::uint8_t code = take_up ? dir_vertical : dir_diagonal;
            if constexpr (local) {
                row[j] = std::max(best, Cell{0});
                dir[j] = only_if(best > 0, code);
            } else {
                row[j] = best;
                dir[j] = code;
            }
        }
        // Left wins only when strictly better than both (and, locally, than 0). dir_horizontal OR
        // any other code is dir_horizontal, so the code needs no branch.
        Cell left = row[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const Cell from_left = static_cast<Cell>(left + gap);
            const bool take_left = from_left > row[j];
            const Cell best = take_left ? from_left : row[j];
            const std::uint8_t code =
                static_cast<std::uint8_t>(dir[j] | only_if(take_left, dir_horizontal));
            if constexpr (local) {
                // The first cell in row-major order holding the maximum ends the alignment.
                if (best > best_score) {
                    best_score = best;
                    end_i = i;
                    end_j = j;
                }
            }
            row[j] = best;
            dir[j] = code;
            left = best;
        }
    }
    if constexpr (!local) {
        end_i = n;
        end_j = m;
    } else if (best_score == 0) {
        return {};
    }
    return walk_linear_oracle(query, target, dirs, end_i, end_j,
                              static_cast<std::int64_t>(H[end_i * cols + end_j]));
}

template <bool local, class Token>
KernelPath affine_traceback_oracle(std::span<const Token> query, std::span<const Token> target,
                                   std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                   std::int64_t gap_extend) {
    constexpr std::int64_t minus_inf = affine_minus_infinity;
    const std::size_t n = query.size(), m = target.size(), cols = m + 1;
    if constexpr (local)
        if (n == 0 || m == 0)
            return {};
    // One block for the three matrices (fresh pages cost less to fault in as one mapping), left
    // unset: only the borders need values before the fill, which writes every inner cell once.
    const std::size_t cells = (n + 1) * cols;
    const auto block = std::make_unique_for_overwrite<std::int64_t[]>(3 * cells);
    std::int64_t* const H = block.get();
    std::int64_t* const Vert = H + cells;
    std::int64_t* const Horz = Vert + cells;
    H[0] = 0;
    Vert[0] = Horz[0] = minus_inf;
    for (std::size_t j = 1; j <= m; ++j) {
        H[j] = local ? 0 : (j == 1 ? gap_open : H[j - 1] + gap_extend);
        Vert[j] = minus_inf;
        Horz[j] = local ? minus_inf : H[j];
    }
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t c = i * cols;
        H[c] = local ? 0 : (i == 1 ? gap_open : H[c - cols] + gap_extend);
        Vert[c] = local ? minus_inf : H[c];
        Horz[c] = minus_inf;
    }

    std::int64_t best_score = 0;
    std::size_t end_i = n, end_j = m;
    if constexpr (local)
        end_i = end_j = 0;
    // Minus infinity stands only in row 0 of Vert and column 0 of Horz (H is real everywhere,
    // and so is every inner gap state), so the guarded sums are needed only at i = 1 and j = 1;
    // elsewhere the plain sums are the guarded ones.
    for (std::size_t i = 1; i <= n; ++i) {
        const std::int64_t* h_above = H + (i - 1) * cols;
        const std::int64_t* v_above = Vert + (i - 1) * cols;
        std::int64_t* h_row = H + i * cols;
        std::int64_t* v_row = Vert + i * cols;
        std::int64_t* z_row = Horz + i * cols;
        const Token q = query[i - 1];
        std::int64_t h_left = h_row[0], z_left = z_row[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const std::int64_t s = q == target[j - 1] ? match : mismatch;
            const std::int64_t v = i == 1
                                       ? h_above[j] + gap_open
                                       : std::max(h_above[j] + gap_open, v_above[j] + gap_extend);
            const std::int64_t z =
                j == 1 ? h_left + gap_open : std::max(h_left + gap_open, z_left + gap_extend);
            std::int64_t h = std::max(std::max(h_above[j - 1] + s, v), z);
            if constexpr (local) {
                h = std::max<std::int64_t>(h, 0);
                // The first cell in row-major order holding the maximum ends the alignment.
                if (h > best_score) {
                    best_score = h;
                    end_i = i;
                    end_j = j;
                }
            }
            h_row[j] = h;
            v_row[j] = v;
            z_row[j] = z;
            h_left = h;
            z_left = z;
        }
    }
    if constexpr (local)
        if (best_score == 0)
            return {};

    KernelPath path;
    path.score = H[end_i * cols + end_j];
    path.query_end = end_i;
    path.target_end = end_j;
    path.operations.reserve(end_i + end_j);
    std::string& ops = path.operations;
    std::size_t i = end_i, j = end_j;
    const auto at = [cols](std::size_t r, std::size_t c) { return r * cols + c; };
    // A run consumes gap steps while extension explains the state (extension wins a tie with
    // opening); it leaves in state H at the cell where the gap was opened.
    const auto vertical_run = [&] {
        for (;;) {
            ops.push_back('D');
            const bool extended =
                i > 1 && Vert[at(i, j)] == affine_add(Vert[at(i - 1, j)], gap_extend);
            --i;
            if (!extended)
                return;
        }
    };
    const auto horizontal_run = [&] {
        for (;;) {
            ops.push_back('I');
            const bool extended =
                j > 1 && Horz[at(i, j)] == affine_add(Horz[at(i, j - 1)], gap_extend);
            --j;
            if (!extended)
                return;
        }
    };
    while (i != 0 || j != 0) {
        const std::int64_t h = H[at(i, j)];
        if (local && h <= 0)
            break;
        if (i > 0 && j > 0) {
            const bool equal = query[i - 1] == target[j - 1];
            if (h == affine_add(H[at(i - 1, j - 1)], equal ? match : mismatch)) {
                ops.push_back(equal ? '=' : 'X');
                --i;
                --j;
            } else if (h == Vert[at(i, j)]) {
                vertical_run();
            } else if (h == Horz[at(i, j)]) {
                horizontal_run();
            } else {
                break;
            }
        } else if (i == 0) {
            if (h != Horz[at(i, j)])
                break;
            horizontal_run();
        } else {
            if (h != Vert[at(i, j)])
                break;
            vertical_run();
        }
    }
    std::reverse(ops.begin(), ops.end());
    path.query_start = i;
    path.target_start = j;
    return path;
}

} // namespace oracle

// (score, query_start, query_end, target_start, target_end, operations)
nb::tuple path_tuple(const KernelPath& p) {
    return nb::make_tuple(p.score, p.query_start, p.query_end, p.target_start, p.target_end,
                          nb::str(p.operations.data(), p.operations.size()));
}

// Runs f(query tokens, target tokens, narrow) on tokens of one width; `narrow` takes a 64-bit
// score to that width's cell type, as the drivers do.
template <class F>
nb::object with_tokens(nb::handle query, nb::handle target, unsigned width, F&& f) {
    return with_cell_type(width, bad_token_width, [&](auto type) -> nb::object {
        using Token = typename decltype(type)::Token;
        const std::vector<Token> q = tokens_from<Token>(query), t = tokens_from<Token>(target);
        return f(std::span<const Token>(q), std::span<const Token>(t),
                 [](std::int64_t v) { return narrow<CellOf<Token>>(v); });
    });
}

// The result classes of _generic, filled as given: the repr formats are tested on them.
nb::object make_alignment_result(std::int64_t score, std::uint64_t qs, std::uint64_t qe,
                                 std::uint64_t ts, std::uint64_t te, nb::object aligned_query,
                                 nb::object aligned_target, std::string operations) {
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
        "linear_traceback",
        [](bool local, nb::handle query, nb::handle target, unsigned width, std::int64_t match,
           std::int64_t mismatch, std::int64_t gap) {
            return with_tokens(query, target, width, [&](auto q, auto t, auto cell) -> nb::object {
                return path_tuple(local ? oracle::linear_traceback_oracle<true>(
                                              q, t, cell(match), cell(mismatch), cell(gap))
                                        : oracle::linear_traceback_oracle<false>(
                                              q, t, cell(match), cell(mismatch), cell(gap)));
            });
        },
        "local"_a, "query"_a, "target"_a, "width"_a, "match"_a, "mismatch"_a, "gap"_a);
    m.def(
        "linear_path",
        [](bool local, nb::handle query, nb::handle target, unsigned width, std::int64_t match,
           std::int64_t mismatch, std::int64_t gap) {
            return with_tokens(query, target, width, [&](auto q, auto t, auto cell) -> nb::object {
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
        "affine_traceback",
        [](bool local, nb::handle query, nb::handle target, unsigned width, std::int64_t match,
           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
            return with_tokens(query, target, width, [&](auto q, auto t, auto) -> nb::object {
                return path_tuple(local ? oracle::affine_traceback_oracle<true>(
                                              q, t, match, mismatch, gap_open, gap_extend)
                                        : oracle::affine_traceback_oracle<false>(
                                              q, t, match, mismatch, gap_open, gap_extend));
            });
        },
        "local"_a, "query"_a, "target"_a, "width"_a, "match"_a, "mismatch"_a, "gap_open"_a,
        "gap_extend"_a);
    m.def(
        "affine_path",
        [](bool local, nb::handle query, nb::handle target, unsigned width, std::int64_t match,
           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
            return with_tokens(query, target, width, [&](auto q, auto t, auto) -> nb::object {
                const AffineScores s{match, mismatch, gap_open, gap_extend};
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
                const AlignmentScores<Cell> sc =
                    narrow_scores<Cell>({match, mismatch, gap_open, gap_extend});
                const auto rows = [&](auto kind) {
                    constexpr AlignmentKind k = decltype(kind)::value;
                    return sc.linear() ? full_matrix_path<k, false, true>(q, t, sc)
                                       : full_matrix_path<k, true, true>(q, t, sc);
                };
                return path_tuple(
                    local ? rows(std::integral_constant<AlignmentKind, AlignmentKind::local>{})
                          : rows(std::integral_constant<AlignmentKind, AlignmentKind::global>{}));
            });
        },
        "local"_a, "query"_a, "target"_a, "width"_a, "match"_a, "mismatch"_a, "gap_open"_a,
        "gap_extend"_a);
    m.def("cigar_from_ops", [](std::string ops) { return cigar_from_ops(ops); }, "ops"_a);
    m.def("make_alignment_result", &make_alignment_result, "score"_a, "query_start"_a,
          "query_end"_a, "target_start"_a, "target_end"_a, "aligned_query"_a, "aligned_target"_a,
          "operations"_a);
    m.def("make_alignment_path", &make_alignment_path, "score"_a, "query_start"_a, "query_end"_a,
          "target_start"_a, "target_end"_a, "operations"_a, "cigar"_a);
    m.def("make_threshold_iterator", &make_threshold_iterator);
}

} // namespace quendal_seqs::testing
