# The two commands a new user needs: `make run` and `make test`.
BUILD    ?= build
ASAN     ?= build-asan
FUZZDIR  ?= build-fuzz
BENCHDIR ?= build-bench
DEBDIR   ?= build-deb
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc)
DEMO     := $(BUILD)/demo-bbs
# More cmake settings for every build directory (CI: -DTARNSET_WERROR=ON).
CMAKE_FLAGS ?=
# make deb: the package's maintainer, "Name <address>" (else DEBFULLNAME and
# DEBEMAIL, else git's user.name and user.email), and its home page if any.
MAINTAINER ?=
HOMEPAGE   ?=

# The main build directory's configuration.
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX)
# A build directory made for running only leaves the suite out, so it needs
# none of the test packages; `make test` turns the suite on.
RUN_CONFIGURE = $(CONFIGURE) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DTARNSET_TESTS=OFF) $(CMAKE_FLAGS)

.PHONY: all deps run test test-asan fuzz bench install deb clean

all: $(BUILD)/build.ninja
	$(if $(CMAKE_FLAGS),cmake -S . -B $(BUILD) $(CMAKE_FLAGS))
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/build.ninja:
	$(CONFIGURE) $(CMAKE_FLAGS)

deps:
	@./scripts/deps.sh test

# Only what it runs, so the first title comes without building the suite.
run:
	@./scripts/deps.sh build
	$(RUN_CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target tarnset tvklist
	@if [ ! -d $(DEMO) ]; then cp -r demo $(DEMO); fi
	@cd $(DEMO) && TARNVIK="$(abspath $(DEMO))/TARNVIK.INI" PATH="$(abspath $(BUILD))/bin:$$PATH" $(abspath $(BUILD))/tarnset $(ARGS)

test:
	@./scripts/deps.sh test
	$(CONFIGURE) -DTARNSET_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The same suite under AddressSanitizer and UBSan, in a build of its own.
test-asan:
	@./scripts/deps.sh test
	cmake -S . -B $(ASAN) -G Ninja -DTARNSET_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && LSAN_OPTIONS=suppressions=$(abspath tests/lsan.supp) \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# The fuzz targets and what they link, under clang and libFuzzer; each runs
# FUZZ_SECONDS (60 by default) from its seeds in tests/fuzz/corpus/TARGET and
# the crashes kept in tests/fuzz/regressions/TARGET. What it finds grows
# $(FUZZDIR)/fuzz-corpus/TARGET; a crash is left as $(FUZZDIR)/crashes/TARGET-*,
# to be kept in tests/fuzz/regressions/TARGET once fixed.
fuzz:
	@./scripts/deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZDIR) -G Ninja -DTARNSET_FUZZ=ON -DTARNSET_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZDIR) -j $(JOBS) --target fuzz_targets
	@mkdir -p $(FUZZDIR)/crashes
	@for f in $(FUZZDIR)/tests/fuzz/fuzz_*; do \
	  [ -f "$$f" ] && [ -x "$$f" ] || continue; t=$$(basename $$f); \
	  mkdir -p $(FUZZDIR)/fuzz-corpus/$$t; \
	  regress=; [ -d tests/fuzz/regressions/$$t ] && regress=tests/fuzz/regressions/$$t; \
	  echo "== $$t: $${FUZZ_SECONDS:-60} s"; \
	  "$$f" -max_total_time=$${FUZZ_SECONDS:-60} -rss_limit_mb=2048 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZDIR)/crashes/$$t- $(FUZZDIR)/fuzz-corpus/$$t tests/fuzz/corpus/$$t $$regress \
	    || exit 1; \
	done

bench:
	@./scripts/deps.sh bench
	cmake -S . -B $(BENCHDIR) -G Ninja -DTARNSET_BENCH=ON -DTARNSET_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCHDIR) -j $(JOBS)
	cd $(BENCHDIR) && for b in bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# Builds only what it installs: the two programs and the documents.
install:
	@./scripts/deps.sh build
	$(RUN_CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target tarnset tvklist docs
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of tarnset, TVKLIST, the manual pages and the demo, in
# $(DEBDIR), its dependencies from dpkg-shlibdeps, checked by lintian.
deb:
	@./scripts/deps.sh package
	cmake -S . -B $(DEBDIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNSET_TESTS=OFF \
	  $(if $(MAINTAINER),"-DTARNSET_MAINTAINER=$(MAINTAINER)") $(if $(HOMEPAGE),"-DTARNSET_HOMEPAGE=$(HOMEPAGE)") \
	  $(CMAKE_FLAGS)
	cmake --build $(DEBDIR) -j $(JOBS) --target tarnset tvklist docs
	cd $(DEBDIR) && cpack -G DEB
	lintian --fail-on error,warning $(DEBDIR)/tarnset_*.deb
	@ls $(DEBDIR)/tarnset_*.deb

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZDIR) $(BENCHDIR) $(DEBDIR)
