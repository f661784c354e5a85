# DataExport: a GetRecordAttributesByRef answer of 10,000 values of every kind
# read through the typed road, beside pugixml parsing and walking the same
# answer.
hvx_add_bench_beside_pugixml(hvxDataExportBench ${CMAKE_CURRENT_LIST_DIR}/dataexport_bench.cpp)
