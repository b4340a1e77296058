#pragma once
// What replacing the running program needs of the operating system: its own
// file, folders, renames and removals, starting a program and ending this
// process. Paths are the system's own bytes (UTF-8 here). Every call says
// whether it worked, so each step of a replacement can be checked and undone.

#include <string>
#include <vector>

namespace vk {

class UpdateSystemPort {
 public:
  virtual ~UpdateSystemPort() = default;
  // Full path of the running program's file; empty when unknown.
  virtual std::string ExecutablePath() = 0;
  // Whether this process may create, rename and remove files in folder.
  virtual bool IsWritableDirectory(const std::string& folder) = 0;
  // A new folder that only this user may enter; false when it exists already
  // or cannot be made.
  virtual bool MakePrivateDirectory(const std::string& path) = 0;
  virtual bool MakeDirectory(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;  // without following a link
  virtual bool IsLink(const std::string& path) = 0;  // a symbolic link itself, whatever it points to
  // Whether both names lead to one and the same file (a hard link's two names).
  virtual bool SameFile(const std::string& first, const std::string& second) = 0;
  // Replaces to when it is a file; both paths lie on the same file system.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Gives the file at existing the second name newName (a hard link), which
  // must not exist yet; both lie on the same file system.
  virtual bool Link(const std::string& existing, const std::string& newName) = 0;
  // Neither follows a link: a link named is removed itself, one met inside a
  // folder being removed too.
  virtual bool RemoveFile(const std::string& path) = 0;    // also an empty folder
  virtual bool RemoveTree(const std::string& path) = 0;    // a folder with all it holds
  // Starts program with the arguments (no shell between), without waiting.
  // True once the program really runs.
  virtual bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // Gives up what would keep the started program from running as the one
  // copy (the single-instance marker); TakeBackInstance undoes it.
  virtual void LetGoOfInstance() = 0;
  virtual void TakeBackInstance() = 0;
  // Ends this process with the code; returns only in test doubles.
  virtual void EndProcess(int code) = 0;
};

}  // namespace vk
