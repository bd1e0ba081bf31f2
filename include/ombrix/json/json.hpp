#pragma once
// Everything of ombrix::json: encoding, the dictionary form, the walk and its sinks, parsing
// and decoding.
#include "ombrix/json/decodable.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/json/decoder_error.hpp"
#include "ombrix/json/encodable.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/json/encoder_error.hpp"
#include "ombrix/json/encoding_depth.hpp"
#include "ombrix/json/encoding_options.hpp"
#include "ombrix/json/json_text.hpp"
#include "ombrix/json/number_text.hpp"
#include "ombrix/json/parse.hpp"
#include "ombrix/json/to_value.hpp"
#include "ombrix/json/traverse.hpp"
#include "ombrix/json/value_sink.hpp"
