# make run   - install what is missing, build, run kestrove on the bundled example
# make test  - install what is missing, build with sanitizers, run every test
# make bench - install what is missing, build optimised, run the benchmarks and the
#              corpus table (CORPUS_ARGS, e.g. "--jobs 2 --only bm0", go to it)

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN = -G Ninja

.PHONY: deps run test bench clean

deps:
	@sh scripts/install-deps.sh

build/run/build.ninja: | deps
	cmake -S . -B build/run $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF

run: deps build/run/build.ninja
	cmake --build build/run --target kestrove -j $(JOBS)
	cd examples && ../build/run/src/kestrove -nograph board.dsn -vdo demo.do -nodid

build/test/build.ninja: | deps
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"

test: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

build/bench/build.ninja: | deps
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON

bench: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/kv_bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done
	build/bench/bench/kv_corpus_table $(CORPUS_ARGS)

clean:
	rm -rf build
