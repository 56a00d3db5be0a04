# Brisca's entry points. `make run` and `make test` install what is missing first.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
BUILD_TSAN ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
PREFIX     ?= /usr/local

.PHONY: all deps configure build install run test test-asan test-tsan test-cluster bench fuzz clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Installs brisca, brisca-cli, their data, the menu entry, the AppStream file and the
# icons under $(PREFIX) (bin/, share/...); DESTDIR=... stages the tree for a package.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

run: deps build
	@if [ -x $(BUILD)/gui/brisca ]; then $(BUILD)/gui/brisca; else $(BUILD)/cli/brisca-cli --help; fi

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The engine tests once more under AddressSanitizer and UndefinedBehaviorSanitizer. The
# leaks third-party libraries keep are listed in tests/lsan.supp; the sanitizer's count of
# them stays off stderr, which the command-line tests compare word for word.
test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISCA_SANITIZE=ON -DBRISCA_GUI=OFF
	cmake --build $(BUILD_ASAN) -j $(JOBS) --target engine_tests translation_data_tests brisca-cli
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS)

# The tests of the threaded code under ThreadSanitizer: the row-band pool (the tests that
# compare thread counts, nest or fail bands), the batch export (engine, and brisca-cli
# --jobs) and the strip loader's engine work (thumbnails and keys from several threads).
# A report fails its test. The strip's own window test is left out: Qt is not built
# with the sanitizer, so every hand-over through its thread pool looks like a race.
TSAN_TESTS ?= Thread|RowBands|Parallel|Pool|ExportBatch|ThumbnailLoading|cli\.export
TSAN_RUN_OPTIONS = halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp
test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISCA_TSAN=ON -DBRISCA_GUI=OFF -DBRISCA_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target engine_tests brisca-cli
	cd $(BUILD_TSAN) && TSAN_OPTIONS="$(TSAN_RUN_OPTIONS)" \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) -R '$(TSAN_TESTS)'

# A one-node Slurm started on this machine runs the export's job-array script
# (scripts/test-cluster). Where it cannot run (not root, no packages, daemons that do
# not start) it says why and succeeds; a wrong result fails.
test-cluster: deps build
	@if [ "$$(id -u)" != 0 ]; then echo "test-cluster: skipped: it starts Slurm's daemons, which needs root"; \
	elif ! scripts/install-deps --cluster; then echo "test-cluster: skipped: slurm-wlm and munge cannot be installed"; \
	else scripts/test-cluster $(BUILD); fi

bench: deps build
	scripts/run-bench $(BUILD)

# libFuzzer targets (clang); see fuzz/README.md.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISCA_FUZZ=ON -DBRISCA_GUI=OFF -DBRISCA_BENCH=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ) $(BUILD_TSAN)
