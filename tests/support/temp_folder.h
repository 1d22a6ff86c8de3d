// Scratch space of a test.  Every folder is made fresh with mkdtemp under
// $TMPDIR (under /tmp only when $TMPDIR is unset), and only what a test made
// is removed: the temporary folder itself and whatever else lives there
// belong to other people.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// $TMPDIR, else "/tmp", without a trailing "/".
std::filesystem::path temp_parent();

// A new folder "<temp parent>/<prefix>XXXXXX"; throws when it cannot be made,
// never hands out the parent instead.  The caller owns it.
std::filesystem::path make_temp_folder(const std::string& prefix);

// A new empty file "<temp parent>/<prefix>XXXXXX<suffix>" (mode 0600); throws
// when it cannot be made.  The caller owns it.
std::filesystem::path make_temp_file(const std::string& prefix, const std::string& suffix = "");

// A folder made by make_temp_folder for the life of the object; it goes,
// with what the test wrote into it, when the object does.
// A test process that is killed (a time limit, an interrupted run) or
// stopped by the memory checker never reaches the destructors that take its
// folders away.  This hands the folders to a small process outside the
// test's process tree, which waits for the calling process to end and then
// removes each folder that is still the one made (the same file, not another
// made since under that name).  Call it once, before any thread starts.
void remove_when_process_ends(const std::vector<std::filesystem::path>& folders);

// TMPDIR set to the value for the life of the object, then as it was.
class tmpdir_setting {
 public:
  explicit tmpdir_setting(const std::string& value);
  ~tmpdir_setting();
  tmpdir_setting(const tmpdir_setting&) = delete;
  tmpdir_setting& operator=(const tmpdir_setting&) = delete;

 private:
  std::optional<std::string> old_;
};

// The process's working folder changed to the folder for the life of the
// object, then back to where it was.
class working_folder_setting {
 public:
  explicit working_folder_setting(const std::filesystem::path& folder);
  ~working_folder_setting();
  working_folder_setting(const working_folder_setting&) = delete;
  working_folder_setting& operator=(const working_folder_setting&) = delete;

 private:
  std::filesystem::path old_;
};

class temp_folder {
 public:
  explicit temp_folder(const std::string& prefix = "kv_test_");
  ~temp_folder();
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes the text as the file's whole content; returns the file's path.
  std::filesystem::path write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};
