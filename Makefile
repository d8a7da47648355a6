# make run: install what is missing, build optimised, start ferl (ARGS=...).
# make test: install what is missing, build with AddressSanitizer and
#            UndefinedBehaviorSanitizer, run the unit and end-to-end tests.

JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps build run test test-build fuzz bench clean

all: build

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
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

bench: build
	./build/bench/ferl_bench

clean:
	rm -rf build build-asan build-fuzz
