#include "os/replace.h"

#include <optional>
#include <system_error>

#include "os/paths.h"

namespace os {
namespace {

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// The file to be replaced, opened for writing: the replacement is a new file, which a writable
// folder would let through, so the old file's own write permission is asked here. Nullopt when
// there is none.
Result<std::optional<File>> OpenReplaced(FileSystem& fs, const std::filesystem::path& file) {
  Result<File> opened = fs.OpenExisting(file, Access::kReadWrite);
  if (opened) return std::optional<File>(std::move(*opened));
  if (opened.code() == ErrorCode::kNotFound) return std::optional<File>();
  if (opened.code() == ErrorCode::kReadOnly) {
    return Error{file.string() + " may not be written: " + opened.message(), ErrorCode::kReadOnly};
  }
  return opened.status();
}

Status WriteAndFlush(FileSystem& fs, const File& file, std::span<const std::uint8_t> bytes) {
  if (Status written = fs.WriteAt(file, 0, bytes); !written) return written;
  return fs.Flush(file);
}

}  // namespace

void RemoveStaleTemporaries(FileSystem& fs, const std::filesystem::path& target) {
  std::error_code error;
  std::filesystem::directory_iterator entries(FolderOf(target), error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::error_code ignored;
    // A link or a folder of that name is none of ours.
    if (IsTemporaryNameOf(entries->path().filename().string(), target) &&
        entries->symlink_status(ignored).type() == std::filesystem::file_type::regular) {
      (void)fs.Remove(entries->path());
    }
  }
}

Status ReplaceFileAtomically(FileSystem& fs, const std::filesystem::path& target,
                             std::span<const std::uint8_t> bytes, const ReplaceOptions& options) {
  Result<std::filesystem::path> followed = FollowLinks(target);
  if (!followed) return followed.status();
  const std::filesystem::path& file = *followed;
  const std::filesystem::path folder = FolderOf(file);

  // Every replace of the file holds this lock from before it makes its temporary file until past
  // the rename, so under it no replace is in between: a temporary file found beside was left by
  // a replace that was cut off there.
  std::optional<ExclusiveLock> own_lock;
  const ExclusiveLock* lock = options.folder_lock;
  if (lock == nullptr) lock = &own_lock.emplace(folder, kWaitForever, fs);
  if (lock->held()) RemoveStaleTemporaries(fs, file);

  Result<std::optional<File>> replaced = OpenReplaced(fs, file);
  if (!replaced) return replaced.status();
  std::optional<std::uint32_t> permissions;
  if (*replaced) {
    Result<std::uint32_t> bits = fs.PermissionsOf(**replaced);
    if (!bits) return bits.status();
    permissions = *bits;  // the replacement keeps them
  }

  Result<NewFile> created = fs.CreateTemporaryBeside(file, permissions);
  if (!created) return created.status();
  Status status = WriteAndFlush(fs, created->file, bytes);
  created->file.Close();
  if (status && options.before_rename) {
    status = options.before_rename(*replaced ? &**replaced : nullptr);
  }
  if (status) status = fs.Rename(created->path, file);
  if (!status) {
    (void)fs.Remove(created->path);
    return status;
  }
  // The new file stands. Should the folder flush fail, a power loss could bring the old file
  // back, whole: that is no worse than a replace that did not happen.
  (void)fs.FlushFolder(folder);
  return Status::Ok();  // the replaced file closes only now, after the rename
}

}  // namespace os
