add_subsystem(serialization
  SOURCES
    enterprise/common/por/serialize/por_deserializer.cpp
    enterprise/common/por/serialize/por_serializer.cpp
  DEPENDS por
)
