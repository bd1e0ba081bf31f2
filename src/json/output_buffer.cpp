#include "ombrix/json/detail/output_buffer.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "ombrix/json/detail/encoding_buffers.hpp"

namespace ombrix::json::detail {

OutputBuffer::OutputBuffer(std::string&& text) : storage_(std::move(text)) {
  const std::size_t used = storage_.size();
  storage_.resize(storage_.capacity());  // the room it already has
  begin_ = storage_.data();
  cursor_ = begin_ + used;
  end_ = begin_ + storage_.size();
}

void OutputBuffer::grow(std::size_t bytes) {
  const std::size_t used = size();
  storage_.resize(std::max({used + bytes, 2 * capacity(), std::size_t{256}}));
  begin_ = storage_.data();
  cursor_ = begin_ + used;
  end_ = begin_ + storage_.size();
}

std::string OutputBuffer::take() && noexcept {
  storage_.resize(size());  // shrinking keeps the allocation
  begin_ = cursor_ = end_ = nullptr;
  return std::move(storage_);
}

std::string OutputBuffer::takeFitting() && {
  std::string text = std::move(*this).take();
  if (text.capacity() - text.size() > text.size() / 4 + 4096) text.shrink_to_fit();
  return text;
}

void OutputBuffer::release() noexcept {
  std::string().swap(storage_);
  begin_ = cursor_ = end_ = nullptr;
}

namespace {

// A thread keeps buffers up to this size for its next encoding; bigger ones (a rare huge
// document) are given back so that one call does not pin its memory for the thread's life.
constexpr std::size_t keptCapacity = std::size_t{1} << 20;

struct ThreadBuffers {
  EncodingBuffers buffers;
  bool lent = false;
};

ThreadBuffers& threadBuffers() {
  thread_local ThreadBuffers buffers;
  return buffers;
}

}  // namespace

BuffersLease::BuffersLease() {
  ThreadBuffers& own = threadBuffers();
  ownsBuffers_ = own.lent;
  if (ownsBuffers_) {
    buffers_ = new EncodingBuffers;
  } else {
    own.lent = true;
    buffers_ = &own.buffers;
  }
}

BuffersLease::~BuffersLease() {
  if (ownsBuffers_) {
    delete buffers_;
    return;
  }
  buffers_->output.clear();
  buffers_->runtime.members.clear();
  buffers_->runtime.keys.clear();
  buffers_->runtime.objects.clear();
  if (buffers_->output.capacity() > keptCapacity) buffers_->output.release();
  if (buffers_->runtime.keys.capacity() > keptCapacity) std::string().swap(buffers_->runtime.keys);
  threadBuffers().lent = false;
}

}  // namespace ombrix::json::detail
