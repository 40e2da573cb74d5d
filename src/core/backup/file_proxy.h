#pragma once

#include <memory>

#include "core/include/file/file.h"

namespace backupmedia {

// An output file in front of another, which it owns.
class FileProxy : public o_file {
public:
  using o_file::Write;
  void Flush() override;
  ~FileProxy() override = default;

  // The outcome stays with the inner file.
  void IOCTL(void* request) override { inner_->IOCTL(request); }

  o_file& Inner() const { return *inner_; }

protected:
  explicit FileProxy(std::unique_ptr<o_file> inner) : inner_(std::move(inner)) { TakeOverInnerError(); }

  void TakeOverInnerError() { ReplaceError(inner_->TakeLastError()); }

private:
  std::unique_ptr<o_file> inner_;
};

inline void FileProxy::Flush() {
  if (Failed())
    return;
  inner_->Flush();
  TakeOverInnerError();
}

} // namespace backupmedia
