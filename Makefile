# make run  - install what is missing, build, run the game (its window with a display, else the headless demo)
# make test - install what is missing, build, run every test (g++ plain and ASan+UBSan, clang TSan,
#             and a short run of each clang libFuzzer target, and the web page in headless Chromium)
# make web / make serve-web - the game as a web page in build-web/, served on localhost:8080 (docs/web-build.md)
# make campaign - the autoplay bot over all 45 missions: build/campaign/{best,good,levels}.csv, campaign.png
# make soak HOURS=N - the bot for N simulated hours with the soak's checks: build/soak/
# make report [DATA=DIR|FILE.jsonl] - the analytics report of a data folder (default: the soak's) or of the
#             local collector's store (scripts/collector.py): build/report/
# make killtest [KILLS=N] - SIGKILL a soak N times (default 1000), checking the stores after each
# make package - the .deb of the game: build/package/wavestrike_VERSION_ARCH.deb (CPack)
# make powercut [CUTS=N] - N simulated power cuts under the preferences store (default 50000)
JOBS ?= $(shell nproc)
# ccache, where installed, makes rebuilds across several checkouts cheap; builds are the same without it.
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
LAUNCHER = -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
endif
CMAKE_FLAGS = -G Ninja $(LAUNCHER) -DWS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
# Sanitizer builds: light optimisation and line tables only, to keep the three builds quick.
SAN_FLAGS = -G Ninja $(LAUNCHER) -DWS_WERROR=ON -DCMAKE_BUILD_TYPE= "-DCMAKE_CXX_FLAGS=-O1 -g1" -DWS_BENCH=OFF

.PHONY: web deps-web serve-web test-web bench-web all deps deps-run build run test bench-window test-plain test-asan test-tsan test-fuzz transcript-hashes bench campaign soak report killtest package powercut clean

all: build

# What running needs (make run); what the tests add on top (everything else).
deps-run:
	@scripts/install-deps.sh run

deps:
	@scripts/install-deps.sh test

build: deps
	@cmake -S . -B build $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

# Only the game itself: what a player needs installed and built, nothing of the tests.
run: deps-run
	@cmake -S . -B build $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) --target wavestrike
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  ./build/bin/wavestrike; \
	else \
	  echo "No display: running the headless demo."; \
	  ./build/bin/wavestrike --headless --scenario content/demo.scn --transcript -; \
	fi

test-plain: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B build-asan $(SAN_FLAGS) -DWS_SANITIZE=address >/dev/null
	@cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test-tsan: deps
	@CC=clang CXX=clang++ cmake -S . -B build-tsan $(SAN_FLAGS) -DWS_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j $(JOBS)

# The fuzz targets, each run briefly over its seeds and regressions (see docs/fuzzing.md).
test-fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz $(SAN_FLAGS) -DWS_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	ctest --test-dir build-fuzz --output-on-failure -j $(JOBS)

test: test-plain test-asan test-tsan test-fuzz test-web

# After a change that explains a transcript drift: write the new values, commit them with it.
transcript-hashes: build
	tests/transcript_hashes.sh build/bin/wavestrike --update

# Each speed figure against its goal, RUNS times (min / median / max, the load beside each run).
# The rows go to build/bench-results/HOST.csv and HOST-runs.csv; with RECORD=1 they are added to
# the tracked bench/results/ files (figures meant for review).
RUNS ?= 5
bench: build
	/usr/bin/python3 bench/report.py build --runs $(RUNS) $(if $(RECORD),,--csv build/bench-results)

# The window's frame times on a gameplay scene with a full wave in view (Xvfb without a display):
# RUNS runs of 600 frames at SIZE, with BURNERS busy-loop processes taking the cores meanwhile;
# p50 / p95 / slowest frame over the runs with the load beside each (bench/window.py).
SIZE ?= 1280x720
BURNERS ?= 0
bench-window: build
	/usr/bin/python3 bench/window.py build --size $(SIZE) --burners $(BURNERS) --runs $(RUNS)

campaign: build
	scripts/campaign.sh build/bin/wavestrike build/campaign 15

HOURS ?= 1
soak: build
	scripts/soak.sh build/bin/wavestrike build/soak $(HOURS)

DATA ?= build/soak/data
report:
	scripts/report.py $(DATA) build/report

KILLS ?= 1000
killtest: build
	python3 scripts/killtest.py build/bin/wavestrike build/killtest $(KILLS)

package: build
	@cd build && cpack -G DEB -B package

# The game as a web page in build-web/ (docs/web-build.md): the libraries are built once for
# WebAssembly from Debian's sources into ~/.cache/wavestrike-web, then only the game is compiled.
export NODE_PATH ?= /usr/share/nodejs
deps-web:
	@scripts/install-deps.sh web

web: deps-web
	@scripts/web/build-deps.sh $(JOBS) >/dev/null
	@prefix=$$(scripts/web/build-deps.sh --prefix) && \
	  emcmake cmake -S . -B build-web/.build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWS_BENCH=OFF \
	    -DWS_WEB_PREFIX=$$prefix -DWS_WEB_OUT=$(CURDIR)/build-web >/dev/null && \
	  cmake --build build-web/.build -j $(JOBS)

# Serves build-web/ on localhost:8080 with the headers the page needs (PORT=, HOST=, HTTPS=1;
# SETTINGS=FILE serves FILE as the page's settings.json, e.g. an analytics endpoint).
PORT ?= 8080
HOST ?= 127.0.0.1
serve-web: web
	python3 scripts/web/serve.py build-web --host $(HOST) --port $(PORT) $(if $(HTTPS),--https) $(if $(SETTINGS),--settings $(SETTINGS))

# The page in headless Chromium at a phone's size, played by touch (tests/web/).
test-web: web
	/usr/bin/python3 tests/web/browser_test.py build-web

# The page's frame times on SwiftShader (the window's --bench-frames measure), its start time and
# its first-visit download.
bench-web: web
	/usr/bin/python3 tests/web/browser_test.py build-web --bench

CUTS ?= 50000
powercut: build
	WS_POWERCUT_CUTS=$(CUTS) ./build/bin/test_engine --gtest_filter='PowerCutTest.*'

clean:
	rm -rf build build-asan build-tsan build-fuzz build-web
