#pragma once
// Everything ombrix-core offers, layer by layer from the bottom.
#include "ombrix/version.hpp"

#include "ombrix/values/values.hpp"

#include "ombrix/reflect/reflect.hpp"

#include "ombrix/streams/streams.hpp"

#include "ombrix/json/json.hpp"

#include "ombrix/contracts/contracts.hpp"

#include "ombrix/logging/logging.hpp"

#include "ombrix/storage/storage.hpp"

#include "ombrix/platform/platform.hpp"
