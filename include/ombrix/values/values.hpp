#pragma once
// The plain value types: dates, byte buffers and the empty event value.
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"
#include "ombrix/values/void.hpp"
