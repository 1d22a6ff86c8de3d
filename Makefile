# make run   - install what is missing, build, run kestrove on the bundled example
# make test  - install what is missing, build with sanitizers, run every test;
#              then the corpus tests in a build without sanitizers
# make test-plain - the same set-up, then every test in a build without sanitizers
# make bench - install what is missing, build optimised, run the benchmarks and the
#              corpus table (CORPUS_ARGS, e.g. "--jobs 2 --only bm0", go to it), the
#              placement table (PLACE_ARGS, e.g. "--route"): the first twelve
#              open-hardware boards placed again against the designer's, then
#              the guided table (GUIDED_ARGS): boards routed with and without
#              the global router's corridors, side by side, by CPU time, and
#              the device table (DEVICE_ARGS): generated IC cells of 1,000 and
#              10,000 devices placed by device_gplace and device_place

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN = -G Ninja

.PHONY: deps run test test-plain bench clean

deps:
	@sh scripts/install-deps.sh

build/run/build.ninja: | deps
	cmake -S . -B build/run $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF

run: deps build/run/build.ninja
	cmake --build build/run --target kestrove -j $(JOBS)
	cd examples && ../build/run/src/kestrove -nograph board.dsn -vdo demo.do -nodid

# -g1: line tables and function names, which is what the sanitizers'
# reports print (file:line of every frame, inlined ones too); the variables'
# descriptions -g adds made the objects larger and the links slower.
build/test/build.ninja: | deps
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"

test: deps build/alone/build.ninja build/test/build.ninja build/plain/build.ninja
	cmake --build build/alone -j $(JOBS) --target kestrove
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)
	cmake --build build/plain -j $(JOBS) --target $(PLAIN_TARGETS)
	cd build/plain && ctest --output-on-failure -j $(JOBS) -R '$(PLAIN_TESTS)'

# The program compiled file by file, as make run and make bench compile it.
# The other two builds compile in unity batches, where a file that misses an
# include still compiles because an earlier file of its batch brought the
# header in; here each file must compile alone, and the program link.  -O0
# without debug information, as only that is asked of this build.
build/alone/build.ninja: | deps
	cmake -S . -B build/alone $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0" \
	  -DKV_TESTS=OFF -DKV_UNITY=OFF

# The build without sanitizers, as make run and make bench build the
# program: the heap checker delays the reuse of freed memory, which hides a
# pointer kept to a freed record; here the program's own pools hand the
# record out again at once.
build/plain/build.ninja: | deps
	cmake -S . -B build/plain $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1"

# What make test runs in that build too: the corpus tests, the suites run
# with the program's own pools, and the language's tests (its cells come from
# its own pages, which hand a collected cell out again at once), and only the
# programs they need.  Running the whole suite there (make test-plain) takes
# minutes, but building every test program a second time about doubles the
# build, more than CI's time on two cores leaves.
PLAIN_TARGETS = kestrove kv_test_place_engine_corpus kv_test_global_corpus kv_test_cleanup_corpus kv_test_route_passes_corpus kv_test_oracle_corpus kv_test_debris_corpus kv_test_ring_corpus \
  kv_test_fanout_corpus kv_test_command_corpus kv_test_checks kv_test_reader kv_test_undo kv_test_database \
  kv_test_lang_core kv_test_lang_arith kv_test_lang_objects kv_test_lang_reader kv_test_lang_toplevel \
  kv_test_lang_ports kv_test_lang_compiler kv_test_lang_eval kv_test_lang_context kv_test_lang_listing kv_test_lang_tables
PLAIN_TESTS = corpus|own_pools|kv_test_lang_

test-plain: deps build/plain/build.ninja
	cmake --build build/plain -j $(JOBS)
	cd build/plain && ctest --output-on-failure -j $(JOBS)

build/bench/build.ninja: | deps
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON

bench: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/kv_bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done
	build/bench/bench/kv_draw_table
	build/bench/bench/kv_corpus_table $(CORPUS_ARGS)
	build/bench/bench/kv_place_table $(PLACE_ARGS)
	build/bench/bench/kv_guided_table $(GUIDED_ARGS)
	build/bench/bench/kv_device_table $(DEVICE_ARGS)

clean:
	rm -rf build
