# make play: build and play locally in this terminal.   make test: build and run every test.
# make fuzz: run every fuzz target for FUZZ_SECONDS each (clang's libFuzzer, ASan, UBSan).
BUILD ?= build
SANITIZE ?= 0
PREFIX ?= /usr/local
DESTDIR ?=
CMAKE_FLAGS ?=
PLAYDIR ?= play
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

# What building and playing need.
DEBIAN_PACKAGES = cmake ninja-build g++ libncurses-dev libtelnet-dev
# Only the tests need these (GoogleTest and Google Benchmark, tmux, socat and telnet for the
# whole-program tests, a headless browser for the scores web page, an XML checker for
# asphsim's charts), so `make play` stays light.
TEST_PACKAGES = libgtest-dev libbenchmark-dev tmux socat telnet chromium-headless-shell \
                libxml2-utils
# Only for make fuzz: clang, and the compiler runtime that holds libFuzzer and the sanitizers.
FUZZ_PACKAGES = clang libclang-rt-14-dev

.PHONY: all deps test-deps fuzz-deps install-packages configure build test fuzz play install clean

all: build

# Installs what the build needs on a fresh Debian machine (as root); a no-op when present.
deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(DEBIAN_PACKAGES)"

test-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(TEST_PACKAGES)"

fuzz-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(FUZZ_PACKAGES)"

install-packages:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

configure: deps
	@if [ "$(SANITIZE)" = 1 ]; then san=ON; else san=OFF; fi; \
	cmake -S . -B $(BUILD) -G Ninja -DAK_SANITIZE=$$san -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD)

# The test packages come first, so that configuring finds GoogleTest and builds the tests.
test: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j2

# Each target starts from its seed corpus (<folder>/fuzz_corpus/<target>/) and keeps what it
# learns in $(FUZZ_BUILD)/corpus/<target>; a crash leaves its input in $(FUZZ_BUILD)/crashes/
# and fails the run. Reproduce one with: $(FUZZ_BUILD)/bin/<target>_fuzz <input file>.
fuzz: deps fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DAK_FUZZ=ON \
	  $(CMAKE_FLAGS) >/dev/null
	cmake --build $(FUZZ_BUILD) --target fuzzers
	@mkdir -p $(FUZZ_BUILD)/crashes; failed=""; \
	while read -r name bin seeds; do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  $$bin -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
	    -artifact_prefix=$(abspath $(FUZZ_BUILD))/crashes/$$name- \
	    $(FUZZ_BUILD)/corpus/$$name $$seeds >$(FUZZ_BUILD)/$$name.log 2>&1 \
	    || { failed="$$failed $$name"; tail -40 $(FUZZ_BUILD)/$$name.log; }; \
	  grep -E "^stat::(number_of_executed_units|new_units_added)" $(FUZZ_BUILD)/$$name.log | tr '\n' ' '; echo; \
	done < $(FUZZ_BUILD)/fuzz_targets.txt; \
	if [ -n "$$failed" ]; then echo "Fuzzing found faults in:$$failed"; exit 1; fi

# Only the game itself is built for playing: no tests, no other programs.
play: configure
	cmake --build $(BUILD) --target asphalt_program
	@mkdir -p $(PLAYDIR)
	@for f in data/*; do b=$$(basename $$f); [ "$$b" = README.md ] && continue; \
	  [ -e $(PLAYDIR)/$$b ] || cp $$f $(PLAYDIR)/$$b; done
	cd $(PLAYDIR) && $(abspath $(BUILD))/bin/asphalt LOCAL

install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
