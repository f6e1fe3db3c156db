// Object items numbered without a Python dict: items whose hashing and == run no Python code
// (exact str, int, float, bool, bytes, and tuples of them), numbered exactly as a dict would
// number them.
#pragma once

#include <nanobind/nanobind.h>
#include <tsl/robin_map.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quendal_seqs::backend_generic {

// Items whose hashing and comparing, with themselves and with any other such item, run no
// Python code: exact str, int, float, bool and bytes, and tuples of them. They are called plain.

// The list's or tuple's own item array, borrowed; empty for any other object.
std::span<PyObject* const> list_or_tuple_items(PyObject* sequence);
bool is_exact_list_or_tuple(PyObject* o);

// Plain items numbered from 1 in first-seen order with a dict's lookup: the same hash, then
// identity or ==, against the items of that hash in the order they were numbered (the order a
// dict probes them), so every comparison a dict would make is made and no other. The items are
// borrowed: they must stay alive, and no Python code may run, while the numbering holds them.
class ItemNumbering {
  public:
    std::uint64_t count() const { return entries_.size(); }
    // Numbers `items` on, appending their tokens (counted from `first`) to `out`; an item that
    // would be distinct item number `limit` + 1 calls `raise_full` instead, and an error of the
    // interpreter's == is raised. False at the first item that is not plain, which stays
    // unnumbered with the rest.
    template <class Token>
    bool number(std::span<PyObject* const> items, std::uint64_t first, std::uint64_t limit,
                void (*raise_full)(), std::vector<Token>& out);
    // Forgets the items numbered after the first `count`.
    void truncate(std::uint64_t count);
    // Forgets every item, and frees the memory of a large numbering.
    void reset();

  private:
    // Up to this many items the scan, behind its filter, beats the map, whose probes branch
    // unpredictably.
    static constexpr std::size_t scanned_items = 128;
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    struct Entry {
        PyObject* item;
        Py_hash_t hash;
        std::size_t next = none; // the next entry of the same hash, once indexed
    };
    struct MixHash {
        // Python's hashes of small ints are the ints themselves: spread them over the low bits
        // the map indexes by.
        std::size_t operator()(Py_hash_t h) const {
            std::uint64_t x = static_cast<std::uint64_t>(h) * 0x9E3779B97F4A7C15ull;
            return static_cast<std::size_t>(x ^ (x >> 29));
        }
    };
    std::uint64_t token(PyObject* item, Py_hash_t hash, std::uint64_t limit, void (*raise_full)());
    std::uint64_t token_at_limit(PyObject* item, Py_hash_t hash, void (*raise_full)());
    static bool equal(PyObject* numbered, PyObject* item);
    void push(PyObject* item, Py_hash_t hash);
    std::size_t scan(PyObject* item, Py_hash_t hash) const;
    // Indexes the entries once `more` items to come could make them too many to scan.
    void prepare(std::size_t more);
    void index(std::size_t entry);
    void unindex(std::size_t entry);

    std::vector<Entry> entries_;     // token t is entries_[t - 1]
    std::vector<std::uint32_t> low_; // the low halves of their hashes, for the scan
    // One bit per 12-bit digest of a hash numbered: a clear bit spares a new item the scan.
    std::array<std::uint64_t, 64> filter_{};
    static std::size_t filter_bit(Py_hash_t hash);
    // While indexed, hash -> its first entry; else the entries are scanned.
    bool indexed_ = false;
    tsl::robin_map<Py_hash_t, std::uint32_t, MixHash> first_;
};

// A batch's query numbered once per call. The batch offers it to the preparation of each of its
// own pairs, which takes it at most once; a call that starts while the pair is scored (Python
// code run by a finalizer, a warning or an item's __hash__) finds no offer of its pair and
// numbers on its own. A taken numbering numbers the target on from the query's: the tokens of
// numbering the pair afresh, since the query comes first.
class BatchQueryNumbering {
  public:
    BatchQueryNumbering() : outer_(innermost_) { innermost_ = this; }
    ~BatchQueryNumbering() { innermost_ = outer_; }
    BatchQueryNumbering(const BatchQueryNumbering&) = delete;
    BatchQueryNumbering& operator=(const BatchQueryNumbering&) = delete;

    // Offers the numbering to the pair (query, target) alone, until it is taken or withdrawn.
    void offer(PyObject* query, PyObject* target) { offered_ = {query, target}; }
    void withdraw() { offered_ = {}; }
    // The innermost batch's numbering when it is offered to this very pair; it is taken.
    static BatchQueryNumbering* take(PyObject* query, PyObject* target);
    // The numbering standing after the query's own items, numbered on first use and again
    // whenever the query's items have changed since; nullptr when they are not plain.
    ItemNumbering* numbering_after(PyObject* query);
    std::span<const std::uint64_t> query_tokens() const { return tokens_; }

  private:
    bool holds(PyObject* query) const;

    static thread_local BatchQueryNumbering* innermost_;
    BatchQueryNumbering* outer_;
    std::pair<PyObject*, PyObject*> offered_{};
    nanobind::object query_; // the query numbered, and its items as a tuple
    nanobind::object items_;
    ItemNumbering numbering_;
    std::uint64_t query_count_ = 0;     // distinct items of the query
    std::vector<std::uint64_t> tokens_; // from 1
};

template <class Token>
struct PlainPairTokens {
    std::vector<Token> query, target;
    std::uint64_t count; // distinct items over both sides
};

// Both sides exact lists or tuples of plain items, numbered over the query then the target from
// `first`, at most `limit` distinct items (past that `raise_full` is called); nullopt, with
// nothing done, for any other pair, and for every pair while the interpreter warns of bytes
// compared with str or int (-b): the warning runs Python code, so the dict gives it.
template <class Token>
std::optional<PlainPairTokens<Token>> number_plain_pair(PyObject* query, PyObject* target,
                                                        std::uint64_t first, std::uint64_t limit,
                                                        void (*raise_full)());

} // namespace quendal_seqs::backend_generic
