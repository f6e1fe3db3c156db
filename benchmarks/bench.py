"""Side-by-side timings against peer libraries; runs every benchmarks/bench_*.py suite."""

import importlib
import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here))

if __name__ == "__main__":
    only = set(sys.argv[1:])
    for path in sorted(here.glob("bench_*.py")):
        name = path.stem
        if only and name.removeprefix("bench_") not in only:
            continue
        print(f"\n##### {name}")
        importlib.import_module(name).run()
