add_subsystem(por
  SOURCES
    enterprise/common/por/types_mismatch.cpp
  DEPENDS runtime
)
