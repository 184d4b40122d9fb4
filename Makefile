# Ridgel's front door: a thin layer over CMake.
#   make run      install what is missing, build, start the window
#   make test     install what is missing, build, run every test (GUI tests offscreen)
#   make install  install under PREFIX (default /usr/local), DESTDIR honoured
#   make package  a Debian package (build/ridgel_*.deb)

BUILD     ?= build
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=

PREFIX    ?= /usr/local
DESTDIR   ?=

# Debian packages the build and the tests need; qt6-translations-l10n gives Qt's own dialogs
# and menus their Japanese texts, expat reads the XML logs.
PACKAGES := cmake g++ make pkg-config qt6-base-dev libgl-dev zlib1g-dev libexpat1-dev \
            libgtest-dev fonts-noto-cjk qt6-translations-l10n
# The package build (dpkg-shlibdeps finds the library dependencies) and the install check
# (desktop-file-validate from desktop-file-utils, appstreamcli from appstream, man).
PACKAGE_PACKAGES := dpkg-dev file
CHECK_INSTALL_PACKAGES := desktop-file-utils appstream man-db groff-base
BENCH_PACKAGES := libbenchmark-dev hyperfine time gpsbabel
FUZZ_PACKAGES := clang libclang-rt-14-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test test-sanitize deps build install package check-install demo bench fuzz format \
        clean

run: build
	./$(BUILD)/src/ridgel

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Installs only what is missing; apt-get update runs only when something is.
define install_missing
	@missing=$$(for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	$(call install_missing,$(PACKAGE_PACKAGES))
	cd $(BUILD) && cpack -G DEB

# Installs into a scratch DESTDIR and checks the menu entry, the metainfo and the manual pages.
check-install: build
	$(call install_missing,$(CHECK_INSTALL_PACKAGES))
	rm -rf $(BUILD)/check-root
	DESTDIR="$(CURDIR)/$(BUILD)/check-root" cmake --install $(BUILD) --prefix /usr
	.ci/check-install $(BUILD)/check-root/usr

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer: any
# report fails the test that caused it.
test-sanitize: deps
	cmake -S . -B build-sanitize -DRIDGEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_ARGS)
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

demo: build
	./$(BUILD)/src/cli/ridgel-cli --png sample.png --text sample.txt examples/sample.trl

bench: deps
	$(call install_missing,$(BENCH_PACKAGES))
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DRIDGEL_BENCHMARKS=ON
	cmake --build build-bench -j $(JOBS)
	./build-bench/bench/ridgel_bench
	bench/compare.sh build-bench
	bench/gpx_compare.sh build-bench
	bench/batch.sh build-bench

FUZZ_SECONDS ?= 60
fuzz: deps
	$(call install_missing,$(FUZZ_PACKAGES))
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_TESTING=OFF -DRIDGEL_FUZZ=ON -DRIDGEL_SANITIZE=ON
	cmake --build build-fuzz -j $(JOBS)
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-sanitize build-bench build-fuzz
