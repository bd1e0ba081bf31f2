#pragma once
// The contracts of decoded responses, shared DTO values, injection keys and the sync client's
// column definitions.
#include "ombrix/contracts/any_dto.hpp"
#include "ombrix/contracts/column.hpp"
#include "ombrix/contracts/dto.hpp"
#include "ombrix/contracts/injection_key.hpp"
