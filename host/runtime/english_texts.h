#pragma once

#include <string_view>

#include "core/common/message_key.h"

namespace Host {

struct MessageText {
  Common::MessageKey key;
  std::u16string_view text;
};

// One text for every key, in the order of the keys.
inline constexpr MessageText EnglishTexts[] = {
    // Asynchronous jobs
    {JobNotCompletedKey, u"The job has not completed."},
    {JobCancelledKey, u"The job was cancelled."},
    {BaseJobDescriptionKey, u"Asynchronous job"},
    {IdleJobDescriptionKey, u"Job that waits to be cancelled"},
    {OperationThrewErrorKey, u"An error occurred while {0}."},
    {OperationThrewStdExceptionKey, u"An exception occurred while {0}: {1}"},
    {OperationThrewUnknownExceptionKey, u"An unknown exception occurred while {0}."},
    {PerformSideKey, u"starting an action"},
    {FinishSideKey, u"delivering the result of an action"},

    // Service add-ons
    {LifeCycleNotCreatedKey, u"The add-on '{0}' could not create its service."},
    {ServiceNotStartedKey, u"The service '{0}' could not be started."},
    {ServiceNotStoppedKey, u"The service '{0}' could not be stopped."},

    // Plain objects

    // Serialization

    // Command framework

    // Log commands

    // File system

    // File backup and restore

    // ZIP archives and volumes

    // Log collection
};

} // namespace Host
