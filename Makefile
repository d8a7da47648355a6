# make run: install what is missing, build ferl (and the older build,
#           build/older/ferl), optimised, and start ferl
#           (ARGS=...).
# make test: install what is missing, build with AddressSanitizer and
#            UndefinedBehaviorSanitizer, run the unit and end-to-end tests
#            (as root it also runs the tests that need root: voska's
#            namespaces and mounts, and clients of another user).

JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps configure build run test test-build fuzz bench clean

all: build

deps:
	@./scripts/install-deps

configure: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Everything: the programs, the unit tests and the benchmarks.
build: configure
	cmake --build build -j $(JOBS)

run: configure
	cmake --build build -j $(JOBS) --target ferl ferl_older
	./build/ferl $(ARGS)

test-build: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DFERL_SANITIZE=ON -DFERL_WERROR=ON
	cmake --build build-asan -j $(JOBS)

test: test-build fuzz
	./scripts/run-tests build-asan
	./scripts/run-fuzz build-fuzz 20

# libFuzzer targets, built with clang. Run one longer by hand with
# build-fuzz/tests/fuzz/fuzz_NAME -max_total_time=600 tests/fuzz/corpus/fuzz_NAME
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
	    -DCMAKE_BUILD_TYPE=Debug -DFERL_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

bench: configure
	cmake --build build -j $(JOBS) --target ferl_bench
	./build/bench/ferl_bench

clean:
	rm -rf build build-asan build-fuzz
