// Pair preparation: token buffers of one kernel width, the score bound and the width rule.
#pragma once

#include "alignment/scores.hpp"
#include "module/errors.hpp"

#include <nanobind/nanobind.h>

#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

namespace quendal_seqs::backend_generic {

enum class InputKind : std::uint8_t {
    bytes = 0,   // both sides bytes
    str = 1,     // both sides str, any storage kinds
    objects = 2, // everything else, read item by item
};

// The alternative index (0..3 for 8..64-bit tokens) is what the dispatch tables switch on.
using TokenBuffer = std::variant<std::vector<std::uint8_t>, std::vector<std::uint16_t>,
                                 std::vector<std::uint32_t>, std::vector<std::uint64_t>>;

// What the edit-distance scorers pass: the bound is then the total length of the pair.
inline constexpr AlignmentScores<std::int64_t> unit_scores{1, -1, -1, -1};

struct GapScores {
    std::int64_t open, extend;
};

struct PreparedPair {
    InputKind input_kind = InputKind::bytes;
    std::uint8_t kernel_width = 8;
    std::uint64_t max_token = 0;
    std::uint64_t score_bound = 0;
    TokenBuffer query_tokens;
    TokenBuffer target_tokens;
    // Object input only; members die in reverse order: target items, query items, then the
    // target's and the query's tokens.
    std::vector<nanobind::object> query_items;
    std::vector<nanobind::object> target_items;
};

inline bool is_bytes(PyObject* o) {
    return PyType_HasFeature(Py_TYPE(o), Py_TPFLAGS_BYTES_SUBCLASS);
}
inline bool is_str(PyObject* o) {
    return PyType_HasFeature(Py_TYPE(o), Py_TPFLAGS_UNICODE_SUBCLASS);
}

// Both pair preparers refuse a bytes side against a str side, subclasses included.
void check_not_bytes_against_str(PyObject* query, PyObject* target);

inline constexpr const char* bound_overflow_message =
    "alignment score bound exceeds the 64-bit kernel capacity";

// (query length + target length) x the largest score magnitude; raises OverflowError past 63 bits.
std::uint64_t score_bound(std::uint64_t total_length, const AlignmentScores<std::int64_t>& scores);

// The width rule: the narrowest width whose bound and token limits hold, then the request
// (0 = automatic) checked against it. Pass max_token 0 to apply no token limit.
unsigned choose_width(std::uint64_t bound, std::uint64_t max_token, std::uint32_t requested);

GapScores resolve_gap_scores(std::int64_t gap_score, nanobind::handle gap_open_score,
                             nanobind::handle gap_extend_score);
// Not for None: the wrappers pass 0 for a None width.
std::uint32_t cast_width(nanobind::handle width);
inline std::uint32_t width_from(nanobind::handle width) {
    return width.is_none() ? 0 : cast_width(width);
}

// Whether an object pair keeps its item references (query_items, target_items) for rendering.
// Without them, a pair of plain items (item_numbering.hpp) takes none at all.
enum class ItemReferences : bool { dropped, kept };

PreparedPair preprocess(nanobind::handle query, nanobind::handle target,
                        const AlignmentScores<std::int64_t>& scores, std::uint32_t width,
                        ItemReferences items = ItemReferences::kept);

// Object items numbered through a private dictionary (item -> number): equal items, by Python's
// hash and ==, get equal numbers.
struct TokenDict {
    nanobind::dict objects;
    std::uint64_t count = 0; // distinct items numbered so far
};

// A bytes object's bytes.
std::vector<std::uint8_t> byte_copy(PyObject* bytes);
std::vector<nanobind::object> sequence_items(nanobind::handle object, const char* name);
// A pair that more than one preparation reads, read once: each side that a preparation would
// iterate becomes a list or tuple of its items, with the errors, in the order, that the pair
// preparations raise; a pair of bytes or of str stays as it is.
struct ReadPair {
    nanobind::object query, target;
};
ReadPair read_pair_once(nanobind::handle query, nanobind::handle target);
// Numbers the items in first-seen order from `first` on; the item that would be distinct item
// number `limit` + 1 calls `raise_full` instead. The dictionary's values are read back checked:
// only code that gets at it (an item's __eq__, say) can plant anything else, which raises
// RuntimeError.
template <class Token>
std::vector<Token> number_items(TokenDict& dict, const std::vector<nanobind::object>& items,
                                std::uint64_t first, std::uint64_t limit, void (*raise_full)());
struct UnicodeTokens {
    TokenBuffer tokens;
    std::uint64_t max_token;
};
UnicodeTokens unicode_tokens(PyObject* str);
TokenBuffer convert_tokens(TokenBuffer&& buffer, unsigned width);

inline std::size_t token_count(const TokenBuffer& buffer) {
    return std::visit([](const auto& v) { return v.size(); }, buffer);
}

// A width of 8, 16, 32 or 64 bits as its types: the signed score cell (`type`, as
// std::type_identity names it) and the unsigned token.
template <class Cell>
struct WidthTypes {
    using type = Cell;
    using Token = std::make_unsigned_t<Cell>;
};

// What a width dispatch raises for any other width; a bare message is a RuntimeError.
struct UnsupportedWidth {
    const char* message;
    void (*raise)(const char*) = raise_runtime_error;
    UnsupportedWidth(const char* m) : message(m) {}
    UnsupportedWidth(void (*r)(const char*), const char* m) : message(m), raise(r) {}
};

// The one width dispatch: f(WidthTypes<Cell>{}) for a width of 8, 16, 32 or 64. Any other width
// (never one of the width rule's; a test may name one) raises `unsupported`, each caller keeping
// its own message.
template <class F>
decltype(auto) with_cell_type(unsigned width, UnsupportedWidth unsupported, F&& f) {
    switch (width) {
    case 8: return f(WidthTypes<std::int8_t>{});
    case 16: return f(WidthTypes<std::int16_t>{});
    case 32: return f(WidthTypes<std::int32_t>{});
    case 64: return f(WidthTypes<std::int64_t>{});
    }
    unsupported.raise(unsupported.message);
    __builtin_unreachable();
}

// The one token-pair dispatch, the 4x4 table from one cell body: `cell` receives both sides as
// spans of one token type. preprocess always gives both buffers one width, so the off-diagonal
// cells only raise.
template <class F>
auto with_token_pair(const PreparedPair& pair, const char* mismatched_widths, F&& cell) {
    using R =
        std::invoke_result_t<F&, std::span<const std::uint8_t>, std::span<const std::uint8_t>>;
    return std::visit(
        [&](const auto& q, const auto& t) -> R {
            using Q = typename std::decay_t<decltype(q)>::value_type;
            using T = typename std::decay_t<decltype(t)>::value_type;
            if constexpr (std::is_same_v<Q, T>)
                return cell(std::span<const Q>(q), std::span<const T>(t));
            else
                raise_runtime_error(mismatched_widths);
        },
        pair.query_tokens, pair.target_tokens);
}

} // namespace quendal_seqs::backend_generic
