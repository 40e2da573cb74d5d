find_package(ZLIB REQUIRED)

add_subsystem(zip
  SOURCES
    core/file/zip/compression_level.cpp
  DEPENDS file ZLIB::ZLIB
)
