#pragma once
// The messages between the program and the compile checker's processes (guarded_build.h), and the
// blocking reads and writes those processes exchange them with.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/guarded_build.h"

namespace paint::vsk::checker {

// The messages, over stream sockets from the program to the keeper and from the keeper to the
// worker:
//   build:   'B', u32 name size, name, u64 stack size of the build, u32 section count, then per
//            section u32 name size, name, u64 text size, text;
//   discard: 'D', u32 name size, name.
// A build is answered with 'K' (compiled), 'F' and an i32 wait status (the engine ended the
// worker while it compiled the text), 'U' and an i32 errno (no worker could be forked, or no
// thread started for the build) or 'L' and an i32 wait status (the worker was lost twice, ended
// from outside or stopped, before it answered); a discard is not answered. The worker first
// answers 'R' once it holds the whole request, then 'K', 'U' or 'E', which stands for 'K' when the
// module did not compile (it is empty).
constexpr char build_request = 'B';
constexpr char discard_request = 'D';
constexpr char built_answer = 'K';
constexpr char empty_answer = 'E';
constexpr char failed_answer = 'F';
constexpr char refused_answer = 'U';
constexpr char lost_answer = 'L';
constexpr char received_answer = 'R';

// A message as the chunks it is sent in: small heads of numbers and names, and the texts
// themselves, which are not copied.
class message {
 public:
  message(char kind, std::string_view module, const std::vector<section_text>* sections, uint64_t stack = 0) {
    heads_.reserve(2 + (sections ? sections->size() : 0));
    std::string head(1, kind);
    put_name(head, module);
    if (sections) {
      put(head, stack);
      put(head, static_cast<uint32_t>(sections->size()));
      end_head(std::move(head));
      for (const section_text& s : *sections) {
        std::string h;
        put_name(h, s.name);
        put(h, static_cast<uint64_t>(s.text.size()));
        end_head(std::move(h));
        chunks_.push_back(s.text);
      }
    } else {
      end_head(std::move(head));
    }
  }
  const std::vector<std::string_view>& chunks() const { return chunks_; }

 private:
  template <typename T>
  static void put(std::string& to, T value) {
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  static void put_name(std::string& to, std::string_view name) {
    put(to, static_cast<uint32_t>(name.size()));
    to.append(name);
  }
  void end_head(std::string&& head) {
    heads_.push_back(std::move(head));  // reserved: the views already taken stay valid
    chunks_.push_back(heads_.back());
  }

  std::vector<std::string> heads_;
  std::vector<std::string_view> chunks_;
};

// What the checker's processes read of a message.
struct request {
  char kind = 0;
  std::string module;
  uint64_t stack = 0;
  std::vector<std::pair<std::string, std::string>> sections;
};

// Reads or writes the whole size, again after an interruption; false when the other end is gone.
bool read_exact(int fd, void* to, size_t size);
bool write_exact(int fd, const void* from, size_t size);

template <typename T>
bool read_number(int fd, T& value) {
  return read_exact(fd, &value, sizeof value);
}

// Reads a request; false when the other end is gone or sent something else.
bool read_request(int fd, request& r);
// Writes an answer that carries a value.
bool answer(int fd, char kind, int32_t value);

}  // namespace paint::vsk::checker
