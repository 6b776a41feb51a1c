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

.PHONY: all deps build play test format-check bench fuzz install deb clean web web-serve studio studio-serve windows windows-zip release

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
	@if [ -z "$(SANITIZE)" ]; then $(MAKE) --no-print-directory windows && $(pack_zip) && \
	  $(MAKE) --no-print-directory release; fi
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

# The Debian packages (cmake/package.cmake): $(BUILD)/veldrask_<version>_<arch>.deb,
# and veldrask-players_<version>_all.deb with the web player (built with the
# test set's Emscripten) and the Windows player (the windows set's MinGW-w64).
deb: build web windows
	cd $(BUILD) && cpack -G DEB && cpack --config CPackPlayersConfig.cmake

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
	@$(windows_player)

# The Windows player that veldrask-kit release puts beside a game, in the
# players' folder of the Linux build: stripped, with the licences of what
# it is built from.
windows_player = rm -rf $(BUILD)/players/windows && mkdir -p $(BUILD)/players/windows && \
  x86_64-w64-mingw32-strip -o $(BUILD)/players/windows/veldrask.exe $(WINDOWS_BUILD)/bin/veldrask.exe && \
  cp -r $(WINDOWS_BUILD)/texts/licences $(WINDOWS_BUILD)/texts/LICENSE.txt $(BUILD)/players/windows/

# $(WINDOWS_BUILD)/veldrask-<version>-windows-x64.zip, with the demo game the
# Linux kit builds.
pack_zip = cmake --build $(WINDOWS_BUILD) --target package
windows-zip: windows
	$(call configure)
	@cmake --build $(BUILD) -j $(JOBS) --target demo
	@$(pack_zip)

# The demo as a player downloads it, in $(BUILD)/release: the game file, its
# web page as a zip and as one file, the Windows player with the game, its
# card, cover and README (veldrask-kit release; its README says what each
# file is for). The players come from `make web` and `make windows`.
release: web windows
	@rm -rf $(BUILD)/release
	@$(BUILD)/bin/veldrask-kit release games/demo/game.vgs -o $(BUILD)/release >/dev/null
	@echo "release: the demo's files are in $(BUILD)/release"

clean:
	rm -rf build build-sanitize build-fuzz
