# The third-party code of the Windows build, made from the sources Debian
# ships: GoogleTest from the googletest package's /usr/src/googletest, the
# Brotli decoder from Debian's brotli source package (which
# scripts/install-deps.sh unpacks), nlohmann-json's headers as they are.
# Everything is built in this build tree, once.

set(TOVIK_BROTLI_SOURCE_DIR /usr/local/src/tovik-deps/brotli CACHE PATH "Debian's brotli source, unpacked")
set(TOVIK_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source")

# nlohmann-json is header-only; only its own folder is put on the include
# path, never /usr/include, whose Linux headers would shadow mingw's.
set(staged_include ${CMAKE_BINARY_DIR}/deps/include)
file(MAKE_DIRECTORY ${staged_include})
file(CREATE_LINK /usr/include/nlohmann ${staged_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${staged_include})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# The decoder half of Brotli: its common and dec folders.
if(NOT EXISTS ${TOVIK_BROTLI_SOURCE_DIR}/c/dec/decode.c)
  message(FATAL_ERROR "No Brotli source in ${TOVIK_BROTLI_SOURCE_DIR}: run scripts/install-deps.sh")
endif()
file(GLOB brotli_sources ${TOVIK_BROTLI_SOURCE_DIR}/c/common/*.c ${TOVIK_BROTLI_SOURCE_DIR}/c/dec/*.c)
add_library(brotlidec STATIC ${brotli_sources})
target_include_directories(brotlidec SYSTEM PUBLIC ${TOVIK_BROTLI_SOURCE_DIR}/c/include)
add_library(Brotli::decoder ALIAS brotlidec)

if(TOVIK_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)  # GoogleTest uses Windows threads there
  add_subdirectory(${TOVIK_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/deps/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
