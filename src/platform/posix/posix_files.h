/*
 * Hands each file operation to the free function of the same name, holding no state.
 */
#pragma once
// FilesPort over the POSIX whole-file routines.

#include "ports/files_port.h"
#include "platform/posix/files.h"

namespace vk {

class PosixFiles : public FilesPort {
 public:
  bool ReadWholeFile(const std::string& path, std::string& contents) override {
    // The vk:: is needed: without it the name would find this method, which would call itself
    // without end.
    return vk::ReadWholeFile(path, contents);
  }
  bool WriteWholeFile(const std::string& path, const std::string& contents, FileAccess access = FileAccess::Usual) override {
    return vk::WriteWholeFile(path, contents, access);
  }
  bool WriteOutputFile(const std::string& path, const std::string& contents) override {
    return vk::WriteOutputFile(path, contents);
  }
};

}  // namespace vk
