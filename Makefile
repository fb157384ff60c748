# Wraps CMake. `make run` and `make test` do all the set-up on a fresh Debian
# machine: they install the missing build packages first.
BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES := cmake g++ make pkg-config libncurses-dev libtelnet-dev zlib1g-dev libgtest-dev libbenchmark-dev faketime
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PLAY ?= $(BUILD)/play
PREFIX ?= /usr/local

.PHONY: all deps build programs run test sanitize clean install uninstall deb deb-check screenshots web-check fuzz

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Only the two programs, no tests or benchmarks; the compiler's output is
# shown only when it fails.
programs: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@echo "Building knbox and knboxrt in $(BUILD)..."
	@cmake --build $(BUILD) -j $(JOBS) --target knbox knboxrt >$(BUILD)/programs.log 2>&1 || \
	  { cat $(BUILD)/programs.log; exit 1; }

# A local test call in this terminal, in a play directory with the bundled screens.
run: programs
	@mkdir -p $(PLAY)
	@cp -n screens/INTRO.SCR screens/INSTRUCT.REG screens/PAYOFF.SCR $(PLAY)/ 2>/dev/null || true
	@cd $(PLAY) && $(abspath $(BUILD))/knbox LOCAL

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) sanitize

# The whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DKNBOX_SANITIZE=ON -DKNBOX_BENCH=OFF >/dev/null
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

# knbox and knboxrt into bin, the screens and the sample configuration into
# share/knbox, the man page into share/man/man6, all under $(DESTDIR)$(PREFIX).
# The programs are installed stripped.
install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Removes exactly what the last `make install` from $(BUILD) added; give it
# the same DESTDIR.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DKNBOX_BUILD_DIR=$(abspath $(BUILD)) -P cmake/uninstall.cmake

# The Debian package, under /usr: $(DEB_BUILD)/knbox_<version>_<arch>.deb,
# for `apt install ./...deb`. Its own build folder, configured for the
# package (Debian's hardening flags, the dynamically linked program alone as
# /usr/games/knbox, the documentation): it builds only what the package holds.
DEB_BUILD ?= $(BUILD)-deb
deb: deps
	@$(MAKE) --no-print-directory deps PACKAGES="dpkg-dev file gzip"
	@cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKNBOX_DEBIAN_PACKAGE=ON \
	  -DKNBOX_TESTS=OFF -DKNBOX_BENCH=OFF >/dev/null
	@echo "Building the package's contents in $(DEB_BUILD)..."
	@cmake --build $(DEB_BUILD) -j $(JOBS) >$(DEB_BUILD)/programs.log 2>&1 || \
	  { cat $(DEB_BUILD)/programs.log; exit 1; }
	@rm -f $(DEB_BUILD)/knbox_*.deb
	@cd $(DEB_BUILD) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls $(DEB_BUILD)/knbox_*.deb

# The package checked by lintian (any error or warning fails), then
# installed, played from and purged again (as root; without root, unpacked
# and played from).
deb-check: deb
	@$(MAKE) --no-print-directory deps PACKAGES="python3 binutils lintian"
	python3 scripts/check_deb.py $(DEB_BUILD)/knbox_*.deb

# The README's pictures, drawn from what a real call sends to the caller,
# and the scores' web page as Chromium draws it.
screenshots: build
	@$(MAKE) --no-print-directory deps PACKAGES="ansilove python3 faketime"
	python3 scripts/screenshots.py $(BUILD)/knbox docs/images
	@$(MAKE) --no-print-directory web-check WEB_PICTURE=docs/images/web.png

# The scores' web page checked in a real browser: calls played with the
# boards on and a web folder, the JSON files validated against their
# schema, KNBOX.html opened in headless Chromium and its table read back
# against KNBOX.BLT, the page drawn into WEB_PICTURE. Debian's python3 runs
# it, as the one that has Debian's jsonschema.
WEB_PICTURE ?= $(BUILD)/web.png
web-check: programs
	@$(MAKE) --no-print-directory deps PACKAGES="python3 python3-jsonschema chromium fonts-dejavu-core faketime"
	/usr/bin/python3 scripts/web_check.py $(BUILD)/knbox $(WEB_PICTURE)

# A Release build of the door, the hot-routine benchmarks and the busy-polling
# reference, then the whole-program benchmark's table (docs/PERFORMANCE.md).
# Optimised as `make build` optimises (-O2), so the figures are those of the
# programs installed.
BENCH_BUILD ?= $(BUILD)-release
.PHONY: bench
bench: deps
	@$(MAKE) --no-print-directory deps PACKAGES="python3 strace"
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
	  -DKNBOX_TESTS=OFF >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target knbox knbox_bench reference_poller reference_answer
	python3 bench/run_bench.py --build $(BENCH_BUILD)
	python3 bench/who_bench.py --build $(BENCH_BUILD)

# Every fuzz target at once for FUZZ_SECONDS each, built with clang under
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
FUZZ_SECONDS ?= 180
fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="cmake make pkg-config libncurses-dev libtelnet-dev zlib1g-dev clang libclang-rt-14-dev"
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKNBOX_FUZZ=ON -DKNBOX_TESTS=OFF -DKNBOX_BENCH=OFF >/dev/null
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_targets
	fuzz/run_fuzzers.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# Every build folder the targets above make.
clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BENCH_BUILD) $(DEB_BUILD)
