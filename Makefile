# make play: build and play locally in this terminal.   make test: build and run every test.
BUILD ?= build
SANITIZE ?= 0
PREFIX ?= /usr/local
DESTDIR ?=
CMAKE_FLAGS ?=
PLAYDIR ?= play

DEBIAN_PACKAGES = cmake ninja-build g++ libgtest-dev libbenchmark-dev libncurses-dev \
                  libtelnet-dev tmux socat telnet
# Only the tests need these (a headless browser for the scores web page, an XML checker for
# asphsim's charts), so `make play` stays light.
TEST_PACKAGES = chromium-headless-shell libxml2-utils

.PHONY: all deps test-deps install-packages configure build test play install clean

all: build

# Installs what the build needs on a fresh Debian machine (as root); a no-op when present.
deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(DEBIAN_PACKAGES)"

test-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(TEST_PACKAGES)"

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

test: build test-deps
	cd $(BUILD) && ctest --output-on-failure -j2

play: build
	@mkdir -p $(PLAYDIR)
	@for f in data/*; do b=$$(basename $$f); [ "$$b" = README.md ] && continue; \
	  [ -e $(PLAYDIR)/$$b ] || cp $$f $(PLAYDIR)/$$b; done
	cd $(PLAYDIR) && $(abspath $(BUILD))/bin/asphalt LOCAL

install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
