# Thin wrapper around CMake; see README.md.
BUILD ?= build
SANITIZE ?=
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

ifneq ($(SANITIZE),)
BUILD := build-sanitize
endif

.PHONY: all deps build play test bench fuzz install clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DSANITIZE=$(SANITIZE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	cd $(BUILD)/games/demo && ../../bin/veldrask

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@if [ -x bench/run ]; then bench/run $(BUILD); else echo "no benchmarks yet"; fi

fuzz: deps
	@if [ -x fuzz/run ]; then fuzz/run $(FUZZ_SECONDS); else echo "no fuzz targets yet"; fi

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build build-sanitize build-fuzz
