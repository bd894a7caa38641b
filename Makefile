# Kerv: the two commands of the project.
#   make demo   install what is missing, build, index the sample site, serve it
#   make test   install what is missing, build, run every test (also under
#               AddressSanitizer and UndefinedBehaviorSanitizer), and run
#               every fuzz target for a few seconds
#   make fuzz   run every fuzz target for FUZZ_SECONDS (FUZZ_JOBS at once)
# and the benchmarks against a peer (not part of the tests):
#   make bench-peers   Kerv, Xapian Omega and /bin/true timed per query
#   make bench-relevance   Kerv and Xapian Omega ranking the same two real manuals
#   make bench-scaling   requests per second of the persistent mode, 1 to 8 workers
#   make bench-indexer   kerv-index's peak memory and time at 20k, 100k and 500k pages
#   make bench-incremental   kerv-index re-runs of a 20,000-page site: full,
#               nothing changed, one page changed

PACKAGES := cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev \
            libstemmer-dev libxml2-dev libxml2-utils libpoppler-cpp-dev zlib1g-dev pkg-config \
            lighttpd clang libclang-rt-14-dev chromium nodejs npm python3 nginx libfcgi-dev \
            libfcgi-bin spawn-fcgi
# What the relevance benchmark needs besides the build: the manuals and Omega.
BENCH_PACKAGES := python3 postgresql-doc-15 sqlite3-doc python3.11-doc xapian-omega \
                  xapian-tools
JOBS ?= $(shell nproc)
# make fuzz: seconds per fuzz target and targets run at once.
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 4
# The test command runs every fuzz target this long, to prove they build
# and run.
FUZZ_SMOKE_SECONDS ?= 3

.PHONY: deps browser-deps build build-asan test test-fast test-asan test-fuzz fuzz demo bench-peers bench-json bench-relevance bench-scaling bench-indexer bench-incremental clean

deps:
	@./scripts/install-deps.sh $(PACKAGES)

build: deps
	cmake -S . -B build -G Ninja -DKERV_WERROR=ON
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -G Ninja -DKERV_WERROR=ON -DKERV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-asan -j $(JOBS)

# The browser test's npm packages, as package-lock.json pins them.
browser-deps: deps
	cd tests/browser && npm ci --no-audit --no-fund --loglevel=error

test-fast: build browser-deps
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan browser-deps
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target (clang, ASan + UBSan) for a few seconds.
test-fuzz: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh $(FUZZ_SMOKE_SECONDS) $(JOBS)

# Long fuzzing runs: make fuzz FUZZ_SECONDS=3600 FUZZ_JOBS=4
fuzz: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_JOBS)

test: test-fast test-asan test-fuzz

# The demo needs only the two programs, not the tests and the benchmark.
demo: deps
	cmake -S . -B build -G Ninja -DKERV_WERROR=ON
	cmake --build build -j $(JOBS) --target search_cgi kerv_index
	./scripts/demo.sh

bench-peers: build
	PEERS_NO_BUILD=1 ./bench/peers/run.sh

bench-scaling: build
	SCALING_NO_BUILD=1 ./bench/scaling/run.sh

bench-incremental: build
	./bench/indexer/incremental.sh

bench-json: build
	@./scripts/install-deps.sh python3 hyperfine
	python3 bench/json/run.py

bench-relevance: build
	@./scripts/install-deps.sh $(BENCH_PACKAGES)
	python3 bench/relevance/run.py --build build

# INDEXER_BENCH_ARGS: e.g. --sizes 20000,100000 --omega --set index_memory=64
bench-indexer: build
	@./scripts/install-deps.sh $(BENCH_PACKAGES)
	python3 bench/indexer/run.py --build build $(INDEXER_BENCH_ARGS)

clean:
	rm -rf build build-asan build-fuzz
