/*
 * Creates and destroys the parser where Parser is a complete type.
 */
#include "simdjson/ondemand_parser.hpp"

namespace ondemand_baseline {

Reader::Reader() : parser_(std::make_unique<Parser>()) {}
Reader::~Reader() = default;

}  // namespace ondemand_baseline
