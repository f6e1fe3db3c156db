# The front door: every target starts from a fresh machine and sets up what it needs.
PYTHON ?= python3
VENV := .venv
# The sanitized build has a virtual environment of its own: an ASan module imports only with the
# ASan runtime preloaded, so it must never replace the one that `make demo` and `make test` use.
SANITIZE_VENV := .venv-sanitize
VPY := $(VENV)/bin/python
pip_in = $(1)/bin/python -m pip install --quiet --disable-pip-version-check
PIP := $(call pip_in,$(VENV))
BUILD_DEPS := "scikit-build-core>=0.10" "nanobind==3.1.0" numpy
TEST_DEPS := pytest hypothesis pytest-xdist
BENCH_DEPS := rapidfuzz Levenshtein polyleven parasail biopython jellyfish edlib ssw-py
INSTALL_FLAGS := --no-build-isolation --no-deps --force-reinstall
INSTALL := $(PIP) $(INSTALL_FLAGS)
# libstdc++ is preloaded too: ASan must see the real __cxa_throw at start-up, before Python
# dlopens the module.
SANITIZE_RUNTIME = $(shell g++ -print-file-name=libasan.so) $(shell g++ -print-file-name=libstdc++.so)
PYTEST_ARGS ?=
# The suite runs in two worker processes, one a core of this kind of machine (`-n 0`: in-process).
PYTEST_WORKERS ?= 2
# ON: the testing builds abort at exit on any nanobind leak. Off while the scorer registry holds
# its functions until the process ends (every process would abort).
ABORT_ON_LEAK ?= OFF
TESTING_DEFS := -Ccmake.define.QUENDAL_SEQS_TESTING=ON -Ccmake.define.QUENDAL_SEQS_ABORT_ON_LEAK=$(ABORT_ON_LEAK)

.PHONY: demo test bench sanitize format format-check lint install clean

$(VENV)/.deps $(SANITIZE_VENV)/.deps: %/.deps: Makefile
	$(PYTHON) -m venv $*
	$(call pip_in,$*) $(BUILD_DEPS) $(TEST_DEPS)
	touch $@

install: $(VENV)/.deps
	$(INSTALL) -Cbuild-dir=build/release .

demo: install
	$(VPY) examples/demo.py

# Run pytest by path, not `python -m`, so the source tree's package never shadows the installed one.
test: $(VENV)/.deps
	$(INSTALL) -Cbuild-dir=build/test $(TESTING_DEFS) .
	$(VENV)/bin/pytest -q -n $(PYTEST_WORKERS) $(PYTEST_ARGS)

sanitize: $(SANITIZE_VENV)/.deps
	$(call pip_in,$(SANITIZE_VENV)) $(INSTALL_FLAGS) -Cbuild-dir=build/sanitize \
		-Ccmake.build-type=RelWithDebInfo -Cinstall.strip=false \
		$(TESTING_DEFS) -Ccmake.define.QUENDAL_SEQS_SANITIZE=ON .
	LD_PRELOAD="$(SANITIZE_RUNTIME)" PYTHONMALLOC=malloc ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1 TEST_PROFILE=sanitize \
		$(SANITIZE_VENV)/bin/pytest -q -n $(PYTEST_WORKERS) -p no:cacheprovider $(PYTEST_ARGS)

bench: install
	$(PIP) $(BENCH_DEPS)
	$(VPY) benchmarks/bench.py $(BENCH)

$(VENV)/bin/clang-format: $(VENV)/.deps
	$(PIP) "clang-format==18.1.8"

format: $(VENV)/bin/clang-format
	find src/cpp -name '*.[ch]pp' | xargs $(VENV)/bin/clang-format -i

format-check: $(VENV)/bin/clang-format
	find src/cpp -name '*.[ch]pp' | xargs $(VENV)/bin/clang-format --dry-run --Werror

# Include directions between the layers, and kernel headers free of Python (tools/lint_layers.py).
lint:
	$(PYTHON) tools/lint_layers.py

clean:
	rm -rf build $(VENV) $(SANITIZE_VENV)
