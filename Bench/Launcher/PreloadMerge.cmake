# A 200 MiB preload pack merged into a 1 GiB installed archive by the
# launcher's installPreloadPack, against cp of the pack archive.
add_executable(nivra_preload_merge_bench ${CMAKE_CURRENT_LIST_DIR}/PreloadMergeBench.cpp)
target_link_libraries(nivra_preload_merge_bench PRIVATE nivra_options nivra_launcher benchmark::benchmark)
