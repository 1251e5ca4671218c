#pragma once
// The floor of a safe save, for the benchmarks of saving: the same bytes written in one go to a new
// file that is renamed over the previous one. Synced, the file goes to the disk before the rename
// and the folder after it, as a safe save syncs them.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace qvbench {

inline void write_and_rename(benchmark::State& state, const std::string& bytes, const std::string& folder,
                             const std::string& name, bool synced) {
  const std::string path = folder + "/" + name, temp = path + ".new";
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool whole = fd >= 0;
    for (size_t done = 0; whole && done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      whole = n > 0;
      done += whole ? static_cast<size_t>(n) : 0;
    }
    if (synced && whole) whole = ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!whole || ::rename(temp.c_str(), path.c_str()) != 0) state.SkipWithError("write failed");
    if (synced) {
      const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir < 0 || ::fsync(dir) != 0) state.SkipWithError("folder sync failed");
      if (dir >= 0) ::close(dir);
    }
  }
  ::unlink(path.c_str());
}

}  // namespace qvbench
