# Tarvenholt: set-up, build, run and test. Every target installs what is missing first.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=
# Where `make install` puts the program; DESTDIR, when given, is put in front
# of every installed path (for packaging).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build run test bench bench-peers fuzz soak clean format docs install package

all: build

deps:
	@scripts/install-deps

# The script interpreter: luajit or lua5.1. `make test` also builds and runs the
# script binding's and the game layer's unit tests on the other one; the game
# layer's program runs (gamelayer_*, tvhtool_*) are left out, as they need the
# whole build.
TVH_LUA ?= luajit
OTHER_LUA = $(if $(filter lua5.1,$(TVH_LUA)),luajit,lua5.1)
OTHER_LUA_TESTS = lua_tests gamelayer_tests gamelayer_world_tests gamelayer_version_tests gamelayer_level_tests \
	gamelayer_drawing_tests gamelayer_particle_tests

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DTVH_LUA=$(TVH_LUA) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/source/main/tarvenholt $(BUILD)/game/config.lua

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	@cmake -S . -B $(BUILD)-$(OTHER_LUA) -G Ninja -DTVH_BENCH=OFF $(CMAKE_FLAGS) -DTVH_LUA=$(OTHER_LUA) >/dev/null
	@cmake --build $(BUILD)-$(OTHER_LUA) -j $(JOBS) --target $(OTHER_LUA_TESTS)
	@cd $(BUILD)-$(OTHER_LUA)/tests/lua && ctest --output-on-failure -j $(JOBS) --timeout 300
	@cd $(BUILD)-$(OTHER_LUA)/tests/gamelayer && ctest --output-on-failure -j $(JOBS) --timeout 300 \
	  -E '^(gamelayer|tvhtool)_'

bench: build
	@scripts/run-benchmarks $(BUILD)

# Tarvenholt against LOVE 11.4 on the same scenes under one Xvfb; installs love
# first. PEERS_ARGS passes options on (--only WORD, --frames SHORT,LONG, --repeat R).
PEERS_ARGS ?=
bench-peers: build
	@scripts/install-deps peers
	@python3 bench/peers/run_peers.py $(BUILD) $(PEERS_ARGS)

fuzz: deps
	@cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTVH_FUZZ=ON -DTVH_TESTS=OFF -DTVH_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS)
	@scripts/run-fuzzers $(BUILD)-fuzz

format: deps
	@scripts/format

# The demo under AddressSanitizer and UBSan for 100,000 frames (SOAK_FRAMES);
# not part of test, which runs a 3,000-frame version on the normal build.
soak: deps
	@cmake -S . -B $(BUILD)-asan -G Ninja -DTVH_SANITIZE=ON -DTVH_TESTS=OFF -DTVH_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	@scripts/run-soak $(BUILD)-asan

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The engine's Debian package, tarvenholt_<version>_<arch>.deb, in PACKAGE_DIR:
# what install puts into /usr, with Depends from the libraries the programs
# load (packaging/make-deb; DEB_MAINTAINER sets its Maintainer).
# scripts/check-package installs it on this machine and purges it again.
PACKAGE_DIR ?= .
package: build
	@packaging/make-deb $(BUILD) $(PACKAGE_DIR)

# Writes the script API reference from the lists in docs/api.
docs:
	@python3 tools/gen-scripting-api.py docs/api docs/scripting-api.md

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz $(BUILD)-asan $(BUILD)-luajit $(BUILD)-lua5.1
