find_package(ZLIB REQUIRED)

add_subsystem(zip
  SOURCES
    core/backup/archive_cache.cpp
    core/backup/extent_allocator.cpp
    core/backup/spill_file.cpp
    core/file/zip/compression_level.cpp
  DEPENDS file ZLIB::ZLIB
)
