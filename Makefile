# make run      installs what building and running need, builds the program alone, starts it
# make test     installs everything, builds everything, runs every stage (scripts/test-all):
#               the suite, the sanitizer suite, the fuzz targets, the package; one summary
#               line per stage and "N passed, M failed" at the end
# make check    the quick tests alone (ctest -L quick, seconds): no display server,
#               no Windows toolchain (scripts/install-deps --check)
# make bench    builds and runs the benchmarks (the web page's too: make bench-web)
# make fuzz     builds the fuzz targets with clang and runs each for a bounded time
# make format   formats every C++ source with the pinned clang-format (clang-format-14)
# make install  installs into PREFIX (default /usr/local; DESTDIR is honoured)
# make package  builds the Debian package (build/velmora_*.deb)
# A build folder configured by hand keeps its generator; a new one gets Ninja if present.
# make windows       cross-builds the Windows program, build-win/velmora.exe
# make test-windows  runs the core suites and the real-window check under wine
# make bench-windows the Windows program's size, start-up and memory under wine
# make test-conformance  the user scenarios against the Qt and the Win32 view's real windows
# make web          builds the web page with emscripten: build-web/index.html, velmora.js,
#                   velmora.wasm and the fonts it draws in (not part of make build)
BUILD_DIR ?= build
# How long each fuzz target runs: a short run within make test, a longer one by hand.
TEST_FUZZ_SECONDS ?= 30
FUZZ_SECONDS ?= 300
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
CONFIGURE = scripts/configure $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

WIN_BUILD_DIR ?= build-win
WEB_BUILD_DIR ?= build-web
WEB_CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
WIN_CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake

.PHONY: all deps build build-program run test check bench fuzz format install package clean windows test-windows bench-windows test-conformance web

all: build

deps:
	@scripts/install-deps --test

# Everything: the program, the tests, the benchmarks.
build: deps
	@$(CONFIGURE) -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone (with its icons and manual page), nothing of the tests.
build-program:
	@scripts/install-deps --run
	@$(CONFIGURE) -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build-program
	@scripts/run $(BUILD_DIR)/velmora

test: build
	@JOBS=$(JOBS) TEST_FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) scripts/test-all $(BUILD_DIR)

# The tests labelled quick: everything but the real-window and install checks (see the
# labels in CMakeLists.txt); `ctest --test-dir build -L realwindow` runs those by hand.
check:
	@scripts/install-deps --check
	@$(CONFIGURE) -DVELMORA_TESTS=ON
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@ctest --test-dir $(BUILD_DIR) -L quick --output-on-failure -j $(JOBS)

bench: build web
	@scripts/bench $(BUILD_DIR)
	@scripts/bench-web $(WEB_BUILD_DIR)

fuzz: deps
	@scripts/fuzz $(FUZZ_SECONDS) build-fuzz

format:
	@scripts/install-deps --test
	@scripts/format

windows: deps
	@cmake -S . -B $(WIN_BUILD_DIR) $(WIN_CMAKE_FLAGS) >/dev/null
	@cmake --build $(WIN_BUILD_DIR) -j $(JOBS)

test-windows: windows
	@scripts/test-windows $(WIN_BUILD_DIR)

bench-windows: windows
	@scripts/bench-windows $(WIN_BUILD_DIR)

test-conformance: build windows
	@scripts/test-conformance $(BUILD_DIR) $(WIN_BUILD_DIR)

web:
	@scripts/install-deps --web
	@cmake -S . -B $(WEB_BUILD_DIR) $(WEB_CMAKE_FLAGS) >/dev/null
	@cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

# make web-run    serves build-web on 127.0.0.1 (WEB_PORT, default 8000) and prints the address
# make test-web   the web stage of make test: the driver's own test, the page's size, the
#                 scenarios against the page in a headless chromium (scripts/test-web)
# make bench-web  the page's load to ready next to a minimal emscripten page's, its size
.PHONY: web-run test-web bench-web
web-run: web
	@scripts/web-run $(WEB_BUILD_DIR)

test-web: web
	@scripts/test-web $(WEB_BUILD_DIR)

bench-web: web
	@scripts/bench-web $(WEB_BUILD_DIR)

install: build-program
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: build-program
	@scripts/install-deps --package
	@cd $(BUILD_DIR) && cpack -G DEB

# The favourites of make run (velmora.ini beside build/velmora) survive a clean.
clean:
	@if [ -d $(BUILD_DIR) ]; then find $(BUILD_DIR) -mindepth 1 -maxdepth 1 ! -name velmora.ini -exec rm -rf {} +; fi
	rm -rf build-*
