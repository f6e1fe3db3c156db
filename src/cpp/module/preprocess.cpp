/*
 * Turns a query and target into token buffers of one kernel width, plus the score bound and the
 * width that holds it. preprocess refuses bytes against str first. It copies a bytes or str pair
 * in place, code unit by code unit. Any other pair has its items numbered: through ItemNumbering
 * when both sides are exact lists or tuples of plain items, otherwise through a private Python
 * dict, with the query always numbered before the target. The total token count and the largest
 * score magnitude then give the bound, choose_width picks the width from the bound and the largest
 * token, and convert_tokens brings both buffers to that width.
 */
#include "module/preprocess.hpp"

#include "module/batch.hpp"
#include "module/casts.hpp"
#include "module/errors.hpp"
#include "module/item_numbering.hpp"

#include <algorithm>
#include <limits>

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

std::uint64_t magnitude(std::int64_t v) {
    // The magnitude of INT64_MIN is 2^63, which fits the unsigned type.
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

template <class Token>
std::uint64_t max_of(const std::vector<Token>& tokens) {
    // An empty side yields 0, which passes every token limit in choose_width.
    return tokens.empty() ? 0 : *std::max_element(tokens.begin(), tokens.end());
}

} // namespace

// Either order raises, and subclasses count because is_bytes and is_str test the type flags.
void check_not_bytes_against_str(PyObject* query, PyObject* target) {
    if ((is_bytes(query) && is_str(target)) || (is_str(query) && is_bytes(target)))
        raise_type_error("bytes and str inputs cannot be aligned directly against each other");
}

// Example: a total length of 10 with match 2, mismatch -3, gap_open -5 and gap_extend -1 gives a
// largest magnitude of 5 and a bound of 50.
std::uint64_t score_bound(std::uint64_t total_length, const AlignmentScores<std::int64_t>& scores) {
    const std::uint64_t largest =
        std::max({magnitude(scores.match), magnitude(scores.mismatch), magnitude(scores.gap_open),
                  magnitude(scores.gap_extend)});
    std::uint64_t bound = 0;
    // On overflow the product is discarded and OverflowError is raised, so no wrapped bound ever
    // reaches the width rule.
    if (__builtin_mul_overflow(total_length, largest, &bound))
        raise_overflow_error(bound_overflow_message);
    return bound;
}

// The bound is checked against the signed cell's maximum and max_token against the unsigned
// token's maximum. Example: bound 50 with max_token 300 fails 8 (300 > 0xFF) and takes 16. A
// request of 8 then raises, and a request of 32 returns 32.
unsigned choose_width(std::uint64_t bound, std::uint64_t max_token, std::uint32_t requested) {
    unsigned automatic;
    if (bound <= 127 && max_token <= 0xFF)
        automatic = 8;
    else if (bound <= 32767 && max_token <= 0xFFFF)
        automatic = 16;
    else if (bound <= 2147483647u && max_token <= 0xFFFFFFFFu)
        automatic = 32;
    else if (bound <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        automatic = 64;
    else
        raise_overflow_error(bound_overflow_message);
    // Any value other than 0, 8, 16, 32 or 64, such as 12, falls out of the switch to the
    // ValueError below.
    switch (requested) {
    case 0: return automatic;
    case 8:
    case 16:
    case 32:
    case 64:
        if (requested < automatic)
            raise_value_error(
                "width cannot be narrower than the automatically selected kernel width");
        return requested;
    }
    raise_value_error("width must be None, 0, 8, 16, 32, or 64");
}

// The extend score defaults to the resolved open score, not to gap_score. Example: gap_score -2,
// open -5, extend None gives {-5, -5}.
GapScores resolve_gap_scores(std::int64_t gap_score, nb::handle gap_open_score,
                             nb::handle gap_extend_score) {
    const std::int64_t open =
        gap_open_score.is_none() ? gap_score : cast_plain<std::int64_t>(gap_open_score);
    const std::int64_t extend =
        gap_extend_score.is_none() ? open : cast_plain<std::int64_t>(gap_extend_score);
    return {open, extend};
}

std::uint32_t cast_width(nb::handle width) { return cast_plain<std::uint32_t>(width); }

namespace {

std::string side_message(const char* name) {
    return std::string(name) + " must be bytes, str, or a sequence of immutable hashable objects";
}

} // namespace

ReadPair read_pair_once(nb::handle query, nb::handle target) {
    PyObject* q = query.ptr();
    PyObject* t = target.ptr();
    // In the order the pair preparations read: a bytes/str clash first, then the query's items,
    // then the target's. A pair of bytes or of str is read in place, which nothing can change.
    check_not_bytes_against_str(q, t);
    // A mixed bytes and str pair has already raised, so only matching pairs are returned here, as
    // new references to the inputs themselves.
    if ((is_bytes(q) && is_bytes(t)) || (is_str(q) && is_str(t)))
        return {nb::borrow(query), nb::borrow(target)};
    // The query is converted in its own statement before the target, so a bad query raises its
    // error before the target is touched.
    nb::object query_items = fast_sequence(query, side_message("query").c_str());
    return {std::move(query_items), fast_sequence(target, side_message("target").c_str())};
}

// Precondition: a bytes object or subclass; the size comes from the object itself, so embedded
// zero bytes are kept.
std::vector<std::uint8_t> byte_copy(PyObject* bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(bytes));
    return {data, data + PyBytes_GET_SIZE(bytes)};
}

// Each item gains its own reference, so the returned objects outlive the fast sequence that is
// dropped on return.
std::vector<nb::object> sequence_items(nb::handle object, const char* name) {
    const nb::object fast = fast_sequence(object, side_message(name).c_str());
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(fast.ptr());
    PyObject** items = PySequence_Fast_ITEMS(fast.ptr());
    std::vector<nb::object> out;
    out.reserve(static_cast<std::size_t>(size));
    // Only reference counts change here: no Python code runs while the item array is read.
    for (Py_ssize_t i = 0; i < size; ++i)
        out.push_back(nb::borrow(items[i]));
    return out;
}

namespace {

// One of the `count` numbers handed out from `first` on, or RuntimeError.
std::uint64_t stored_token(PyObject* value, std::uint64_t first, std::uint64_t count) {
    // An exact int runs no Python code when read.
    if (PyLong_CheckExact(value)) {
        // A negative or too-large int returns -1 with an error set; the error is cleared so that
        // the one RuntimeError below covers it too.
        const unsigned long long token = PyLong_AsUnsignedLongLong(value);
        // Comparing token - first with count avoids computing first + count, which could overflow
        // near the 64-bit limit.
        if (token == static_cast<unsigned long long>(-1) && PyErr_Occurred())
            PyErr_Clear();
        else if (token >= first && token - first < count)
            return token;
    }
    raise_runtime_error("the token dictionary was changed during the call");
}

} // namespace

// Each lookup may run an item's __hash__ and __eq__. A hit reuses the stored number; a miss
// appends first + count. Example: items a, b, a with first 1 give 1, 2, 1 and leave count at 2.
template <class Token>
std::vector<Token> number_items(TokenDict& dict, const std::vector<nb::object>& items,
                                std::uint64_t first, std::uint64_t limit, void (*raise_full)()) {
    std::vector<Token> tokens;
    tokens.reserve(items.size());
    PyObject* objects = dict.objects.ptr();
    for (const nb::object& item : items) {
        // The borrowed value is read at once by stored_token, which runs no Python code, before
        // any later lookup can change the dict.
        PyObject* found = PyDict_GetItemWithError(objects, item.ptr()); // borrowed
        if (found) {
            tokens.push_back(static_cast<Token>(stored_token(found, first, dict.count)));
            continue;
        }
        // A null result without an error means absent; with one, the error raised by hashing or
        // comparing is raised.
        if (PyErr_Occurred())
            raise_pending_error();
        // With count equal to limit, the new item would be distinct number limit + 1, so it is
        // refused before anything is stored.
        if (dict.count >= limit)
            raise_full();
        const std::uint64_t token = first + dict.count;
        nb::object value = nb::steal(PyLong_FromUnsignedLongLong(token));
        if (!value.is_valid() || PyDict_SetItem(objects, item.ptr(), value.ptr()) != 0)
            raise_pending_error();
        ++dict.count;
        tokens.push_back(static_cast<Token>(token));
    }
    return tokens;
}

// Only the 8-bit and 64-bit token types are instantiated here; other token types are not available
// from this file.
template std::vector<std::uint8_t> number_items(TokenDict&, const std::vector<nb::object>&,
                                                std::uint64_t, std::uint64_t, void (*)());
template std::vector<std::uint64_t> number_items(TokenDict&, const std::vector<nb::object>&,
                                                 std::uint64_t, std::uint64_t, void (*)());

// The code units of the str's compact storage are copied as they stand, so a 1-byte-kind string
// gives uint8 tokens with a largest token of at most 255.
UnicodeTokens unicode_tokens(PyObject* str) {
    const Py_ssize_t length = PyUnicode_GET_LENGTH(str);
    const void* data = PyUnicode_DATA(str);
    auto copy = [&](auto unit) -> UnicodeTokens {
        using Unit = decltype(unit);
        const Unit* units = static_cast<const Unit*>(data);
        std::vector<Unit> tokens(units, units + length);
        const std::uint64_t largest = max_of(tokens);
        return {TokenBuffer(std::move(tokens)), largest};
    };
    switch (PyUnicode_KIND(str)) {
    case PyUnicode_1BYTE_KIND: return copy(Py_UCS1{});
    case PyUnicode_2BYTE_KIND: return copy(Py_UCS2{});
    case PyUnicode_4BYTE_KIND: return copy(Py_UCS4{});
    }
    raise_type_error("unsupported Python Unicode storage kind");
}

// To is the unsigned token type of the chosen width. A buffer already of that type is moved, and
// any other is copied element by element, widening or narrowing.
TokenBuffer convert_tokens(TokenBuffer&& buffer, unsigned width) {
    return with_cell_type(
        width, {raise_type_error, "unsupported kernel bit width"}, [&](auto type) {
            using To = typename decltype(type)::Token;
            return std::visit(
                [](auto&& source) -> TokenBuffer {
                    using From = typename std::decay_t<decltype(source)>::value_type;
                    if constexpr (std::is_same_v<From, To>)
                        return TokenBuffer(std::move(source));
                    else {
                        // The width rule keeps every token within the width: narrowing loses
                        // nothing.
                        std::vector<To> out(source.size());
                        std::transform(source.begin(), source.end(), out.begin(),
                                       [](From t) { return static_cast<To>(t); });
                        return TokenBuffer(std::move(out));
                    }
                },
                std::move(buffer));
        });
}

namespace {

// Tokens from 1 up to the largest 64-bit value.
constexpr std::uint64_t object_token_limit = std::numeric_limits<std::uint64_t>::max();
// Plain items are numbered from 1 up to the full 64-bit range, so this is raised only when that
// range is exhausted.
void raise_too_many_objects() {
    raise_overflow_error("too many unique objects to serialize into 64-bit tokens");
}

// A pair of exact lists or tuples of plain items through the C++ map, in the narrowest token
// type that holds as many tokens as there are items; false, with nothing done, for any other.
bool number_plain_objects(nb::handle query, nb::handle target, ItemReferences items,
                          PreparedPair& pair, TokenBuffer& query_tokens,
                          TokenBuffer& target_tokens) {
    PyObject* q = query.ptr();
    PyObject* t = target.ptr();
    // Any other pair, including a list against a subclass of list, returns false so that the dict
    // path numbers it.
    if (!is_exact_list_or_tuple(q) || !is_exact_list_or_tuple(t))
        return false;
    const std::uint64_t total = list_or_tuple_items(q).size() + list_or_tuple_items(t).size();
    const auto number = [&](auto token) {
        using Token = decltype(token);
        auto tokens = number_plain_pair<Token>(q, t, 1, object_token_limit, raise_too_many_objects);
        if (!tokens)
            return false;
        pair.max_token = tokens->count;
        query_tokens = std::move(tokens->query);
        target_tokens = std::move(tokens->target);
        return true;
    };
    // The distinct count never exceeds the total item count, so sizing by the total is enough.
    // Example: 300 items in all take uint16 tokens.
    const bool numbered = total <= 0xFF          ? number(std::uint8_t{})
                          : total <= 0xFFFF      ? number(std::uint16_t{})
                          : total <= 0xFFFFFFFFu ? number(std::uint32_t{})
                                                 : number(std::uint64_t{});
    // References are taken only after numbering succeeds; a refused pair takes none here and the
    // fallback reads it again.
    if (numbered && items == ItemReferences::kept) {
        pair.query_items = sequence_items(query, "query");
        pair.target_items = sequence_items(target, "target");
    }
    return numbered;
}

} // namespace

PreparedPair preprocess(nb::handle query, nb::handle target,
                        const AlignmentScores<std::int64_t>& scores, std::uint32_t width,
                        ItemReferences items) {
    PyObject* q = query.ptr();
    PyObject* t = target.ptr();
    check_not_bytes_against_str(q, t);

    PreparedPair pair;
    TokenBuffer query_tokens, target_tokens;
    if (is_bytes(q) && is_bytes(t)) {
        pair.input_kind = InputKind::bytes;
        // Bytes serve as their own tokens, so the largest byte value is the token limit for the
        // width rule.
        std::vector<std::uint8_t> qb = byte_copy(q), tb = byte_copy(t);
        pair.max_token = std::max(max_of(qb), max_of(tb));
        query_tokens = std::move(qb);
        target_tokens = std::move(tb);
    } else if (is_str(q) && is_str(t)) {
        pair.input_kind = InputKind::str;
        UnicodeTokens qu = unicode_tokens(q);
        UnicodeTokens tu = unicode_tokens(t);
        pair.max_token = std::max(qu.max_token, tu.max_token);
        query_tokens = std::move(qu.tokens);
        target_tokens = std::move(tu.tokens);
    } else {
        pair.input_kind = InputKind::objects;
        // The fallback numbers the query before the target through one dict, so an item shared by
        // both sides gets one number.
        if (!number_plain_objects(query, target, items, pair, query_tokens, target_tokens)) {
            pair.query_items = sequence_items(query, "query");
            pair.target_items = sequence_items(target, "target");
            TokenDict dict;
            query_tokens = number_items<std::uint64_t>(dict, pair.query_items, 1,
                                                       object_token_limit, raise_too_many_objects);
            target_tokens = number_items<std::uint64_t>(dict, pair.target_items, 1,
                                                        object_token_limit, raise_too_many_objects);
            // Numbers run from 1, so the distinct count is also the largest token.
            pair.max_token = dict.count;
        }
    }

    // Lengths are counted after numbering, so str lengths are counted in code points.
    const std::uint64_t total = token_count(query_tokens) + token_count(target_tokens);
    pair.score_bound = score_bound(total, scores);
    const unsigned kernel_width = choose_width(pair.score_bound, pair.max_token, width);
    pair.kernel_width = static_cast<std::uint8_t>(kernel_width);
    // Both buffers receive the same width, which keeps with_token_pair on its diagonal cells.
    pair.query_tokens = convert_tokens(std::move(query_tokens), kernel_width);
    pair.target_tokens = convert_tokens(std::move(target_tokens), kernel_width);
    return pair;
}

} // namespace quendal_seqs::backend_generic
