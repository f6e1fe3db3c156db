#include "edit_distance/threshold_iterator.hpp"
#include "testing/testing.hpp"

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::cdist_threshold;

namespace quendal_seqs::testing {

namespace {

// A test producer: pushes `items` through a queue of `capacity` entries (waiting for room), then
// sets done; it gives up once the channel is closed or stopped. capacity 0 queues everything
// before the iterator exists and marks the state done.
void produce(std::shared_ptr<ThresholdState> state, std::vector<ThresholdItem> items,
             std::size_t capacity) {
    ThresholdChannel& channel = *state->channel;
    for (const ThresholdItem& item : items) {
        std::unique_lock lock(channel.mutex);
        channel.space_ready.wait(
            lock, [&] { return channel.items.size() < capacity || channel.closed || state->stop; });
        if (channel.closed || state->stop)
            return;
        channel.items.push_back(item);
        channel.item_ready.notify_one();
    }
    std::lock_guard lock(channel.mutex);
    state->done = true;
    channel.item_ready.notify_all();
}

nb::object threshold_iterator(nb::handle first, nb::handle second, nb::handle items,
                              nb::handle progress, std::size_t capacity) {
    nb::module_::import_("quendal_seqs._generic");
    auto state = std::make_shared<ThresholdState>();
    for (nb::handle o : first)
        state->first_objects.push_back(nb::borrow(o));
    for (nb::handle o : second)
        state->second_objects.push_back(nb::borrow(o));
    std::vector<ThresholdItem> queued;
    for (nb::handle i : items) {
        const nb::tuple t = nb::cast<nb::tuple>(i);
        queued.push_back({nb::cast<std::uint8_t>(t[0]), nb::cast<double>(t[1]),
                          nb::cast<std::uint64_t>(t[2]), nb::cast<std::uint64_t>(t[3]),
                          nb::cast<std::uint64_t>(t[4])});
    }
    if (!progress.is_none()) {
        state->progress = nb::borrow(progress);
        state->has_progress = true;
    }
    if (capacity == 0) {
        state->channel->items.assign(queued.begin(), queued.end());
        state->done = true;
    } else {
        state->workers.emplace_back(produce, state, std::move(queued), capacity);
    }
    return nb::cast(ThresholdIterator(std::move(state)));
}

} // namespace

void def_threshold_testing(nb::module_& m) {
    // items: (kind, score, first_index, second_index, count) tuples; kind 1 is progress.
    m.def("threshold_iterator", &threshold_iterator, "first"_a, "second"_a, "items"_a,
          "progress"_a = nb::none(), "capacity"_a = 0);
}

} // namespace quendal_seqs::testing
