#include "edit_distance/bind/threshold_iterator.hpp"

#include "module/errors.hpp"
#include "module/gc_slots.hpp"
#include "module/registrations.hpp"

#include <unistd.h>

#include <optional>

namespace nb = nanobind;

namespace quendal_seqs::cdist_threshold {

namespace {

// Runs without the interpreter lock; nothing is taken at the end.
std::optional<ThresholdItem> wait_for_item(ThresholdState& state) {
    ThresholdChannel& channel = *state.channel;
    std::unique_lock lock(channel.mutex);
    while (channel.items.empty() && !state.done)
        channel.item_ready.wait(lock);
    if (channel.items.empty())
        return std::nullopt;
    const ThresholdItem item = channel.items.front();
    channel.items.pop_front();
    channel.space_ready.notify_one();
    return item;
}

// While the interpreter finalises, CPython ends any other thread that asks for the interpreter
// lock by unwinding its stack (pthread_exit). That unwind would reach nanobind's dispatcher,
// which catches everything and so aborts the process. By then such a thread holds nothing, so it
// is parked for good instead and ends with the process. The unwind is the only thing that can
// leave the C calls guarded below; it is caught with `...`, having no object to bind to. Testing
// for finalisation beforehand would not do: the finalising thread itself may still run Python
// code that comes here, and nothing public tells it apart.
[[noreturn]] void park() {
    for (;;)
        pause();
}

void retake_interpreter_lock(PyThreadState* saved) {
    try {
        PyEval_RestoreThread(saved);
    } catch (...) {
        park();
    }
}

// progress.update(count). Python code can meet the same unwind; only raw pointers live in this
// frame, so nothing else needs to run on the way to the park.
void report_progress(PyObject* progress, std::uint64_t count) {
    PyObject* result = nullptr;
    try {
        result =
            PyObject_CallMethod(progress, "update", "K", static_cast<unsigned long long>(count));
    } catch (...) {
        park();
    }
    if (!result)
        backend_generic::raise_pending_error();
    Py_DECREF(result);
}

// Never holds the interpreter lock and the channel's mutex together: producers fill the queue
// while Python waits here. No RAII guard retakes the lock, since its destructor would be
// noexcept.
std::optional<ThresholdItem> next_item(ThresholdState& state) {
    PyThreadState* saved = PyEval_SaveThread();
    std::optional<ThresholdItem> item;
    try {
        item = wait_for_item(state);
    } catch (...) {
        retake_interpreter_lock(saved);
        throw;
    }
    retake_interpreter_lock(saved);
    return item;
}

int visit_all(const std::vector<nb::object>& objects, visitproc visit, void* arg) {
    for (const nb::object& o : objects)
        Py_VISIT(o.ptr());
    return 0;
}

} // namespace

nb::object threshold_iterator_next(ThresholdIterator& self) {
    ThresholdState* state = self.state.get();
    while (state) {
        const std::optional<ThresholdItem> item = next_item(*state);
        if (!item)
            break;
        if (item->kind != 1) {
            nb::object score = nb::steal(PyFloat_FromDouble(item->score));
            if (!score.is_valid())
                backend_generic::raise_pending_error();
            return nb::make_tuple(score, state->first_objects[item->first_index],
                                  state->second_objects[item->second_index]);
        }
        if (state->has_progress && item->count != 0)
            report_progress(state->progress.ptr(), item->count);
    }
    PyErr_SetNone(PyExc_StopIteration);
    return nb::object();
}

int threshold_iterator_traverse(const ThresholdIterator& self, visitproc visit, void* arg) {
    const ThresholdState* state = self.state.get();
    if (!state)
        return 0;
    if (const int r = visit_all(state->first_objects, visit, arg))
        return r;
    if (const int r = visit_all(state->second_objects, visit, arg))
        return r;
    Py_VISIT(state->progress.ptr());
    return 0;
}

void ThresholdIterator::release() {
    // Taken first: the close call runs Python code, which may reach this iterator again (through
    // a cycle) and must then find it exhausted.
    const std::shared_ptr<ThresholdState> held = std::move(state);
    if (!held)
        return;
    held->stop = true;
    if (ThresholdChannel* channel = held->channel.get()) {
        {
            std::lock_guard lock(channel->mutex);
            channel->closed = true;
        }
        channel->space_ready.notify_all();
        channel->item_ready.notify_all();
    }
    for (std::thread& worker : held->workers)
        if (worker.joinable())
            worker.join();
    if (held->has_progress) {
        try {
            held->progress.attr("close")();
        } catch (...) {
            // A failing close is ignored; the error it carried is dropped with the exception.
        }
        PyErr_Clear();
    }
}

namespace {

void release_iterator(ThresholdIterator& it) { it.release(); }

PyType_Slot threshold_iterator_slots[] = {
    {Py_tp_traverse,
     reinterpret_cast<void*>(
         &backend_generic::gc_traverse<ThresholdIterator, threshold_iterator_traverse>)},
    {Py_tp_clear,
     reinterpret_cast<void*>(&backend_generic::gc_clear<ThresholdIterator, release_iterator>)},
    {0, nullptr}};

} // namespace

} // namespace quendal_seqs::cdist_threshold

namespace quendal_seqs::backend_generic {

void bind_threshold_iterator_class(nb::module_& m) {
    using cdist_threshold::ThresholdIterator;
    nb::class_<ThresholdIterator>(m, "_ThresholdIterator",
                                  nb::type_slots(cdist_threshold::threshold_iterator_slots))
        .def("__iter__", [](nb::handle self) { return nb::borrow(self); })
        .def("__next__", &cdist_threshold::threshold_iterator_next);
}

} // namespace quendal_seqs::backend_generic
