// Replacing a file whole: the new bytes go to a temporary file beside it, which is flushed and
// renamed over the old name, and the folder flushed. Whatever interrupts it (an error, a kill, a
// power loss), the name holds the old file or the new one, never a part.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "os/file_system.h"
#include "os/lock.h"
#include "os/result.h"

namespace os {

struct ReplaceOptions {
  // The caller's lock on the folder of the target (its links followed), when it holds one
  // already; otherwise the replace takes that lock itself for its whole run, waiting for it.
  const ExclusiveLock* folder_lock = nullptr;
  // Runs once the new file is written and flushed, just before the rename, with the file about
  // to be replaced open (null when there is none). A failure stops the replace there.
  std::function<Status(const File* replaced)> before_rename = nullptr;
};

// Replaces the file at `target` with `bytes`. A symbolic link at `target` is followed: the file
// it names is replaced, in its own folder so that the rename stays on one volume, and the link
// stays. The replacement keeps the permission bits of the file it replaces. A file that may not
// be written (kReadOnly) or that is not a regular file (kUnsupported) is not replaced: the new
// file would otherwise pass where the old one may not be changed. On failure `target` is
// untouched. The temporary files of earlier replaces that were cut off before their rename go
// first, when the folder's lock is held.
Status ReplaceFileAtomically(FileSystem& fs, const std::filesystem::path& target,
                             std::span<const std::uint8_t> bytes,
                             const ReplaceOptions& options = {});

// Removes the temporary files that replaces of `target` left when they were cut off (the process
// killed, the power lost) between creating one and renaming it: the regular files whose names
// have exactly the form of its temporary names, and nothing else. Only under the lock of the
// target's folder that every replace of it takes, so that no replace is still writing one. What
// cannot be listed or removed stays.
void RemoveStaleTemporaries(FileSystem& fs, const std::filesystem::path& target);

}  // namespace os
