/*
 * Exposes to Python the alignment score kernels, their older scalar or strip versions and the
 * closed forms, all on the same token lists, so tests can compare them. at_width reads both token
 * lists at the requested width and picks the signed cell type of that width. def_linear narrows
 * the 64-bit scores to that cell type before calling a kernel. def_affine passes the 64-bit scores
 * together with the cell type, which the routed kernels use and the oracles ignore. Under SSE2,
 * lane_operations runs every lane primitive of one register type on caller-given cells.
 */
#include "alignment/closed_forms.hpp"
#include "alignment/linear.hpp"
#include "alignment/score.hpp"
#include "alignment/scores.hpp"
#include "alignment/sse_cells.hpp"
#include "testing/testing.hpp"

#include <nanobind/stl/optional.h>
#include <nanobind/stl/vector.h>

#include <algorithm>
#include <span>
#include <vector>

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;

namespace quendal_seqs::testing {

namespace {

using Scores64 = AlignmentScores<std::int64_t>;
constexpr std::int64_t affine_minus_infinity = minus_infinity<std::int64_t>;
// Minus infinity absorbs any addition, so extending a gap that was never opened stays at the
// sentinel instead of drifting upward from it.
std::int64_t affine_add(std::int64_t x, std::int64_t y) {
    return x == affine_minus_infinity ? x : x + y;
}

// The scalar Gotoh kernel in 64-bit cells that the width-chosen kernels replaced, kept as their
// oracle.
template <bool Local, class Token>
std::int64_t affine_score_oracle(std::span<const Token> query, std::span<const Token> target,
                                 const Scores64& s) {
    const std::size_t m = target.size();
    // Local scoring with an empty side scores 0. In the global case the loops below still run, and
    // they return the boundary gap cost.
    if (Local && (query.empty() || m == 0))
        return 0;
    // row holds H of the previous row and is overwritten in place column by column. vert_row holds
    // V, the best score ending in a vertical gap; it starts at minus infinity because row 0 has no
    // open gap.
    std::vector<std::int64_t> row(m + 1, 0), vert_row(m + 1, affine_minus_infinity);
    std::int64_t* H = row.data();
    std::int64_t* V = vert_row.data();
    if constexpr (!Local)
        for (std::size_t j = 1; j <= m; ++j)
            H[j] = j == 1 ? s.gap_open : H[j - 1] + s.gap_extend;
    const Token* t = target.data();
    std::int64_t best = 0;
    for (std::size_t i = 1; i <= query.size(); ++i) {
        const Token a = query[i - 1];
        // H[i-1][0] is saved here because the next line overwrites it, and it is the diagonal
        // value for column 1.
        std::int64_t diag = H[0];
        std::int64_t left = 0;
        if constexpr (!Local)
            left = i == 1 ? s.gap_open : H[0] + s.gap_extend;
        H[0] = left;
        // The horizontal-gap state restarts at minus infinity in each row, since no gap can carry
        // into column 0.
        std::int64_t horz = affine_minus_infinity;
        for (std::size_t j = 1; j <= m; ++j) {
            // up is the previous row's value, read before H[j] is replaced.
            const std::int64_t up = H[j];
            std::int64_t h = diag + (a == t[j - 1] ? s.match : s.mismatch);
            if constexpr (Local)
                h = std::max(h, std::int64_t{0});
            // A vertical gap is either opened from the cell above or extends that column's V from
            // the row above.
            const std::int64_t v = std::max(up + s.gap_open, affine_add(V[j], s.gap_extend));
            // A horizontal gap is either opened from the cell to the left in this row or extends
            // horz from column j-1.
            horz = std::max(affine_add(horz, s.gap_extend), left + s.gap_open);
            h = std::max({h, v, horz});
            V[j] = v;
            // The old H[i-1][j] becomes the diagonal of column j+1.
            diag = up;
            H[j] = h;
            left = h;
            if constexpr (Local)
                best = std::max(best, h);
        }
    }
    // Local mode returns the best cell seen anywhere in the matrix; global mode returns the
    // bottom-right cell.
    return Local ? best : H[m];
}

// The linear kernels the striped one replaced: the anti-diagonal strips for 8/16-bit cells,
// the rows otherwise.
template <bool Local, class Token, class Cell>
std::int64_t linear_score_oracle(std::span<const Token> query, std::span<const Token> target,
                                 Cell match, Cell mismatch, Cell gap) {
#if defined(__SSE2__)
    // Cell types that the strip kernel takes go through strip_score. All other types, and any
    // build without SSE2, use the row kernel.
    if constexpr (detail::strips_take<Cell>)
        return detail::strip_score<Local, false>(query, target,
                                                 AlignmentScores<Cell>{match, mismatch, gap, gap});
#endif
    return detail::linear_score_rows<Local>(query, target, match, mismatch, gap);
}

// Calls f(query, target, Cell type) on token lists read at `width` bits, with cells of the same
// width, as the score routes pair them.
template <class F>
auto at_width(nb::handle query, nb::handle target, unsigned width, F&& f) {
    return with_cell_type(width, bad_token_width, [&](auto type) {
        using Token = typename decltype(type)::Token;
        using Cell = std::make_signed_t<Token>;
        // The token vectors live for the whole call of f, so the spans handed to f stay valid.
        const std::vector<Token> q = tokens_from<Token>(query), t = tokens_from<Token>(target);
        return f(std::span<const Token>(q), std::span<const Token>(t), std::type_identity<Cell>{});
    });
}

// Linear kernels and closed forms: scores are narrowed to the cell type, as the routes do.
template <class Kernel>
void def_linear(nb::module_& m, const char* name, Kernel kernel) {
    m.def(
        name,
        [kernel](nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                 std::int64_t gap, unsigned width) {
            return at_width(query, target, width, [&](auto q, auto t, auto cell) {
                using Cell = typename decltype(cell)::type;
                // The narrowed values fix the kernel's cell type, exactly as the linear routes
                // narrow them.
                return kernel(q, t, narrow<Cell>(match), narrow<Cell>(mismatch), narrow<Cell>(gap));
            });
        },
        "query"_a, "target"_a, "match"_a, "mismatch"_a, "gap"_a, "width"_a);
}

template <class Kernel>
void def_affine(nb::module_& m, const char* name, Kernel kernel) {
    m.def(
        name,
        [kernel](nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                 std::int64_t gap_open, std::int64_t gap_extend, unsigned width) {
            return at_width(query, target, width, [&](auto q, auto t, auto cell) {
                // Scores stay 64-bit here, and the cell tag tells the routed kernels which width
                // to run.
                return kernel(q, t, Scores64{match, mismatch, gap_open, gap_extend}, cell);
            });
        },
        "query"_a, "target"_a, "match"_a, "mismatch"_a, "gap_open"_a, "gap_extend"_a, "width"_a);
}

#if defined(__SSE2__)
// Each lane operation of one width on the cells a and b (one per lane, plain values, taken to
// lane form where the operation reads lane form), every result out of lane form again.
template <class Cell>
nb::dict lane_operations(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b,
                         std::int64_t x, std::size_t from, std::size_t to) {
    using V = detail::SseCells<Cell>;
    constexpr std::size_t L = V::lanes;
    // a and b must each hold exactly one value per lane, and from and to may range from 0 to L
    // inclusive.
    if (a.size() != L || b.size() != L || from > L || to > L)
        raise_value_error("one cell per lane, and lanes within the register");
    alignas(16) Cell la[L], lb[L], plain_b[L], small[L];
    for (std::size_t r = 0; r < L; ++r) {
        la[r] = V::to_lane(static_cast<Cell>(a[r]));
        lb[r] = V::to_lane(static_cast<Cell>(b[r]));
        plain_b[r] = static_cast<Cell>(b[r]);
        // Masking to the low 7 bits makes every value fit each cell type, including int8 without a
        // sign, so the byte store can be checked directly.
        small[r] = static_cast<Cell>(a[r] & 0x7f);
    }
    const __m128i va = V::load(la), vb = V::load(lb);
    // lane_form converts results back to plain values. Masks such as greater, equal and between
    // are read raw.
    const auto cells = [](__m128i v, bool lane_form) {
        nb::list out;
        for (std::size_t r = 0; r < L; ++r)
            out.append(lane_form ? V::from_lane(V::lane(v, r)) : V::lane(v, r));
        return out;
    };
    std::uint8_t bytes[16] = {};
    V::store_bytes(bytes, V::load(small));
    nb::list stored;
    for (std::size_t r = 0; r < L; ++r)
        stored.append(bytes[r]);
    nb::dict out;
    out["add"] = cells(V::add(va, V::load(plain_b)), true);
    out["max"] = cells(V::max(va, vb), true);
    // min is built from greater and select: it takes vb where va > vb and va elsewhere.
    out["min"] = cells(V::select(V::greater(va, vb), vb, va), true);
    out["greater"] = cells(V::greater(va, vb), false);
    out["any_greater"] = V::any_greater(va, vb);
    out["equal"] = cells(V::equal(va, vb), false);
    out["splat"] = cells(V::splat(V::to_lane(static_cast<Cell>(x))), true);
    out["shift_in"] = cells(V::shift_in(va, V::to_lane(static_cast<Cell>(x))), true);
    out["with_first"] = cells(V::with_first(va, V::to_lane(static_cast<Cell>(x))), true);
    // The saturating operations are tested only for 8- and 16-bit cells.
    if constexpr (sizeof(Cell) <= 2) {
        out["add_saturating"] = cells(V::add_saturating(va, V::load(plain_b)), true);
        out["sub_saturating"] = cells(V::sub_saturating(va, V::load(plain_b)), true);
    }
    out["last"] = V::from_lane(V::last(va));
    out["largest"] = V::largest(va);
    out["between"] = cells(V::lanes_between(from, to), false);
    out["bytes"] = stored;
    return out;
}
#endif

} // namespace

void def_alignment_testing(nb::module_& m) {
#if defined(__SSE2__)
    m.def(
        "lane_operations",
        [](unsigned width, bool is_signed, const std::vector<std::int64_t>& a,
           const std::vector<std::int64_t>& b, std::int64_t x, std::size_t from, std::size_t to) {
            // Unsigned widths are shifted by one, so each type gets its own key: unsigned 8
            // becomes 9 and picks uint8, while unsigned 32 becomes 33, matches no case and falls
            // through to the error.
            switch (is_signed ? width : width + 1) {
            case 8: return lane_operations<std::int8_t>(a, b, x, from, to);
            case 9: return lane_operations<std::uint8_t>(a, b, x, from, to);
            case 16: return lane_operations<std::int16_t>(a, b, x, from, to);
            case 17: return lane_operations<std::uint16_t>(a, b, x, from, to);
            case 32: return lane_operations<std::int32_t>(a, b, x, from, to);
            }
            raise_value_error("lanes are int8, uint8, int16, uint16 or int32");
        },
        "width"_a, "signed"_a, "a"_a, "b"_a, "x"_a, "from_lane"_a, "to_lane"_a);
#endif
    def_linear(m, "smith_waterman_linear_score", [](auto q, auto t, auto ma, auto mi, auto g) {
        // decltype(ma) is the narrowed cell type, and the narrowed scores are widened back into
        // Scores64.
        return smith_waterman_score<decltype(ma)>(q, t, Scores64{ma, mi, g, g});
    });
    def_linear(m, "needleman_wunsch_linear_score", [](auto q, auto t, auto ma, auto mi, auto g) {
        return needleman_wunsch_score<decltype(ma)>(q, t, Scores64{ma, mi, g, g});
    });
    def_linear(m, "smith_waterman_linear_score_oracle",
               [](auto q, auto t, auto ma, auto mi, auto g) {
                   return linear_score_oracle<true>(q, t, ma, mi, g);
               });
    def_linear(m, "needleman_wunsch_linear_score_oracle",
               [](auto q, auto t, auto ma, auto mi, auto g) {
                   return linear_score_oracle<false>(q, t, ma, mi, g);
               });
    def_linear(m, "smith_waterman_score_closed_form", [](auto q, auto t, auto ma, auto mi, auto g) {
        return smith_waterman_score_closed_form(q, t, ma, mi, g);
    });
    def_linear(m, "needleman_wunsch_score_closed_form",
               [](auto q, auto t, auto ma, auto mi, auto g) {
                   return needleman_wunsch_score_closed_form(q, t, ma, mi, g);
               });
    def_affine(m, "smith_waterman_affine_score", [](auto q, auto t, const Scores64& s, auto cell) {
        return smith_waterman_score<typename decltype(cell)::type>(q, t, s);
    });
    def_affine(m, "needleman_wunsch_affine_score",
               [](auto q, auto t, const Scores64& s, auto cell) {
                   return needleman_wunsch_score<typename decltype(cell)::type>(q, t, s);
               });
    // The oracles always compute in 64-bit cells, so the cell tag goes unused.
    def_affine(
        m, "smith_waterman_affine_score_oracle",
        [](auto q, auto t, const Scores64& s, auto) { return affine_score_oracle<true>(q, t, s); });
    def_affine(m, "needleman_wunsch_affine_score_oracle",
               [](auto q, auto t, const Scores64& s, auto) {
                   return affine_score_oracle<false>(q, t, s);
               });
    m.def(
        "lcs_length",
        [](nb::handle a, nb::handle b, unsigned width) {
            // lcs_length takes no scores, so the cell tag is ignored.
            return at_width(a, b, width, [](auto q, auto t, auto) { return lcs_length(q, t); });
        },
        "a"_a, "b"_a, "width"_a);
    m.def("smith_waterman_uniform_score", &smith_waterman_uniform_score, "n"_a, "m"_a, "s"_a,
          "gap"_a);
}

} // namespace quendal_seqs::testing
