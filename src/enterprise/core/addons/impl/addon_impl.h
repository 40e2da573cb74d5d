/*
 * Gives add-ons their common base, with casting by key and a name and version fixed at
 * construction.
 */
#pragma once

#include <string>
#include <utility>

#include "enterprise/core/addons/addon.h"

namespace Core {

class AddonImpl : public Addon, public Common::DynamicCasterImpl {
public:
  void* Cast(const char* key) override { return DynamicCasterImpl::Cast(key); }
  void Initialize(const AddonEnvironment& environment) override;
};

namespace Detail {

// Serves as Base for an add-on that has nothing further to inherit.
struct EmptyBase {};

template <typename Interface, typename Base>
struct MakeAddOnImplBase {
  class Type : public AddonImpl, public virtual Interface, public Base {};
};

} // namespace Detail

// An add-on with a fixed name and version that offers `Interface` by key.
template <typename Interface, typename Base>
class AddOnImplBase : public Detail::MakeAddOnImplBase<Interface, Base>::Type {
public:
  std::string GetName() const override { return name_; }
  uint32_t GetVersion() const override { return version_; }

protected:
  AddOnImplBase(std::string name, uint32_t version) : name_(std::move(name)), version_(version) {
    // The base class depends on the template parameters, so the name is found only through
    // `this->`, and `template` marks what follows as template arguments.
    this->template RegisterInterface<Interface>();
  }

private:
  const std::string name_;
  const uint32_t version_;
};

} // namespace Core
