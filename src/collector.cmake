add_subsystem(collector
  SOURCES
    enterprise/common/dml/post_office_registration.cpp
    enterprise/common/logging/dml/application_logs.cpp
    enterprise/common/logging/dml/dml_provider.cpp
    enterprise/common/logging/dml/dml_provider_addon.cpp
    enterprise/common/logging/dml/log_collector.cpp
    enterprise/common/logging/dml/log_records.cpp
    enterprise/common/logging/dml/log_request.cpp
    enterprise/common/logging/dml/output_format.cpp
    enterprise/common/logging/dml/temporary_archive.cpp
  DEPENDS commands zip
)
