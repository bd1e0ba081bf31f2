#pragma once
// The working memory of encodings. Each thread keeps one set and lends it to one encoding at a
// time, so that an encoding allocates nothing once the buffers have grown to the size of its
// documents.
#include <cstddef>
#include <string>
#include <vector>

#include "ombrix/export.hpp"
#include "ombrix/json/detail/output_buffer.hpp"

namespace ombrix::json::detail {

// One member of an object sorted at run time: its raw key (in RuntimeMembers::keys) and the
// output bytes from its line break or key up to the end of its value.
struct RuntimeMember {
  std::size_t keyOffset;
  std::size_t keyLength;
  std::size_t begin;
  std::size_t end;
};

// Where the members of one open object start in RuntimeMembers.
struct RuntimeObject {
  std::size_t firstMember;
  std::size_t keysStart;
};

// The members of the objects being written whose keys are only known at run time, and the
// objects they belong to, innermost last.
struct RuntimeMembers {
  std::vector<RuntimeMember> members;
  std::string keys;
  std::vector<RuntimeObject> objects;
};

struct EncodingBuffers {
  OutputBuffer output;
  RuntimeMembers runtime;
};

// Borrows the calling thread's buffers, or fresh ones while they are lent out (an encoding
// nested inside another on the same thread); empties them when the lease ends.
class OMBRIX_API BuffersLease {
 public:
  BuffersLease();
  BuffersLease(const BuffersLease&) = delete;
  BuffersLease& operator=(const BuffersLease&) = delete;
  ~BuffersLease();

  [[nodiscard]] EncodingBuffers& buffers() noexcept { return *buffers_; }

 private:
  EncodingBuffers* buffers_;
  bool ownsBuffers_;
};

}  // namespace ombrix::json::detail
