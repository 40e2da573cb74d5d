add_subsystem(por
  SOURCES
    enterprise/common/por/memory/array_value_holder.cpp
    enterprise/common/por/memory/composite_value_holder.cpp
    enterprise/common/por/memory/in_memory_unit_factory.cpp
    enterprise/common/por/memory/traits_holder.cpp
    enterprise/common/por/types_mismatch.cpp
    enterprise/common/por/util/array_helpers.cpp
    enterprise/common/por/util/assign.cpp
    enterprise/common/por/util/compare.cpp
    enterprise/common/por/util/compare_errors.cpp
    enterprise/common/por/util/copy.cpp
    enterprise/common/por/util/equal.cpp
    enterprise/common/por/util/paired_walks.cpp
    enterprise/common/por/util/utils.cpp
    enterprise/common/por/util/value_type_index.cpp
  DEPENDS runtime
)
