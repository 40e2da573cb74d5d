find_package(ICU REQUIRED COMPONENTS uc)

add_subsystem(file
  SOURCES
    core/common/file_object.cpp
    core/file/backup/chunk_output.cpp
    core/file/backup/common_backup.cpp
    core/file/backup/restore_processor.cpp
    core/file/backup/restore_streams.cpp
    core/file/backup/restore_target.cpp
    core/file/dir.cpp
    core/file/error.cpp
    core/file/file.cpp
    core/file/memory_file.cpp
    core/file/unix/current_dir.cpp
    core/file/unix/extended_attributes.cpp
    core/file/unix/file_system_type.cpp
    core/file/unix/icu_lifetime.cpp
    core/file/unix/item_handle.cpp
    core/file/unix/name_conversion.cpp
    core/file/unix/notification.cpp
    core/file/unix/posix_backup.cpp
    core/file/unix/posix_dir.cpp
    core/file/unix/posix_dir_changes.cpp
    core/file/unix/posix_dir_requests.cpp
    core/file/unix/posix_error.cpp
    core/file/unix/posix_file.cpp
    core/file/unix/posix_iterators.cpp
    core/file/unix/posix_restore.cpp
    core/file/unix/time_zone.cpp
  DEPENDS runtime ICU::uc
)
