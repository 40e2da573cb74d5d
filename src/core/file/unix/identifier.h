#pragma once

#include <memory>
#include <new>
#include <string>

#include "core/include/file/dir.h"

// Names an item of a POSIX directory, relative to that directory. Clones share the names.
class the_identifier final : public file_identifier {
public:
  // Names nothing.
  the_identifier() = default;
  the_identifier(std::u16string name, std::string nativeName)
      : names_(std::make_shared<const Names>(Names{std::move(name), std::move(nativeName)})) {}

  the_identifier* Clone() const override { return new (std::nothrow) the_identifier(*this); }

  const char16_t* GetName() const noexcept { return names_ ? names_->text.c_str() : u""; }

  // Null for no identifier, one of another file system and one that names nothing.
  static const char* NativeNameOf(const file_identifier* id) noexcept {
    const auto* own = dynamic_cast<const the_identifier*>(id);
    return own && own->names_ ? own->names_->native.c_str() : nullptr;
  }

private:
  struct Names {
    std::u16string text;
    std::string native;
  };

  std::shared_ptr<const Names> names_;
};
