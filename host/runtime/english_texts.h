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
    {TypeMismatchKey, u"A value is not of the expected type."},
    {TypeMismatchWithKindsKey, u"A value of type '{0}' was expected, but the value is of type '{1}'."},
    {PropertyTypeMismatchKey, u"The property '{0}' should be of type '{1}', but is of type '{2}'."},
    {NullArgumentKey, u"A unit, a property or a trait was expected, but none was given."},
    {IndexOutOfRangeKey, u"The index is out of range."},
    {MissingTargetPropertyKey, u"The target of the assignment lacks a property of the source."},
    {AssignKindMismatchKey, u"The target and the source of the assignment are of different types."},
    {MissingTargetTraitKey, u"The target of the assignment lacks a trait of the source."},
    {PropertyNotFoundKey, u"The property '{0}' was not found."},
    {TraitNotUniqueKey, u"There is more than one trait '{0}'."},
    {TraitNotFoundKey, u"The trait '{0}' was not found."},
    {NestedTooDeeplyKey, u"The units are nested too deeply."},
    {UnitMissingPropertyAccessKey, u"There is no unit at '{0}'."},
    {AccessorKeyNotFoundKey, u"The key '{0}' was not found. {1}"},
    {PlainObjectMemberMissingKey, u"The plain object is not completely initialized."},
    {DefaultValueMissingKey, u"The plain object has no default value."},
    {PropertyProcessingErrorKey, u"The property '{0}' could not be processed."},
    {NoSuchPatternKey, u"There is no pattern operator '{0}'."},
    {BetweenOperandKindsKey, u"The bounds of a range are of different types."},

    // Serialization
    {EmptyOptionalKey, u"An optional value was read that is not set."},
    {NothingSerializedKey, u"Nothing was written for '{0}'."},
    {UnexpectedPointerChildKey, u"The pointer '{0}' cannot hold an element named '{1}'."},
    {UnexpectedOptionalChildKey, u"The optional value '{0}' cannot hold an element named '{1}'."},
    {ContainerExpectedKey, u"The unit at '{0}' is not an array."},
    {ObjectExpectedKey, u"The unit at '{0}' is not a composite."},
    {MemberMissingKey, u"The property '{0}' is missing from the unit at '{1}'."},
    {ContainerItemMissingKey, u"The array at '{0}' has no element {1}."},
    {ReferenceExpectedKey, u"The unit at '{0}' is not a pointer of the expected kind."},
    {MarkerTraitMissingKey, u"The trait '{0}' is missing from the unit at '{1}'."},
    {OptionalExpectedKey, u"The unit at '{0}' is not an optional value of the expected kind."},

    // Command framework
    {ComponentNotFoundByNameKey, u"The host has no component '{0}'."},
    {ComponentNotFoundByNumberKey, u"The host has no component {0}."},
    {ComponentBadCastByNameKey, u"The host's component '{0}' does not offer the interface {1}."},
    {ComponentBadCastByNumberKey, u"The host's component {0} does not offer the interface {1}."},
    {CommandNotCreatedKey, u"The command {0} could not be created from its argument."},
    {CommandFailedKey, u"The command failed. {0}"},
    {CommandCancelledByUserKey, u"The command was cancelled by the user '{0}'."},
    {CommandCancelledKey, u"The command was cancelled."},
    {SpecificNotCompositeKey, u"The specifics of the command '{0}' are not a composite."},
    {NotSupportedYetKey, u"The operation is not supported."},
    {LockNotAcquiredKey, u"The lock '{0}' could not be acquired."},
    {LockNotReleasedKey, u"The lock '{0}' could not be released."},

    // Log commands
    {SelectCommandNameKey, u"Select log entries"},
    {ClearCommandNameKey, u"Clear the log"},
    {ClearCommandDescriptionKey, u"This command removes every entry from the log."},
    {ConfigureCommandNameKey, u"Configure logging"},
    {ConfigureCommandDescriptionKey, u"This command changes the settings of the logging library."},
    {NoLogViewManagerKey, u"The host has no log view manager."},
    {AdministratorRequiredKey, u"Only an administrator may configure logging."},

    // File system
    {FileReadFailedKey, u"The file could not be read."},
    {FileEndOfDataKey, u"The end of the data has been reached."},
    {FileWriteFailedKey, u"The file could not be written."},
    {FileNoSpaceKey, u"There is not enough space to write the data."},
    {FileSeekFailedKey, u"The position in the file could not be changed."},
    {FileOutOfMemoryKey, u"There is not enough memory."},
    {FileOpenFailedKey, u"The file or directory could not be opened."},
    {FileRemoveFailedKey, u"The file or directory could not be removed."},
    {FileRenameFailedKey, u"The file or directory could not be renamed."},
    {FileCreateFailedKey, u"The file or directory could not be created."},
    {FileNotReadyKey, u"The device is busy or not ready."},
    {FileReadOnlyKey, u"The file system is read-only."},
    {FileCorruptedKey, u"The data is damaged."},
    {FileNotSupportedKey, u"The operation is not supported."},
    {FileCancelledKey, u"The operation was cancelled."},
    {FileNotFoundKey, u"The file or directory does not exist."},
    {FileAlreadyExistsKey, u"The file or directory already exists."},
    {FileAccessDeniedKey, u"Access is denied, or the file is in use."},
    {FileLockFailedKey, u"The file could not be locked."},
    {FileBackupFailedKey, u"The file or directory could not be backed up."},
    {FileRestoreFailedKey, u"The file or directory could not be restored."},
    {FileReserveReachedKey, u"The free space on the disk has fallen to its reserve."},
    {FileConverterFailedKey, u"The code page converter could not be set up."},
    {FileSecurityNotRestoredKey, u"The owner or the permissions could not be restored."},
    {HardLinksNotSupportedKey, u"The file system does not support hard links."},
    {SymLinksNotSupportedKey, u"The file system does not support symbolic links."},

    // File backup and restore

    // ZIP archives and volumes
    {ZipDefaultCodePageKey, u"UTF-8"},
    {ZipUnknownCodePageKey, u"The code page of the archive is not known."},
    {ZipNameNotConvertedKey, u"A name could not be converted to or from the code page of the archive."},
    {ZipTextTooLongKey, u"The name or the comment is too long for a ZIP archive."},
    {ZipOutOfOrderKey, u"The archive was used out of order: an entry is still open, or it has already been ended."},
    {ZipCompressorNotStartedKey, u"The compressor could not be started."},
    {ZipDecompressorNotStartedKey, u"The decompressor could not be started."},

    // Log collection
    {BadLogRequestKey, u"The log request cannot be understood."},
    {NoActivityKey, u"The request names no activity."},
    {NoSeverityKey, u"The filter's list of severities is empty."},
    {UnknownSeverityKey, u"A severity must be 1, 2 or 4."},
};

} // namespace Host
