#pragma once
// Hand-written simdjson ondemand extraction of the benchmark documents into their records, the
// fastest typed reading there is: members read with find_field in document order (an optional
// member that may be missing with find_field_unordered, which comes back to where it started
// when the key is not there). These files are compiled for this machine's SIMD level
// (bench/CMakeLists.txt), so this header names no simdjson type. Failures throw.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "documents/catalog_model.hpp"
#include "documents/event_feed_model.hpp"
#include "response_model.hpp"

namespace ondemand_baseline {

// A copy of the text followed by the zeroed bytes simdjson may read past its end.
class PaddedText {
 public:
  static constexpr std::size_t padding = 64;
  explicit PaddedText(std::string_view json)
      : storage_(json.size() + padding, '\0'), size_(json.size()) {
    json.copy(storage_.data(), json.size());
  }
  [[nodiscard]] const char* data() const noexcept { return storage_.data(); }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] std::size_t capacity() const noexcept { return storage_.size(); }

 private:
  std::string storage_;
  std::size_t size_;
};

// Keeps one parser (and its buffers) across documents, as a simdjson user does.
class Reader {
 public:
  Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader();

  BenchApp::CatalogResponse readResponse(const PaddedText& text);
  std::vector<BenchFeed::Event> readEvents(const PaddedText& text);
  BenchCatalog::Catalog readCatalog(const PaddedText& text);

  struct Parser;

 private:
  std::unique_ptr<Parser> parser_;
};

}  // namespace ondemand_baseline
