# The installer engine and its archive library start on a minimal system: apart from the C and C++
# run-time libraries (libc, libm, libstdc++, libgcc_s, the dynamic loader) they need no shared
# library, so the libraries they use are linked from their static archives. The imported targets
# that find_package made keep their names and point at those archives, so every program and test
# links the same code the engine runs; libarchive is the exception (scrivet_libarchive_static, for
# wdm.lib only): its writers pull in the xar writer and with it libxml2, so the authoring command and
# the tests, which write archives, keep the shared library.
#
# Debian ships position-independent static archives of all of them except bzip2, which is compiled
# here from Debian's source package (scripts/setup-deps.sh unpacks it into SCRIVET_BZIP2_SOURCE_DIR).

function(scrivet_static_archive out_var name)
  find_library(${out_var} NAMES lib${name}.a REQUIRED NO_CACHE)
  set(${out_var} ${${out_var}} PARENT_SCOPE)
endfunction()

scrivet_static_archive(sqlite_archive sqlite3)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION ${sqlite_archive}
  INTERFACE_LINK_LIBRARIES "m;Threads::Threads;${CMAKE_DL_LIBS}")

set(SCRIVET_BZIP2_SOURCE_DIR /usr/local/src/scrivet-deps/bzip2 CACHE PATH
  "Sources of bzip2 (Debian's source package, unpacked by scripts/setup-deps.sh)")
if(NOT EXISTS ${SCRIVET_BZIP2_SOURCE_DIR}/bzlib.c)
  message(FATAL_ERROR "No bzip2 sources in ${SCRIVET_BZIP2_SOURCE_DIR}: run scripts/setup-deps.sh "
                      "or set SCRIVET_BZIP2_SOURCE_DIR")
endif()
enable_language(C)
set(bzip2_sources blocksort.c huffman.c crctable.c randtable.c compress.c decompress.c bzlib.c)
list(TRANSFORM bzip2_sources PREPEND ${SCRIVET_BZIP2_SOURCE_DIR}/)
add_library(scrivet_bzip2 STATIC ${bzip2_sources})
set_target_properties(scrivet_bzip2 PROPERTIES POSITION_INDEPENDENT_CODE ON C_VISIBILITY_PRESET hidden)
target_compile_options(scrivet_bzip2 PRIVATE -w -D_FILE_OFFSET_BITS=64)

set(archive_dependencies)
foreach(name nettle acl lzma zstd lz4)
  scrivet_static_archive(${name}_archive ${name})
  list(APPEND archive_dependencies ${${name}_archive})
endforeach()
scrivet_static_archive(zlib_archive z)
scrivet_static_archive(libarchive_archive archive)
# libarchive's xar reader needs libxml2 (and with it ICU): wdm.lib leaves that format out.
add_library(scrivet_libarchive_static INTERFACE)
target_include_directories(scrivet_libarchive_static INTERFACE ${LibArchive_INCLUDE_DIRS})
target_compile_definitions(scrivet_libarchive_static INTERFACE LIBARCHIVE_STATIC)
target_link_libraries(scrivet_libarchive_static INTERFACE
  ${libarchive_archive} ${archive_dependencies} scrivet_bzip2 ${zlib_archive})
