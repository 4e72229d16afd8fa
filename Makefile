# make run    installs what is missing, builds, starts the program
# make test   installs what is missing, builds, runs every test
# make bench  builds and runs the benchmarks
# make fuzz   builds the fuzz targets with clang and runs each for a bounded time
# make windows       cross-builds the Windows program, build-win/velmora.exe
# make test-windows  runs the core suites and the real-window check under wine
# make bench-windows the Windows program's size, start-up and memory under wine
BUILD_DIR ?= build
# How long each fuzz target runs: a short run within make test, a longer one by hand.
TEST_FUZZ_SECONDS ?= 30
FUZZ_SECONDS ?= 300
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
WIN_BUILD_DIR ?= build-win
WIN_CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake

.PHONY: all deps build run test bench fuzz clean windows test-windows bench-windows

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run $(BUILD_DIR)/velmora

# The suite, then the same suite built with AddressSanitizer and UBSan, then a short
# bounded run of every fuzz target.
test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@scripts/test-sanitize build-san
	@scripts/fuzz $(TEST_FUZZ_SECONDS) build-fuzz

bench: build
	@scripts/bench $(BUILD_DIR)

fuzz: deps
	@scripts/fuzz $(FUZZ_SECONDS) build-fuzz

windows: deps
	@cmake -S . -B $(WIN_BUILD_DIR) $(WIN_CMAKE_FLAGS) >/dev/null
	@cmake --build $(WIN_BUILD_DIR) -j $(JOBS)

test-windows: windows
	@scripts/test-windows $(WIN_BUILD_DIR)

bench-windows: windows
	@scripts/bench-windows $(WIN_BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) build-*
