// The consumer end of a channel through which producer threads hand scored pairs and progress
// counts to Python. Nothing in this backend creates a producer; the contract below is what one
// must meet: give every state a channel, set `done` under the channel's mutex and signal
// `item_ready`, and finish without the interpreter lock once `stop` or `closed` is set (the
// destructor joins the workers while holding it).
#pragma once

#include <nanobind/nanobind.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quendal_seqs::cdist_threshold {

struct ThresholdItem {
    std::uint8_t kind = 0; // 1: progress item; anything else: a result
    double score = 0;
    std::uint64_t first_index = 0;
    std::uint64_t second_index = 0;
    std::uint64_t count = 0; // progress step
};

struct ThresholdChannel {
    std::mutex mutex; // guards items, closed and the consumer's reading of done
    std::condition_variable item_ready;
    std::condition_variable space_ready;
    std::deque<ThresholdItem> items;
    bool closed = false;
};

struct ThresholdState {
    std::vector<nanobind::object> first_objects;
    std::vector<nanobind::object> second_objects;
    bool done = false;
    std::atomic<bool> stop{false}; // written without the mutex while producers read it
    std::vector<std::thread> workers;
    std::unique_ptr<ThresholdChannel> channel = std::make_unique<ThresholdChannel>();
    nanobind::object progress;
    bool has_progress = false;
};

// A shared hold on one state: movable (the source then holds nothing), never copied. The
// destructor closes the channel, wakes both sides, joins the workers and closes the progress
// object.
struct ThresholdIterator {
    std::shared_ptr<ThresholdState> state;

    ThresholdIterator() = default;
    explicit ThresholdIterator(std::shared_ptr<ThresholdState> s) : state(std::move(s)) {}
    ThresholdIterator(const ThresholdIterator&) = delete;
    ThresholdIterator(ThresholdIterator&&) noexcept = default;
    ThresholdIterator& operator=(const ThresholdIterator&) = delete;
    ThresholdIterator& operator=(ThresholdIterator&&) = delete;
    ~ThresholdIterator() { release(); }

    // What the destructor does, also run by the cycle collector's clear: stop and close the
    // channel, join the workers, close the progress object and drop the hold. Afterwards the
    // iterator is exhausted.
    void release();
};

// The cycle collector's view of an iterator: the item sequences and the progress object.
int threshold_iterator_traverse(const ThresholdIterator& self, visitproc visit, void* arg);

// The next (score, first, second) tuple; at the end, StopIteration without a message (a null
// object with the error set).
nanobind::object threshold_iterator_next(ThresholdIterator& self);

} // namespace quendal_seqs::cdist_threshold
