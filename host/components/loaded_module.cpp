#include "host/components/loaded_module.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/common/trace.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"

namespace Host {
namespace {

[[noreturn]] void ThrowNotLoaded(const std::string& reason) {
  throw MakeError(Errors::ModuleNotLoaded, "Cannot load the module: " + reason);
}

[[noreturn]] void ThrowLoaderError() {
  const char* reason = dlerror();
  ThrowNotLoaded(reason ? reason : "unknown reason");
}

// The loader maps segments without looking at the file's size, and dies of SIGBUS when one is not all there.
// Whatever else may be wrong with the file is left for it to tell.
bool IsCutShort(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const auto read = [&](auto& record) { return file.read(reinterpret_cast<char*>(&record), sizeof record).good(); };
  Elf64_Ehdr header{};
  if (!read(header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return false;

  const uint64_t size = std::filesystem::file_size(path);
  file.seekg(static_cast<std::streamoff>(header.e_phoff));
  Elf64_Phdr segment{};
  for (unsigned index = 0; index < header.e_phnum && read(segment); ++index) {
    if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
      return true;
  }
  return false;
}

void* Open(const std::filesystem::path& path) {
  // Reading a pipe would wait for a writer.
  if (std::error_code ignored; std::filesystem::exists(path, ignored) && !std::filesystem::is_regular_file(path))
    ThrowNotLoaded(path.string() + ": not a regular file");
  if (IsCutShort(path))
    ThrowNotLoaded(path.string() + ": the file is cut short");
  // With "./" in front of a relative path, because dlopen would look for a bare name in the library path.
  void* handle = dlopen(("." / path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    ThrowLoaderError();
  return handle;
}

} // namespace

SharedObject::SharedObject(const std::filesystem::path& path) : handle_(Open(path)) {}

SharedObject::~SharedObject() { dlclose(handle_); }

void* SharedObject::Find(const char* name) const {
  void* symbol = dlsym(handle_, name);
  if (!symbol)
    ThrowLoaderError();
  return symbol;
}

LoadedModule::LoadedModule(const std::filesystem::path& path) : object_(path) {
  // One provider for the process, because a module that is loaded twice is shared and accepts only one.
  static Core::NullAddonLoaderProvider provider;

  object_.Get<decltype(LoadAddons)>("LoadAddons")(this);
  for (const auto& addon : addons_)
    addon->Initialize({&provider, Common::TraceLevel::Stack});
}

} // namespace Host
