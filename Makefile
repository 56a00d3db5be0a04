# Brisca's entry points. `make run` and `make test` install what is missing first.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
PREFIX     ?= /usr/local

.PHONY: all deps configure build install run test test-asan bench fuzz clean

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

# The engine tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISCA_SANITIZE=ON -DBRISCA_GUI=OFF
	cmake --build $(BUILD_ASAN) -j $(JOBS) --target engine_tests brisca-cli
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

bench: deps build
	scripts/run-bench $(BUILD)

# libFuzzer targets (clang); see fuzz/README.md.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISCA_FUZZ=ON -DBRISCA_GUI=OFF -DBRISCA_BENCH=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
