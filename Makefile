# SPDX-License-Identifier: MIT
# The two commands of the quick start: `make demo` and `make check`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PROGRAMS = listen_program volume_program install_program qvconvert quavox demo_sounds demo_distribution
MAKEFLAGS += --no-print-directory
# Warnings stop the build in `make check` (what CI runs); elsewhere they are
# only shown. Passed on every configure so a build folder never keeps the
# other choice.
WERROR ?= OFF
WERROR_FLAG = -DQUAVOX_WERROR=$(WERROR)

.PHONY: deps build dos web web-demo demo try-install dos-demo picture check test asan tsan fuzz install deb package-check clean

# Only what the goals asked for: `make demo` installs the host build's
# packages, not the DOS, sanitizer and package tools that `make check` needs.
deps:
	@scripts/install-deps.sh $(or $(MAKECMDGOALS),deps)

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# The DOS executables (real mode, a 386 or later), made by the host build in
# its folder: the user's programs and drivers in build/dos/bin, the DOS
# tests' own programs in build/dos/test-programs; and the demo diskettes
# (build/samples/distribution, and images in build/samples/images) that
# carry them.
dos: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target dos_programs demo_diskettes

# The static site in build-web/: the DOS build in DOSBox for WebAssembly,
# with LISTEN on the demo sounds, the slider and the installer; and the web
# tests' glyph table in build-web-tests/. Prints the size of a first load.
web: build
	@node web/tools/make-site.mjs --dos-bin $(BUILD)/dos/bin --dos-test-bin $(BUILD)/dos/test-programs --samples $(BUILD)/samples

# The site on 127.0.0.1, on a free port, until Ctrl-C.
web-demo: web
	@node web/tools/serve.mjs build-web

# listen on the bundled demo sounds: only the programs and samples are built
demo: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target $(PROGRAMS)
	@$(BUILD)/bin/quavox demo

# the installer from the demo diskettes onto an empty C:
try-install: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target $(PROGRAMS)
	@$(BUILD)/bin/quavox try-install

# README's picture of the first screen, drawn from a real run of listen.
picture: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target listen_program demo_sounds
	@scripts/screen-picture.py --build $(BUILD) --out docs/first-screen.png

# The DOS programs in a DOSBox window, on a C: with the demo distribution
# installed and the driver loaded (quavox dos-demo).
dos-demo: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target $(PROGRAMS)
	@$(BUILD)/bin/quavox dos-demo

# Sanitizer builds first, the plain suite last, so the output ends with its summary.
check: WERROR = ON
check: build asan tsan fuzz package-check test

# The comparisons with the DOS build and the web site skip themselves in a
# plain ctest run without them; here they are built, so a missing piece is a
# failure (but for Chromium, whose browser tests say they were skipped).
# DOSBox and the browser keep time by their own clocks, which a loaded
# machine can starve for a moment: a failed test runs once more, and only a
# second failure fails the suite.
test: build dos web
	QUAVOX_REQUIRE_DOS_TESTS=1 QUAVOX_REQUIRE_WEB_TESTS=1 ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --timeout 300 --repeat until-pass:2

asan: deps
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DQUAVOX_SANITIZE=ON $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD)-asan -j$(JOBS)
	QUAVOX_TEST_TIMEOUT_SCALE=3 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(BUILD)-asan --output-on-failure -j$(JOBS) --timeout 600 -LE '^(dos|web)$$'

# The threaded parts: the sound unit, and the real programs with their
# output threads, the level keeper and the wake-ups of a key wait (the
# programs run by the end-to-end tests are built with ThreadSanitizer too,
# and a report ends them with an error).
TSAN_TESTS = soundunit_tests host_tests e2e_tests
tsan: deps
	@cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=Debug -DQUAVOX_TSAN=ON $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD)-tsan -j$(JOBS) --target $(TSAN_TESTS)
	QUAVOX_TEST_TIMEOUT_SCALE=3 TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(BUILD)-tsan --output-on-failure -j$(JOBS) -L 'soundunit|host|e2e' --timeout 600

# Each fuzz target for a short bounded time (clang's libFuzzer).
FUZZ_SECONDS ?= 20
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=Debug -DQUAVOX_FUZZ=ON $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD)-fuzz -j$(JOBS) --target fuzz_targets
	scripts/run-fuzzers.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# Installs the commands, demo material, manual pages and completion under
# $(DESTDIR)$(PREFIX), as any Linux program: make install PREFIX=~/.local
PREFIX ?= /usr/local
install: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

# The Debian package, in a build folder of its own (prefix /usr, Debian's
# hardening flags, no tests), with the DOS programs of the host build's one
# DOS build: $(BUILD)-deb/package/quavox_VERSION_ARCH.deb
DEB_BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags
DEB_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DQUAVOX_TESTS=OFF \
  -DQUAVOX_DOS_FROM=$(abspath $(BUILD))/dos \
  -DCMAKE_CXX_FLAGS="$$($(DEB_BUILDFLAGS) --get CPPFLAGS) $$($(DEB_BUILDFLAGS) --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_BUILDFLAGS) --get LDFLAGS)"
deb: deps dos
	@cmake -S . -B $(BUILD)-deb $(DEB_FLAGS) $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD)-deb -j$(JOBS)
	@rm -rf $(BUILD)-deb/package
	@cd $(BUILD)-deb && cpack -G DEB >/dev/null
	@ls $(BUILD)-deb/package/*.deb

# The package as lintian sees it, and as a user finds it once unpacked.
package-check: deb build
	lintian --fail-on error --tag-display-limit 0 $(BUILD)-deb/package/*.deb
	QUAVOX_DEB=$$(ls $(BUILD)-deb/package/*.deb) $(BUILD)/tests/package_tests

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz $(BUILD)-deb build-web build-web-tests
