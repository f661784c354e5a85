# GetTables: an answer of 130,000 tables (about 26 MiB) read into typed objects
# (parse in place, CreateOne, release), beside pugixml reading the same
# bytes into plain structures.
hvx_add_bench_beside_pugixml(hvxTablesBench ${CMAKE_CURRENT_LIST_DIR}/tables_bench.cpp)
