# The two commands of the README: `make run` and `make test`; and `make bench`.
BUILD       ?= build
TEST_BUILD  ?= build-test
BENCH_BUILD ?= build-bench
JOBS        ?= 4
# For instance BENCH_OPTIONS="--n 10,100 --runs 5" (corvane-bench --help).
BENCH_OPTIONS ?=

.PHONY: all deps build run test bench clean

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

# A release build of its own, run under its own virtual display and D-Bus session.
bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF
	cmake --build $(BENCH_BUILD)
	xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
	    $(BENCH_BUILD)/bench/corvane-bench $(BENCH_OPTIONS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD)
