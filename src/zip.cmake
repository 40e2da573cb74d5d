find_package(ZLIB REQUIRED)

add_subsystem(zip
  SOURCES
    core/backup/archive_cache.cpp
    core/backup/archive_callback.cpp
    core/backup/extent_allocator.cpp
    core/backup/file_space.cpp
    core/backup/file_space_wrapper.cpp
    core/backup/free_space_checker.cpp
    core/backup/speed_limitator.cpp
    core/backup/spill_file.cpp
    core/file/zip/archive_base.cpp
    core/file/zip/archive_reader.cpp
    core/file/zip/archive_writer.cpp
    core/file/zip/block_worker.cpp
    core/file/zip/codepage_converter.cpp
    core/file/zip/compression_level.cpp
    core/file/zip/compressor.cpp
    core/file/zip/formatter.cpp
    core/file/zip/input/archive_places.cpp
    core/file/zip/input/decompressor.cpp
    core/file/zip/input/directory.cpp
    core/file/zip/input/entry_file.cpp
    core/file/zip/input/item_info.cpp
    core/file/zip/input/iterator.cpp
    core/file/zip/input/parser.cpp
    core/file/zip/input_tree.cpp
    core/file/zip/output_tree.cpp
    core/file/zip/record_times.cpp
    core/file/zip/volume_names.cpp
  DEPENDS file ZLIB::ZLIB
)
