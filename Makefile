# Thin wrapper around CMake; see README.md.
BUILD ?= build
SANITIZE ?=
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
WEB_PORT ?= 8000

# The Windows programs: their own build tree, whatever BUILD is.
WINDOWS_BUILD := build/windows

ifneq ($(SANITIZE),)
BUILD := build-sanitize
endif

# Building and playing need only the play set of scripts/install-deps; the
# tests, benchmarks, fuzz targets and the browser version need the test set
# too, and the Windows programs the windows set. The tests are built whenever
# GoogleTest is installed; `make test` insists on them.
configure = @cmake -S . -B $(BUILD) -DSANITIZE=$(SANITIZE) $(1) >/dev/null

.PHONY: all deps build play test format-check bench fuzz install deb clean web web-serve studio studio-serve windows windows-zip

all: build

deps:
	@scripts/install-deps play test

build:
	@scripts/install-deps play
	$(call configure)
	@cmake --build $(BUILD) -j $(JOBS)

# Playing needs the programs and the demo, none of the test programs.
PLAY_TARGETS := veldrask veldrask-text veldrask-replay veldrask-kit demo
play:
	@scripts/install-deps play
	$(call configure)
	@cmake --build $(BUILD) -j $(JOBS) --target $(PLAY_TARGETS)
	cd $(BUILD)/games/demo && ../../bin/veldrask

# The Windows programs are tested under Wine in the plain build only. Every
# set is installed before the build is configured, since the configure step
# looks for the tools the tests run (wine64 among them). The zip is packed
# from the demo of the build just made, without configuring it again.
test:
	@scripts/install-deps play test $(if $(SANITIZE),,windows)
	$(call configure,-DVELDRASK_TESTS=ON)
	@cmake --build $(BUILD) -j $(JOBS)
	@if [ -z "$(SANITIZE)" ]; then $(MAKE) --no-print-directory windows && $(pack_zip); fi
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every C++ file as .clang-format has it; scripts/format-check --fix formats them.
format-check: deps
	@scripts/format-check

# BASELINE=REV also compares the desktop's start-up with that revision.
bench: deps build
	@if [ -x bench/run ]; then BASELINE=$(BASELINE) bench/run $(BUILD); else echo "no benchmarks yet"; fi

fuzz: deps
	@if [ -x fuzz/run ]; then fuzz/run $(FUZZ_SECONDS); else echo "no fuzz targets yet"; fi

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, $(BUILD)/veldrask_<version>_<arch>.deb (cmake/package.cmake).
deb: build
	cd $(BUILD) && cpack -G DEB

# The browser version: $(BUILD)/web holds static files to put on any web server.
# Of the desktop build it needs only the demo game (and the kit that makes it).
web: deps
	$(call configure)
	@cmake --build $(BUILD) -j $(JOBS) --target demo
	@JOBS=$(JOBS) web/build $(BUILD)

web-serve: web
	@echo "Serving the browser version at http://localhost:$(WEB_PORT)/ (Ctrl-C stops)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(BUILD)/web

# The studio: $(BUILD)/studio holds its static files, the browser version
# and the WebAssembly kit with them.
studio: deps
	$(call configure)
	@cmake --build $(BUILD) -j $(JOBS) --target demo
	@JOBS=$(JOBS) web/studio/build $(BUILD)

studio-serve: studio
	@echo "Serving the studio at http://localhost:$(WEB_PORT)/ (Ctrl-C stops)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(BUILD)/studio

# veldrask.exe, veldrask-replay.exe and veldrask-kit.exe in $(WINDOWS_BUILD)/bin,
# cross-built with MinGW-w64; SDL2, libspng and libzip are built once per version.
windows:
	@scripts/install-deps play windows
	@scripts/windows-libs $(WINDOWS_BUILD)/libs $(JOBS)
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DVELDRASK_WINDOWS_LIBS=$(CURDIR)/$(WINDOWS_BUILD)/libs -DVELDRASK_DEMO_DIR=$(CURDIR)/$(BUILD)/games/demo >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# $(WINDOWS_BUILD)/veldrask-<version>-windows-x64.zip, with the demo game the
# Linux kit builds.
pack_zip = cmake --build $(WINDOWS_BUILD) --target package
windows-zip: windows
	$(call configure)
	@cmake --build $(BUILD) -j $(JOBS) --target demo
	@$(pack_zip)

clean:
	rm -rf build build-sanitize build-fuzz
