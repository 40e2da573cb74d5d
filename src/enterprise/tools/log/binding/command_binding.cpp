/*
 * Translates between the units of the log commands and plain values. A select argument is an
 * object whose parts may be missing, while a configure argument is a bare string that has to be
 * readable. Results are built by a serializer, which puts the finished unit into the holder that
 * it was given. Nested scopes shape the select result, so the order in which they open and end
 * decides where each element lands.
 */
#include "enterprise/tools/log/binding/command_binding.h"

#include <utility>

#include "enterprise/common/por/access/const_unit.h"
#include "enterprise/common/por/serialize/object_scope.h"
#include "enterprise/common/por/serialize/por_deserializer.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/serialize/unit_encoding.h"
#include "enterprise/common/por/serialize/version_scope.h"
#include "enterprise/tools/log/binding/log_view_binding.h"
#include "enterprise/tools/log/binding/skip_unreadable.h"
#include "enterprise/tools/log/binding/type_meta_traits.h"

namespace Tools::Log {
namespace {

using Por::Construction::UnitFactory;
using Por::Construction::UnitPtr;
using Por::Serialization::CreatePORDeserializer;
using Por::Serialization::CreatePORSerializer;
using Serialization::MetaInfo;
using Serialization::NoMetaInfoTraits;
using Serialization::ObjectScope;

// The name of the outermost element, which no unit stores.
constexpr char Root[] = "Root";
constexpr uint64_t ResultVersion = 1;

void ReadArgument(Serialization::Deserializer& deserializer, LogViewManagement::RowSelection& selection) {
  // The scope is opened inside the guard, so an argument without a Selection leaves the caller's
  // values in place.
  Serialization::SkipIfUnreadable([&] {
    const ObjectScope scope(deserializer, MetaInfo("Selection"));
    LogViewManagement::ReadRowSelection(deserializer, selection);
  });
}

void WriteResult(Serialization::Serializer& serializer, const Result& result) {
  ObjectScope rows(serializer, MetaInfo("Rows"));
  ObjectScope list(serializer, MetaInfo(Serialization::Tags::List));
  MetaInfo itemMeta(Serialization::Tags::Item, 0, GetTypeTraits(TypeId::LogRow), NoMetaInfoTraits);
  for (const LogViewManagement::LogRow& row : result.Rows) {
    const Serialization::VersionScope version(serializer, LogViewManagement::LogRowVersion);
    // One meta serves all the rows, so the version has to be set before the item is opened with
    // it.
    itemMeta.version = version.ElementVersion();
    ObjectScope item(serializer, itemMeta);
    LogViewManagement::WriteLogRow(serializer, row);
    item.End();
  }
  list.End();
  // Rows must be ended before the total is written, or TotalRows would land inside it instead of
  // beside it. With no rows, an empty list is still written.
  rows.End();
  serializer.Write(MetaInfo("TotalRows"), result.TotalRows);
}

} // namespace

void ReadSelectArgument(const Por::View::Unit& argument, LogViewManagement::RowSelection& selection,
                        UnitFactory* viewFactory) {
  const auto deserializer = CreatePORDeserializer(argument, 0, viewFactory);
  const ObjectScope root(*deserializer, MetaInfo(Root));
  ReadArgument(*deserializer, selection);
}

std::string ReadConfigureArgument(const Por::View::Unit& argument) {
  std::string text;
  // No guard here, unlike for the selection: a failed read reaches the caller.
  CreatePORDeserializer(argument, 0, Por::GetViewUnitFactory())->Read(MetaInfo(Root), text);
  return text;
}

void WriteSelectResult(UnitPtr& holder, const Result& result, UnitFactory& factory) {
  // Drops an earlier unit at once, so a failure below cannot leave an old result behind.
  holder.reset();
  // The scopes end their objects even after a failure, which can complete a unit that lacks rows.
  UnitPtr unit;
  // Declared after `unit`, which it refers to, and so destroyed before it.
  const auto serializer = CreatePORSerializer(&factory, unit);
  ObjectScope root(*serializer, MetaInfo(Root, ResultVersion, GetTypeTraits(TypeId::Result), NoMetaInfoTraits));
  WriteResult(*serializer, result);
  // Ended before the move, because the root's destructor runs only after the holder has been
  // filled.
  root.End();
  holder = std::move(unit);
}

void WriteConfigureResult(UnitPtr& holder, const std::string& text, UnitFactory& factory) {
  // A single value opens no scope here that could complete a partial unit, so the holder is
  // written directly.
  CreatePORSerializer(&factory, holder)->Write(MetaInfo(Root), text);
}

} // namespace Tools::Log
