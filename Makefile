# The commands of the README: `make run`, `make test` and `make install`.
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= 4
PREFIX     ?= /usr/local

.PHONY: all deps build run test install clean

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

# The program, its desktop entry, metainfo and icons under PREFIX (and DESTDIR when set).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
