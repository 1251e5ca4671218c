/*
 * Reads requests and writes answers as the checker's processes exchange them. A stream socket may
 * hand over a message in pieces of any size, so both directions go through one loop that moves an
 * exact size. read_request takes the fields in the order message puts them, each length before its
 * bytes, with numbers in the machine's own byte order.
 */
#include "script/checker_protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace paint::vsk::checker {

namespace {

// The checker's processes do nothing but these exchanges: they block. Moves the whole size with io
// (a read or a send of at most `left` bytes at `done`), again after an interruption.
template <typename Io>
bool whole(size_t size, Io io) {
  // A size of 0 succeeds without calling io, so an empty text is not mistaken for the end of the
  // stream, which also reads as 0 bytes.
  for (size_t done = 0; done < size;) {
    const ssize_t n = io(done, size - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n == 0 || errno != EINTR)
      return false;
  }
  return true;
}

bool read_text(int fd, std::string& text, uint64_t size) {
  text.resize(size);
  return read_exact(fd, text.data(), size);
}

}  // namespace

bool read_exact(int fd, void* to, size_t size) {
  auto* at = static_cast<char*>(to);
  return whole(size, [&](size_t done, size_t left) { return ::read(fd, at + done, left); });
}

bool write_exact(int fd, const void* from, size_t size) {
  const auto* at = static_cast<const char*>(from);
  // MSG_NOSIGNAL turns a closed other end into an error returned here; without it SIGPIPE would
  // end the process.
  return whole(size, [&](size_t done, size_t left) { return ::send(fd, at + done, left, MSG_NOSIGNAL); });
}

bool read_request(int fd, request& r) {
  uint32_t size = 0;
  if (!read_exact(fd, &r.kind, 1) || !read_number(fd, size) || !read_text(fd, r.module, size)) return false;
  r.sections.clear();
  // A discard ends after its name; an unknown kind makes the read fail.
  if (r.kind != build_request) return r.kind == discard_request;
  uint32_t count = 0;
  if (!read_number(fd, r.stack) || !read_number(fd, count)) return false;
  r.sections.resize(count);
  for (auto& [name, text] : r.sections) {
    uint64_t text_size = 0;
    if (!read_number(fd, size) || !read_text(fd, name, size) || !read_number(fd, text_size) ||
        !read_text(fd, text, text_size))
      return false;
  }
  return true;
}


bool answer(int fd, char kind, int32_t value) {
  char bytes[1 + sizeof value] = {kind};
  std::memcpy(bytes + 1, &value, sizeof value);
  return write_exact(fd, bytes, sizeof bytes);
}

}  // namespace paint::vsk::checker
