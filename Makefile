# Kerv: the two commands of the project.
#   make demo   install what is missing, build, index the sample site, serve it
#   make test   install what is missing, build, run every test (also under
#               AddressSanitizer and UndefinedBehaviorSanitizer)
# and the side-by-side benchmark (not part of the tests):
#   make bench-peers   Kerv, Xapian Omega and /bin/true timed per query

PACKAGES := cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev \
            libstemmer-dev libxml2-dev libxml2-utils lighttpd
JOBS ?= $(shell nproc)

.PHONY: deps build build-asan test test-fast test-asan demo bench-peers clean

deps:
	@./scripts/install-deps.sh $(PACKAGES)

build: deps
	cmake -S . -B build -G Ninja -DKERV_WERROR=ON
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -G Ninja -DKERV_WERROR=ON -DKERV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-asan -j $(JOBS)

test-fast: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

test: test-fast test-asan

demo: build
	./scripts/demo.sh

bench-peers: build
	PEERS_NO_BUILD=1 ./bench/peers/run.sh

clean:
	rm -rf build build-asan
