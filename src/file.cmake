find_package(ICU REQUIRED COMPONENTS uc)

add_subsystem(file
  SOURCES
    core/common/file_object.cpp
    core/file/dir.cpp
    core/file/error.cpp
    core/file/file.cpp
    core/file/memory_file.cpp
    core/file/unix/posix_error.cpp
    core/file/unix/time_zone.cpp
  DEPENDS runtime ICU::uc
)
