#include "edit_distance/bind/threshold_iterator.hpp"
#include "testing/testing.hpp"

#include <chrono>

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::cdist_threshold;

namespace quendal_seqs::testing {

namespace {

// A test producer: pushes `items` through a queue of `capacity` entries (waiting for room, and
// `delay` before each item), then sets done; it gives up once the channel is closed or stopped.
// capacity 0 queues everything before the iterator exists and marks the state done.
void produce(std::shared_ptr<ThresholdState> state, std::vector<ThresholdItem> items,
             std::size_t capacity, std::chrono::duration<double> delay) {
    ThresholdChannel& channel = *state->channel;
    const auto ended = [&] { return channel.closed || state->stop; };
    for (const ThresholdItem& item : items) {
        std::unique_lock lock(channel.mutex);
        if (channel.space_ready.wait_for(lock, delay, ended))
            return;
        channel.space_ready.wait(lock, [&] { return channel.items.size() < capacity || ended(); });
        if (ended())
            return;
        channel.items.push_back(item);
        channel.item_ready.notify_one();
    }
    std::lock_guard lock(channel.mutex);
    state->done = true;
    channel.item_ready.notify_all();
}

// (kind, score, first_index, second_index, count); a result's indices must select objects.
ThresholdItem item_from(nb::handle i, std::size_t first_size, std::size_t second_size) {
    const nb::tuple t = nb::cast<nb::tuple>(i);
    if (t.size() != 5)
        backend_generic::raise_value_error("an item is a tuple of five values");
    const ThresholdItem item{nb::cast<std::uint8_t>(t[0]), nb::cast<double>(t[1]),
                             nb::cast<std::uint64_t>(t[2]), nb::cast<std::uint64_t>(t[3]),
                             nb::cast<std::uint64_t>(t[4])};
    if (item.kind != 1 && (item.first_index >= first_size || item.second_index >= second_size))
        backend_generic::raise_value_error("item index out of range");
    return item;
}

nb::object threshold_iterator(nb::handle first, nb::handle second, nb::handle items,
                              nb::handle progress, std::size_t capacity, double delay) {
    nb::module_::import_("quendal_seqs._generic");
    auto state = std::make_shared<ThresholdState>();
    for (nb::handle o : first)
        state->first_objects.push_back(nb::borrow(o));
    for (nb::handle o : second)
        state->second_objects.push_back(nb::borrow(o));
    if (!(delay >= 0 && delay <= 60))
        backend_generic::raise_value_error("delay must be from 0 to 60 seconds");
    std::vector<ThresholdItem> queued;
    for (nb::handle i : items)
        queued.push_back(item_from(i, state->first_objects.size(), state->second_objects.size()));
    if (!progress.is_none()) {
        state->progress = nb::borrow(progress);
        state->has_progress = true;
    }
    if (capacity == 0) {
        state->channel->items.assign(queued.begin(), queued.end());
        state->done = true;
    } else {
        state->workers.emplace_back(produce, state, std::move(queued), capacity,
                                    std::chrono::duration<double>(delay));
    }
    return nb::cast(ThresholdIterator(std::move(state)));
}

} // namespace

void def_threshold_testing(nb::module_& m) {
    // items: (kind, score, first_index, second_index, count) tuples; kind 1 is progress. delay:
    // seconds the producer waits before each item.
    m.def("threshold_iterator", &threshold_iterator, "first"_a, "second"_a, "items"_a,
          "progress"_a = nb::none(), "capacity"_a = 0, "delay"_a = 0.0);
}

} // namespace quendal_seqs::testing
