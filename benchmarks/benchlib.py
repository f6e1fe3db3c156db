"""Shared timing and reporting for the bench_*.py suites (run them all with `make bench`)."""

import gc
import statistics
import time


def median_seconds(fn, *, repeat=7, min_time=0.05, pick=statistics.median):
    """Median (or `pick`) over `repeat` runs of one call of fn(); each run loops until min_time
    has passed."""
    fn()  # warm up
    loops = 1
    while True:
        t0 = time.perf_counter()
        for _ in range(loops):
            fn()
        if time.perf_counter() - t0 >= min_time:
            break
        loops *= 2
    samples = []
    gc_was = gc.isenabled()
    gc.disable()
    try:
        for _ in range(repeat):
            t0 = time.perf_counter()
            for _ in range(loops):
                fn()
            samples.append((time.perf_counter() - t0) / loops)
    finally:
        if gc_was:
            gc.enable()
    return pick(samples)


def fmt_time(seconds):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if seconds >= scale:
            return f"{seconds / scale:8.2f} {unit}"
    return f"{seconds / 1e-9:8.2f} ns"


def report(title, ours_name, ours, peers, *, per=1, unit_note="per call"):
    """Print our median and each peer's, with ratio ours/peer (below 1.0: we are faster).

    `ours` and the values of `peers` are callables; peers whose value is None are skipped.
    """
    print(f"\n== {title} ({unit_note})")
    t_ours = median_seconds(ours) / per
    print(f"  {ours_name:<44} {fmt_time(t_ours)}")
    for name, fn in peers.items():
        if fn is None:
            continue
        t_peer = median_seconds(fn) / per
        print(f"  {name:<44} {fmt_time(t_peer)}   ratio {t_ours / t_peer:5.2f}")
    return t_ours


def optional_import(name):
    try:
        return __import__(name, fromlist=["_"])
    except ImportError:
        print(f"  (peer {name} not installed; skipped)")
        return None


def parasail_isa_function(name):
    """parasail's `name` compiled for one instruction set (e.g. "sw_trace_striped_sse2_128_16"),
    called like the package's dispatching functions; None without parasail or that symbol."""
    parasail = optional_import("parasail")
    if parasail is None:
        return None
    import ctypes

    from parasail import bindings_v2 as pb

    try:
        f = getattr(pb._lib, "parasail_" + name)
    except AttributeError:
        return None
    f.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_int,
                  ctypes.c_int, pb.c_matrix_p]
    f.restype = pb.c_result_p

    def call(s1, s2, gap_open, gap_extend, matrix):
        return pb.Result(f(s1, len(s1), s2, len(s2), gap_open, gap_extend, matrix), len(s1),
                         len(s2), s1, s2, matrix)

    return call
