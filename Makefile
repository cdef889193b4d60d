# The commands of the README: `make run`, `make test` and `make install`; and `make bench`,
# `make fuzz`, `make soak`, `make windows` and `make windows-test`.
BUILD       ?= build
TEST_BUILD  ?= build-test
BENCH_BUILD ?= build-bench
FUZZ_BUILD  ?= build-fuzz
SOAK_BUILD  ?= build-soak
WINDOWS_BUILD ?= build-windows
JOBS        ?= 4
PREFIX      ?= /usr/local
# For instance BENCH_OPTIONS="--n 10,100 --runs 5" (corvane-bench --help).
BENCH_OPTIONS ?=
FUZZ_SECONDS ?= 120
SOAK_CYCLES ?= 1000

.PHONY: all deps build run test install bench fuzz soak windows windows-test clean

all: build

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TESTS=OFF
	cmake --build $(BUILD)

run: build
	./scripts/run-demo $(BUILD)

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON
	cmake --build $(TEST_BUILD)
	./scripts/run-tests $(TEST_BUILD) $(JOBS)
	CORVANE_CAPTURES=$(CURDIR)/$(WINDOWS_BUILD)/captures $(MAKE) --no-print-directory windows-test

# The program, its desktop entry, metainfo and icons under PREFIX (and DESTDIR when set).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A release build of its own, run under its own virtual display and D-Bus session.
bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF
	cmake --build $(BENCH_BUILD)
	xvfb-run -a -s "-screen 0 1600x1000x24" \
	    dbus-run-session --config-file=$(CURDIR)/scripts/dbus-session.conf -- \
	    $(BENCH_BUILD)/bench/corvane-bench $(BENCH_OPTIONS)

# libFuzzer over every reader of an answer, FUZZ_SECONDS long (0: until stopped).
fuzz:
	./scripts/install-deps --fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	    -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target corvane-fuzz-reponses
	./scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# SOAK_CYCLES refresh cycles in a release build, with the memory figures. The heap figure is
# what live allocations hold: GLib's slice magazines and glibc's per-thread caches keep freed
# blocks that mallinfo2 counts as in use, a few MiB that drift with what ran last.
soak: deps
	cmake -S . -B $(SOAK_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(SOAK_BUILD) --target corvane-tests
	G_SLICE=always-malloc GLIBC_TUNABLES=glibc.malloc.tcache_count=0 \
	    CORVANE_SOAK_CYCLES=$(SOAK_CYCLES) xvfb-run -a -s "-screen 0 1600x1000x24" \
	    dbus-run-session -- $(SOAK_BUILD)/tests/corvane-tests --gtest_filter='Endurance.*'

# The portable zip and the installer for 64-bit Windows, in WINDOWS_BUILD; the first run
# cross-builds the GTK stack from Debian's sources into ~/.cache/corvane-pro. Signed when
# CORVANE_SIGN_PKCS12 and CORVANE_SIGN_PASSWORD name a certificate (and CORVANE_SIGN_TIMESTAMP
# a timestamp server).
windows:
	./scripts/windows-paquet $(WINDOWS_BUILD)

# The installer, the program against the demo service and the uninstaller, under Wine.
windows-test: deps windows
	./scripts/windows-test $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(SOAK_BUILD) $(WINDOWS_BUILD)
