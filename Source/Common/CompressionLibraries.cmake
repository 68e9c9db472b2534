# The compression libraries of nivra_common: zlib for the "Zip" method's streams,
# libdeflate for whole buffers in the same format, and the LZMA SDK for "7z". Debian's lzma-dev ships the SDK as C sources beside its
# headers; they are compiled into nivra_common from where the package puts them.
# The package carries no threaded match finder (LzFindMt.c, Threads.c), so the
# SDK is built single-threaded (_7ZIP_ST).
find_package(ZLIB REQUIRED)
find_path(NIVRA_LZMA_SDK_DIR LzmaEnc.c PATHS /usr/include/lzma NO_DEFAULT_PATH REQUIRED)
set(NIVRA_LZMA_SDK_SOURCES
  ${NIVRA_LZMA_SDK_DIR}/LzFind.c
  ${NIVRA_LZMA_SDK_DIR}/LzmaDec.c
  ${NIVRA_LZMA_SDK_DIR}/LzmaEnc.c)
# Third-party code: built as shipped, its warnings are not ours to fix.
set_source_files_properties(${NIVRA_LZMA_SDK_SOURCES} PROPERTIES
  COMPILE_DEFINITIONS _7ZIP_ST
  COMPILE_OPTIONS -w)
target_sources(nivra_common PRIVATE ${NIVRA_LZMA_SDK_SOURCES})
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
target_link_libraries(nivra_common PUBLIC ZLIB::ZLIB PRIVATE PkgConfig::LIBDEFLATE)
