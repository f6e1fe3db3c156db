#include "module/item_numbering.hpp"

#include "module/batch.hpp"
#include "module/errors.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

// Nesting past this takes the dict: a tuple that deep is no word list, and its hash recursion
// then stays the interpreter's alone.
constexpr int plain_tuple_depth = 8;

bool plain(PyObject* item, int depth = 0) {
    PyTypeObject* type = Py_TYPE(item);
    if (type == &PyTuple_Type) {
        if (depth == plain_tuple_depth)
            return false;
        const Py_ssize_t size = PyTuple_GET_SIZE(item);
        for (Py_ssize_t i = 0; i < size; ++i)
            if (!plain(PyTuple_GET_ITEM(item, i), depth + 1))
                return false;
        return true;
    }
    return type == &PyUnicode_Type || type == &PyLong_Type || type == &PyFloat_Type ||
           type == &PyBool_Type || type == &PyBytes_Type;
}

// plain_hash past its two common cases.
Py_hash_t other_plain_hash(PyObject* item) {
    if (!plain(item))
        return -1;
    const Py_hash_t hash = PyObject_Hash(item);
    assert(hash != -1); // plain items always hash
    return hash;
}

// The item's hash when it is plain, else -1, which is no item's hash (the interpreter maps a
// hash of -1 to -2).
[[gnu::always_inline]] inline Py_hash_t plain_hash(PyObject* item) {
    PyTypeObject* type = Py_TYPE(item);
    if (type == &PyUnicode_Type) {
        // The hash a str caches once computed.
        const Py_hash_t cached = reinterpret_cast<PyASCIIObject*>(item)->hash;
        return cached != -1 ? cached : PyObject_Hash(item);
    }
#if PY_VERSION_HEX < 0x030C0000
    if ((type == &PyLong_Type || type == &PyBool_Type) && Py_SIZE(item) >= -1 &&
        Py_SIZE(item) <= 1) {
        // long_hash of an int of at most one digit: its value, with -1 taken to -2.
        const Py_hash_t digit =
            Py_SIZE(item) == 0 ? 0 : reinterpret_cast<PyLongObject*>(item)->ob_digit[0];
        return Py_SIZE(item) >= 0 ? digit : digit == 1 ? -2 : -digit;
    }
#endif
    return other_plain_hash(item);
}

} // namespace

bool is_exact_list_or_tuple(PyObject* o) { return PyList_CheckExact(o) || PyTuple_CheckExact(o); }

std::span<PyObject* const> list_or_tuple_items(PyObject* sequence) {
    if (!is_exact_list_or_tuple(sequence))
        return {};
    return {PySequence_Fast_ITEMS(sequence),
            static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence))};
}

bool ItemNumbering::equal(PyObject* numbered, PyObject* item) {
    const int equal = PyObject_RichCompareBool(numbered, item, Py_EQ);
    if (equal < 0)
        raise_pending_error();
    return equal != 0;
}

std::size_t ItemNumbering::filter_bit(Py_hash_t hash) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - 12));
}

inline void ItemNumbering::push(PyObject* item, Py_hash_t hash) {
    entries_.push_back({item, hash});
    low_.push_back(static_cast<std::uint32_t>(hash));
    const std::size_t bit = filter_bit(hash);
    filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

// The entry of the item among the scanned entries, or none. Entries of its hash are met in the
// order they were numbered.
inline std::size_t ItemNumbering::scan(PyObject* item, Py_hash_t hash) const {
    // Most new items are known new without a scan.
    const std::size_t bit = filter_bit(hash);
    if (!(filter_[bit / 64] >> (bit % 64) & 1))
        return none;
    const std::uint32_t key = static_cast<std::uint32_t>(hash);
    const std::uint32_t* low = low_.data();
    const std::size_t n = low_.size();
    const auto candidate = [&](std::size_t i) {
        return entries_[i].hash == hash &&
               (entries_[i].item == item || equal(entries_[i].item, item));
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    const auto hits_at = [&](std::size_t at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + at));
        return static_cast<unsigned>(
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(block, keys))));
    };
    // Eight entries a step: most steps find no hit, and the loop is then short.
    for (; i + 8 <= n; i += 8)
        for (unsigned hits = hits_at(i) | hits_at(i + 4) << 4; hits != 0; hits &= hits - 1)
            if (candidate(i + static_cast<std::size_t>(std::countr_zero(hits))))
                return i + static_cast<std::size_t>(std::countr_zero(hits));
#endif
    for (; i < n; ++i)
        if (low[i] == key && candidate(i))
            return i;
    return none;
}

// The common case inline: a scan, or one probe of the map for either outcome.
[[gnu::always_inline]] inline std::uint64_t
ItemNumbering::token(PyObject* item, Py_hash_t hash, std::uint64_t limit, void (*raise_full)()) {
    const std::size_t n = low_.size(); // = entries_.size(), without a division by 24
    if (n >= limit)
        return token_at_limit(item, hash, raise_full);
    if (!indexed_) {
        const std::size_t found = scan(item, hash);
        if (found != none)
            return found + 1;
        push(item, hash);
        if (n == scanned_items)
            prepare(0);
        return n + 1;
    }
    const auto [found, inserted] = first_.try_emplace(hash, static_cast<std::uint32_t>(n));
    if (inserted) {
        push(item, hash);
        return n + 1;
    }
    std::size_t i = found->second;
    for (;;) {
        Entry& e = entries_[i];
        if (e.item == item || equal(e.item, item))
            return i + 1;
        if (e.next == none)
            break;
        i = e.next;
    }
    entries_[i].next = n;
    push(item, hash);
    return n + 1;
}

// With `limit` items numbered: the token of one of them, or raise_full.
std::uint64_t ItemNumbering::token_at_limit(PyObject* item, Py_hash_t hash, void (*raise_full)()) {
    if (!indexed_) {
        const std::size_t found = scan(item, hash);
        if (found != none)
            return found + 1;
    } else {
        const auto found = first_.find(hash);
        if (found != first_.end())
            for (std::size_t i = found->second; i != none; i = entries_[i].next)
                if (entries_[i].item == item || equal(entries_[i].item, item))
                    return i + 1;
    }
    raise_full();
    __builtin_unreachable();
}

void ItemNumbering::prepare(std::size_t more) {
    const std::size_t total = entries_.size() + more;
    if (!indexed_ && total <= scanned_items)
        return;
    entries_.reserve(total);
    low_.reserve(total);
    // A reserve always rebuilds the map: only when it is too small.
    if (first_.bucket_count() < 2 * total)
        first_.reserve(total);
    if (!indexed_) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            index(i);
        indexed_ = true;
    }
}

// Appends entry i, which no chain holds yet, to the chain of its hash.
void ItemNumbering::index(std::size_t i) {
    const auto [found, inserted] =
        first_.try_emplace(entries_[i].hash, static_cast<std::uint32_t>(i));
    if (inserted)
        return;
    std::size_t last = found->second;
    while (entries_[last].next != none)
        last = entries_[last].next;
    entries_[last].next = i;
}

// Removes entry i, the last of its chain, from the chain.
void ItemNumbering::unindex(std::size_t i) {
    const auto found = first_.find(entries_[i].hash);
    assert(found != first_.end());
    if (found->second == i) {
        first_.erase(found);
        return;
    }
    std::size_t before = found->second;
    while (entries_[before].next != i)
        before = entries_[before].next;
    entries_[before].next = none;
}

void ItemNumbering::truncate(std::uint64_t count) {
    if (count >= entries_.size())
        return;
    if (indexed_ && count <= scanned_items) {
        // Back to scanning; the map keeps its buckets for the next time.
        first_.clear();
        indexed_ = false;
        for (std::size_t i = 0; i < count; ++i)
            entries_[i].next = none;
    } else if (indexed_) {
        for (std::size_t i = entries_.size(); i-- > count;)
            unindex(i);
    }
    entries_.resize(count);
    low_.resize(count);
    if (indexed_)
        return;
    filter_.fill(0);
    for (const Entry& e : entries_) {
        const std::size_t bit = filter_bit(e.hash);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

void ItemNumbering::reset() {
    if (entries_.capacity() > 4096)
        *this = ItemNumbering();
    else
        truncate(0);
}

template <class Token>
bool ItemNumbering::number(std::span<PyObject* const> items, std::uint64_t first,
                           std::uint64_t limit, void (*raise_full)(), std::vector<Token>& out) {
    prepare(items.size());
    const std::size_t start = out.size();
    out.resize(start + items.size());
    Token* tokens = out.data() + start;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Py_hash_t hash = plain_hash(items[i]);
        if (hash == -1) {
            out.resize(start + i);
            return false;
        }
        tokens[i] = static_cast<Token>(first + token(items[i], hash, limit, raise_full) - 1);
    }
    return true;
}

thread_local BatchQueryNumbering* BatchQueryNumbering::innermost_ = nullptr;

BatchQueryNumbering* BatchQueryNumbering::take(PyObject* query, PyObject* target) {
    BatchQueryNumbering* batch = innermost_;
    if (!batch || batch->offered_ != std::pair{query, target})
        return nullptr;
    batch->withdraw();
    return batch;
}

bool BatchQueryNumbering::holds(PyObject* query) const {
    if (!query_.is_valid() || query_.ptr() != query)
        return false;
    // A tuple cannot change; a list holds the same objects (items_ keeps them alive) or not.
    const std::span<PyObject* const> now = list_or_tuple_items(query);
    const std::span<PyObject* const> then = list_or_tuple_items(items_.ptr());
    return std::equal(now.begin(), now.end(), then.begin(), then.end());
}

ItemNumbering* BatchQueryNumbering::numbering_after(PyObject* query) {
    if (!holds(query)) {
        query_.reset();
        items_.reset();
        numbering_.reset();
        tokens_.clear();
        // The tuple keeps the items alive while the numbering borrows them. Making it can run
        // Python code, so the items are judged plain in the tuple, as they are numbered.
        nb::object items = PyTuple_CheckExact(query) ? nb::borrow(query) : list_as_tuple(query);
        // No limit: a pair applies its own to the query's count.
        if (!numbering_.number(list_or_tuple_items(items.ptr()), 1,
                               std::numeric_limits<std::uint64_t>::max(), nullptr, tokens_)) {
            numbering_.reset();
            tokens_.clear();
            return nullptr;
        }
        query_count_ = numbering_.count();
        query_ = nb::borrow(query);
        items_ = std::move(items);
    }
    numbering_.truncate(query_count_);
    return &numbering_;
}

namespace {

// The interpreter's -b, read once: it is set before any module loads and never changes.
#if PY_VERSION_HEX >= 0x030C0000
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
const bool bytes_warnings = Py_BytesWarningFlag != 0;
#if PY_VERSION_HEX >= 0x030C0000
#pragma GCC diagnostic pop
#endif

// Every single pair's numbering, kept from one pair to the next for its memory. Python code can
// run while it is in use only as an error is raised; a call started then takes the dict.
ItemNumbering scratch;
bool scratch_in_use = false;

struct ScratchClaim {
    ScratchClaim() { scratch_in_use = true; }
    ~ScratchClaim() { scratch_in_use = false; }
    ScratchClaim(const ScratchClaim&) = delete;
    ScratchClaim& operator=(const ScratchClaim&) = delete;
};

} // namespace

template <class Token>
std::optional<PlainPairTokens<Token>> number_plain_pair(PyObject* query, PyObject* target,
                                                        std::uint64_t first, std::uint64_t limit,
                                                        void (*raise_full)()) {
    // Taken first, so that no call started later in this pair finds it offered.
    BatchQueryNumbering* const batch = BatchQueryNumbering::take(query, target);
    if (!is_exact_list_or_tuple(query) || !is_exact_list_or_tuple(target) || bytes_warnings)
        return std::nullopt;
    // At most as many distinct items as the tokens tell apart from `first` (the caller may have
    // chosen Token by the sides' lengths, which Python code run in the batch's query snapshot
    // can change), unless the limit stops them first; entries are indexed in 32 bits.
    const auto fits = [&](std::uint64_t query_items) {
        const std::uint64_t most = query_items + list_or_tuple_items(target).size();
        if (most > UINT32_MAX)
            return false;
        const std::uint64_t room = std::uint64_t{std::numeric_limits<Token>::max()} - first + 1;
        return sizeof(Token) == 8 || most <= room || limit <= room;
    };
    PlainPairTokens<Token> out;
    std::optional<ScratchClaim> claim;
    ItemNumbering* numbering;
    if (batch) {
        numbering = batch->numbering_after(query);
        if (!numbering || !fits(numbering->count()))
            return std::nullopt;
        if (numbering->count() > limit)
            raise_full();
        const std::span<const std::uint64_t> tokens = batch->query_tokens();
        out.query.resize(tokens.size());
        std::transform(tokens.begin(), tokens.end(), out.query.begin(),
                       [first](std::uint64_t t) { return static_cast<Token>(first + t - 1); });
    } else {
        if (scratch_in_use || !fits(list_or_tuple_items(query).size()))
            return std::nullopt;
        claim.emplace();
        numbering = &scratch;
        numbering->reset();
        if (!numbering->number(list_or_tuple_items(query), first, limit, raise_full, out.query))
            return std::nullopt;
    }
    if (!numbering->number(list_or_tuple_items(target), first, limit, raise_full, out.target))
        return std::nullopt;
    out.count = numbering->count();
    return out;
}

template std::optional<PlainPairTokens<std::uint8_t>>
number_plain_pair(PyObject*, PyObject*, std::uint64_t, std::uint64_t, void (*)());
template std::optional<PlainPairTokens<std::uint16_t>>
number_plain_pair(PyObject*, PyObject*, std::uint64_t, std::uint64_t, void (*)());
template std::optional<PlainPairTokens<std::uint32_t>>
number_plain_pair(PyObject*, PyObject*, std::uint64_t, std::uint64_t, void (*)());
template std::optional<PlainPairTokens<std::uint64_t>>
number_plain_pair(PyObject*, PyObject*, std::uint64_t, std::uint64_t, void (*)());

} // namespace quendal_seqs::backend_generic
