/*
 * Implements next and the destructor of a Python iterator that drains scored pairs from worker
 * threads through a shared channel. next waits with the interpreter lock released until an item
 * arrives or the work is done. A match item becomes a (score, first object, second object) tuple,
 * and a progress item is passed to the progress object's update. When the queue is empty and done
 * is set, next raises StopIteration. The destructor sets stop, closes the channel, wakes every
 * waiter, joins the workers, then closes the progress object.
 */
#include "edit_distance/threshold_iterator.hpp"

#include "module/errors.hpp"

#include <optional>

namespace nb = nanobind;

namespace quendal_seqs::cdist_threshold {

// The loop exists because progress items return nothing: it keeps taking items until a match turns
// up or the channel runs dry. A null state ends at once.
nb::object threshold_iterator_next(ThresholdIterator& self) {
    ThresholdState* state = self.state.get();
    while (state) {
        std::optional<ThresholdItem> item;
        {
            // Never hold the interpreter lock and the channel's mutex together: producers
            // fill the queue while Python waits here.
            nb::gil_scoped_release nogil;
            ThresholdChannel& channel = *state->channel;
            std::unique_lock lock(channel.mutex);
            // Sleeps until there is an item or done is set; done with an empty queue leaves item
            // empty.
            while (channel.items.empty() && !state->done)
                channel.item_ready.wait(lock);
            if (!channel.items.empty()) {
                item = channel.items.front();
                channel.items.pop_front();
                // Taking an item frees one slot, so one waiting producer is woken.
                channel.space_ready.notify_one();
            }
        }
        // No item means done and drained.
        if (!item)
            break;
        // Every kind other than 1 is a match, whose two indexes pick from the object lists kept in
        // the state.
        if (item->kind != 1) {
            nb::object score = nb::steal(PyFloat_FromDouble(item->score));
            // A failed float conversion leaves a Python error set, which is raised here.
            if (!score.is_valid())
                backend_generic::raise_pending_error();
            return nb::make_tuple(score, state->first_objects[item->first_index],
                                  state->second_objects[item->second_index]);
        }
        // Runs with the interpreter lock held and outside the channel mutex; items with a zero
        // count are skipped.
        if (state->has_progress && item->count != 0)
            state->progress.attr("update")(item->count);
    }
    // A null object returned with StopIteration set ends Python's iteration.
    PyErr_SetNone(PyExc_StopIteration);
    return nb::object();
}

ThresholdIterator::~ThresholdIterator() {
    if (!state)
        return;
    state->stop = true;
    if (ThresholdChannel* channel = state->channel.get()) {
        {
            // closed is set under the mutex, so a thread that checks it under the lock cannot miss
            // it before the notifications below.
            std::lock_guard lock(channel->mutex);
            channel->closed = true;
        }
        channel->space_ready.notify_all();
        channel->item_ready.notify_all();
    }
    // The workers are joined before the state is freed, so no thread still touches it.
    for (std::thread& worker : state->workers)
        if (worker.joinable())
            worker.join();
    if (state->has_progress) {
        try {
            state->progress.attr("close")();
        } catch (...) {
            // A failing close is ignored; the error it carried is dropped with the exception.
        }
        // Clears any Python error the failed close left behind.
        PyErr_Clear();
    }
    state.reset();
}

} // namespace quendal_seqs::cdist_threshold
