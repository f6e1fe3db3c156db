// The one mechanism behind every batch, top-k and extract call.
//
// Python code can run in the middle of a call (an item's __hash__ or __eq__), so the call never
// reads the caller's containers while scoring: the targets are a snapshot the call owns, and a
// query that can be read only once (an iterator) is read once and reused for every target.
#pragma once

#include "module/item_numbering.hpp"

#include <nanobind/nanobind.h>

#include <cstddef>
#include <vector>

namespace quendal_seqs::backend_generic {

inline constexpr const char* targets_message = "targets must be a sequence of target sequences";

class TargetSnapshot {
  public:
    // Fast-sequence protocol with targets_message; the caller's own list becomes a private tuple.
    explicit TargetSnapshot(nanobind::handle targets);

    std::size_t size() const { return size_; }
    nanobind::handle operator[](std::size_t i) const { return items_[i]; }
    PyObject* const* items() const { return items_; }

  private:
    nanobind::object sequence_;
    PyObject** items_ = nullptr;
    std::size_t size_ = 0;
};

// PySequence_Fast: an exact list or tuple as it is, anything else iterated into a new list; an
// object that cannot be iterated raises TypeError(message), and any other error passes through.
nanobind::object fast_sequence(nanobind::handle object, const char* message);

// A list's items as a new tuple, read after anything that can run Python code.
nanobind::object list_as_tuple(nanobind::handle list);

// A side that can be read only once (an iterator) read into a tuple; any other object as it is.
nanobind::object read_once(nanobind::handle side);

class QueryReading {
  public:
    explicit QueryReading(nanobind::handle query) : original_(query) {}

    // The object to score against; an iterator is materialised on first use, so an error it
    // raises surfaces where reading the query would have raised it.
    nanobind::handle get();
    // Lengths (len()) are still taken from the caller's object.
    nanobind::handle original() const { return original_; }

  private:
    nanobind::handle original_;
    nanobind::object reading_;
};

// One score per target, in order; the first target that raises ends the call. A query of plain
// items is numbered once for all targets.
template <class Result, class ScorePair>
std::vector<Result> score_each_target(nanobind::handle query, const TargetSnapshot& targets,
                                      ScorePair&& score_pair) {
    QueryReading reading(query);
    BatchQueryNumbering numbered_once;
    std::vector<Result> out;
    out.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const nanobind::handle q = reading.get();
        numbered_once.offer(q.ptr(), targets[i].ptr());
        out.push_back(score_pair(q, targets[i]));
        numbered_once.withdraw();
    }
    return out;
}

} // namespace quendal_seqs::backend_generic
