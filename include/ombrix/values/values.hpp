#pragma once
// The plain value types: dates, byte buffers, the empty event value and members that may be
// absent by design.
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"
#include "ombrix/values/may_be_absent.hpp"
#include "ombrix/values/void.hpp"
