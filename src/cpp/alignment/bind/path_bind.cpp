// smith_waterman_path(_info), needleman_wunsch_path(_info): one optimal alignment of a prepared
// pair, with aligned rows in the input's own form or with CIGAR text and counts.
#include "alignment/bind/path_cores.hpp"
#include "alignment/cigar_text.hpp"
#include "alignment/closed_form_paths.hpp"
#include "alignment/scores.hpp"
#include "alignment/traceback.hpp"
#include "module/alignment_args.hpp"
#include "module/casts.hpp"
#include "module/errors.hpp"
#include "module/preprocess.hpp"
#include "module/registrations.hpp"
#include "module/result_classes.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

using detail::AlignmentKind;

// The message with_token_pair uses when the two sides' token widths from preprocess do not agree.
constexpr const char* mismatched_widths =
    "alignment paths: mismatched token widths from preprocess";

// Rows: one element per letter; the side's gap letter gives a gap, every other letter the
// side's next token (or item), from `start`.

template <class Token>
nb::object aligned_row_bytes(std::span<const Token> tokens, std::size_t start, std::string_view ops,
                             char gap_letter) {
    // An uninitialized bytes object of the final length (one byte per operation), filled in place
    // before anything else can see it.
    nb::object row =
        nb::steal(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(ops.size())));
    if (!row.is_valid())
        raise_pending_error();
    char* out = PyBytes_AS_STRING(row.ptr());
    // Each non-gap letter consumes the next token and keeps only its low byte; for ops "=I=" with
    // gap letter 'I' and tokens "AC" from 0 the row is "A-C".
    for (const char letter : ops)
        *out++ = letter == gap_letter ? '-' : static_cast<char>(tokens[start++] & 0xFF);
    return row;
}

// Encodes one code point into one to four bytes according to its range; e.g. U+00E9 is above 0x7F
// and at most 0x7FF, so it gives 0xC3 (0xC0 | 0xE9 >> 6) then 0xA9 (0x80 | 0x29).
inline void append_utf8(std::string& out, std::uint32_t c) {
    if (c <= 0x7F) {
        out.push_back(static_cast<char>(c));
    } else if (c <= 0x7FF) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0xFFFF) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Through UTF-8 and the strict decoder: a lone surrogate (U+D800..U+DFFF) in the row raises
// UnicodeDecodeError.
template <class Token>
nb::object aligned_row_str(std::span<const Token> tokens, std::size_t start, std::string_view ops,
                           char gap_letter) {
    std::string utf8;
    // One byte per letter covers gaps and ASCII; wider code points grow the string.
    utf8.reserve(ops.size());
    for (const char letter : ops) {
        if (letter == gap_letter)
            utf8.push_back('-');
        else
            append_utf8(utf8, static_cast<std::uint32_t>(tokens[start++]));
    }
    nb::object row = nb::steal(
        PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), "strict"));
    // A failed decode returns null and leaves the Python exception set, which raise_pending_error
    // rethrows.
    if (!row.is_valid())
        raise_pending_error();
    return row;
}

nb::object aligned_row_tuple(const std::vector<nb::object>& items, std::size_t start,
                             std::string_view ops, char gap_letter) {
    // Gaps become None. PyTuple_SET_ITEM steals a reference, so each None or item gets a new
    // reference first.
    nb::object row = nb::steal(PyTuple_New(static_cast<Py_ssize_t>(ops.size())));
    if (!row.is_valid())
        raise_pending_error();
    Py_ssize_t p = 0;
    for (const char letter : ops)
        PyTuple_SET_ITEM(row.ptr(), p++,
                         letter == gap_letter ? Py_NewRef(Py_None)
                                              : Py_NewRef(items[start++].ptr()));
    return row;
}

template <class Token>
nb::object render_aligned_row(const PreparedPair& pair, std::span<const Token> tokens,
                              const std::vector<nb::object>& items, std::size_t start,
                              std::string_view ops, char gap_letter) {
    // bytes and str rows are rebuilt from the token values; objects rows use the item references
    // that preprocess kept.
    switch (pair.input_kind) {
    case InputKind::bytes: return aligned_row_bytes(tokens, start, ops, gap_letter);
    case InputKind::str: return aligned_row_str(tokens, start, ops, gap_letter);
    case InputKind::objects: break;
    }
    // Reached by objects input, and by any kind the switch does not name.
    return aligned_row_tuple(items, start, ops, gap_letter);
}

// Without `rows` the aligned rows stay empty: a result that holds none must not fail rendering
// them.
template <class Token>
AlignmentResult build_alignment_result(const PreparedPair& pair, KernelPath&& path,
                                       std::span<const Token> query, std::span<const Token> target,
                                       bool rows) {
    // Path fields are copied before operations is moved out of the path.
    AlignmentResult r;
    r.score = path.score;
    r.query_start = path.query_start;
    r.query_end = path.query_end;
    r.target_start = path.target_start;
    r.target_end = path.target_end;
    r.operations = std::move(path.operations);
    if (!rows)
        return r;
    // The query row treats 'I' as its gap and the target row 'D'; for ops "=D=", query "ACG" and
    // target "AG" from 0, the rows are "ACG" and "A-G".
    r.aligned_query =
        render_aligned_row(pair, query, pair.query_items, r.query_start, r.operations, 'I');
    r.aligned_target =
        render_aligned_row(pair, target, pair.target_items, r.target_start, r.operations, 'D');
    return r;
}

// Linear gaps: the closed-form path when the score shape has one, else the traceback; the
// scores are narrowed to the cell type of the kernel width, which the score bound makes exact.
template <AlignmentKind kind>
AlignmentResult linear_path(const PreparedPair& pair, std::int64_t match, std::int64_t mismatch,
                            std::int64_t gap, bool rows) {
    // with_token_pair calls the lambda with both sides as spans of one token type.
    return with_token_pair(pair, mismatched_widths, [&](auto query, auto target) {
        using Token = typename decltype(query)::value_type;
        using Cell = CellOf<Token>;
        // Narrowed once, so the closed forms and the traceback take the same cell-width scores.
        const Cell mc = narrow<Cell>(match), xc = narrow<Cell>(mismatch), gc = narrow<Cell>(gap);
        // The closed form returns no path for score shapes it does not cover; the full traceback
        // then produces it.
        std::optional<KernelPath> path =
            kind == AlignmentKind::local
                ? smith_waterman_path_closed_form(query, target, mc, xc, gc)
                : needleman_wunsch_path_closed_form(query, target, mc, xc, gc);
        if (!path)
            path = detail::linear_path_kernel<kind>(query, target, mc, xc, gc);
        return build_alignment_result(pair, std::move(*path), query, target, rows);
    });
}

template <AlignmentKind kind>
AlignmentResult affine_path(const PreparedPair& pair, const AlignmentScores<std::int64_t>& s,
                            bool rows) {
    return with_token_pair(pair, mismatched_widths, [&](auto query, auto target) {
        // Affine scores go straight to the traceback kernel at 64 bits; no closed form is tried.
        KernelPath path = detail::affine_path_kernel<kind>(query, target, s);
        return build_alignment_result(pair, std::move(path), query, target, rows);
    });
}

// Equal gap-open and gap-extend scores take the linear route.
template <AlignmentKind kind>
AlignmentResult alignment_result(nb::handle query, nb::handle target, const AlignmentArgs& args,
                                 bool rows) {
    // Item references are kept (no ItemReferences::dropped) because objects rows read them.
    const PreparedPair pair = preprocess(query, target, args.scores, args.width);
    const AlignmentScores<std::int64_t>& s = args.scores;
    // Equal gap scores use the single gap_open value as the linear gap.
    if (s.linear())
        return linear_path<kind>(pair, s.match, s.mismatch, s.gap_open, rows);
    return affine_path<kind>(pair, s, rows);
}

// Counts each operation letter and ignores any others; "==XD" gives 2 matches, 1 mismatch, 1
// deletion and aligned_length 4.
AlignmentPath path_info_from(AlignmentResult&& r) {
    AlignmentPath p;
    p.score = r.score;
    p.query_start = r.query_start;
    p.query_end = r.query_end;
    p.target_start = r.target_start;
    p.target_end = r.target_end;
    // The CIGAR is built while operations is still in r.
    p.cigar = cigar_from_ops(r.operations);
    for (const char letter : r.operations) {
        switch (letter) {
        case '=': ++p.matches; break;
        case 'X': ++p.mismatches; break;
        case 'I': ++p.insertions; break;
        case 'D': ++p.deletions; break;
        }
    }
    // Read before operations is moved into p.
    p.aligned_length = r.operations.size();
    p.operations = std::move(r.operations);
    return p;
}

template <AlignmentKind kind>
AlignmentResult path_function(nb::handle query, nb::handle target, IntArg<std::int64_t> match,
                              IntArg<std::int64_t> mismatch, IntArg<std::int64_t> gap,
                              nb::handle gap_open_score, nb::handle gap_extend_score,
                              nb::handle width) {
    const AlignmentArgs args =
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width);
    // rows = true, so the result carries the aligned rows in the input's form.
    return alignment_result<kind>(query, target, args, true);
}

template <AlignmentKind kind>
AlignmentPath path_info_function(nb::handle query, nb::handle target, IntArg<std::int64_t> match,
                                 IntArg<std::int64_t> mismatch, IntArg<std::int64_t> gap,
                                 nb::handle gap_open_score, nb::handle gap_extend_score,
                                 nb::handle width) {
    const AlignmentArgs args =
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width);
    // No rows are rendered, since the info result holds only the CIGAR, the counts and the
    // operations.
    return path_info_from(alignment_result<kind>(query, target, args, false));
}

template <AlignmentKind kind>
AlignmentPath linear_path_info(nb::handle query, nb::handle target, std::int64_t match,
                               std::int64_t mismatch, std::int64_t gap, std::uint32_t width) {
    // gap fills both gap_open and gap_extend, so alignment_result always takes the linear route;
    // width goes to preprocess unchanged.
    const AlignmentArgs args{{match, mismatch, gap, gap}, width};
    return path_info_from(alignment_result<kind>(query, target, args, false));
}

} // namespace

AlignmentPath smith_waterman_linear_path_info(nb::handle query, nb::handle target,
                                              std::int64_t match, std::int64_t mismatch,
                                              std::int64_t gap, std::uint32_t width) {
    return linear_path_info<AlignmentKind::local>(query, target, match, mismatch, gap, width);
}

AlignmentPath needleman_wunsch_linear_path_info(nb::handle query, nb::handle target,
                                                std::int64_t match, std::int64_t mismatch,
                                                std::int64_t gap, std::uint32_t width) {
    return linear_path_info<AlignmentKind::global>(query, target, match, mismatch, gap, width);
}

// The local kind is bound under the smith_waterman names, the global kind under the
// needleman_wunsch names.
void def_smith_waterman_path(nb::module_& m) {
    def_alignment_function(m, "smith_waterman_path", &path_function<AlignmentKind::local>);
}
void def_smith_waterman_path_info(nb::module_& m) {
    def_alignment_function(m, "smith_waterman_path_info",
                           &path_info_function<AlignmentKind::local>);
}
void def_needleman_wunsch_path(nb::module_& m) {
    def_alignment_function(m, "needleman_wunsch_path", &path_function<AlignmentKind::global>);
}
void def_needleman_wunsch_path_info(nb::module_& m) {
    def_alignment_function(m, "needleman_wunsch_path_info",
                           &path_info_function<AlignmentKind::global>);
}

} // namespace quendal_seqs::backend_generic
